/*
 * Renders a melody through the offline synthesiser and writes it as an audio file, in two passes.
 * The constructor copies out the stream buffer, tick division and tempo, and settles any refusal
 * up front. Write runs Render once with a take that finds the first audible frame and the peak. It
 * then runs Render again with a take that trims, scales and fades the frames into the audio
 * writer. Render feeds each stereo block through a Shaper, which mixes to mono when asked and
 * resamples, and reports progress between blocks.
 */
#include "sound/RingToneExport.h"

#include "model/MfcMidiFile.h"
#include "platform/files/AtomicFile.h"
#include "platform/midi/MidiErrors.h"
#include "sound/MelodyRender.h"
#include "sound/Resampler.h"

#include <algorithm>
#include <cmath>
#include <ostream>

namespace qv::sound {
namespace {

constexpr double kPi = 3.14159265358979323846;
// A sample this loud (-100 dBFS) is sound: the synthesiser's silence is below it.
constexpr float kAudible = 1e-5f;
constexpr const char* kCannotWrite = "the file cannot be written";

// The synthesiser's stereo blocks as the file's frames: mixed to mono when
// asked, at the file's rate.
class Shaper {
public:
    // The resampler runs at the file's channel count, so mono is mixed before resampling and only
    // one channel is resampled.
    Shaper(int channels, int rate) : channels_(channels), resampler_(channels, midi::kSynthSampleRate, rate) {}

