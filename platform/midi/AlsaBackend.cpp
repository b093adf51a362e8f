// The "alsa" backend: the ALSA sequencer's writable MIDI ports. A stream goes
// into a sequencer queue with tick time stamps and tempo events, as aplaymidi
// plays a file, so the kernel times every event and a tempo change re-times
// what is queued. Echo events addressed to ourselves at the flagged ticks come
// back when those ticks are reached and raise the position callbacks.
//
// An ALSA sequencer handle is not safe across threads: once a stream plays,
// only its feeder thread touches the handle; the owner talks to it through
// flags and a wake-up pipe.

#include "platform/midi/Diagnostics.h"
#include "platform/midi/MidiBackend.h"
#include "platform/midi/MidiErrors.h"
#include "platform/midi/NoteTracker.h"
#include "platform/midi/NoticeRelay.h"
#include "platform/midi/StreamEvents.h"

#include <alsa/asoundlib.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <optional>
#include <thread>

namespace qv::midi {
namespace {

constexpr const char* kSequencerDevice = "/dev/snd/seq";
constexpr unsigned kWritable = SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;
constexpr std::uint32_t kEchoPosition = 0;
constexpr std::uint32_t kEchoEnd = 1;

struct PortAddress {
    int client = 0;
    int port = 0;
    std::string name;
};

// The ports `aplaymidi -l` lists: generic MIDI ports that take writes and
// subscriptions, leaving out the system client and ourselves.
std::vector<PortAddress> WritablePorts(snd_seq_t* seq) {
    std::vector<PortAddress> ports;
    const int self = snd_seq_client_id(seq);
    snd_seq_client_info_t* client;
    snd_seq_port_info_t* port;
    snd_seq_client_info_alloca(&client);
    snd_seq_port_info_alloca(&port);
    snd_seq_client_info_set_client(client, -1);
    while (snd_seq_query_next_client(seq, client) >= 0) {
        const int id = snd_seq_client_info_get_client(client);
        if (id == SND_SEQ_CLIENT_SYSTEM || id == self) continue;
        snd_seq_port_info_set_client(port, id);
        snd_seq_port_info_set_port(port, -1);
        while (snd_seq_query_next_port(seq, port) >= 0) {
            if ((snd_seq_port_info_get_capability(port) & kWritable) != kWritable) continue;
            if (!(snd_seq_port_info_get_type(port) & SND_SEQ_PORT_TYPE_MIDI_GENERIC)) continue;
            const int number = snd_seq_port_info_get_port(port);
            ports.push_back({id, number,
                             std::string(snd_seq_port_info_get_name(port)) + " (" + std::to_string(id) + ":" +
                                 std::to_string(number) + ")"});
        }
    }
    return ports;
}

int OpenSequencer(snd_seq_t*& seq, int mode) {
    InstallQuietLogging();
    // Without the device the library would search its configuration at length
    // before failing; there is simply no sequencer then.
    if (::access(kSequencerDevice, F_OK) != 0) return kMidiNoSequencer;
    if (snd_seq_open(&seq, "default", mode, 0) < 0) return kMidiNoSequencer;
    snd_seq_set_client_name(seq, "Quavolo");
    return kMidiOk;
}

// A client of our own with one port subscribed to the chosen device's port.
class Connection {
public:
    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() {
        if (encoder_) snd_midi_event_free(encoder_);
        if (seq_) snd_seq_close(seq_);
    }

