#pragma once
// FluidSynth set up the one way Quavolo plays: settings, synthesiser, soundfont
// and, when asked, an audio driver. Internal to the MIDI layer.

#include "platform/midi/SynthStream.h"

#include <fluidsynth.h>

#include <memory>
#include <string>

namespace qv::midi {

class SynthEngine {
public:
    // A synthesiser with its soundfont loaded and no audio output yet.
    // Returns kMidiOk, kMidiNoSoundfont or kMidiSynthFailed (reason in *problem).
    static int Create(const SynthConfig& config, std::unique_ptr<SynthEngine>& engine, std::string& problem);
    ~SynthEngine();
    SynthEngine(const SynthEngine&) = delete;
    SynthEngine& operator=(const SynthEngine&) = delete;

    // Starts the audio output, trying PipeWire, PulseAudio and ALSA in turn.
    // Returns kMidiOk or kMidiNoAudioOutput (what each said in problem).
    int StartAudio(std::string& problem);
    // Stops the audio output (the synthesiser stays).
    void StopAudio();
    bool HasAudio() const { return driver_ != nullptr; }

    fluid_synth_t* synth() const { return synth_; }

private:
    SynthEngine() = default;
    fluid_settings_t* settings_ = nullptr;
    fluid_synth_t* synth_ = nullptr;
    fluid_audio_driver_t* driver_ = nullptr;
};

// The name device 0 shows in the device list.
std::string SynthDeviceName();

} // namespace qv::midi