    void Push(std::span<const float> stereo, const Resampler::Sink& out) {
        if (channels_ == 2) {
            resampler_.Push(stereo, out);
            return;
        }
        // Each frame becomes the mean of its left and right samples; mono_ is reused from block to
        // block.
        mono_.resize(stereo.size() / 2);
        for (std::size_t f = 0; f < mono_.size(); ++f) mono_[f] = (stereo[2 * f] + stereo[2 * f + 1]) / 2;
        resampler_.Push(mono_, out);
    }
    void Finish(const Resampler::Sink& out) { resampler_.Finish(out); }

private:
    int channels_;
    Resampler resampler_;
    std::vector<float> mono_;
};

} // namespace

// Only the records the stream buffer takes are counted; a lastIndex of -1 gives none, and so
// false.
bool SoundsANote(const MfcMidiFile& melody) {
    const int records = std::min(melody.lastIndex + 1, kMaxStreamRecords);
    for (int r = 0; r < records; ++r)
        if (!melody.events[std::size_t(r)].isRest()) return true;
    return false;
}

RingToneExport::RingToneExport(const MfcMidiFile& melody, const RingToneOptions& options,
                               const midi::SynthConfig& synth)
    : options_(options), buffer_(BuildStreamBuffer(melody)), synth_(synth) {
    const midi::RenderRequest request = MelodyRequest(melody, buffer_, synth);
    ticksPerQuarter_ = request.ticksPerQuarter;
    tempo_ = request.tempo;
    maxFrames_ = midi::MaxRenderFrames(request);
    // Only the first refusal is kept: the channel count, then no note, then, for WAV alone, the
    // longest possible render.
    if (options_.channels != 1 && options_.channels != 2)
        refusal_ = "a ring tone has one or two channels, not " + std::to_string(options_.channels);
    else if (!SoundsANote(melody))
        refusal_ = "it holds no note to sound";
    else if (options_.format == audiofile::AudioFormat::kWav)
        CheckWavLength(maxFrames_, options_.channels, &refusal_);
}

int RingToneExport::sampleRate() const { return audiofile::FormatInfo(options_.format).sampleRate; }

midi::RenderRequest RingToneExport::Request() const {
    midi::RenderRequest request;
    // The span points into buffer_, so a request is usable only while this object lives.
    request.buffer = std::span<const std::uint8_t>(buffer_.bytes.data(), buffer_.length);
    request.ticksPerQuarter = ticksPerQuarter_;
    request.tempo = tempo_;
    request.synth = synth_;
    request.synth.audio = false;
    return request;
}

ExportResult RingToneExport::Render(const ExportProgress& progress, double from, double share, std::int64_t expected,
                                    const Take& take, std::int64_t& rendered, std::string* problem) const {
    Shaper shaper(options_.channels, sampleRate());
    bool taken = true;
    // Once take refuses, taken stays false and take is never called again, not even for the
    // resampler's flushed tail.
    const auto pass = [&](std::span<const float> frames) { taken = taken && take(frames); };
    bool cancelled = false;
    rendered = 0;
    const auto sink = [&](std::span<const float> block) {
        // Synthesiser blocks are stereo, so a frame is two samples; rendered counts at the
        // synthesiser's rate, the units of expected.
        rendered += std::int64_t(block.size() / 2);
        shaper.Push(block, pass);
        if (!taken) return false;
        // Starting from 0 with a share of 0.5, finishing half of expected reports 0.25; an
        // expected of 0 counts as 1, and done stops at 1.
        const double done = std::min(1.0, double(rendered) / double(std::max<std::int64_t>(expected, 1)));
        cancelled = progress && !progress(from + share * done);
        return !cancelled;
    };
    std::string why;
    const int error = midi::RenderStream(Request(), sink, &why);
    // Cancelling wins. The tail is flushed only after a good render. Take's refusal is checked
    // before the render's error, so take's message in *problem stands.
    if (cancelled) return ExportResult::kCancelled;
    if (error == midi::kMidiOk) shaper.Finish(pass);
    if (!taken) return ExportResult::kFailed; // take said why
    if (error == midi::kMidiOk) return ExportResult::kDone;
    if (problem) *problem = why;
    return ExportResult::kFailed;
}

ExportResult RingToneExport::Write(std::ostream& out, const ExportProgress& progress, std::string* problem) const {
    if (!refusal_.empty()) {
        if (problem) *problem = refusal_;
        return ExportResult::kFailed;
    }
    const int channels = options_.channels;

    // Where the sound starts, and its peak.
    std::int64_t frames = 0;
    // first is the first file frame with a sample at kAudible or louder, and stays -1 until one
    // appears; peak is the largest absolute sample.
    std::int64_t first = -1;
    float peak = 0;
    const auto measure = [&](std::span<const float> block) {
        for (std::size_t i = 0; i < block.size(); ++i) {
            const float level = std::fabs(block[i]);
            if (first < 0 && level >= kAudible) first = frames + std::int64_t(i) / channels;
            peak = std::max(peak, level);
        }
        frames += std::int64_t(block.size()) / channels;
        return true;
    };
    // Measured against maxFrames_, the first pass may end short of 0.5; its true count then brings
    // the second pass to exactly 1.
    std::int64_t measured = 0; // the synthesiser's frames
    if (const auto result = Render(progress, 0, 0.5, maxFrames_, measure, measured, problem);
        result != ExportResult::kDone)
        return result;
    // Past this check peak is at least kAudible, so the gain below never divides by zero.
    if (first < 0) {
        if (problem) *problem = "nothing in it sounds";
        return ExportResult::kFailed;
    }

    // Again, from the first sound on, scaled, and faded at the very end.
    const auto writer = audiofile::AudioFileWriter::Open(out, options_.format, channels, sampleRate(), problem);
    if (!writer) return out ? ExportResult::kFailed : ExportResult::kFileFailed;
    // 10^(-1/20) is about 0.891, so a peak of 0.5 gets a gain of about 1.78.
    const double gain = std::pow(10.0, kRingTonePeakDbfs / 20) / double(peak);
    const std::int64_t length = frames - first;
    // At 44100 frames a second the fade is 882 frames, and it is never longer than the trimmed
    // sound.
    const std::int64_t fade = std::min(length, std::int64_t(std::lround(kRingToneFadeSeconds * sampleRate())));
    std::int64_t at = 0; // frames of this pass
    std::vector<float> scaled;
    bool writeFailed = false;
    const auto write = [&](std::span<const float> block) {
        scaled.clear();
        const std::int64_t count = std::int64_t(block.size()) / channels;
        for (std::int64_t f = 0; f < count; ++f) {
            // first and length come from the first pass, so both passes must give the same frames;
            // frames before first, or from length on, are dropped.
            const std::int64_t k = at + f - first; // frame of the file
            if (k < 0 || k >= length) continue;
            double g = gain;
            // The fade is a raised cosine: its factor is 0 at the last frame and just under 1
            // where the fade begins.
            if (k >= length - fade) g *= 0.5 - 0.5 * std::cos(kPi * double(length - 1 - k) / double(fade));
            for (int c = 0; c < channels; ++c) scaled.push_back(float(g * block[std::size_t(f * channels + c)]));
        }
        at += count;
        // writeFailed marks a failure of the writer, so the caller gets kFileFailed rather than
        // kFailed.
        if (scaled.empty() || writer->Write(scaled)) return true;
        if (problem) *problem = kCannotWrite;
        writeFailed = true;
        return false;
    };
    std::int64_t rendered = 0;
    if (const auto result = Render(progress, 0.5, 0.5, measured, write, rendered, problem);
        result != ExportResult::kDone)
        return writeFailed ? ExportResult::kFileFailed : result;
    if (!writer->Finish(problem)) return out ? ExportResult::kFailed : ExportResult::kFileFailed;
    if (progress) progress(1.0);
    return ExportResult::kDone;
}

ExportResult RingToneExport::WriteFile(const std::string& path, const ExportProgress& progress,
                                       std::string* problem) const {
    if (!refusal_.empty()) {
        if (problem) *problem = refusal_;
        return ExportResult::kFailed;
    }
    // result stays kFileFailed if the callback never runs, and failure then says why.
    ExportResult result = ExportResult::kFileFailed; // until it writes
    std::string why;
    const std::string failure = files::WriteAtomically(path, [&](std::ostream& out) {
        result = Write(out, progress, &why);
        return result == ExportResult::kDone;
    });
    if (result == ExportResult::kCancelled || (result == ExportResult::kDone && failure.empty())) return result;
    // A kFileFailed from Write falls through, so the file's own failure text replaces Write's.
    if (result == ExportResult::kFailed) {
        if (problem) *problem = why;
        return result;
    }
    // The file's own trouble, named by the file.
    if (problem) *problem = failure;
    return ExportResult::kFileFailed;
}

} // namespace qv::sound