    int Open(int index, int mode, unsigned caps) {
        if (const int error = OpenSequencer(seq_, mode); error != kMidiOk) return error;
        const auto ports = WritablePorts(seq_);
        if (index < 0 || index >= int(ports.size())) return kMidiBadDevice;
        port_ = snd_seq_create_simple_port(seq_, "Quavolo output", caps,
                                           SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
        if (port_ < 0 || snd_midi_event_new(16, &encoder_) < 0) return kMidiNoMemory;
        snd_midi_event_no_status(encoder_, 1);
        const auto& target = ports[std::size_t(index)];
        if (snd_seq_connect_to(seq_, port_, target.client, target.port) < 0) return kMidiDeviceGone;
        return kMidiOk;
    }

    // A sequencer event for one message, from our port to its subscribers.
    bool Encode(std::span<const std::uint8_t> bytes, snd_seq_event_t& ev) {
        snd_seq_ev_clear(&ev);
        if (bytes.empty()) return false;
        if (bytes[0] == 0xF0) {
            snd_seq_ev_set_sysex(&ev, unsigned(bytes.size()), const_cast<std::uint8_t*>(bytes.data()));
        } else {
            snd_midi_event_reset_encode(encoder_);
            if (snd_midi_event_encode(encoder_, bytes.data(), long(bytes.size()), &ev) <= 0 ||
                ev.type == SND_SEQ_EVENT_NONE)
                return false;
        }
        snd_seq_ev_set_source(&ev, port_);
        snd_seq_ev_set_subs(&ev);
        return true;
    }

    // Sends now, bypassing any queue.
    int SendNow(std::span<const std::uint8_t> bytes) {
        snd_seq_event_t ev;
        if (!Encode(bytes, ev)) return kMidiInvalidParam;
        snd_seq_ev_set_direct(&ev);
        return snd_seq_event_output_direct(seq_, &ev) < 0 ? kMidiDeviceGone : kMidiOk;
    }

    snd_seq_t* seq() const { return seq_; }
    int port() const { return port_; }

private:
    snd_seq_t* seq_ = nullptr;
    int port_ = -1;
    snd_midi_event_t* encoder_ = nullptr;
};

class AlsaOut final : public MidiOut {
public:
    ~AlsaOut() override { Close(); }
    int Open(int index) { return connection_.Open(index, SND_SEQ_OPEN_OUTPUT, SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ); }

    int ShortMessage(std::uint32_t word) override {
        if (closed_) return kMidiInvalidHandle;
        std::uint8_t bytes[3];
        const int count = ShortMessageBytes(word, bytes);
        if (count == 0) return kMidiInvalidParam;
        return connection_.SendNow(std::span<const std::uint8_t>(bytes, std::size_t(count)));
    }

    int Reset() override {
        if (closed_) return kMidiInvalidHandle;
        for (std::uint8_t channel = 0; channel < 16; ++channel) {
            const std::uint8_t allOff[3] = {std::uint8_t(0xB0 | channel), 123, 0};
            if (const int error = connection_.SendNow(allOff); error != kMidiOk) return error;
        }
        return kMidiOk;
    }

    int Close() override {
        if (closed_) return kMidiInvalidHandle;
        Reset();
        closed_ = true;
        return kMidiOk;
    }

private:
    Connection connection_;
    bool closed_ = false;
};

class AlsaStream final : public MidiStream {
public:
    explicit AlsaStream(StreamCallback callback) : relay_(std::move(callback)) {}
    ~AlsaStream() override {
        Close();
        for (int fd : wake_)
            if (fd >= 0) ::close(fd);
    }

    int Open(int index) {
        const unsigned caps = SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ | SND_SEQ_PORT_CAP_WRITE;
        if (const int error = connection_.Open(index, SND_SEQ_OPEN_DUPLEX, caps); error != kMidiOk) return error;
        queue_ = snd_seq_alloc_named_queue(connection_.seq(), "Quavolo");
        if (queue_ < 0 || ::pipe2(wake_.data(), O_CLOEXEC | O_NONBLOCK) != 0) return kMidiNoMemory;
        self_ = snd_seq_client_id(connection_.seq());
        return kMidiOk;
    }

    int SetTimeDivision(std::uint32_t ticksPerQuarter) override {
        if (closed_) return kMidiInvalidHandle;
        if (!ValidTimeDivision(ticksPerQuarter)) return kMidiInvalidParam;
        std::lock_guard lock(mutex_);
        division_ = ticksPerQuarter; // a running queue keeps its own until the next start
        return kMidiOk;
    }

