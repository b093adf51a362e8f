// Melody playback on the recording backend, whose virtual clock the tests move
// by hand: the messages to the main window, what reaches the device and when,
// stopping, tempo changes, and failures to start.

#include "sound/MelodyPlayer.h"

#include "model/MelodyTestUtil.h"
#include "platform/messages/MessageTarget.h"
#include "platform/messages/Messages.h"
#include "platform/midi/MidiDevices.h"
#include "platform/midi/MidiErrors.h"
#include "platform/midi/RecordingMidi.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <sstream>

namespace qv::sound {
namespace {

using midi::recording::Message;
using namespace std::chrono_literals;

// One call a playback made on the main window. The defaulted equality lets whole recorded
// sequences be compared with EXPECT_EQ.
struct Sent {
    std::uint32_t msg;
    std::uintptr_t wParam;
    std::intptr_t lParam;
    friend bool operator==(const Sent&, const Sent&) = default;
};

// The main window's stand-in: keeps what playback sends it, from any thread.
class Frame : public MessageTarget {
public:
    std::intptr_t handleMessage(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam) override {
        // Playback calls in from its worker thread while the test reads on its own, so every
        // access to sent_ goes through the mutex.
        std::lock_guard lock(mutex_);
        sent_.push_back({msg, wParam, lParam});
        return 0;
    }
    std::vector<Sent> sent() const {
        std::lock_guard lock(mutex_);
        return sent_;
    }
    // (message, wParam) pairs, optionally of one session only.
    std::vector<std::pair<std::uint32_t, std::uintptr_t>> messages(std::intptr_t session = 0) const {
        std::vector<std::pair<std::uint32_t, std::uintptr_t>> out;
        // lParam carries the playback session, so a non-zero session keeps only that session's
        // messages, while 0 keeps everything.
        for (const Sent& s : sent())
            if (!session || s.lParam == session) out.emplace_back(s.msg, s.wParam);
        return out;
    }

private:
    mutable std::mutex mutex_;
    std::vector<Sent> sent_;
};

constexpr auto kPosition = msg::kPlaybackPosition;
constexpr auto kPlayState = msg::kPlayState;

// A message recorded on device 0, with its time in microseconds of the virtual clock.
Message At(std::int64_t time, std::vector<std::uint8_t> bytes) { return {time, 0, std::move(bytes)}; }

// Only the note messages (status 8n, 9n), and what a stop adds (Bn).
std::vector<Message> NotesOf(const std::vector<Message>& all) {
    std::vector<Message> notes;
    // This drops program changes and the opening system-exclusive message.
    for (const Message& m : all)
        if (const int kind = m.bytes[0] & 0xF0; kind == 0x80 || kind == 0x90 || kind == 0xB0) notes.push_back(m);
    return notes;
}

class Playback : public ::testing::Test {
protected:
    void SetUp() override {
        midi::recording::Install();
        // Every expected timestamp below scales from these two values: a record of 60 ticks lasts
        // 250000 and one of 120 lasts 500000.
        melody->ticksPerQuarter = 120;
        melody->SetTempo(500000); // a record of 120 ticks lasts 0.5 s
    }

    void Start() {
        // starts counts every stream started since the backend was installed, so each call waits
        // for one more stream than the last.
        ASSERT_TRUE(player->Play());
        ASSERT_TRUE(midi::recording::WaitForStarts(++starts));
    }

