/*
 * Renders the melody offline by building the same stream buffer that playback uses and passing it,
 * with the melody's time division and tempo, to the offline renderer. The WAV path first bounds
 * the longest possible output against the WAV size limit. It then streams each rendered block into
 * a WavWriter and tells a writer refusal apart from a render error.
 */
#include "sound/MelodyRender.h"

#include "model/MfcMidiFile.h"
#include "platform/midi/MidiErrors.h"
#include "platform/midi/WavFile.h"
#include "sound/StreamBuffer.h"

#include <cstdio>
#include <ostream>
#include <sstream>

namespace qv::sound {
namespace {

// "6:45:47" for a count of frames.
std::string Duration(std::int64_t frames) {
    // Whole seconds, truncated. For example, 24347 s prints as 6:45:47, and hours do not wrap.
    const std::int64_t seconds = frames / midi::kSynthSampleRate;
    char text[40];
    std::snprintf(text, sizeof text, "%lld:%02d:%02d", static_cast<long long>(seconds / 3600), int(seconds / 60 % 60),
                  int(seconds % 60));
    return text;
}

} // namespace

midi::RenderRequest MelodyRequest(const MfcMidiFile& melody, const StreamBuffer& buffer,
                                  const midi::SynthConfig& config) {
    midi::RenderRequest request;
    request.buffer = std::span<const std::uint8_t>(buffer.bytes.data(), buffer.length);
    // As the player sets them: values the stream refuses are passed on and refused alike.
    request.ticksPerQuarter = std::uint32_t(melody.ticksPerQuarter);
    request.tempo = StreamTempo(melody.Tempo());
    request.synth = config;
    // The caller's audio flag never reaches the renderer.
    request.synth.audio = false;
    return request;
}

int RenderMelody(const MfcMidiFile& melody, const midi::AudioSink& sink, std::string* problem,
                 const midi::SynthConfig& config) {
    const StreamBuffer buffer = BuildStreamBuffer(melody);
    return midi::RenderStream(MelodyRequest(melody, buffer, config), sink, problem);
}

int RenderMelody(const MfcMidiFile& melody, midi::RenderedAudio& out, std::string* problem,
                 const midi::SynthConfig& config) {
    const StreamBuffer buffer = BuildStreamBuffer(melody);
    return midi::RenderStream(MelodyRequest(melody, buffer, config), out, problem);
}

std::int64_t MaxMelodyFrames(const MfcMidiFile& melody) {
    const StreamBuffer buffer = BuildStreamBuffer(melody);
    return midi::MaxRenderFrames(MelodyRequest(melody, buffer, {}));
}

int CheckWavLength(std::int64_t frames, int channels, std::string* problem) {
    // A frame is channels 16-bit samples of 2 bytes each, so in stereo the limit is
    // kMaxWavDataBytes / 4 frames.
    const auto maxFrames = std::int64_t(midi::kMaxWavDataBytes) / (2 * channels);
    if (frames <= maxFrames) return midi::kMidiOk;
    if (problem)
        *problem = "it would sound for up to " + Duration(frames) + ", longer than a WAV file can hold (" +
                   Duration(maxFrames) + ")";
    return midi::kMidiInvalidParam;
}

int CheckWavLength(const MfcMidiFile& melody, std::string* problem) {
    return CheckWavLength(MaxMelodyFrames(melody), midi::RenderedAudio::kChannels, problem);
}

int RenderMelodyWav(const MfcMidiFile& melody, std::ostream& out, std::string* problem,
                    const midi::SynthConfig& config) {
    if (const int error = CheckWavLength(melody, problem); error != midi::kMidiOk) return error;
    midi::WavWriter wav(out, midi::RenderedAudio::kChannels, midi::kSynthSampleRate);
    bool refused = false;
    // Records whether the writer refused a block. Returning false tells the renderer to stop.
    const auto append = [&](std::span<const float> block) {
        refused = !wav.Append(block);
        return !refused;
    };
    const int error = RenderMelody(melody, append, problem, config);
    if (error == midi::kMidiOk && wav.Finish()) return midi::kMidiOk;
    // A render error of the renderer's own is returned as is. An error caused by the writer's
    // refusal is reported below instead.
    if (error != midi::kMidiOk && !refused) return error;
    // Reached after a refusal, or when Finish fails after a clean render. If out is still good,
    // the writer ran out of WAV space; if the stream failed, the write itself failed.
    if (problem) *problem = out ? "it sounds longer than a WAV file can hold" : "the WAV file cannot be written";
    return midi::kMidiError;
}

std::string RenderMelodyWav(const MfcMidiFile& melody, std::string* problem) {
    std::ostringstream out(std::ios::out | std::ios::binary);
    // Any failure discards the partly written bytes and returns an empty string.
    if (RenderMelodyWav(melody, out, problem) != midi::kMidiOk) return {};
    return std::move(out).str();
}

} // namespace qv::sound
