#pragma once
// Listening to rendered audio in tests: reading a 16-bit WAV file, finding
// where a note starts, what pitch it has, how loud it is and what harmonics
// it holds.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qv::test {

struct Pcm {
    int channels = 0;
    int sampleRate = 0;
    int bits = 0;
    std::vector<float> mono; // the channels averaged, full scale ±1
};

// Reads a canonical PCM WAV file (RIFF, "fmt " then "data"); nullopt when it is not one.
inline std::optional<Pcm> ReadWav(const std::string& bytes) {
    auto u16 = [&](std::size_t at) { return unsigned(std::uint8_t(bytes[at])) | unsigned(std::uint8_t(bytes[at + 1])) << 8; };
    auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
    if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 8, "WAVEfmt ") != 0 ||
        bytes.compare(36, 4, "data") != 0 || u16(20) != 1)
        return std::nullopt;
    Pcm pcm;
    pcm.channels = int(u16(22));
    pcm.sampleRate = int(u32(24));
    pcm.bits = int(u16(34));
    const std::size_t size = u32(40);
    if (pcm.bits != 16 || pcm.channels < 1 || 44 + size > bytes.size()) return std::nullopt;
    const std::size_t frames = size / 2 / std::size_t(pcm.channels);
    pcm.mono.resize(frames);
    for (std::size_t f = 0; f < frames; ++f) {
        float sum = 0;
        for (int c = 0; c < pcm.channels; ++c)
            sum += float(std::int16_t(u16(44 + (f * std::size_t(pcm.channels) + std::size_t(c)) * 2))) / 32768.0f;
        pcm.mono[f] = sum / float(pcm.channels);
    }
    return pcm;
}

inline std::vector<float> Mono(const std::vector<float>& interleavedStereo) {
    std::vector<float> mono(interleavedStereo.size() / 2);
    for (std::size_t f = 0; f < mono.size(); ++f) mono[f] = (interleavedStereo[2 * f] + interleavedStereo[2 * f + 1]) / 2;
    return mono;
}

// Where a note that starts somewhere in [from, to) (frames) begins: the first
// frame whose level reaches a tenth of the loudest point within the 200 ms
// after `from`. -1 when there is nothing there.
inline long NoteOnset(const std::vector<float>& mono, int rate, long from, long to) {
    from = std::max(0L, from);
    const long end = std::min(long(mono.size()), from + rate / 5);
    float peak = 0;
    for (long f = from; f < end; ++f) peak = std::max(peak, std::fabs(mono[std::size_t(f)]));
    if (peak < 1e-4f) return -1;
    for (long f = from; f < std::min(to, end); ++f)
        if (std::fabs(mono[std::size_t(f)]) >= peak / 10) return f;
    return -1;
}

// The fundamental frequency of the sound in [start, start + length) frames:
// the shortest lag whose normalised autocorrelation comes within 10% of the
// best between 60 Hz and 2 kHz, refined between neighbouring lags.
inline double PitchHz(const std::vector<float>& mono, int rate, long start, long length) {
    const long minLag = rate / 2000, maxLag = rate / 60;
    if (start < 0 || start + length + maxLag > long(mono.size())) return 0;
    auto r = [&](long lag) {
        double xy = 0, xx = 0, yy = 0;
        for (long i = start; i < start + length; ++i) {
            const double x = mono[std::size_t(i)], y = mono[std::size_t(i + lag)];
            xy += x * y;
            xx += x * x;
            yy += y * y;
        }
        return xx > 0 && yy > 0 ? xy / std::sqrt(xx * yy) : 0.0;
    };
    std::vector<double> c(std::size_t(maxLag + 2));
    double best = 0;
    for (long lag = minLag; lag <= maxLag + 1; ++lag) best = std::max(best, c[std::size_t(lag)] = r(lag));
    for (long lag = minLag + 1; lag <= maxLag; ++lag) {
        const double a = c[std::size_t(lag - 1)], b = c[std::size_t(lag)], d = c[std::size_t(lag + 1)];
        if (b >= a && b >= d && b >= 0.9 * best) {
            const double shift = (a - d) / (2 * (a - 2 * b + d));
            return rate / (double(lag) + (std::isfinite(shift) ? shift : 0));
        }
    }
    return 0;
}

// The level of the sound at hz in [start, start + length) frames, in dB
// relative to a full-scale sine: a Hann-windowed single-bin Fourier transform.
inline double LevelDb(const std::vector<float>& mono, int rate, long start, long length, double hz) {
    if (start < 0 || length < 2 || start + length > long(mono.size())) return -400;
    constexpr double kPi = 3.14159265358979323846;
    double re = 0, im = 0, windowSum = 0;
    for (long i = 0; i < length; ++i) {
        const double w = 0.5 - 0.5 * std::cos(2 * kPi * double(i) / double(length - 1));
        const double x = w * mono[std::size_t(start + i)];
        re += x * std::cos(2 * kPi * hz * double(i) / rate);
        im += x * std::sin(2 * kPi * hz * double(i) / rate);
        windowSum += w;
    }
    return 20 * std::log10(std::max(2 * std::sqrt(re * re + im * im) / windowSum, 1e-20));
}

// The root-mean-square level of [start, start + length) frames (full scale 1).
inline double Rms(const std::vector<float>& mono, long start, long length) {
    double sum = 0;
    long n = 0;
    for (long i = std::max(0L, start); i < std::min(start + length, long(mono.size())); ++i, ++n)
        sum += double(mono[std::size_t(i)]) * mono[std::size_t(i)];
    return n ? std::sqrt(sum / double(n)) : 0;
}

// The MIDI key nearest a frequency (A4 = 440 Hz = key 69).
inline int KeyOf(double hz) { return int(std::lround(69 + 12 * std::log2(hz / 440.0))); }

} // namespace qv::test
