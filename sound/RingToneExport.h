#pragma once
// The melody as an audio ring tone: rendered as playback sounds it, with the
// silence before its first note trimmed, its last note's release kept (and
// the last 20 ms faded so the file never ends in a click), its loudest peak
// at -1 dBFS, mixed to mono when asked, and encoded in the format its file
// name asks for (WAV, FLAC, Ogg Vorbis or MP3 at 44.1 kHz, Opus at 48 kHz).
//
// It renders twice, block by block: once to find the first sound and the
// peak, once to write. Memory stays bounded however long the melody sounds.

#include "platform/audiofile/AudioFile.h"
#include "platform/midi/OfflineRender.h"
#include "sound/StreamBuffer.h"

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <span>
#include <string>

namespace qv {
class MfcMidiFile;
}

namespace qv::sound {

// The loudest sample of a ring tone, in dB below full scale.
constexpr double kRingTonePeakDbfs = -1.0;
// The fade that ends it, in seconds.
constexpr double kRingToneFadeSeconds = 0.02;

struct RingToneOptions {
    audiofile::AudioFormat format = audiofile::AudioFormat::kWav;
    int channels = 2; // 1: left and right mixed into one; 2: as rendered
};

enum class ExportResult {
    kDone,
    kCancelled,
    kFailed,     // rendering or encoding failed
    kFileFailed, // the file could not be made or written
};

// Told how much of the work is done (0..1, never falling) from the thread
// that writes, between blocks; returning false cancels the export.
using ExportProgress = std::function<bool(double done)>;

// Whether a record the melody plays is a note (not all of them rests).
bool SoundsANote(const MfcMidiFile& melody);

class RingToneExport {
public:
    // Takes what it needs of the melody now (its records, voice, time division
    // and tempo): the melody may change while Write runs on another thread.
    // synth: the synthesiser (its audio field is ignored).
    RingToneExport(const MfcMidiFile& melody, const RingToneOptions& options, const midi::SynthConfig& synth = {});

    // Why the melody cannot be exported as asked, before anything is made
    // (it holds no note, or could sound longer than a WAV file holds), or "".
    const std::string& Refusal() const { return refusal_; }

    // Writes the file to out, which must be able to seek. On kFailed and
    // kFileFailed *problem says why; on kCancelled the output is incomplete
    // and must be dropped.
    ExportResult Write(std::ostream& out, const ExportProgress& progress = {}, std::string* problem = nullptr) const;
    // Writes the file at path through a temporary file beside it: a cancelled
    // or failed export leaves no new file (an old one stays as it was). On
    // kFailed *problem says why; on kFileFailed it names the file and the cause.
    ExportResult WriteFile(const std::string& path, const ExportProgress& progress = {},
                           std::string* problem = nullptr) const;

    const RingToneOptions& options() const { return options_; }
    int sampleRate() const;

private:
    // Receives the file's frames (interleaved, before gain); false stops.
    using Take = std::function<bool(std::span<const float>)>;
    // Renders once into take, telling progress from `from` to from + share of
    // the work as the synthesiser's frames near `expected`. *rendered: the
    // synthesiser's frames.
    ExportResult Render(const ExportProgress& progress, double from, double share, std::int64_t expected,
                        const Take& take, std::int64_t& rendered, std::string* problem) const;
    midi::RenderRequest Request() const;

    RingToneOptions options_;
    StreamBuffer buffer_;
    std::uint32_t ticksPerQuarter_ = 0;
    std::uint32_t tempo_ = 0;
    midi::SynthConfig synth_;
    std::int64_t maxFrames_ = 0; // the most the synthesiser can give, at its rate
    std::string refusal_;
};

} // namespace qv::sound
