// The "fluidsynth" backend: one device, the embedded synthesiser with its own
// audio output.

#include "platform/midi/Diagnostics.h"
#include "platform/midi/MidiBackend.h"
#include "platform/midi/MidiErrors.h"
#include "platform/midi/StreamEvents.h"
#include "platform/midi/SynthEngine.h"
#include "platform/midi/SynthStream.h"

namespace qv::midi {
namespace {

// Single messages go straight to the synthesiser, which sounds them in the
// next block its audio output asks for.
class SynthOut final : public MidiOut {
public:
    explicit SynthOut(std::unique_ptr<SynthEngine> engine) : engine_(std::move(engine)) {}
    ~SynthOut() override { Close(); }

    int ShortMessage(std::uint32_t word) override {
        if (!engine_) return kMidiInvalidHandle;
        std::uint8_t b[3];
        const int count = ShortMessageBytes(word, b);
        if (count == 0) return kMidiInvalidParam;
        fluid_synth_t* s = engine_->synth();
        const int channel = b[0] & 0x0F;
        switch (b[0] & 0xF0) {
        case 0x80: fluid_synth_noteoff(s, channel, b[1]); break;
        case 0x90:
            if (b[2]) fluid_synth_noteon(s, channel, b[1], b[2]);
            else fluid_synth_noteoff(s, channel, b[1]);
            break;
        case 0xA0: fluid_synth_key_pressure(s, channel, b[1], b[2]); break;
        case 0xB0: fluid_synth_cc(s, channel, b[1], b[2]); break;
        case 0xC0: fluid_synth_program_change(s, channel, b[1]); break;
        case 0xD0: fluid_synth_channel_pressure(s, channel, b[1]); break;
        case 0xE0: fluid_synth_pitch_bend(s, channel, b[2] << 7 | b[1]); break;
        default: break;
        }
        return kMidiOk;
    }

    int Reset() override {
        if (!engine_) return kMidiInvalidHandle;
        fluid_synth_all_notes_off(engine_->synth(), -1);
        return kMidiOk;
    }

    int Close() override {
        if (!engine_) return kMidiInvalidHandle;
        Reset();
        engine_.reset();
        return kMidiOk;
    }

private:
    std::unique_ptr<SynthEngine> engine_;
};

int Failed(int error, const std::string& problem) {
    ReportOnce("the synthesiser cannot play: " + problem);
    return error;
}

} // namespace

std::vector<std::string> SynthDevices() { return {SynthDeviceName()}; }

int OpenSynthOut(int index, std::unique_ptr<MidiOut>& out) {
    if (index != 0) return kMidiBadDevice;
    std::string problem;
    std::unique_ptr<SynthEngine> engine;
    int error = SynthEngine::Create(SynthConfig{}, engine, problem);
    if (error == kMidiOk) error = engine->StartAudio(problem);
    if (error != kMidiOk) return Failed(error, problem);
    out = std::make_unique<SynthOut>(std::move(engine));
    return kMidiOk;
}

int OpenSynthStreamDevice(int index, StreamCallback callback, std::unique_ptr<MidiStream>& stream) {
    if (index != 0) return kMidiBadDevice;
    std::string problem;
    std::unique_ptr<SynthStream> synth;
    if (const int error = SynthStream::Open(SynthConfig{}, std::move(callback), synth, &problem); error != kMidiOk)
        return Failed(error, problem);
    stream = std::move(synth);
    return kMidiOk;
}

} // namespace qv::midi
