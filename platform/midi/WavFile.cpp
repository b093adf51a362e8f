#include "platform/midi/WavFile.h"

#include <algorithm>
#include <cmath>

namespace qv::midi {
namespace {

void Put16(std::string& out, std::uint32_t v) {
    out += char(v & 0xFF);
    out += char(v >> 8 & 0xFF);
}

void Put32(std::string& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

} // namespace

std::string EncodeWav16(std::span<const float> interleaved, int channels, int sampleRate) {
    const auto dataBytes = std::uint32_t(interleaved.size() * 2);
    std::string out;
    out.reserve(44 + dataBytes);
    out += "RIFF";
    Put32(out, 36 + dataBytes);
    out += "WAVEfmt ";
    Put32(out, 16);
    Put16(out, 1); // PCM
    Put16(out, std::uint32_t(channels));
    Put32(out, std::uint32_t(sampleRate));
    Put32(out, std::uint32_t(sampleRate * channels * 2));
    Put16(out, std::uint32_t(channels * 2));
    Put16(out, 16);
    out += "data";
    Put32(out, dataBytes);
    for (const float x : interleaved) {
        const long s = std::lround(std::clamp(x, -1.0f, 1.0f) * 32767.0f);
        Put16(out, std::uint32_t(std::uint16_t(std::int16_t(s))));
    }
    return out;
}

} // namespace qv::midi
