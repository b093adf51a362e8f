// The MIDI stream contract, on the recording backend: queueing, the still-
// playing answer, stopping, callbacks; the tempos and time divisions every
// backend takes; the device table; error texts.

#include "platform/midi/MidiDevices.h"
#include "platform/midi/MidiErrors.h"
#include "platform/midi/RecordingMidi.h"
#include "platform/midi/SynthStream.h"

#include "StreamBytes.h"

#include <gtest/gtest.h>

#include <cstring>

namespace qv::midi {
namespace {

using recording::Message;
using test::NoteOn;
using test::StreamBytes;

// Collects a stream's notices: Done is counted, every other notice records the buffer byte offset
// of the event it reports.
struct Notices {
    StreamCallback callback() {
        return [this](StreamNotice n, std::uint32_t offset) {
            if (n == StreamNotice::Done) ++done;
            else positions.push_back(offset);
        };
    }
    // The recording backend calls back on the thread that moves its clock: this one.
    std::vector<std::uint32_t> positions;
    // Stays at 1 if a stream raises Done once per buffer.
    int done = 0;
};

// The device list in this order gives the device numbers, from 0 up.
recording::Options WithDevices(std::vector<std::string> names) {
    recording::Options options;
    options.devices = std::move(names);
    return options;
}

class RecordingStream : public ::testing::Test {
protected:
    void SetUp() override {
        recording::Install(WithDevices({"First", "Second"}));
        // Device 1 is "Second", so every message this stream plays is logged against device 1.
        ASSERT_EQ(OpenMidiStream(1, notices.callback(), stream), kMidiOk);
        ASSERT_EQ(stream->SetTimeDivision(10), kMidiOk);
        // Two flagged notes of 10 ticks (0.5 s at the default tempo).
        buffer.Event(0, NoteOn(60) | test::kFlag).Event(10, NoteOn(60, 0)).Event(0, NoteOn(62) | test::kFlag).Event(10, NoteOn(62, 0));
    }

