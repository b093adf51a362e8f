/*
 * Maps each AudioFormat to a libsndfile format code and a table entry, picks a format from a
 * path's extension, and encodes interleaved float samples into a caller's std::ostream.
 * AudioFileWriter::Open checks the format with sf_format_check, then opens libsndfile over Impl's
 * virtual I/O callbacks, which turn libsndfile's seeks and writes into stream positions counted
 * from where the stream stood at Open. Write hands whole frames to sf_writef_float, and Finish
 * closes the encoder so it writes its last data and headers, then flushes the stream. The
 * destructor closes the encoder if Finish was never called.
 */
#include "platform/audiofile/AudioFile.h"

#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ostream>

namespace qv::audiofile {
namespace {

// Each case pairs a container with an encoding: WAV and FLAC as 16-bit PCM, the Ogg formats and
// MP3 with their lossy codecs; the final 0 is reached only for a value outside the enum.
int SndfileFormat(AudioFormat format) {
    switch (format) {
    case AudioFormat::kWav:
        return SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    case AudioFormat::kFlac:
        return SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    case AudioFormat::kOggVorbis:
        return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    case AudioFormat::kOpus:
        return SF_FORMAT_OGG | SF_FORMAT_OPUS;
    case AudioFormat::kMp3:
        return SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    }
    return 0;
}

} // namespace

// Falls back to the first entry when format matches none, so callers always get a reference.
const AudioFormatInfo& FormatInfo(AudioFormat format) {
    for (const auto& info : kAudioFormats)
        if (info.format == format) return info;
    return kAudioFormats[0];
}

// The last dot must come after the last '/', so "dir.v2/readme" gives nullptr rather than the
// extension "v2/readme". Each character is lowered before comparing against the lower-case table,
// so "Song.FLAC" finds the FLAC entry; a trailing dot leaves an empty extension that matches
// nothing.
const AudioFormatInfo* FormatForPath(std::string_view path) {
    const auto dot = path.rfind('.');
    if (dot == std::string_view::npos || path.find('/', dot) != std::string_view::npos) return nullptr;
    const std::string_view extension = path.substr(dot + 1);
    for (const auto& info : kAudioFormats)
        if (std::equal(extension.begin(), extension.end(), info.extension.begin(), info.extension.end(),
                       [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; }))
            return &info;
    return nullptr;
}

// libsndfile writes through these callbacks into the stream: positions are
// counted from where the file starts in it.
struct AudioFileWriter::Impl {
    // start records the put position at Open, so a file written after other data in the stream
    // still sees its own offsets from 0.
    explicit Impl(std::ostream& stream) : out(stream), start(stream.tellp()) {}

    static Impl& Of(void* user) { return *static_cast<Impl*>(user); }
    sf_count_t Tell() const {
        const std::streamoff at = out.tellp();
        // Example: opened at 100 and now at 144, Tell gives 44; a failed stream's tellp of -1 is
        // passed on as -1.
        return at < 0 ? -1 : sf_count_t(at - start);
    }

    static sf_count_t Length(void* user) { return Of(user).length; }
    static sf_count_t Seek(sf_count_t offset, int whence, void* user) {
        Impl& self = Of(user);
        // SEEK_END counts from length, the furthest byte written so far, not from the stream's own
        // end.
        const sf_count_t from = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? self.Tell() : self.length;
        // Refuses any target before the file's own start, such as SEEK_SET with offset -4, and any
        // seek on a failed stream.
        if (!self.out || from < 0 || from + offset < 0) return -1;
        self.out.seekp(self.start + std::streamoff(from + offset));
        return self.out ? from + offset : -1;
    }
    static sf_count_t Read(void*, sf_count_t, void*) { return 0; } // written only
    static sf_count_t Write(const void* data, sf_count_t bytes, void* user) {
        Impl& self = Of(user);
        if (!self.out) return 0;
        self.out.write(static_cast<const char*>(data), std::streamsize(bytes));
        if (!self.out) return 0;
        // length only grows: when the encoder seeks back to rewrite a header, writing over earlier
        // bytes leaves length at the file's end.
        self.length = std::max(self.length, self.Tell());
        return bytes;
    }
    static sf_count_t TellOf(void* user) { return Of(user).Tell(); }

    std::ostream& out;
    std::streamoff start;
    sf_count_t length = 0;
    // The callbacks fill SF_VIRTUAL_IO's fields in its order: file length, seek, read, write,
    // tell.
    SF_VIRTUAL_IO io{&Length, &Seek, &Read, &Write, &TellOf};
    SNDFILE* file = nullptr;
    int channels = 0;
};

AudioFileWriter::AudioFileWriter(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// A writer dropped without Finish still closes the encoder, but nothing reports whether that close
// succeeded.
AudioFileWriter::~AudioFileWriter() {
    if (impl_->file) sf_close(impl_->file);
}

std::unique_ptr<AudioFileWriter> AudioFileWriter::Open(std::ostream& out, AudioFormat format, int channels,
                                                       int sampleRate, std::string* problem) {
    auto impl = std::make_unique<Impl>(out);
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = channels;
    info.format = SndfileFormat(format);
    // Checking before opening lets the message name the format, channel count and rate instead of
    // libsndfile's generic error.
    if (!out || !sf_format_check(&info)) {
        if (problem)
            *problem = !out ? "the file cannot be written"
                            : "this libsndfile cannot write " + std::string(FormatInfo(format).name) + " of " +
                                  std::to_string(channels) + " channels at " + std::to_string(sampleRate) + " Hz";
        return nullptr;
    }
    // impl.get() is the user pointer every callback receives; the Impl object stays where it is
    // when ownership moves into the writer, so the pointer stays valid.
    impl->file = sf_open_virtual(&impl->io, SFM_WRITE, &info, impl.get());
    if (!impl->file) {
        if (problem) *problem = sf_strerror(nullptr);
        return nullptr;
    }
    // With clipping on, samples beyond ±1 are clamped when converted to 16-bit PCM instead of
    // wrapping around.
    sf_command(impl->file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    impl->channels = channels;
    return std::unique_ptr<AudioFileWriter>(new AudioFileWriter(std::move(impl)));
}

bool AudioFileWriter::Write(std::span<const float> interleaved) {
    if (!impl_->file || !impl_->out) return false;
    // A trailing partial frame is dropped: with 2 channels, 5 samples give 2 frames and the fifth
    // sample is not written.
    const auto frames = sf_count_t(interleaved.size() / std::size_t(impl_->channels));
    // Succeeds only when every frame was accepted and the stream is still good.
    return sf_writef_float(impl_->file, interleaved.data(), frames) == frames && impl_->out;
}

bool AudioFileWriter::Finish(std::string* problem) {
    if (!impl_->file) {
        if (problem) *problem = "the file was already completed";
        return false;
    }
    // sf_close writes the final headers through Seek and Write, so both its error code and the
    // stream state are checked.
    const int error = sf_close(impl_->file);
    // Cleared before the result is checked, so the destructor does not close it again and a second
    // Finish reports the file as already completed.
    impl_->file = nullptr;
    if (error != 0 || !impl_->out) {
        if (problem) *problem = !impl_->out ? "the file cannot be written" : sf_error_number(error);
        return false;
    }
    // Flushing gives a buffered stream its last chance to report a failed write.
    impl_->out.flush();
    return bool(impl_->out);
}

} // namespace qv::audiofile
