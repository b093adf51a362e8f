#pragma once
// 16-bit PCM WAV files: the form rendered melodies are written in.

#include <cstdint>
#include <iosfwd>
#include <span>

namespace qv::midi {

// The most sample bytes one WAV file holds: its 32-bit RIFF size counts them
// and the 36 bytes of header after it, in whole 16-bit stereo frames.
constexpr std::uint64_t kMaxWavDataBytes = (0xFFFFFFFFull - 36) / 4 * 4;

// Writes a WAV file to a stream as its samples come: a header whose sizes are
// filled in by Finish, then each block of interleaved samples (full scale ±1,
// clipped beyond) as 16-bit PCM. Holds nothing but a block's conversion.
class WavWriter {
public:
    // Writes the header. The stream must be able to seek back to it.
    WavWriter(std::ostream& out, int channels, int sampleRate);

    // Appends samples; false once the stream has failed or the data would pass
    // kMaxWavDataBytes (nothing of the block is then written).
    bool Append(std::span<const float> interleaved);
    // Writes the sizes into the header and leaves the stream at the end;
    // false when the stream failed.
    bool Finish();

    std::uint64_t dataBytes() const { return dataBytes_; }

private:
    std::ostream& out_;
    std::int64_t start_;
    int channels_;
    int sampleRate_;
    std::uint64_t dataBytes_ = 0;
};

} // namespace qv::midi
