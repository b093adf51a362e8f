// Audio files by extension, and the encoder refusing what its format cannot
// hold before it writes a byte.

#include "platform/audiofile/AudioFile.h"

#include <gtest/gtest.h>

#include <sstream>

namespace qv::audiofile {
namespace {

TEST(AudioFile, TheExtensionNamesTheFormat) {
    struct Case {
        const char* path;
        const char* format; // nullptr: none
    };
    for (const Case c : {Case{"tone.wav", "WAV"}, Case{"/a/b/Tone.FLAC", "FLAC"}, Case{"x.y.ogg", "Ogg Vorbis"},
                         Case{"tone.opus", "Opus"}, Case{"tone.Mp3", "MP3"}, Case{"tone.mp4", nullptr},
                         Case{"tone", nullptr}, Case{"music.ogg/tone", nullptr}, Case{"tone.", nullptr}}) {
        SCOPED_TRACE(c.path);
        const AudioFormatInfo* info = FormatForPath(c.path);
        ASSERT_EQ(info != nullptr, c.format != nullptr);
        if (info) {
            EXPECT_EQ(info->name, c.format);
        }
    }
}

TEST(AudioFile, AFormatThatCannotHoldTheSoundIsRefusedBeforeAnythingIsWritten) {
    std::ostringstream out;
    std::string problem;
    EXPECT_EQ(AudioFileWriter::Open(out, AudioFormat::kOpus, 2, 44100, &problem), nullptr);
    // libsndfile's own words: "Opus only supports sample rates of 8000, ..., and 48000."
    EXPECT_NE(problem.find("Opus only supports sample rates"), std::string::npos) << problem;
    EXPECT_EQ(out.str(), "");

    ASSERT_NE(AudioFileWriter::Open(out, AudioFormat::kOpus, 2, FormatInfo(AudioFormat::kOpus).sampleRate, &problem),
              nullptr)
        << problem;
}

} // namespace
} // namespace qv::audiofile