    int SetTempo(std::uint32_t microsecondsPerQuarter) override {
        if (closed_) return kMidiInvalidHandle;
        // The kernel takes the whole range, though it mistimes ticks longer
        // than about two seconds (tempo / ticks per quarter above 2147483).
        if (!ValidTempo(microsecondsPerQuarter)) return kMidiInvalidParam;
        std::lock_guard lock(mutex_);
        if (!feeder_.joinable()) {
            startTempo_ = microsecondsPerQuarter;
        } else if (microsecondsPerQuarter != tempo_) {
            tempo_ = microsecondsPerQuarter;
            tempoChanged_ = true;
            Wake();
        }
        return kMidiOk;
    }

    int Queue(std::span<const std::uint8_t> buffer) override {
        if (closed_) return kMidiInvalidHandle;
        ParsedStream parsed;
        if (const int error = ParseStreamBuffer(buffer, parsed); error != kMidiOk) return error;
        std::lock_guard lock(mutex_);
        if (queued_) return kMidiStillPlaying;
        JoinFeeder();
        stream_ = std::move(parsed);
        queued_ = true;
        done_ = false;
        if (started_) return Begin();
        return kMidiOk;
    }

    int Restart() override {
        if (closed_) return kMidiInvalidHandle;
        std::lock_guard lock(mutex_);
        if (started_) return kMidiOk;
        started_ = true;
        return queued_ && !done_ ? Begin() : kMidiOk;
    }

    int Stop() override {
        if (closed_) return kMidiInvalidHandle;
        {
            std::lock_guard lock(mutex_);
            started_ = false;
            if (!queued_ || done_) return kMidiOk;
            stopRequested_ = true;
            Wake();
        }
        JoinFeeder();
        relay_.WaitUntilDelivered();
        return kMidiOk;
    }

    int Unprepare() override {
        if (closed_) return kMidiInvalidHandle;
        std::lock_guard lock(mutex_);
        if (queued_ && !done_) return kMidiStillPlaying;
        queued_ = false;
        return kMidiOk;
    }

    int Close() override {
        if (closed_) return kMidiInvalidHandle;
        Stop();
        JoinFeeder();
        relay_.Stop();
        if (queue_ >= 0) snd_seq_free_queue(connection_.seq(), queue_);
        queue_ = -1;
        closed_ = true;
        return kMidiOk;
    }

private:
    void Wake() {
        const char byte = 1;
        [[maybe_unused]] const auto n = ::write(wake_[1], &byte, 1);
    }

    void JoinFeeder() {
        if (feeder_.joinable() && feeder_.get_id() != std::this_thread::get_id()) feeder_.join();
    }

    // With mutex_ held: sets the queue's tempo and starts it and the feeder.
    int Begin() {
        snd_seq_t* seq = connection_.seq();
        tempo_ = startTempo_.value_or(tempo_);
        // A tempo set before the start wins over the buffer's tempo events at tick 0.
        if (!startTempo_)
            for (const StreamEvent& e : stream_.events)
                if (e.tick == 0 && e.type == kEventTempo) tempo_ = e.value;
        snd_seq_queue_tempo_t* qt;
        snd_seq_queue_tempo_alloca(&qt);
        snd_seq_queue_tempo_set_tempo(qt, tempo_);
        snd_seq_queue_tempo_set_ppq(qt, int(division_));
        if (snd_seq_set_queue_tempo(seq, queue_, qt) < 0) return kMidiDeviceGone;
        snd_seq_start_queue(seq, queue_, nullptr);
        if (snd_seq_drain_output(seq) < 0) return kMidiDeviceGone;
        stopRequested_ = false;
        tempoChanged_ = false;
        feeder_ = std::thread([this, skipStartTempo = startTempo_.has_value()] { Feed(skipStartTempo); });
        startTempo_.reset();
        return kMidiOk;
    }

