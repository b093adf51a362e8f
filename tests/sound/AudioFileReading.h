#pragma once
// Reading encoded audio files back in tests, through libsndfile, as any
// player would decode them.

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qv::test {

struct DecodedAudio {
    int channels = 0;
    int sampleRate = 0;
    int format = 0;          // libsndfile's major format (SF_FORMAT_WAV, ...)
    std::vector<float> mono; // the channels averaged, full scale ±1
    float peak = 0;          // the loudest sample of any channel
    double seconds() const { return sampleRate ? double(mono.size()) / sampleRate : 0; }
};

// nullopt when libsndfile cannot read the file.
inline std::optional<DecodedAudio> ReadAudioFile(const std::string& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) return std::nullopt;
    DecodedAudio audio;
    audio.channels = info.channels;
    audio.sampleRate = info.samplerate;
    audio.format = info.format & SF_FORMAT_TYPEMASK;
    std::vector<float> block(std::size_t(4096 * info.channels));
    for (sf_count_t n; (n = sf_readf_float(file, block.data(), 4096)) > 0;) {
        for (sf_count_t f = 0; f < n; ++f) {
            float sum = 0;
            for (int c = 0; c < info.channels; ++c) {
                const float x = block[std::size_t(f * info.channels + c)];
                sum += x;
                audio.peak = std::max(audio.peak, std::fabs(x));
            }
            audio.mono.push_back(sum / float(info.channels));
        }
    }
    sf_close(file);
    return audio;
}

} // namespace qv::test
