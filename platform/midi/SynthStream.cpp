#include "platform/midi/SynthStream.h"

#include "platform/midi/MidiErrors.h"
#include "platform/midi/NoticeRelay.h"
#include "platform/midi/StreamScheduler.h"
#include "platform/midi/SynthEngine.h"

#include <chrono>
#include <cstdint>
#include <mutex>
#include <thread>

namespace qv::midi {
namespace {

// The sequencer counts whole milliseconds of the synthesiser's sample clock,
// taken at the start of each 64-frame block: block b starts at millisecond
// floor(b * 64000 / 44100). Blocks are more than a millisecond apart, so that
// number names one block, and an event stamped with it fires in that block.
constexpr std::int64_t kMsPerBlockNumerator = std::int64_t(kSynthBlockFrames) * 1000;

std::int64_t BlockAtMs(unsigned ms) { return (std::int64_t(ms) * kSynthSampleRate + kMsPerBlockNumerator - 1) / kMsPerBlockNumerator; }
unsigned MsOfBlock(std::int64_t block) { return unsigned(block * kMsPerBlockNumerator / kSynthSampleRate); }

} // namespace

struct SynthStream::Impl {
    explicit Impl(StreamCallback callback) : relay(std::move(callback)) {}
    ~Impl() { Shutdown(); }
    // Stops the audio, the relay and the sequencer, then lets the synthesiser go.
    void Shutdown();

    void Pump(unsigned ms, fluid_event_t* event);
    void SchedulePump(fluid_event_t* event, std::int64_t block, std::uint32_t generation);
    void Kick(); // with mutex held
    void Send(fluid_event_t* event, std::span<const std::uint8_t> bytes);

    // Delivers the scheduler's output to the synthesiser through the sequencer.
    struct ToSynth : StreamScheduler::Sink {
        ToSynth(Impl& owner, fluid_event_t* scratch) : impl(owner), event(scratch) {}
        void Send(std::span<const std::uint8_t> bytes, double) override { impl.Send(event, bytes); }
        void Position(std::uint32_t offset, double) override { impl.relay.Push(StreamNotice::Position, offset); }
        Impl& impl;
        fluid_event_t* event;
    };

    std::unique_ptr<SynthEngine> engine;
    fluid_sequencer_t* sequencer = nullptr;
    fluid_seq_id_t synthClient = -1;
    fluid_seq_id_t pumpClient = -1;
    // One event object per thread that sends: the audio thread's pump, its
    // notes, and the owner's (start and stop).
    fluid_event_t* pumpEvent = nullptr;
    fluid_event_t* noteEvent = nullptr;
    fluid_event_t* ownerEvent = nullptr;

    StreamScheduler scheduler{kSynthSampleRate};
    NoticeRelay relay;

