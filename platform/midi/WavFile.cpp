/*
 * Writes 16-bit PCM WAV data to an output stream as it arrives. The constructor writes a header
 * with zero sizes at the stream's current position and remembers that position. Append converts
 * each block of floats to little-endian 16-bit samples and adds up the bytes written. Finish seeks
 * back to rewrite the header with those totals, so it must come after the last Append.
 */
#include "platform/midi/WavFile.h"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>

namespace qv::midi {
namespace {

// The header runs from "RIFF" to the data chunk's size field; the RIFF size counts everything
// after its own first 8 bytes, so it is 36 plus the sample bytes.
constexpr std::uint32_t kHeaderBytes = 44;

// Little-endian: the low byte goes first, as WAV requires.
void Put16(std::string& out, std::uint32_t v) {
    out += char(v & 0xFF);
    out += char(v >> 8 & 0xFF);
}

void Put32(std::string& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

std::string Header(int channels, int sampleRate, std::uint32_t dataBytes) {
    std::string out;
    out += "RIFF";
    Put32(out, kHeaderBytes - 8 + dataBytes);
    out += "WAVEfmt ";
    Put32(out, 16);
    Put16(out, 1); // PCM
    Put16(out, std::uint32_t(channels));
    Put32(out, std::uint32_t(sampleRate));
    // Bytes per second: at 44100 Hz in stereo this is 44100 * 2 * 2 = 176400.
    Put32(out, std::uint32_t(sampleRate * channels * 2));
    Put16(out, std::uint32_t(channels * 2));
    Put16(out, 16);
    out += "data";
    Put32(out, dataBytes);
    return out;
}

} // namespace

WavWriter::WavWriter(std::ostream& out, int channels, int sampleRate)
    : out_(out), start_(std::int64_t(out.tellp())), channels_(channels), sampleRate_(sampleRate) {
    const std::string header = Header(channels_, sampleRate_, 0);
    out_.write(header.data(), std::streamsize(header.size()));
}

bool WavWriter::Append(std::span<const float> interleaved) {
    const std::uint64_t bytes = interleaved.size() * 2;
    // The check compares against the room that is left, so adding to dataBytes_ can neither pass
    // the cap nor overflow.
    if (!out_ || bytes > kMaxWavDataBytes - dataBytes_) return false;
    std::string pcm;
    pcm.reserve(bytes);
    for (const float x : interleaved) {
        // A sample of 1.0 gives 32767 and -1.0 gives -32767; going through int16 to uint16 keeps
        // the two's-complement bits for Put16.
        const long s = std::lround(std::clamp(x, -1.0f, 1.0f) * 32767.0f);
        Put16(pcm, std::uint32_t(std::uint16_t(std::int16_t(s))));
    }
    out_.write(pcm.data(), std::streamsize(pcm.size()));
    dataBytes_ += bytes;
    return bool(out_);
}

bool WavWriter::Finish() {
    if (!out_) return false;
    const auto end = out_.tellp();
    const std::string header = Header(channels_, sampleRate_, std::uint32_t(dataBytes_));
    out_.seekp(start_);
    out_.write(header.data(), std::streamsize(header.size()));
    out_.seekp(end);
    return bool(out_);
}

} // namespace qv::midi
