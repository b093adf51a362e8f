#pragma once
// Changing the sample rate of a stream of interleaved samples block by block,
// by band-limited interpolation (a windowed sinc, one set of taps for each of
// the output's phases against the input). Holds a few dozen frames of input
// and the taps, whatever the length of the stream.

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace qv::sound {

class Resampler {
public:
    // channels >= 1; rates in frames a second, > 0. Equal rates pass the
    // samples through unchanged.
    Resampler(int channels, int fromRate, int toRate);

    // Receives output frames (interleaved), valid during the call only.
    using Sink = std::function<void(std::span<const float> interleaved)>;

    // Takes whole frames of input and hands out the output frames they complete.
    void Push(std::span<const float> interleaved, const Sink& out);
    // Ends the input (as if silence followed) and hands out the rest: in all,
    // the input's frames × toRate / fromRate, rounded up.
    void Finish(const Sink& out);

private:
    void Produce(std::int64_t available, const Sink& out);

    int channels_;
    std::int64_t up_;   // output frames per `down_` input frames
    std::int64_t down_;
    std::vector<float> taps_;    // up_ phases of kTaps each
    std::vector<float> history_; // input frames from frame `first_` on
    std::int64_t first_;         // input frame index of history_'s first frame
    std::int64_t inFrames_ = 0;  // input frames taken
    std::int64_t outFrames_ = 0; // output frames handed out
    std::vector<float> block_;   // output being gathered
};

} // namespace qv::sound