    // Feeds the queue in tick order, turns echoes into notices, and stops on
    // request. After the last event, at its tick, go the messages that turn off
    // what the stream left on, then the echo that marks the end.
    void Feed(bool skipStartTempo) {
        snd_seq_t* seq = connection_.seq();
        snd_seq_nonblock(seq, 1);
        const int count = snd_seq_poll_descriptors_count(seq, POLLIN | POLLOUT);
        std::vector<pollfd> fds(std::size_t(count) + 1);
        const auto& events = stream_.events;
        const snd_seq_tick_time_t lastTick = events.empty() ? 0 : snd_seq_tick_time_t(events.back().tick);
        const auto closing = EndOfStreamSilence(events);
        std::size_t next = 0;   // the next stream event to output
        bool echoNext = false;  // its echo is still to go out
        std::size_t closed = 0; // closing messages output
        bool endQueued = false;
        for (;;) {
            {
                std::lock_guard lock(mutex_);
                if (stopRequested_) break;
                if (tempoChanged_) {
                    snd_seq_event_t ev;
                    snd_seq_ev_clear(&ev);
                    snd_seq_ev_set_queue_tempo(&ev, queue_, tempo_);
                    snd_seq_ev_set_source(&ev, connection_.port());
                    snd_seq_ev_set_direct(&ev);
                    if (snd_seq_event_output_direct(seq, &ev) >= 0) tempoChanged_ = false;
                }
            }
            // Out with as much as the sequencer takes.
            bool full = false;
            while (!full && !endQueued) {
                snd_seq_event_t ev;
                snd_seq_ev_clear(&ev);
                bool send = true;
                if (next == events.size() && closed < closing.size()) {
                    send = connection_.Encode(closing[closed], ev);
                    if (send) snd_seq_ev_schedule_tick(&ev, queue_, 0, lastTick);
                } else if (next == events.size()) {
                    MakeEcho(ev, lastTick, 0, kEchoEnd);
                } else if (echoNext) {
                    MakeEcho(ev, events[next].tick, events[next].offset, kEchoPosition);
                } else {
                    send = MakeEvent(events[next], ev, skipStartTempo);
                }
                if (send) {
                    const int r = snd_seq_event_output(seq, &ev);
                    if (r == -EAGAIN) {
                        full = true;
                        break;
                    }
                }
                if (next == events.size() && closed < closing.size()) ++closed;
                else if (next == events.size()) endQueued = true;
                else if (!echoNext && events[next].callback) echoNext = true;
                else {
                    echoNext = false;
                    ++next;
                }
            }
            const int drained = snd_seq_drain_output(seq);
            if (drained < 0 && drained != -EAGAIN) break; // the port went away: stop as if asked
            // Echoes coming back.
            bool finished = false;
            snd_seq_event_t* in = nullptr;
            while (snd_seq_event_input(seq, &in) >= 0 && in) {
                if (in->type != SND_SEQ_EVENT_ECHO || in->source.client != self_) continue;
                if (in->data.raw32.d[1] == kEchoEnd) finished = true;
                else relay_.Push(StreamNotice::Position, in->data.raw32.d[0]);
            }
            if (finished) {
                {
                    std::lock_guard lock(mutex_);
                    done_ = true;
                }
                relay_.Push(StreamNotice::Done, 0);
                return;
            }
            snd_seq_poll_descriptors(seq, fds.data(), unsigned(count), short(POLLIN | (drained != 0 || full ? POLLOUT : 0)));
            fds.back() = {wake_[0], POLLIN, 0};
            ::poll(fds.data(), fds.size(), -1);
            char sink[64];
            while (::read(wake_[0], sink, sizeof sink) > 0) {
            }
        }
        StopPlaying(next);
    }

    void MakeEcho(snd_seq_event_t& ev, std::uint64_t tick, std::uint32_t offset, std::uint32_t kind) {
        snd_seq_ev_clear(&ev);
        ev.type = SND_SEQ_EVENT_ECHO;
        snd_seq_ev_set_source(&ev, connection_.port());
        snd_seq_ev_set_dest(&ev, self_, connection_.port());
        snd_seq_ev_schedule_tick(&ev, queue_, 0, snd_seq_tick_time_t(tick));
        ev.data.raw32.d[0] = offset;
        ev.data.raw32.d[1] = kind;
    }

