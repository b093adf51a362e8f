#include "sound/MelodyRender.h"

#include "model/MfcMidiFile.h"
#include "platform/midi/MidiErrors.h"
#include "platform/midi/WavFile.h"
#include "sound/StreamBuffer.h"

namespace qv::sound {

int RenderMelody(const MfcMidiFile& melody, midi::RenderedAudio& out, std::string* problem,
                 const midi::SynthConfig& config) {
    const StreamBuffer buffer = BuildStreamBuffer(melody);
    midi::RenderRequest request;
    request.buffer = std::span<const std::uint8_t>(buffer.bytes.data(), buffer.length);
    // As the player sets them: values the stream refuses are passed on and refused alike.
    request.ticksPerQuarter = std::uint32_t(melody.ticksPerQuarter);
    request.tempo = StreamTempo(melody.Tempo());
    request.synth = config;
    request.synth.audio = false;
    return midi::RenderStream(request, out, problem);
}

std::string RenderMelodyWav(const MfcMidiFile& melody, std::string* problem) {
    midi::RenderedAudio audio;
    if (RenderMelody(melody, audio, problem) != midi::kMidiOk) return {};
    return midi::EncodeWav16(audio.samples, midi::RenderedAudio::kChannels, audio.sampleRate);
}

} // namespace qv::sound
