// The embedded synthesiser's stream, pulled offline: its callbacks, a tempo
// change heard in the sound it makes, and a missing soundfont.

#include "platform/midi/OfflineRender.h"
#include "platform/midi/SynthStream.h"
#include "platform/midi/MidiErrors.h"

#include "sound/AudioAnalysis.h"
#include "StreamBytes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <mutex>

namespace qv::midi {
namespace {

using test::NoteOn;
using test::Tempo;
using test::StreamBytes;

constexpr std::uint32_t kAllSoundOff = 0x0078B0;

TEST(SynthStream, AMissingSoundfontIsNamed) {
    std::unique_ptr<SynthStream> stream;
    std::string problem;
    const SynthConfig config{.soundfont = "/nonexistent/missing.sf2", .effects = false, .audio = false};
    EXPECT_EQ(SynthStream::Open(config, nullptr, stream, &problem), kMidiNoSoundfont);
    EXPECT_THAT(problem, ::testing::HasSubstr("/nonexistent/missing.sf2"));
    EXPECT_EQ(stream, nullptr);
}

TEST(SynthStream, CallsBackFromItsOwnThreadAsTheSoundIsMade) {
    std::mutex mutex;
    std::vector<std::uint32_t> positions;
    int done = 0;
    std::unique_ptr<SynthStream> stream;
    ASSERT_EQ(SynthStream::Open({.soundfont = {}, .effects = false, .audio = false},
                                [&](StreamNotice n, std::uint32_t offset) {
                                    std::lock_guard lock(mutex);
                                    if (n == StreamNotice::Done) ++done;
                                    else positions.push_back(offset);
                                },
                                stream),
              kMidiOk);
    StreamBytes s;
    s.Event(0, NoteOn(60) | test::kFlag).Event(96, NoteOn(60, 0)).Event(0, NoteOn(64) | test::kFlag).Event(96, NoteOn(64, 0));
    ASSERT_EQ(stream->Queue(s.bytes), kMidiOk);
    ASSERT_EQ(stream->Restart(), kMidiOk);
    std::vector<float> audio(2 * 1024);
    int blocks = 0;
    while (!stream->Finished() && ++blocks < 1000) stream->Render(audio.data(), 1024);
    EXPECT_EQ(stream->Unprepare(), kMidiOk);
    EXPECT_EQ(stream->Close(), kMidiOk); // delivers what is still on its way
    EXPECT_EQ(positions, (std::vector<std::uint32_t>{0, 24}));
    EXPECT_EQ(done, 1);
    // Two quarters at the default 500000 µs: one second of 1024-frame chunks.
    EXPECT_NEAR(blocks, 44100 / 1024, 2);
}

TEST(SynthStream, StopRaisesDoneAndSilences) {
    int done = 0;
    std::unique_ptr<SynthStream> stream;
    ASSERT_EQ(SynthStream::Open({.soundfont = {}, .effects = false, .audio = false},
                                [&](StreamNotice n, std::uint32_t) { done += n == StreamNotice::Done; }, stream),
              kMidiOk);
    StreamBytes s;
    s.Event(0, 0x00C0).Event(0, NoteOn(60)).Event(960, NoteOn(60, 0));
    ASSERT_EQ(stream->Queue(s.bytes), kMidiOk);
    ASSERT_EQ(stream->Restart(), kMidiOk);
    std::vector<float> audio(2 * 4410);
    stream->Render(audio.data(), 4410);
    ASSERT_GT(stream->ActiveVoices(), 0);
    ASSERT_EQ(stream->Stop(), kMidiOk);
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(stream->Finished());
    for (int i = 0; i < 40 && stream->ActiveVoices() > 0; ++i) stream->Render(audio.data(), 4410);
    EXPECT_EQ(stream->ActiveVoices(), 0) << "the note was released";
}

TEST(SynthStream, PlayedToItsEndItTurnsOffWhatTheBufferLeftOn) {
    std::unique_ptr<SynthStream> stream;
    ASSERT_EQ(SynthStream::Open({.soundfont = {}, .effects = false, .audio = false}, nullptr, stream), kMidiOk);
    // An organ, which holds its note for as long as the key is down, and a
    // note-on whose note-off word is 0.
    StreamBytes s;
    s.Event(0, 0x10C0).Event(0, NoteOn(60)).Event(96, 0);
    ASSERT_EQ(stream->Queue(s.bytes), kMidiOk);
    ASSERT_EQ(stream->Restart(), kMidiOk);
    std::vector<float> audio(2 * 4410);
    for (int i = 0; i < 40 && !stream->Finished(); ++i) stream->Render(audio.data(), 4410);
    ASSERT_TRUE(stream->Finished());
    for (int i = 0; i < 40 && stream->ActiveVoices() > 0; ++i) stream->Render(audio.data(), 4410);
    EXPECT_EQ(stream->ActiveVoices(), 0) << "the note was released at the end";
}

TEST(SynthStream, ATempoChangeRetimesTheNotesStillToCome) {
    // Eight notes of one key a quarter (96 ticks) apart, each after an All
    // Sound Off, so every note starts from digital silence and its first sound
    // can be found to the frame.
    StreamBytes s;
    s.Event(0, 0x00C0);
    for (int i = 0; i < 8; ++i) s.Event(i ? 50 : 0, kAllSoundOff).Event(i ? 6 : 0, NoteOn(69)).Event(40, NoteOn(69, 0));
    RenderRequest request;
    request.buffer = s.bytes;
    request.ticksPerQuarter = 96;
    request.tempo = 500000;                               // 22050 frames a quarter
    request.tempoChanges = {{3 * 22050 + 11025, 250000}}; // between the fourth and fifth notes, twice as fast
    request.synth.effects = false;
    RenderedAudio audio;
    ASSERT_EQ(RenderStream(request, audio), kMidiOk);
    EXPECT_LE(audio.frames(), MaxRenderFrames(request));
    const auto mono = test::Mono(audio.samples);

    // The change takes effect at the first block from its frame, 77184; a tick
    // lasts 229.6875 frames before it and half that after.
    const double change = 77184;
    auto ideal = [&](int i) { return i < 4 ? i * 22050.0 : change / 2 + i * 11025.0; };
    auto firstSound = [&](double from) {
        long f = std::max(0L, long(from) - 500);
        while (f < long(mono.size()) && std::fabs(mono[std::size_t(f)]) < 1e-4f) ++f;
        return f;
    };
    const long attack = firstSound(0); // the instrument's own, the same for every note
    for (int i = 0; i < 8; ++i) {
        const double error = double(firstSound(ideal(i)) - attack) - ideal(i);
        // Half a block, and a frame or two for the attack's own wobble.
        EXPECT_LE(std::fabs(error), kSynthBlockFrames / 2.0 + 2) << "note " << i << " ideal frame " << ideal(i);
    }
}

TEST(OfflineRender, TheLongestRenderIsKnownFromTheEventsAndTempiAlone) {
    // One note of ten quarters (960 ticks at 96 a quarter). Every frame count
    // below is when its note-off falls; the bound adds three 64-frame blocks,
    // two render blocks and the two seconds of ring-out.
    constexpr std::int64_t kAfterLast = 3 * 64 + 2 * kRenderBlockFrames + 88200;
    StreamBytes plain;
    plain.Event(0, NoteOn(60)).Event(960, NoteOn(60, 0));
    StreamBytes faster; // halves the tempo halfway
    faster.Event(0, NoteOn(60)).Event(480, Tempo(250000)).Event(480, NoteOn(60, 0));
    const std::vector<std::uint8_t> cutShort(plain.bytes.begin(), plain.bytes.end() - 2);
    struct Case {
        const char* name;
        std::span<const std::uint8_t> buffer;
        std::uint32_t tempo;
        std::vector<std::pair<std::int64_t, std::uint32_t>> changes;
        std::int64_t frames; // 0: nothing renders
    };
    const Case cases[] = {
        {"at the default tempo", plain.bytes, 0, {}, 220500 + kAfterLast},
        {"at a tempo of its own", plain.bytes, 1000000, {}, 441000 + kAfterLast},
        {"a tempo the stream refuses", plain.bytes, 0x80000000u, {}, 220500 + kAfterLast},
        {"a tempo event halfway", faster.bytes, 0, {}, 110250 + 55125 + kAfterLast},
        // Applied from the first block at or after its frame, 110272: the
        // remaining ticks at half the frames each.
        {"a tempo change while it plays", plain.bytes, 0, {{110250, 250000}}, 110272 + 55114 + kAfterLast},
        {"a buffer the stream refuses", cutShort, 0, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RenderRequest request;
        request.buffer = c.buffer;
        request.ticksPerQuarter = 96;
        request.tempo = c.tempo;
        request.tempoChanges = c.changes;
        EXPECT_EQ(MaxRenderFrames(request), c.frames);
    }
}

} // namespace
} // namespace qv::midi