    // Declared before the stream, so it outlives it: members are destroyed in reverse order and
    // the stream's callback points into this object.
    Notices notices;
    std::unique_ptr<MidiStream> stream;
    StreamBytes buffer;
};

// Each event takes 12 bytes, so the flagged note-ons are at offsets 0 and 24; at 10 ticks a
// quarter and 500000 µs a quarter each note lasts 0.5 s of the virtual clock.
TEST_F(RecordingStream, PlaysOnTheVirtualClockAndReportsPositions) {
    ASSERT_EQ(stream->Queue(buffer.bytes), kMidiOk);
    EXPECT_EQ(stream->Queue(buffer.bytes), kMidiStillPlaying) << "one buffer at a time";
    recording::Advance(1'000'000);
    // Queue alone plays nothing; the clock passing one second leaves no callback.
    EXPECT_TRUE(notices.positions.empty()) << "streams open paused";

    ASSERT_EQ(stream->Restart(), kMidiOk);
    // Restart at clock 1,000,000 plays the first flagged note at once, which is why every logged
    // time is 1,000,000 or later.
    EXPECT_EQ(notices.positions, (std::vector<std::uint32_t>{0}));
    // The buffer cannot be given back while it is still playing.
    EXPECT_EQ(stream->Unprepare(), kMidiStillPlaying);
    recording::Advance(600'000);
    // At 1.6 s the second flagged note, due at 1.5 s, has been reported.
    EXPECT_EQ(notices.positions, (std::vector<std::uint32_t>{0, 24}));
    EXPECT_EQ(notices.done, 0);
    recording::Advance(400'000);
    // The last note-off falls at 2.0 s, which finishes the buffer and raises Done.
    EXPECT_EQ(notices.done, 1);
    EXPECT_EQ(stream->Unprepare(), kMidiOk);
    EXPECT_EQ(recording::Messages(), (std::vector<Message>{{1'000'000, 1, {0x90, 60, 127}},
                                                           {1'500'000, 1, {0x90, 60, 0}},
                                                           {1'500'000, 1, {0x90, 62, 127}},
                                                           {2'000'000, 1, {0x90, 62, 0}}}));
}

// Stopped at 0.7 s: note 60 has ended and note 62 is sounding, so the stop adds a note-off for 62
// and an All Notes Off for channel 0 at 700,000, after the three messages already played.
TEST_F(RecordingStream, StopReturnsTheBufferAndRaisesDone) {
    ASSERT_EQ(stream->Queue(buffer.bytes), kMidiOk);
    ASSERT_EQ(stream->Restart(), kMidiOk);
    recording::Advance(700'000);
    ASSERT_EQ(stream->Unprepare(), kMidiStillPlaying);

    ASSERT_EQ(stream->Stop(), kMidiOk);
    EXPECT_EQ(notices.done, 1) << "Done has been raised by the time Stop returns";
    EXPECT_EQ(stream->Unprepare(), kMidiOk);
    // A second stop with nothing queued succeeds without a second Done.
    EXPECT_EQ(stream->Stop(), kMidiOk);
    EXPECT_EQ(notices.done, 1) << "only once";
    // Five seconds more add nothing, so the stop dropped the rest of the buffer.
    recording::Advance(5'000'000);
    const auto log = recording::Messages();
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(log[3], (Message{700'000, 1, {0x80, 62, 0}}));
    EXPECT_EQ(log[4], (Message{700'000, 1, {0xB0, 123, 0}}));

    // The stream takes a new buffer after a stop.
    ASSERT_EQ(stream->Queue(buffer.bytes), kMidiOk);
    ASSERT_EQ(stream->Restart(), kMidiOk);
    recording::Advance(2'000'000);
    // The second buffer plays to its end and raises a second Done.
    EXPECT_EQ(notices.done, 2);
}

TEST_F(RecordingStream, RefusesWhatItCannotPlay) {
    // Three bytes is not a multiple of four, so the buffer is refused before parsing any event.
    EXPECT_EQ(stream->Queue(std::vector<std::uint8_t>{1, 2, 3}), kMidiInvalidParam);
    EXPECT_EQ(stream->SetTempo(0), kMidiInvalidParam);
    EXPECT_EQ(stream->SetTimeDivision(0), kMidiInvalidParam);
    EXPECT_EQ(stream->SetTimeDivision(0x8000), kMidiInvalidParam);
    EXPECT_EQ(stream->Close(), kMidiOk);
    // After Close every call answers with an invalid handle, a second Close included.
    EXPECT_EQ(stream->Queue(buffer.bytes), kMidiInvalidHandle);
    EXPECT_EQ(stream->Close(), kMidiInvalidHandle);
}

// A tempo is valid from 1 to 0x7FFFFFFF, a time division from 1 to 0x7FFF; tempos above 24 bits
// are accepted though a tempo event cannot carry them.
TEST(MidiStreams, EveryBackendTakesTheSameTempoAndTimeDivision) {
    struct Case {
        std::uint32_t value;
        bool tempo;    // a valid tempo (µs per quarter)
        bool division; // a valid time division (ticks per quarter)
    };
    const Case cases[] = {
        {0, false, false},          {1, true, true},
        {0x7FFF, true, true},       {0x8000, true, false},
        {0xFFFFFF, true, false},    {0x1000000, true, false}, // beyond a tempo event's 24 bits
        {60000000, true, false},    {0x7FFFFFFF, true, false}, // a minute a quarter (RTTTL b=1); the largest
        {0x80000000, false, false}, {0xFFFFFFFF, false, false},
    };
    recording::Install();
    std::unique_ptr<MidiStream> recorded;
    ASSERT_EQ(OpenMidiStream(0, nullptr, recorded), kMidiOk);
    std::unique_ptr<SynthStream> synth;
    // Opened without a soundfont and with audio off, it only has to answer SetTempo and
    // SetTimeDivision here.
    ASSERT_EQ(SynthStream::Open({.soundfont = {}, .effects = false, .audio = false}, nullptr, synth), kMidiOk);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // The ALSA backend, which cannot run here, checks with these two.
        EXPECT_EQ(ValidTempo(c.value), c.tempo);
        EXPECT_EQ(ValidTimeDivision(c.value), c.division);
        // Both backends must give the same answer as the two checks for every value.
        for (MidiStream* stream : {recorded.get(), static_cast<MidiStream*>(synth.get())}) {
            EXPECT_EQ(stream->SetTempo(c.value), c.tempo ? kMidiOk : kMidiInvalidParam);
            EXPECT_EQ(stream->SetTimeDivision(c.value), c.division ? kMidiOk : kMidiInvalidParam);
        }
    }
}

TEST(MidiDevices, NumbersRunThroughTheChosenBackends) {
    recording::Install(WithDevices({"A", "B", "C"}));
    // Numbers follow the Options device list: "A" is 0, "C" is 2, so 3 and -2 fall outside it.
    EXPECT_EQ(ListOutputDevices(), (std::vector<MidiDeviceInfo>{{0, "A"}, {1, "B"}, {2, "C"}}));
    std::unique_ptr<MidiStream> stream;
    EXPECT_EQ(OpenMidiStream(3, nullptr, stream), kMidiBadDevice);
    EXPECT_EQ(OpenMidiStream(-2, nullptr, stream), kMidiBadDevice);
    std::unique_ptr<MidiOut> out;
    ASSERT_EQ(OpenMidiOut(2, out), kMidiOk);
    // The low byte of the word is the status, then the data bytes: 0x7F4090 goes out as 0x90,
    // 0x40, 0x7F.
    EXPECT_EQ(out->ShortMessage(0x7F4090), kMidiOk);
    // Low byte 0x40 lacks the status bit 0x80, so the word is refused.
    EXPECT_EQ(out->ShortMessage(0x7F40), kMidiInvalidParam) << "no status byte";
    std::unique_ptr<MidiOut> mapper;
    ASSERT_EQ(OpenMidiOut(kMidiMapper, mapper), kMidiOk) << "the default output";
    EXPECT_EQ(mapper->ShortMessage(0x3C80), kMidiOk);
    // The mapper's message is logged against device 0; both are stamped 0 because the virtual
    // clock has not moved.
    EXPECT_EQ(recording::Messages(), (std::vector<Message>{{0, 2, {0x90, 0x40, 0x7F}}, {0, 0, {0x80, 0x3C, 0x00}}}));

    // One unknown name rejects the whole list and leaves the earlier selection in place.
    EXPECT_FALSE(SelectMidiBackends("recording,nonsense"));
    EXPECT_EQ(SelectedMidiBackends(), "recording");
    ASSERT_TRUE(SelectMidiBackends("fluidsynth"));
    const auto devices = ListOutputDevices();
    ASSERT_EQ(devices.size(), 1u);
    // rfind from position 0 returns 0 only when the name starts with that text.
    EXPECT_EQ(devices[0].name.rfind("Quavolo synthesiser (FluidSynth", 0), 0u) << devices[0].name;
}

// GetErrorText copies the text into the caller's buffer, cut to size - 1 characters and
// terminated; an unknown number, a null buffer or a zero size fail, and MidiErrorText falls back
// to "MIDI error" and the number.
TEST(MidiErrors, TextsAndTheirFailures) {
    char text[kMidiErrorTextSize];
    EXPECT_EQ(GetErrorText(kMidiStillPlaying, text, sizeof text), kMidiOk);
    EXPECT_STREQ(text, "The stream buffer is still playing.");
    EXPECT_EQ(GetErrorText(4242, text, sizeof text), kMidiBadErrorNumber);
    EXPECT_EQ(GetErrorText(kMidiOk, nullptr, 10), kMidiInvalidParam);
    EXPECT_EQ(GetErrorText(kMidiOk, text, 0), kMidiInvalidParam);
    char small[8];
    EXPECT_EQ(GetErrorText(kMidiStillPlaying, small, sizeof small), kMidiOk);
    // An 8-byte buffer holds seven characters and the terminator.
    EXPECT_STREQ(small, "The str") << "cut short, still terminated";
    EXPECT_EQ(MidiErrorText(4242), "MIDI error 4242");
}

} // namespace
} // namespace qv::midi