    std::unique_ptr<MfcMidiFile> melody = test::NewMelody();
    Frame frame;
    std::ostringstream out;
    // Declared after melody and frame, which it refers to, so it is constructed after them and
    // destroyed before them.
    std::unique_ptr<MelodyPlayer> player =
        std::make_unique<MelodyPlayer>(*melody, &frame, PlayerOptions{&out, std::chrono::milliseconds(1)});
    int starts = 0;
};

TEST_F(Playback, TwoRecordsGiveTwoPositionsThenOneEnd) {
    test::SetRecords(*melody, {{72, 120}, {74, 120}});
    melody->voice = 3;
    Start();
    // The melody lasts 1000000 µs, and moving the clock well past that lets it reach its end
    // before Wait returns.
    midi::recording::Advance(2'000'000);
    player->Wait();

    EXPECT_EQ(frame.messages(), (std::vector<std::pair<std::uint32_t, std::uintptr_t>>{
                                    {kPosition, 1}, {kPosition, 2}, {kPlayState, 1}}));
    EXPECT_EQ(melody->isPlaying, 0);
    EXPECT_EQ(midi::recording::Messages(), (std::vector<Message>{
                                               At(0, {0xF0, 0x7F, 0x7F, 0x04, 0x01, 0x7F, 0x7F, 0xF7}),
                                               At(0, {0xC0, 40}),
                                               At(0, {0x90, 72, 127}),
                                               At(500000, {0x90, 72, 0}),
                                               At(500000, {0x90, 74, 127}),
                                               At(1000000, {0x90, 74, 0}),
                                           }));
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(player->FailureText(), "");
}

TEST_F(Playback, RestsAdvanceTheCounterWithoutSounding) {
    // A key of -1 is a rest: the middle record sends no note but takes its 60 ticks, 250000 µs. So
    // note 76 starts at 500000, and the position counter still reaches 3.
    test::SetRecords(*melody, {{72, 60}, {-1, 60}, {76, 60}});
    Start();
    midi::recording::Advance(2'000'000);
    player->Wait();

    EXPECT_EQ(frame.messages(), (std::vector<std::pair<std::uint32_t, std::uintptr_t>>{
                                    {kPosition, 1}, {kPosition, 2}, {kPosition, 3}, {kPlayState, 1}}));
    EXPECT_EQ(NotesOf(midi::recording::Messages()),
              (std::vector<Message>{At(0, {0x90, 72, 127}), At(250000, {0x90, 72, 0}), At(500000, {0x90, 76, 127}),
                                    At(750000, {0x90, 76, 0})}));
}

TEST_F(Playback, EveryPlaybackCountsFromOne) {
    test::SetRecords(*melody, {{72, 120}, {74, 120}});
    // Two full playbacks run on the same player. messages(1) and messages(2) assume the sessions
    // are numbered 1 and 2, and each must count positions from 1 again.
    for (int round = 0; round < 2; ++round) {
        Start();
        midi::recording::Advance(2'000'000);
        player->Wait();
    }
    const std::vector<std::pair<std::uint32_t, std::uintptr_t>> once = {{kPosition, 1}, {kPosition, 2}, {kPlayState, 1}};
    EXPECT_EQ(frame.messages(1), once);
    EXPECT_EQ(frame.messages(2), once);
}

TEST_F(Playback, TempoChangedWhilePlayingRetimesWhatIsToCome) {
    test::SetRecords(*melody, {{72, 120}, {74, 120}, {76, 120}, {77, 120}});
    Start();
    midi::recording::Advance(750'000); // halfway through the second record
    // At 750000 the second record, which started at 500000, has played 60 of its 120 ticks.
    // Halving the microseconds per quarter makes its last 60 ticks take 125000, ending at 875000.
    // Each later record then takes 250000, ending at 1125000 and 1375000.
    melody->SetTempo(250000.0f);
    // Waiting until the backend has the new tempo keeps the next Advance from running on the old
    // one.
    ASSERT_TRUE(midi::recording::WaitForTempo(250000));
    midi::recording::Advance(5'000'000);
    player->Wait();

    // The second record's last 60 ticks, and all after, go twice as fast.
    EXPECT_EQ(NotesOf(midi::recording::Messages()),
              (std::vector<Message>{At(0, {0x90, 72, 127}), At(500000, {0x90, 72, 0}), At(500000, {0x90, 74, 127}),
                                    At(875000, {0x90, 74, 0}), At(875000, {0x90, 76, 127}), At(1125000, {0x90, 76, 0}),
                                    At(1125000, {0x90, 77, 127}), At(1375000, {0x90, 77, 0})}));
}

TEST_F(Playback, TheMelodysTempoHoldsFromTheFirstTick) {
    // The buffer starts with a tempo event of 500000; the melody's own tempo wins.
    melody->SetTempo(250000);
    test::SetRecords(*melody, {{72, 120}, {74, 120}});
    Start();
    midi::recording::Advance(2'000'000);
    player->Wait();
    EXPECT_EQ(NotesOf(midi::recording::Messages()),
              (std::vector<Message>{At(0, {0x90, 72, 127}), At(250000, {0x90, 72, 0}), At(250000, {0x90, 74, 127}),
                                    At(500000, {0x90, 74, 0})}));
}

TEST_F(Playback, StopSilencesTheNoteAndEndsAsFinished) {
    test::SetRecords(*melody, {{72, 120}, {74, 120}});
    Start();
    // The stop comes halfway through the first record. Note 72 is ended with a real note-off plus
    // controller 123 (all notes off) at the stop time, only position 1 is reported, and the
    // session still closes with a play-state message.
    midi::recording::Advance(250'000);
    player->Stop();
    player->Wait();

    EXPECT_EQ(frame.messages(), (std::vector<std::pair<std::uint32_t, std::uintptr_t>>{{kPosition, 1}, {kPlayState, 1}}));
    EXPECT_EQ(melody->isPlaying, 0);
    EXPECT_EQ(NotesOf(midi::recording::Messages()),
              (std::vector<Message>{At(0, {0x90, 72, 127}), At(250000, {0x80, 72, 0}), At(250000, {0xB0, 123, 0})}));
}

TEST_F(Playback, EndsSilentWhateverTheRecordsLeaveSounding) {
    // Records with a note-on word and a note-off word of 0: nothing in the
    // buffer turns those notes off.
    struct Case {
        const char* what;
        std::int64_t stopAt; // -1: played to its end
        std::vector<Message> notes;
    };
    const Case cases[] = {
        {"played to its end", -1,
         {At(0, {0x90, 72, 127}), At(500000, {0x90, 74, 127}), At(1000000, {0x80, 72, 0}), At(1000000, {0x80, 74, 0}),
          At(1000000, {0xB0, 123, 0})}},
        {"stopped", 750000,
         {At(0, {0x90, 72, 127}), At(500000, {0x90, 74, 127}), At(750000, {0x80, 72, 0}), At(750000, {0x80, 74, 0}),
          At(750000, {0xB0, 123, 0})}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh recording backend for each case clears the previous case's messages, and starts
        // is reset to match the new backend's count.
        midi::recording::Install();
        starts = 0;
        test::SetRecords(*melody, {{72, 120}, {74, 120}});
        // With both noteOff words zeroed, the buffer never ends notes 72 and 74. The player itself
        // must send a note-off for each, plus controller 123, at the melody's end or at the stop.
        for (const int r : {0, 1}) melody->events[std::size_t(r)].noteOff = 0;
        Start();
        if (c.stopAt >= 0) {
            midi::recording::Advance(c.stopAt);
            player->Stop();
        } else {
            midi::recording::Advance(2'000'000);
        }
        player->Wait();
        EXPECT_EQ(NotesOf(midi::recording::Messages()), c.notes);
        EXPECT_EQ(melody->isPlaying, 0);
    }
}

TEST_F(Playback, PlayRightAfterStopStartsAfresh) {
    test::SetRecords(*melody, {{72, 120}, {74, 120}});
    Start();
    midi::recording::Advance(250'000);
    player->Stop();
    // Play is called again while the first worker may still be winding down. The new session must
    // become current and play the whole melody.
    Start(); // without waiting for the first worker to wind down
    midi::recording::Advance(2'000'000);
    player->Wait();

    const auto sent = frame.sent();
    ASSERT_FALSE(sent.empty());
    // The last message comes from the second session, and second - 1 takes the stopped session to
    // be numbered just before it.
    const std::intptr_t second = sent.back().lParam;
    EXPECT_TRUE(player->IsCurrent(second));
    EXPECT_FALSE(player->IsCurrent(second - 1));
    EXPECT_EQ(frame.messages(second), (std::vector<std::pair<std::uint32_t, std::uintptr_t>>{
                                          {kPosition, 1}, {kPosition, 2}, {kPlayState, 1}}));
    // The first session said no more than a stopped playback says, and nothing
    // once the second had begun.
    const std::vector<std::pair<std::uint32_t, std::uintptr_t>> stopped = {{kPosition, 1}, {kPlayState, 1}};
    const auto first = frame.messages(second - 1);
    ASSERT_LE(first.size(), stopped.size());
    // The first session may have been cut off at any point, so its messages need only be a prefix
    // of what a stopped playback sends.
    EXPECT_TRUE(std::equal(first.begin(), first.end(), stopped.begin()));
    EXPECT_EQ(melody->isPlaying, 0);
}

TEST_F(Playback, RefusesAMelodyOfOneRecord) {
    test::SetRecords(*melody, {{72, 120}});
    // A single record is refused outright, so no stream starts and isPlaying stays 0.
    EXPECT_FALSE(player->Play());
    EXPECT_EQ(melody->isPlaying, 0);
    EXPECT_EQ(midi::recording::StartedStreams(), 0);
}

TEST_F(Playback, AFailureToOpenEndsPlaybackAndSaysWhy) {
    midi::recording::Options failing;
    failing.openError = midi::kMidiNoAudioOutput;
    midi::recording::Install(failing);
    test::SetRecords(*melody, {{72, 120}, {74, 120}});
    // Opening fails inside the playback after Play has already returned true. The failure shows as
    // a lone play-state message, the error text written to out with CRLF endings, and the same
    // text from FailureText.
    ASSERT_TRUE(player->Play());
    player->Wait();

    EXPECT_EQ(frame.messages(), (std::vector<std::pair<std::uint32_t, std::uintptr_t>>{{kPlayState, 1}}));
    EXPECT_EQ(melody->isPlaying, 0);
    const std::string text = midi::MidiErrorText(midi::kMidiNoAudioOutput);
    EXPECT_EQ(out.str(), "Error opening the default MIDI Stream!\r\n" + text + "\r\n");
    EXPECT_EQ(player->FailureText(), text);
}

TEST_F(Playback, AMissingSoundfontIsReportedAndPlaybackEnds) {
    ASSERT_TRUE(midi::SelectMidiBackends("fluidsynth"));
    ::setenv("QUAVOLO_SOUNDFONT", "/nonexistent/none.sf2", 1);
    test::SetRecords(*melody, {{72, 120}, {74, 120}});
    ASSERT_TRUE(player->Play());
    player->Wait();
    ::unsetenv("QUAVOLO_SOUNDFONT");

    EXPECT_EQ(frame.messages(), (std::vector<std::pair<std::uint32_t, std::uintptr_t>>{{kPlayState, 1}}));
    EXPECT_EQ(melody->isPlaying, 0);
    EXPECT_EQ(player->FailureText(), midi::MidiErrorText(midi::kMidiNoSoundfont));
    EXPECT_THAT(out.str(), ::testing::StartsWith("Error opening the default MIDI Stream!\r\nThe synthesiser found no soundfont"));
}

TEST(PrintMidiError, PrintsTheTextOrSaysTheNumberIsStrange) {
    struct Case {
        int error;
        std::string printed;
    };
    const Case cases[] = {
        {midi::kMidiStillPlaying, "The stream buffer is still playing.\r\n"},
        {midi::kMidiBadDevice, "There is no MIDI output device with that number.\r\n"},
        {12345, "Strange error number returned!\r\n"},
        {-1, "Strange error number returned!\r\n"},
    };
    for (const auto& c : cases) {
        std::ostringstream out;
        PrintMidiError(out, c.error);
        EXPECT_EQ(out.str(), c.printed) << c.error;
    }
}

} // namespace
} // namespace qv::sound
