// Rendering a melody as playback sounds it, then listening to the WAV file:
// each note must start when the melody's tempo puts it and sound its pitch.

#include "sound/MelodyRender.h"

#include "AudioAnalysis.h"
#include "model/MelodyTestUtil.h"
#include "platform/midi/MidiErrors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace qv::sound {
namespace {

TEST(MelodyRender, NotesStartOnTimeAtTheirPitch) {
    auto melody = test::NewMelody();
    melody->ticksPerQuarter = 120;
    melody->SetTempo(400000); // not the buffer's 500000: a quarter is 0.4 s
    melody->voice = 1;      // Piano: a clear attack and a strong fundamental
    test::SetRecords(*melody, {{72, 120}, {-1, 120}, {76, 120}, {-1, 120}, {79, 120}, {-1, 120}, {84, 120}});

    std::string problem;
    const std::string wav = RenderMelodyWav(*melody, &problem);
    ASSERT_FALSE(wav.empty()) << problem;
    const auto pcm = test::ReadWav(wav);
    ASSERT_TRUE(pcm);
    EXPECT_EQ(pcm->channels, 2);
    EXPECT_EQ(pcm->sampleRate, 44100);
    EXPECT_EQ(pcm->bits, 16);
    const double seconds = double(pcm->mono.size()) / pcm->sampleRate;
    EXPECT_GE(seconds, 2.8) << "the last note ends at 2.8 s";
    EXPECT_LE(seconds, 2.8 + 2.5) << "and rings out for at most a little over 2 s";

    struct Note {
        double start; // seconds
        int key;
    };
    const Note notes[] = {{0.0, 72}, {0.8, 76}, {1.6, 79}, {2.4, 84}};
    const int rate = pcm->sampleRate;
    for (const Note& n : notes) {
        SCOPED_TRACE(n.key);
        const long expected = std::lround(n.start * rate);
        const long onset = test::NoteOnset(pcm->mono, rate, expected - rate / 20, expected + rate / 20);
        ASSERT_GE(onset, 0);
        // The piano's attack reaches a tenth of its peak within a few milliseconds.
        EXPECT_NEAR(double(onset - expected) / rate * 1000, 2.0, 4.0) << "ms after " << n.start << " s";
        const double hz = test::PitchHz(pcm->mono, rate, onset + rate / 20, 4096);
        EXPECT_EQ(test::KeyOf(hz), n.key) << hz << " Hz";
        EXPECT_NEAR(1200 * std::log2(hz / (440 * std::pow(2, (n.key - 69) / 12.0))), 0, 30) << "cents off";
    }
}

// Without reverb and chorus, whose slow sweeps would blur levels.
constexpr midi::SynthConfig kDry{.soundfont = {}, .effects = false, .audio = false};

TEST(MelodyRender, TheBuzzerSoundsASquareWave) {
    auto melody = test::NewMelody();
    melody->ticksPerQuarter = 120;
    melody->voice = 4;
    test::SetRecords(*melody, {{69, 240}}); // A4, 440 Hz, for a second
    midi::RenderedAudio audio;
    std::string problem;
    ASSERT_EQ(RenderMelody(*melody, audio, &problem, kDry), midi::kMidiOk) << problem;
    const std::vector<float> mono = test::Mono(audio.samples);
    const int rate = audio.sampleRate;
    const long start = rate / 5, length = rate / 2; // the steady part of the note
    ASSERT_EQ(test::KeyOf(test::PitchHz(mono, rate, start, 4096)), 69);

    // A square wave holds the odd harmonics at 1/n of the fundamental (-9.5 dB
    // for the third, -14 dB for the fifth, -17 dB for the seventh) and no even ones.
    const double fundamental = test::LevelDb(mono, rate, start, length, 440);
    struct Harmonic {
        int n;
        double atLeastDb; // relative to the fundamental
        double atMostDb;
    };
    for (const Harmonic h : {Harmonic{3, -16, -5}, Harmonic{5, -24, -9}, Harmonic{7, -32, -12}, Harmonic{2, -400, -40},
                             Harmonic{4, -400, -40}, Harmonic{6, -400, -40}}) {
        const double level = test::LevelDb(mono, rate, start, length, 440.0 * h.n) - fundamental;
        EXPECT_GE(level, h.atLeastDb) << "harmonic " << h.n;
        EXPECT_LE(level, h.atMostDb) << "harmonic " << h.n;
    }
}

TEST(MelodyRender, BuzzerAndPhoneSoundEqualNotesAsTwo) {
    for (const int voice : {4, 5}) {
        SCOPED_TRACE(voice);
        auto melody = test::NewMelody();
        melody->ticksPerQuarter = 120;
        melody->SetTempo(500000);
        melody->voice = voice;
        test::SetRecords(*melody, {{72, 240}, {72, 240}}); // a second each
        midi::RenderedAudio audio;
        std::string problem;
        ASSERT_EQ(RenderMelody(*melody, audio, &problem, kDry), midi::kMidiOk) << problem;
        const std::vector<float> mono = test::Mono(audio.samples);
        const int rate = audio.sampleRate;
        // The first note held, against 10 ms just before the second starts at
        // 1 s (the notes sound a millisecond or two late: keep clear of that).
        const double held = test::Rms(mono, rate * 9 / 10, rate / 100);
        const double between = test::Rms(mono, rate * 985 / 1000, rate / 100);
        ASSERT_GT(held, 0.01);
        EXPECT_LT(20 * std::log10(between / held), -6) << held << " then " << between;
        // The second note comes back.
        EXPECT_GT(test::Rms(mono, rate * 17 / 10, rate / 100), held / 2);
    }
}

TEST(MelodyRender, AMissingSoundfontIsAFailureWithItsReason) {
    auto melody = test::NewMelody();
    test::SetRecords(*melody, {{72, 120}, {74, 120}});
    midi::RenderedAudio audio;
    std::string problem;
    EXPECT_EQ(RenderMelody(*melody, audio, &problem, {.soundfont = "/nonexistent.sf2", .effects = true, .audio = false}),
              midi::kMidiNoSoundfont);
    EXPECT_NE(problem.find("/nonexistent.sf2"), std::string::npos) << problem;
}

TEST(MelodyRender, AMelodyLongerThanAWavFileHoldsIsRefusedBeforeAnyByteIsWritten) {
    // 4998 whole notes at 2 s a quarter: over 11 hours of sound, some 7 GB.
    auto melody = test::NewMelody();
    melody->ticksPerQuarter = 120;
    melody->SetTempo(2000000);
    for (int i = 0; i < 4998; ++i) melody->events[std::size_t(i)] = test::Record(72, 480);
    melody->lastIndex = 4997;
    std::ostringstream out;
    std::string problem;
    EXPECT_EQ(RenderMelodyWav(*melody, out, &problem), midi::kMidiInvalidParam);
    EXPECT_EQ(problem, "it would sound for up to 11:06:26, longer than a WAV file can hold (6:45:47)");
    EXPECT_EQ(out.tellp(), 0);
}

} // namespace
} // namespace qv::sound
