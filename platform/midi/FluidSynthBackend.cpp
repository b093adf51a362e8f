// The "fluidsynth" backend: one device, the embedded synthesiser with its own
// audio output.

#include "platform/midi/Diagnostics.h"
#include "platform/midi/MidiBackend.h"
#include "platform/midi/MidiErrors.h"
#include "platform/midi/StreamEvents.h"
#include "platform/midi/SynthEngine.h"
#include "platform/midi/SynthStream.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace qv::midi {
namespace {

// The synthesiser behind single-message outputs, shared by every open one and
// kept running for a while after the last closes. A piano key opens and
// closes the output for each note: starting a synthesiser (soundfont, audio
// connection) for each would delay every note, and stopping it at once would
// cut off the note's release.
class SharedOutEngine {
public:
    static SharedOutEngine& Instance() {
        static SharedOutEngine* instance = new SharedOutEngine; // outlives static destructors
        return *instance;
    }

    // The engine, started when none runs. Returns a MIDI error number.
    int Acquire(std::shared_ptr<SynthEngine>& out, std::string& problem) {
        std::lock_guard lock(mutex_);
        if (!engine_) {
            std::unique_ptr<SynthEngine> engine;
            int error = SynthEngine::Create(SynthConfig{}, engine, problem);
            if (error == kMidiOk) error = engine->StartAudio(problem);
            if (error != kMidiOk) return error;
            engine_ = std::move(engine);
        }
        ++users_;
        out = engine_;
        return kMidiOk;
    }

    void Release() {
        std::lock_guard lock(mutex_);
        if (--users_ > 0) return;
        idleSince_ = std::chrono::steady_clock::now();
        if (!reaper_.joinable()) reaper_ = std::thread([this] { Reap(); });
        wake_.notify_all();
    }

private:
    static constexpr auto kKeepAlive = std::chrono::seconds(20);

    // Stops the engine once it has been unused for kKeepAlive.
    void Reap() {
        std::unique_lock lock(mutex_);
        for (;;) {
            if (users_ > 0 || !engine_) {
                wake_.wait(lock);
                continue;
            }
            const auto due = idleSince_ + kKeepAlive;
            if (std::chrono::steady_clock::now() < due) {
                wake_.wait_until(lock, due);
                continue;
            }
            std::shared_ptr<SynthEngine> stopping = std::move(engine_);
            lock.unlock();
            stopping.reset();
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::shared_ptr<SynthEngine> engine_;
    int users_ = 0;
    std::chrono::steady_clock::time_point idleSince_;
    std::thread reaper_;
};

// Single messages go straight to the synthesiser, which sounds them in the
// next block its audio output asks for.
class SynthOut final : public MidiOut {
public:
    explicit SynthOut(std::shared_ptr<SynthEngine> engine) : engine_(std::move(engine)) {}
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

    // The notes are released, not cut: the shared synthesiser plays on.
    int Close() override {
        if (!engine_) return kMidiInvalidHandle;
        Reset();
        engine_.reset();
        SharedOutEngine::Instance().Release();
        return kMidiOk;
    }

private:
    std::shared_ptr<SynthEngine> engine_;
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
    std::shared_ptr<SynthEngine> engine;
    if (const int error = SharedOutEngine::Instance().Acquire(engine, problem); error != kMidiOk)
        return Failed(error, problem);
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
