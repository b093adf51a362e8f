#pragma once
// The embedded synthesiser (FluidSynth with a General MIDI soundfont) as a MIDI
// stream: output device 0. Events are timed on the synthesiser's own sample
// clock: a client of FluidSynth's sequencer, driven by the synthesiser as it
// renders, wakes at every 64-frame block and sends the events due there to the
// synthesiser, so every note starts in the block nearest its time (within half a
// block, 0.73 ms) however the threads around it are scheduled. A tempo change
// takes effect at the next block.
//
// Without an audio output the owner pulls the sound itself (Render): the
// offline renderer and the benchmarks do, through the very same scheduling.

#include "platform/midi/MidiStream.h"

#include <memory>
#include <string>

namespace qv::midi {

constexpr int kSynthSampleRate = 44100;
constexpr int kSynthBlockFrames = 64;
// How long the last notes may ring out after the end of the buffer, and after
// a stop, before the synthesiser goes (Close, and the offline renderer alike).
constexpr double kRingOutAfterEndSeconds = 2.0;
constexpr double kRingOutAfterStopSeconds = 0.3;

struct SynthConfig {
    std::string soundfont; // empty: $QUAVOLO_SOUNDFONT, else the General MIDI soundfont in /usr/share/sounds/sf2
    bool effects = true;   // reverb and chorus
    bool audio = true;     // false: no audio output; the owner calls Render
};

// The soundfont the synthesiser would load, or an empty string with the reason in *problem.
std::string FindSoundfont(const std::string& configured, std::string* problem);

class SynthStream final : public MidiStream {
public:
    // Returns kMidiOk, kMidiNoSoundfont, kMidiNoAudioOutput or kMidiSynthFailed;
    // on failure *problem (when given) says what was tried and what failed.
    static int Open(const SynthConfig& config, StreamCallback callback, std::unique_ptr<SynthStream>& stream,
                    std::string* problem = nullptr);
    ~SynthStream() override;

    int SetTimeDivision(std::uint32_t ticksPerQuarter) override;
    int SetTempo(std::uint32_t microsecondsPerQuarter) override;
    int Queue(std::span<const std::uint8_t> buffer) override;
    int Restart() override;
    int Stop() override;
    int Unprepare() override;
    int Close() override;

    // Without audio output only: renders frames of interleaved stereo samples
    // (left, right; full scale ±1) and moves the sample clock on by as much.
    void Render(float* interleaved, int frames);
    // The queued buffer has played to its end or was stopped.
    bool Finished() const;
    // Voices still sounding (0 once the last note has died away).
    int ActiveVoices() const;

    struct Impl;

private:
    explicit SynthStream(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace qv::midi
