// Changing the sample rate block by block: as many frames as the rates ask,
// a tone keeps its pitch and level, and the sizes of the blocks change nothing.

#include "sound/Resampler.h"

#include "AudioAnalysis.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qv::sound {
namespace {

constexpr double kPi = 3.14159265358979323846;

// frames of a stereo tone: hz on the left at amplitude 0.5, silence on the right.
std::vector<float> Tone(double hz, int rate, int frames) {
    std::vector<float> samples(std::size_t(2 * frames), 0.0f);
    for (int f = 0; f < frames; ++f) samples[std::size_t(2 * f)] = float(0.5 * std::sin(2 * kPi * hz * f / rate));
    return samples;
}

// Resamples input handed over in blocks of the given sizes (repeated).
std::vector<float> Resample(int from, int to, const std::vector<float>& input, std::vector<int> blockFrames) {
    Resampler resampler(2, from, to);
    std::vector<float> output;
    const auto take = [&](std::span<const float> block) { output.insert(output.end(), block.begin(), block.end()); };
    for (std::size_t at = 0, b = 0; at < input.size(); ++b) {
        const std::size_t n = std::min(input.size() - at, std::size_t(2 * blockFrames[b % blockFrames.size()]));
        resampler.Push(std::span<const float>(input).subspan(at, n), take);
        at += n;
    }
    resampler.Finish(take);
    return output;
}

std::vector<float> Channel(const std::vector<float>& stereo, int channel) {
    std::vector<float> one(stereo.size() / 2);
    for (std::size_t f = 0; f < one.size(); ++f) one[f] = stereo[2 * f + std::size_t(channel)];
    return one;
}

TEST(Resampler, ATonePassesAtItsPitchAndLevel) {
    struct Case {
        int from;
        int to;
        double hz;
        int frames;
        int expectedFrames; // frames × to / from, rounded up
    };
    for (const Case c : {Case{44100, 48000, 1000, 44100, 48000}, Case{44100, 48000, 440, 1001, 1090},
                         Case{48000, 44100, 3000, 48000, 44100}, Case{44100, 44100, 1000, 4410, 4410},
                         Case{44100, 48000, 16000, 20000, 21769}}) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to) + ", " + std::to_string(c.hz) + " Hz");
        const std::vector<float> output = Resample(c.from, c.to, Tone(c.hz, c.from, c.frames), {1024});
        ASSERT_EQ(output.size(), std::size_t(2 * c.expectedFrames));
        const std::vector<float> left = Channel(output, 0);
        const long middle = long(left.size()) / 4, length = long(left.size()) / 2;
        // At the output's rate the tone is where it was, as loud: a tone
        // stretched or squeezed would lose its level at its old pitch.
        EXPECT_NEAR(test::LevelDb(left, c.to, middle, length, c.hz), 20 * std::log10(0.5), 0.1);
        EXPECT_NEAR(test::Rms(left, middle, length), 0.5 / std::sqrt(2.0), 0.005) << "and nothing else sounds";
        EXPECT_LT(test::Rms(Channel(output, 1), 0, long(left.size())), 1e-7) << "the channels stay apart";
    }
}

TEST(Resampler, BlockSizesChangeNothing) {
    const std::vector<float> input = Tone(1234, 44100, 5000);
    const std::vector<float> whole = Resample(44100, 48000, input, {5000});
    EXPECT_EQ(Resample(44100, 48000, input, {1}), whole);
    EXPECT_EQ(Resample(44100, 48000, input, {7, 64, 1, 1024, 3}), whole);
}

TEST(Resampler, NothingInNothingOut) {
    EXPECT_TRUE(Resample(44100, 48000, {}, {1}).empty());
}

} // namespace
} // namespace qv::sound