    bool MakeEvent(const StreamEvent& e, snd_seq_event_t& ev, bool skipStartTempo) {
        if (e.type == kEventTempo) {
            if (e.tick == 0 && skipStartTempo) return false;
            snd_seq_ev_clear(&ev);
            snd_seq_ev_set_queue_tempo(&ev, queue_, e.value);
            snd_seq_ev_set_source(&ev, connection_.port());
        } else if (e.type == kEventShort) {
            std::uint8_t bytes[3];
            const int count = ShortMessageBytes(e.value, bytes);
            if (!count || !connection_.Encode(std::span<const std::uint8_t>(bytes, std::size_t(count)), ev)) return false;
        } else if (e.type == kEventLong) {
            if (!connection_.Encode(std::span<const std::uint8_t>(stream_.data).subspan(e.dataOffset, e.value), ev))
                return false;
        } else {
            return false;
        }
        snd_seq_ev_schedule_tick(&ev, queue_, 0, snd_seq_tick_time_t(e.tick));
        return true;
    }

    // On the feeder thread: stops the queue, drops every event of ours still
    // waiting in it (this client's own queue and nothing else), turns off the
    // notes that had started and not ended by then, and raises Done.
    void StopPlaying(std::size_t fed) {
        snd_seq_t* seq = connection_.seq();
        snd_seq_nonblock(seq, 0);
        snd_seq_drop_output(seq);
        // Stopped first, so that nothing is dispatched between reading its tick
        // and removing what is left: what is due by that tick has gone out.
        snd_seq_stop_queue(seq, queue_, nullptr);
        snd_seq_drain_output(seq);
        snd_seq_queue_status_t* status;
        snd_seq_queue_status_alloca(&status);
        snd_seq_get_queue_status(seq, queue_, status);
        const snd_seq_tick_time_t now = snd_seq_queue_status_get_tick_time(status);
        // Every event this client put in a queue: the client is this stream's
        // own and uses no queue but its own. (A destination condition would
        // spare the notes, which are addressed to the subscribers.)
        snd_seq_remove_events_t* remove;
        snd_seq_remove_events_alloca(&remove);
        snd_seq_remove_events_set_condition(remove, SND_SEQ_REMOVE_OUTPUT);
        snd_seq_remove_events_set_queue(remove, queue_);
        snd_seq_remove_events(seq, remove);
        snd_seq_drop_input(seq);

        NoteTracker notes;
        for (std::size_t i = 0; i < fed && stream_.events[i].tick <= now; ++i) notes.Track(stream_.events[i]);
        notes.Silence(AllNotesOff::OnChannelsUsed, [&](std::span<const std::uint8_t> off) { connection_.SendNow(off); });
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        relay_.Push(StreamNotice::Done, 0);
    }

    Connection connection_;
    NoticeRelay relay_;
    int queue_ = -1;
    int self_ = -1;
    std::array<int, 2> wake_{-1, -1};
    std::thread feeder_;
    bool closed_ = false;

    std::mutex mutex_;
    ParsedStream stream_; // read by the feeder while it runs
    std::uint32_t division_ = kDefaultTimeDivision;
    std::uint32_t tempo_ = kDefaultTempo;
    std::optional<std::uint32_t> startTempo_;
    bool tempoChanged_ = false;
    bool stopRequested_ = false;
    bool queued_ = false;
    bool done_ = false;
    bool started_ = false;
};

} // namespace

std::vector<std::string> AlsaDevices() {
    snd_seq_t* seq = nullptr;
    if (OpenSequencer(seq, SND_SEQ_OPEN_OUTPUT) != kMidiOk) return {};
    std::vector<std::string> names;
    for (auto& p : WritablePorts(seq)) names.push_back(std::move(p.name));
    snd_seq_close(seq);
    return names;
}

int OpenAlsaOut(int index, std::unique_ptr<MidiOut>& out) {
    auto device = std::make_unique<AlsaOut>();
    if (const int error = device->Open(index); error != kMidiOk) return error;
    out = std::move(device);
    return kMidiOk;
}

int OpenAlsaStream(int index, StreamCallback callback, std::unique_ptr<MidiStream>& stream) {
    auto device = std::make_unique<AlsaStream>(std::move(callback));
    if (const int error = device->Open(index); error != kMidiOk) return error;
    stream = std::move(device);
    return kMidiOk;
}

} // namespace qv::midi
