// The melody as an audio ring tone, read back as a player would decode it:
// each format at its rate and channels, the silence before the first note
// gone, the last note's release kept and faded to nothing, the peak at
// -1 dBFS; and nothing left behind when an export is cancelled or fails.

#include "sound/RingToneExport.h"

#include "AudioAnalysis.h"
#include "AudioFileReading.h"
#include "model/MelodyTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace qv::sound {
namespace {

using audiofile::AudioFormat;
namespace fs = std::filesystem;

class RingTone : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("quavolo-ringtone-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        melody_->ticksPerQuarter = 120;
        melody_->SetTempo(500000); // a quarter is 0.5 s
        melody_->voice = 4;        // Buzzer
        // Half a second of rest, then A4, a rest, and E5 held for a second:
        // 2 s from the first note to the last note's end.
        test::SetRecords(*melody_, {{-1, 120}, {69, 120}, {-1, 120}, {76, 240}});
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename());
        return names;
    }

    fs::path dir_;
    std::unique_ptr<MfcMidiFile> melody_ = test::NewMelody();
};

TEST_F(RingTone, EveryFormatReadsBackAsWritten) {
    struct Case {
        AudioFormat format;
        const char* file;
        int channels;
        int rate;
        int sfFormat;
        double peakToleranceDb; // lossy codecs move the peak a little
    };
    const Case cases[] = {
        {AudioFormat::kWav, "tone.wav", 2, 44100, SF_FORMAT_WAV, 0.01},
        {AudioFormat::kWav, "mono.wav", 1, 44100, SF_FORMAT_WAV, 0.01},
        {AudioFormat::kFlac, "tone.flac", 1, 44100, SF_FORMAT_FLAC, 0.01},
        {AudioFormat::kOggVorbis, "tone.ogg", 2, 44100, SF_FORMAT_OGG, 0.5},
        {AudioFormat::kOpus, "tone.opus", 1, 48000, SF_FORMAT_OGG, 0.5},
        {AudioFormat::kMp3, "tone.mp3", 2, 44100, SF_FORMAT_MPEG, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const RingToneExport ringTone(*melody_, {.format = c.format, .channels = c.channels});
        ASSERT_EQ(ringTone.Refusal(), "");
        std::vector<double> told;
        std::string problem;
        ASSERT_EQ(ringTone.WriteFile(Path(c.file), [&](double done) { told.push_back(done); return true; }, &problem),
                  ExportResult::kDone)
            << problem;
        ASSERT_FALSE(told.empty());
        EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
        EXPECT_GE(told.front(), 0.0);
        EXPECT_EQ(told.back(), 1.0);

        const auto audio = test::ReadAudioFile(Path(c.file));
        ASSERT_TRUE(audio);
        EXPECT_EQ(audio->format, c.sfFormat);
        EXPECT_EQ(audio->channels, c.channels);
        EXPECT_EQ(audio->sampleRate, c.rate);
        const int rate = audio->sampleRate;
        const auto& x = audio->mono;
        // The first note at once, its pitch kept whatever the rate.
        const long onset = test::NoteOnset(x, rate, 0, rate / 10);
        ASSERT_GE(onset, 0);
        EXPECT_LE(onset, rate * 3 / 1000) << "the silence before the first note is gone";
        EXPECT_EQ(test::KeyOf(test::PitchHz(x, rate, rate / 10, 4096)), 69);
        // The last note ends at 2 s; its release follows and dies away, then
        // the file ends (at most the synthesiser's ring-out later), faded.
        EXPECT_GT(audio->seconds(), 2.05);
        EXPECT_LT(audio->seconds(), 2.0 + 2.1);
        EXPECT_GT(test::Rms(x, rate * 2010 / 1000, rate / 50), 0.01) << "the release is kept";
        EXPECT_LT(test::Rms(x, long(x.size()) - rate / 1000, rate / 1000), 1e-3) << "no click at the end";
        EXPECT_NEAR(20 * std::log10(audio->peak), kRingTonePeakDbfs, c.peakToleranceDb);
        EXPECT_EQ(test::KeyOf(test::PitchHz(x, rate, rate / 10, 4096)), 69);
    }
}

TEST_F(RingTone, ACancelledOrFailedExportLeavesNoFile) {
    struct Case {
        const char* what;
        std::string path;
        double cancelAt; // the progress at which the user cancels; above 1: never
        std::string soundfont;
        ExportResult result;
        std::string problem;
    };
    const std::string tone = Path("tone.ogg");
    const Case cases[] = {
        {"cancelled at once", tone, 0.0, "", ExportResult::kCancelled, ""},
        {"cancelled while writing", tone, 0.7, "", ExportResult::kCancelled, ""},
        {"no soundfont", tone, 2, "/nonexistent/none.sf2", ExportResult::kFailed,
         "the soundfont /nonexistent/none.sf2 cannot be read"},
        {"no such folder", Path("gone/tone.ogg"), 2, "", ExportResult::kFileFailed,
         Path("gone/tone.ogg") + ": cannot create a file beside it: No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RingToneExport ringTone(*melody_, {.format = AudioFormat::kOggVorbis, .channels = 2},
                                      {.soundfont = c.soundfont, .effects = true, .audio = false});
        std::string problem;
        EXPECT_EQ(ringTone.WriteFile(c.path, [&](double done) { return done < c.cancelAt; }, &problem), c.result);
        EXPECT_EQ(problem.substr(0, c.problem.size()), c.problem) << problem;
        EXPECT_EQ(Names(), std::vector<std::string>{});
    }

    // A file already there stays as it was.
    { std::ofstream(tone) << "old"; }
    const RingToneExport ringTone(*melody_, {.format = AudioFormat::kOggVorbis, .channels = 2});
    EXPECT_EQ(ringTone.WriteFile(tone, [](double done) { return done < 0.7; }), ExportResult::kCancelled);
    EXPECT_EQ(Names(), std::vector<std::string>{"tone.ogg"});
    std::ifstream in(tone);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old");
}

// A file that takes `room` bytes, then fails as a full disk does; it seeks.
class FullDisk : public std::stringbuf {
public:
    explicit FullDisk(std::streamsize room) : room_(room) {}

protected:
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        if (n > room_) return 0;
        room_ -= n;
        return std::stringbuf::xsputn(s, n);
    }

private:
    std::streamsize room_;
};

