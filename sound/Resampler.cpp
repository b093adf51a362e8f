#include "sound/Resampler.h"

#include <cmath>
#include <numeric>

namespace qv::sound {
namespace {

constexpr double kPi = 3.14159265358979323846;
// Input frames on each side of an output frame that it is made from.
constexpr int kHalfTaps = 16;
constexpr int kTaps = 2 * kHalfTaps;
// The pass band ends this far below the lower of the two Nyquist frequencies.
constexpr double kCutoff = 0.95;
// Kaiser window shape: about 80 dB of stop-band attenuation.
constexpr double kKaiserBeta = 8.0;

double BesselI0(double x) {
    double sum = 1, term = 1;
    for (int k = 1; k < 50 && term > 1e-12 * sum; ++k) {
        term *= (x / (2 * k)) * (x / (2 * k));
        sum += term;
    }
    return sum;
}

} // namespace

Resampler::Resampler(int channels, int fromRate, int toRate)
    : channels_(channels), first_(-(kHalfTaps - 1)) {
    const std::int64_t common = std::gcd(fromRate, toRate);
    up_ = toRate / common;
    down_ = fromRate / common;
    if (up_ == down_) return;
    // Output frame n lies at input position n * down / up = i + phase / up; it
    // is made from input frames i - kHalfTaps + 1 .. i + kHalfTaps.
    const double band = kCutoff * std::min(1.0, double(up_) / double(down_));
    taps_.resize(std::size_t(up_ * kTaps));
    for (std::int64_t phase = 0; phase < up_; ++phase) {
        float* taps = &taps_[std::size_t(phase * kTaps)];
        double sum = 0;
        for (int j = 0; j < kTaps; ++j) {
            const double d = double(j - kHalfTaps + 1) - double(phase) / double(up_);
            const double x = band * d;
            const double sinc = x == 0 ? 1 : std::sin(kPi * x) / (kPi * x);
            const double r = d / kHalfTaps;
            const double window = std::fabs(r) >= 1 ? 0 : BesselI0(kKaiserBeta * std::sqrt(1 - r * r)) / BesselI0(kKaiserBeta);
            taps[j] = float(sinc * window);
            sum += taps[j];
        }
        // Each phase passes a constant unchanged.
        for (int j = 0; j < kTaps; ++j) taps[j] = float(taps[j] / sum);
    }
    // Silence before the first frame.
    history_.assign(std::size_t((kHalfTaps - 1) * channels_), 0.0f);
}

void Resampler::Push(std::span<const float> interleaved, const Sink& out) {
    if (up_ == down_) {
        if (!interleaved.empty()) out(interleaved);
        return;
    }
    history_.insert(history_.end(), interleaved.begin(), interleaved.end());
    inFrames_ += std::int64_t(interleaved.size()) / channels_;
    Produce(first_ + std::int64_t(history_.size()) / channels_, out);
}

void Resampler::Finish(const Sink& out) {
    if (up_ == down_) return;
    history_.resize(history_.size() + std::size_t(kHalfTaps * channels_), 0.0f);
    Produce(first_ + std::int64_t(history_.size()) / channels_, out);
}

// Hands out every output frame whose input frames before `available` are all
// in the history (those past the end of the input count as silence), then
// forgets the input no later output frame needs.
void Resampler::Produce(std::int64_t available, const Sink& out) {
    const std::int64_t total = (inFrames_ * up_ + down_ - 1) / down_; // when the input ends here
    block_.clear();
    for (;; ++outFrames_) {
        const std::int64_t i = outFrames_ * down_ / up_;
        if (i + kHalfTaps >= available || outFrames_ >= total) break;
        const float* taps = &taps_[std::size_t(outFrames_ * down_ % up_ * kTaps)];
        const float* x = &history_[std::size_t((i - kHalfTaps + 1 - first_) * channels_)];
        for (int c = 0; c < channels_; ++c) {
            float sum = 0;
            for (int j = 0; j < kTaps; ++j) sum += taps[j] * x[j * channels_ + c];
            block_.push_back(sum);
        }
    }
    if (!block_.empty()) out(block_);
    const std::int64_t keepFrom = outFrames_ * down_ / up_ - kHalfTaps + 1;
    if (keepFrom > first_) {
        history_.erase(history_.begin(), history_.begin() + std::ptrdiff_t((keepFrom - first_) * channels_));
        first_ = keepFrom;
    }
}

} // namespace qv::sound
