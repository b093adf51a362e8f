#pragma once
// 16-bit PCM WAV files: the form rendered melodies are written in.

#include <cstdint>
#include <span>
#include <string>

namespace qv::midi {

// The bytes of a WAV file holding interleaved samples (full scale ±1, clipped
// beyond) as 16-bit PCM with the given channel count and rate.
std::string EncodeWav16(std::span<const float> interleaved, int channels, int sampleRate);

} // namespace qv::midi
