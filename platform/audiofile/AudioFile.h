#pragma once
// Writing encoded audio files: the formats an audio ring tone is offered in,
// each chosen by the file's extension, and an encoder that takes samples block
// by block and writes them to a stream as they come.

#include <iosfwd>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace qv::audiofile {

enum class AudioFormat { kWav, kFlac, kOggVorbis, kOpus, kMp3 };

struct AudioFormatInfo {
    AudioFormat format;
    std::string_view extension; // lower case, without the dot
    std::string_view name;      // as a user knows it: "Ogg Vorbis"
    int sampleRate;             // frames a second it is written at (Opus knows no 44.1 kHz)
};

// Every format, in the order they are offered.
inline constexpr AudioFormatInfo kAudioFormats[] = {
    {AudioFormat::kWav, "wav", "WAV", 44100},
    {AudioFormat::kFlac, "flac", "FLAC", 44100},
    {AudioFormat::kOggVorbis, "ogg", "Ogg Vorbis", 44100},
    {AudioFormat::kOpus, "opus", "Opus", 48000},
    {AudioFormat::kMp3, "mp3", "MP3", 44100},
};

const AudioFormatInfo& FormatInfo(AudioFormat format);
// The format a file name's extension names (in any case), or nullptr.
const AudioFormatInfo* FormatForPath(std::string_view path);

// An encoder writing one file. WAV and FLAC hold 16-bit samples; Ogg Vorbis,
// Opus and MP3 are encoded at the encoder's default quality (variable rate).
class AudioFileWriter {
public:
    // Starts a file of channels (1 or 2) at sampleRate on out, which must be
    // able to seek: encoders go back to fill in their headers. nullptr, with
    // the reason in *problem, when the encoder refuses.
    static std::unique_ptr<AudioFileWriter> Open(std::ostream& out, AudioFormat format, int channels,
                                                 int sampleRate, std::string* problem = nullptr);
    ~AudioFileWriter();
    AudioFileWriter(const AudioFileWriter&) = delete;
    AudioFileWriter& operator=(const AudioFileWriter&) = delete;

    // Appends whole frames of interleaved samples (full scale ±1, clipped
    // beyond); false once the encoder or the stream has failed.
    bool Write(std::span<const float> interleaved);
    // Flushes the encoder and completes the file; false, with the reason in
    // *problem, when that fails. Nothing may be written after it.
    bool Finish(std::string* problem = nullptr);

    struct Impl;

private:
    explicit AudioFileWriter(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace qv::audiofile