    // Guards the scheduler and the state below. The audio thread only tries to
    // take it, and skips a block rather than wait.
    std::mutex mutex;
    bool queued = false;   // a buffer is in, not yet unprepared
    bool done = false;     // it has played to the end or was stopped
    bool stopped = false;  // ... stopped
    bool started = false;  // Restart was called
    bool pumping = false;  // pumps are scheduled
    std::uint32_t generation = 0; // pumps of an earlier start carry an older number
    std::int64_t originBlock = -1;
    bool closed = false;
};

void SynthStream::Impl::Shutdown() {
    if (engine) engine->StopAudio();
    relay.Stop();
    // Deleting the sequencer unregisters the synthesiser's binding, which needs
    // the synthesiser still there.
    if (sequencer) delete_fluid_sequencer(sequencer);
    sequencer = nullptr;
    for (fluid_event_t** e : {&pumpEvent, &noteEvent, &ownerEvent}) {
        if (*e) delete_fluid_event(*e);
        *e = nullptr;
    }
    engine.reset();
}

void SynthStream::Impl::SchedulePump(fluid_event_t* event, std::int64_t block, std::uint32_t gen) {
    fluid_event_set_source(event, -1);
    fluid_event_set_dest(event, pumpClient);
    fluid_event_timer(event, reinterpret_cast<void*>(std::uintptr_t(gen)));
    fluid_sequencer_send_at(sequencer, event, MsOfBlock(block), 1);
}

void SynthStream::Impl::Kick() {
    ++generation;
    pumping = true;
    originBlock = -1;
    // Relative time 0: the next block the synthesiser renders.
    fluid_event_set_source(ownerEvent, -1);
    fluid_event_set_dest(ownerEvent, pumpClient);
    fluid_event_timer(ownerEvent, reinterpret_cast<void*>(std::uintptr_t(generation)));
    fluid_sequencer_send_at(sequencer, ownerEvent, 0, 0);
}

// Runs on the audio thread, at the start of a block, inside the synthesiser's
// rendering. What it sends reaches the voices at the start of the next block
// (FluidSynth queues voice changes until then), the same for every pump, so the
// stream's frame 0 is the block after the first pump.
void SynthStream::Impl::Pump(unsigned ms, fluid_event_t* event) {
    if (fluid_event_get_type(event) != FLUID_SEQ_TIMER) return;
    const auto gen = std::uint32_t(reinterpret_cast<std::uintptr_t>(fluid_event_get_data(event)));
    const std::int64_t block = BlockAtMs(ms);
    std::unique_lock lock(mutex, std::try_to_lock);
    if (!lock.owns_lock()) {
        SchedulePump(pumpEvent, block + 1, gen);
        return;
    }
    if (gen != generation || !pumping) return;
    if (originBlock < 0) originBlock = block;
    const double now = double((block - originBlock) * kSynthBlockFrames);
    ToSynth sink(*this, noteEvent);
    scheduler.Advance(now, now + kSynthBlockFrames / 2.0, sink);
    if (scheduler.Finished()) {
        pumping = false;
        done = true;
        relay.Push(StreamNotice::Done, 0);
        return;
    }
    SchedulePump(pumpEvent, block + 1, gen);
}

void SynthStream::Impl::Send(fluid_event_t* event, std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return;
    if (bytes[0] == 0xF0) {
        if (bytes.size() >= 2 && bytes.back() == 0xF7)
            fluid_synth_sysex(engine->synth(), reinterpret_cast<const char*>(bytes.data() + 1), int(bytes.size() - 2),
                              nullptr, nullptr, nullptr, 0);
        return;
    }
    const int channel = bytes[0] & 0x0F;
    const int d1 = bytes.size() > 1 ? bytes[1] : 0;
    const int d2 = bytes.size() > 2 ? bytes[2] : 0;
    switch (bytes[0] & 0xF0) {
    case 0x80: fluid_event_noteoff(event, channel, short(d1)); break;
    case 0x90:
        if (d2) fluid_event_noteon(event, channel, short(d1), short(d2));
        else fluid_event_noteoff(event, channel, short(d1));
        break;
    case 0xA0: fluid_event_key_pressure(event, channel, short(d1), short(d2)); break;
    case 0xB0: fluid_event_control_change(event, channel, short(d1), short(d2)); break;
    case 0xC0: fluid_event_program_change(event, channel, d1); break;
    case 0xD0: fluid_event_channel_pressure(event, channel, short(d1)); break;
    case 0xE0: fluid_event_pitch_bend(event, channel, d2 << 7 | d1); break;
    default: return; // system messages mean nothing to the synthesiser
    }
    fluid_event_set_source(event, -1);
    fluid_event_set_dest(event, synthClient);
    fluid_sequencer_send_now(sequencer, event);
}

SynthStream::SynthStream(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

SynthStream::~SynthStream() { Close(); }

int SynthStream::Open(const SynthConfig& config, StreamCallback callback, std::unique_ptr<SynthStream>& stream,
                      std::string* problem) {
    std::string why;
    auto impl = std::make_unique<Impl>(std::move(callback));
    int error = SynthEngine::Create(config, impl->engine, why);
    if (error == kMidiOk) {
        // The sequencer follows the synthesiser's sample clock from its first
        // block: register before any audio is rendered.
        impl->sequencer = new_fluid_sequencer2(0);
        impl->pumpEvent = new_fluid_event();
        impl->noteEvent = new_fluid_event();
        impl->ownerEvent = new_fluid_event();
        if (impl->sequencer && impl->pumpEvent && impl->noteEvent && impl->ownerEvent) {
            impl->synthClient = fluid_sequencer_register_fluidsynth(impl->sequencer, impl->engine->synth());
            impl->pumpClient = fluid_sequencer_register_client(
                impl->sequencer, "quavolo-stream",
                [](unsigned int time, fluid_event_t* event, fluid_sequencer_t*, void* data) {
                    static_cast<Impl*>(data)->Pump(time, event);
                },
                impl.get());
        }
        if (impl->synthClient == FLUID_FAILED || impl->pumpClient == FLUID_FAILED || impl->synthClient < 0) {
            why = "FluidSynth's sequencer could not be set up";
            error = kMidiSynthFailed;
        }
    }
    if (error == kMidiOk && config.audio) error = impl->engine->StartAudio(why);
    if (error != kMidiOk) {
        if (problem) *problem = why;
        return error;
    }
    stream.reset(new SynthStream(std::move(impl)));
    return kMidiOk;
}

int SynthStream::SetTimeDivision(std::uint32_t ticksPerQuarter) {
    if (impl_->closed) return kMidiInvalidHandle;
    if (!ValidTimeDivision(ticksPerQuarter)) return kMidiInvalidParam;
    impl_->scheduler.RequestTimeDivision(ticksPerQuarter);
    return kMidiOk;
}

int SynthStream::SetTempo(std::uint32_t microsecondsPerQuarter) {
    if (impl_->closed) return kMidiInvalidHandle;
    if (!ValidTempo(microsecondsPerQuarter)) return kMidiInvalidParam;
    impl_->scheduler.RequestTempo(microsecondsPerQuarter);
    return kMidiOk;
}

int SynthStream::Queue(std::span<const std::uint8_t> buffer) {
    Impl& s = *impl_;
    if (s.closed) return kMidiInvalidHandle;
    ParsedStream parsed;
    if (const int error = ParseStreamBuffer(buffer, parsed); error != kMidiOk) return error;
    std::lock_guard lock(s.mutex);
    if (s.queued) return kMidiStillPlaying;
    s.scheduler.Load(std::move(parsed));
    s.queued = true;
    s.done = false;
    s.stopped = false;
    if (s.started) s.Kick();
    return kMidiOk;
}

int SynthStream::Restart() {
    Impl& s = *impl_;
    if (s.closed) return kMidiInvalidHandle;
    std::lock_guard lock(s.mutex);
    if (s.started) return kMidiOk;
    s.started = true;
    if (s.queued && !s.done) s.Kick();
    return kMidiOk;
}

int SynthStream::Stop() {
    Impl& s = *impl_;
    if (s.closed) return kMidiInvalidHandle;
    {
        std::lock_guard lock(s.mutex);
        s.started = false;
        if (!s.queued || s.done) return kMidiOk;
        s.pumping = false;
        s.done = true;
        s.stopped = true;
        ++s.generation;
        Impl::ToSynth sink(s, s.ownerEvent);
        s.scheduler.Silence(sink, 0);
        s.relay.Push(StreamNotice::Done, 0);
    }
    s.relay.WaitUntilDelivered();
    return kMidiOk;
}

int SynthStream::Unprepare() {
    Impl& s = *impl_;
    if (s.closed) return kMidiInvalidHandle;
    std::lock_guard lock(s.mutex);
    if (s.queued && !s.done) return kMidiStillPlaying;
    s.queued = false;
    return kMidiOk;
}

int SynthStream::Close() {
    Impl& s = *impl_;
    if (s.closed) return kMidiInvalidHandle;
    Stop();
    if (s.engine->HasAudio()) {
        bool stopped;
        {
            std::lock_guard lock(s.mutex);
            stopped = s.stopped;
        }
        const auto limit = std::chrono::steady_clock::now() +
                           std::chrono::duration<double>(stopped ? kRingOutAfterStopSeconds : kRingOutAfterEndSeconds);
        while (ActiveVoices() > 0 && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    s.Shutdown();
    s.closed = true;
    return kMidiOk;
}

void SynthStream::Render(float* interleaved, int frames) {
    if (impl_->closed || impl_->engine->HasAudio()) return;
    fluid_synth_write_float(impl_->engine->synth(), frames, interleaved, 0, 2, interleaved, 1, 2);
}

bool SynthStream::Finished() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->done;
}

int SynthStream::ActiveVoices() const {
    return impl_->engine ? fluid_synth_get_active_voice_count(impl_->engine->synth()) : 0;
}

} // namespace qv::midi