TEST_F(RingTone, AStreamThatFailsHalfWayIsTheFilesFault) {
    for (const AudioFormat format : {AudioFormat::kWav, AudioFormat::kMp3}) {
        FullDisk disk(3000);
        std::ostream out(&disk);
        const RingToneExport ringTone(*melody_, {.format = format, .channels = 2});
        std::string problem;
        EXPECT_EQ(ringTone.Write(out, {}, &problem), ExportResult::kFileFailed);
        EXPECT_EQ(problem, "the file cannot be written");
    }
}

TEST_F(RingTone, RefusedBeforeAnythingIsMade) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> records;
        AudioFormat format;
        int channels;
        std::string refusal;
    };
    // 4998 whole notes at 2 s a quarter: over 11 hours.
    const std::vector<std::pair<int, int>> elevenHours(4998, {72, 480});
    const Case cases[] = {
        {"rests only", {{-1, 120}, {-1, 240}}, AudioFormat::kWav, 2, "it holds no note to sound"},
        {"no record", {}, AudioFormat::kFlac, 1, "it holds no note to sound"},
        {"too long for a stereo WAV file", elevenHours, AudioFormat::kWav, 2,
         "it would sound for up to 11:06:26, longer than a WAV file can hold (6:45:47)"},
        {"not for a mono one", elevenHours, AudioFormat::kWav, 1, ""},
        {"nor for FLAC", elevenHours, AudioFormat::kFlac, 2, ""},
        {"three channels", {{72, 120}}, AudioFormat::kWav, 3, "a ring tone has one or two channels, not 3"},
    };
    melody_->SetTempo(2000000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (std::size_t i = 0; i < c.records.size(); ++i)
            melody_->events[i] = test::Record(c.records[i].first, c.records[i].second);
        melody_->lastIndex = int(c.records.size()) - 1;
        const RingToneExport ringTone(*melody_, {.format = c.format, .channels = c.channels});
        EXPECT_EQ(ringTone.Refusal(), c.refusal);
        if (c.refusal.empty()) continue;
        std::string problem;
        EXPECT_EQ(ringTone.WriteFile(Path("tone"), {}, &problem), ExportResult::kFailed);
        EXPECT_EQ(problem, c.refusal);
        EXPECT_EQ(Names(), std::vector<std::string>{});
    }
}

} // namespace
} // namespace qv::sound
