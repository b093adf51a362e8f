// The "recording" backend (RecordingMidi.h).

#include "platform/midi/MidiBackend.h"
#include "platform/midi/MidiDevices.h"
#include "platform/midi/MidiErrors.h"
#include "platform/midi/RecordingMidi.h"
#include "platform/midi/StreamScheduler.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <limits>
#include <mutex>
#include <thread>

namespace qv::midi {
namespace {

using recording::Message;
using recording::Options;

// Declared ahead because Recorder keeps raw pointers to running streams and its clock methods call
// into them.
class RecordingStream;

// The microsecond an event falls on: the nearest, halves going up, so that an
// event plays when Catch's `until` (now + 0.5) passes it.
std::int64_t Microsecond(double frame) { return std::int64_t(std::floor(frame + 0.5)); }

// Everything the recording devices share, under one mutex. Callbacks are never
// called with it held.
struct Recorder {
    std::mutex mutex;
    // Notified on every change a waiter may care about: clock steps, starts, finishes, deliveries,
    // options and shutdown. One variable serves all of them, so every wait re-checks its own
    // predicate.
    std::condition_variable changed;
    Options options;
    // Virtual clock in microseconds. AdvanceTo only ever moves it forward, and Install puts it
    // back to 0.
    std::int64_t now = 0;
    // Every message recorded since the last Install, in the order Record was called.
    std::vector<Message> log;
    std::FILE* logFile = nullptr;
    std::vector<RecordingStream*> running; // started, not yet done
    // Number of Begin calls since Install, read by StartedStreams and WaitForStarts.
    int starts = 0;
    int openOutputs = 0; // not reset by Install: an output open then is still open
    // Automatic-clock thread, started lazily by EnsureClock on the first Begin and joined only in
    // the destructor.
    std::thread clock;
    bool shuttingDown = false;

    // An unset or empty QUAVOLO_MIDI_CLOCK, or any value other than "manual", gives the automatic
    // clock. atof of a non-number yields 0 (as fast as it can), and negative speeds are clamped to
    // 0.
    Recorder() {
        if (const char* env = std::getenv("QUAVOLO_MIDI_CLOCK"); env && *env) {
            if (std::string(env) == "manual") {
                options.manualClock = true;
            } else {
                options.manualClock = false;
                options.speed = std::max(0.0, std::atof(env));
            }
        } else {
            options.manualClock = false;
        }
        if (const char* env = std::getenv("QUAVOLO_MIDI_RECORD"); env && *env) options.logPath = env;
        OpenLog();
    }
    // The flag is set under the lock before notifying, so RunClock, which tests it under the same
    // lock, cannot miss the wakeup. The thread is joined before the file is closed because it may
    // still be recording.
    ~Recorder() {
        {
            std::lock_guard lock(mutex);
            shuttingDown = true;
        }
        changed.notify_all();
        if (clock.joinable()) clock.join();
        if (logFile) std::fclose(logFile);
    }

    // Any previous file is closed first, so Install can switch files. Append mode keeps earlier
    // lines, and an fopen failure just leaves file logging off.
    void OpenLog() {
        if (logFile) std::fclose(logFile);
        logFile = options.logPath.empty() ? nullptr : std::fopen(options.logPath.c_str(), "a");
    }

    // Caller holds the mutex. Example: device 0, bytes {0x90,0x3C,0x64} at 1500 give the line
    // "1500<TAB>0<TAB>90 3C 64". The flush makes each line visible in the file as soon as it is
    // recorded.
    void Record(int device, std::span<const std::uint8_t> bytes, std::int64_t time) {
        log.push_back({time, device, {bytes.begin(), bytes.end()}});
        if (!logFile) return;
        std::fprintf(logFile, "%lld\t%d\t", static_cast<long long>(time), device);
        for (std::size_t i = 0; i < bytes.size(); ++i) std::fprintf(logFile, i ? " %02X" : "%02X", bytes[i]);
        std::fputc('\n', logFile);
        std::fflush(logFile);
    }

    void AdvanceTo(std::int64_t target, std::unique_lock<std::mutex>& lock);
    void EnsureClock();
    void RunClock();
};

// Function-local static, created on first use, which is when the environment is read. It is
// destroyed at exit, which stops the clock thread.
Recorder& TheRecorder() {
    static Recorder recorder;
    return recorder;
}

// A stream whose events go into the recorder's log at virtual times instead of sounding. All its
// state changes under the recorder mutex: Queue loads, Restart starts, Begin puts it on the
// running list, Finish marks it done and queues Done, Unprepare frees the slot and Close stops it
// and waits for callbacks.
class RecordingStream final : public MidiStream {
public:
    RecordingStream(int device, StreamCallback callback) : device_(device), callback_(std::move(callback)) {}
    ~RecordingStream() override { Close(); }

    int SetTimeDivision(std::uint32_t ticksPerQuarter) override {
        if (!ValidTimeDivision(ticksPerQuarter)) return kMidiInvalidParam;
        // Only stored here; the scheduler applies it at the next Catch, which Retime runs at once
        // if the stream is playing.
        return Retime([&] { scheduler_.RequestTimeDivision(ticksPerQuarter); });
    }

    int SetTempo(std::uint32_t microsecondsPerQuarter) override {
        if (!ValidTempo(microsecondsPerQuarter)) return kMidiInvalidParam;
        return Retime([&] { scheduler_.RequestTempo(microsecondsPerQuarter); });
    }

    // Parsing happens outside the lock, and a parse error leaves the stream as it was. A second
    // Queue fails with kMidiStillPlaying until Unprepare, even after the first buffer has
    // finished.
    int Queue(std::span<const std::uint8_t> buffer) override {
        Recorder& r = TheRecorder();
        ParsedStream parsed;
        if (const int error = ParseStreamBuffer(buffer, parsed); error != kMidiOk) return error;
        std::unique_lock lock(r.mutex);
        if (closed_) return kMidiInvalidHandle;
        if (queued_) return kMidiStillPlaying;
        scheduler_.Load(std::move(parsed));
        queued_ = true;
        done_ = false;
        // Restart came first, so the buffer starts playing from the current time right away.
        if (started_) Begin(lock);
        return kMidiOk;
    }

    // A second start is a no-op. With nothing queued it only arms started_, so the next Queue
    // begins playing. A finished buffer does not replay, because done_ stays set.
    int Restart() override {
        Recorder& r = TheRecorder();
        std::unique_lock lock(r.mutex);
        if (closed_) return kMidiInvalidHandle;
        if (started_) return kMidiOk;
        started_ = true;
        if (queued_ && !done_) Begin(lock);
        return kMidiOk;
    }

    int Stop() override {
        Recorder& r = TheRecorder();
        std::unique_lock lock(r.mutex);
        if (closed_) return kMidiInvalidHandle;
        started_ = false;
        if (!queued_ || done_) return kMidiOk;
        Sink sink(*this);
        // Note-offs are logged at the current elapsed time since origin_.
        scheduler_.Silence(sink, double(r.now - origin_));
        Finish(StreamNotice::Done);
        // Snapshot of every notice queued so far, including those another thread may already be
        // delivering; Deliver returns at once in that case, and the wait below covers it.
        const std::uint64_t target = enqueued_;
        Deliver(lock);
        r.changed.wait(lock, [&] { return delivered_ >= target; });
        return kMidiOk;
    }

    int Unprepare() override {
        std::lock_guard lock(TheRecorder().mutex);
        if (closed_) return kMidiInvalidHandle;
        if (queued_ && !done_) return kMidiStillPlaying;
        queued_ = false;
        return kMidiOk;
    }

    // The closed check and Stop use separate lock scopes because Stop takes the lock itself. The
    // final wait means no callback of this stream is running or pending when Close returns.
    int Close() override {
        Recorder& r = TheRecorder();
        {
            std::lock_guard lock(r.mutex);
            if (closed_) return kMidiInvalidHandle;
        }
        Stop();
        std::unique_lock lock(r.mutex);
        r.changed.wait(lock, [&] { return !delivering_ && pending_.empty(); });
        closed_ = true;
        return kMidiOk;
    }

    // With the recorder's mutex held: plays what is due up to the clock's now,
    // lets waiters see it, then hands the notices to the callback. Waiters wake
    // before the callbacks run, since a callback may wait for a waiter's thread
    // (the editor's window, say).
    void Catch(std::unique_lock<std::mutex>& lock) {
        Recorder& r = TheRecorder();
        // Elapsed microseconds since Begin, which is the scheduler's frame time because it runs at
        // 1e6 frames per second.
        const double now = double(r.now - origin_);
        Sink sink(*this);
        scheduler_.Advance(now, now + 0.5, sink); // events land on the nearest microsecond
        // Done is queued after any Position notices from this step, so the callback sees it last.
        if (scheduler_.Finished()) Finish(StreamNotice::Done);
        r.changed.notify_all();
        Deliver(lock);
    }

    // The microsecond nearest the next event; the largest time when none is left.
    std::int64_t NextEventTime() const {
        const double frame = scheduler_.NextEventFrame();
        // Example: origin_ 2000 and a next frame of 499.5 round to 500, giving 2500. A stream with
        // nothing left maps to the int64 maximum, so AdvanceTo and RunClock pass over it.
        return std::isinf(frame) ? std::numeric_limits<std::int64_t>::max() : origin_ + Microsecond(frame);
    }
    std::uint32_t Tempo() const { return scheduler_.Tempo(); }

private:
    // Called by the scheduler with the recorder mutex held. Messages go straight into the log at
    // origin_ plus the rounded frame, while Position notices are only queued for Deliver to hand
    // out later without the lock.
    struct Sink : StreamScheduler::Sink {
        explicit Sink(RecordingStream& owner) : stream(owner) {}
        void Send(std::span<const std::uint8_t> bytes, double frame) override {
            TheRecorder().Record(stream.device_, bytes, stream.origin_ + Microsecond(frame));
        }
        void Position(std::uint32_t offset, double) override {
            stream.pending_.emplace_back(StreamNotice::Position, offset);
            ++stream.enqueued_;
        }
        RecordingStream& stream;
    };

    // Shared path for tempo and division changes. If the stream is on the running list, the change
    // applies at the current now through an immediate Catch; otherwise it waits for the next
    // Advance, and waiters are still woken.
    template <typename F> int Retime(F request) {
        Recorder& r = TheRecorder();
        std::unique_lock lock(r.mutex);
        if (closed_) return kMidiInvalidHandle;
        request();
        // The clock stands still between steps, so the change applies at this very time.
        if (Running()) Catch(lock);
        else r.changed.notify_all();
        return kMidiOk;
    }

    // Membership in the running list, not started_, means playing, since a started stream leaves
    // the list when it finishes.
    bool Running() const {
        const auto& list = TheRecorder().running;
        return std::find(list.begin(), list.end(), this) != list.end();
    }

    void Begin(std::unique_lock<std::mutex>& lock) {
        Recorder& r = TheRecorder();
        // Stream time 0 is the clock's current now, and every event time is an offset from here.
        origin_ = r.now;
        r.running.push_back(this);
        // Counted before what sounds at the start is played: its messages are
        // in the log as soon as the start is seen, its callbacks may still be
        // on their way.
        ++r.starts;
        // Under the manual clock no thread is started, and events wait for Advance.
        if (!r.options.manualClock) r.EnsureClock();
        // Plays whatever falls at time 0 at once. An empty buffer finishes right here.
        Catch(lock);
    }

    // Caller holds the mutex. Leaving the running list stops the clock catching this stream again.
    // The notice (offset 0) is only queued, so the caller decides when Deliver runs.
    void Finish(StreamNotice notice) {
        Recorder& r = TheRecorder();
        done_ = true;
        std::erase(r.running, this);
        pending_.emplace_back(notice, 0);
        ++enqueued_;
        r.changed.notify_all();
    }

    // Hands pending notices to the callback in order, one thread at a time,
    // with the mutex released around each call.
    void Deliver(std::unique_lock<std::mutex>& lock) {
        Recorder& r = TheRecorder();
        // Another thread is already draining this queue and will also hand out what was just
        // added. That is why Stop waits on delivered_ rather than trusting this return.
        if (delivering_) return;
        delivering_ = true;
        while (!pending_.empty()) {
            const auto [notice, offset] = pending_.front();
            pending_.pop_front();
            // Released so other threads can move the clock, queue, retime or wait while the
            // callback runs.
            lock.unlock();
            if (callback_) callback_(notice, offset);
            lock.lock();
            // Counted after the call returns, so delivered_ >= target means the callback has
            // finished, not just begun.
            ++delivered_;
            r.changed.notify_all();
        }
        // Cleared and notified so Close's wait sees that no delivery is in progress.
        delivering_ = false;
        r.changed.notify_all();
    }

    const int device_;
    const StreamCallback callback_;
    // Frames are microseconds here.
    StreamScheduler scheduler_{1e6};
    // Recorder time at Begin.
    std::int64_t origin_ = 0;
    // A parsed buffer is loaded and has not yet been unprepared.
    bool queued_ = false;
    // The loaded buffer has played to its end or been stopped.
    bool done_ = false;
    // Restart was called since the last Stop.
    bool started_ = false;
    bool closed_ = false;
    // Notices waiting for Deliver, each with its buffer offset (0 for Done).
    std::deque<std::pair<StreamNotice, std::uint32_t>> pending_;
    bool delivering_ = false;
    // Only ever grow. enqueued_ minus delivered_ is the number of notices queued but not yet fully
    // handed to the callback.
    std::uint64_t enqueued_ = 0;
    std::uint64_t delivered_ = 0;
};

// Steps from event to event instead of jumping. Each round finds the running stream with the
// earliest next event, moves now there and lets that stream catch up, so streams interleave in
// time order and tempo events act at their own time. The list is rescanned each round because
// Catch may unlock while delivering. Ties go to the earlier stream in the list. Example: now 0,
// target 1000, events at 300 and 700: now becomes 300, then 700, then 1000.
void Recorder::AdvanceTo(std::int64_t target, std::unique_lock<std::mutex>& lock) {
    for (;;) {
        RecordingStream* first = nullptr;
        std::int64_t at = std::numeric_limits<std::int64_t>::max();
        for (RecordingStream* s : running) {
            if (const std::int64_t t = s->NextEventTime(); t < at) {
                at = t;
                first = s;
            }
        }
        if (!first || at > target) break;
        // max so an event already overdue cannot move the clock back.
        now = std::max(now, at);
        first->Catch(lock);
    }
    now = std::max(now, target);
}

// Caller holds the mutex. Once started, the thread lives until the recorder is destroyed. If
// Install later picks the manual clock, the thread just waits.
void Recorder::EnsureClock() {
    if (clock.joinable()) return;
    clock = std::thread([this] { RunClock(); });
}

void Recorder::RunClock() {
    std::unique_lock lock(mutex);
    while (!shuttingDown) {
        // Sleeps on the condition variable while there is nothing to drive; Begin (through Catch)
        // and Install notify it.
        if (options.manualClock || running.empty()) {
            changed.wait(lock);
            continue;
        }
        // Speed 0 jumps straight to the earliest next event with no real-time wait, so a whole
        // buffer plays as fast as the thread runs.
        if (options.speed <= 0) {
            std::int64_t next = std::numeric_limits<std::int64_t>::max();
            for (RecordingStream* s : running) next = std::min(next, s->NextEventTime());
            // No stream has a next event, so it waits for a change rather than spinning.
            if (next == std::numeric_limits<std::int64_t>::max()) {
                changed.wait(lock);
                continue;
            }
            AdvanceTo(next, lock);
        } else {
            // Each step is one virtual millisecond, then a real sleep of 1/speed ms. Speed 2 moves
            // 1000 µs every 0.5 ms of real time, not counting the time the step itself takes.
            AdvanceTo(now + 1000, lock);
            // Unlocked while sleeping so other threads can use the recorder meanwhile.
            lock.unlock();
            std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(1.0 / options.speed));
            lock.lock();
        }
    }
}

// Immediate-message output: each message is logged at the clock's current now. It counts itself in
// openOutputs from construction until Close, which the destructor calls.
class RecordingOut final : public MidiOut {
public:
    explicit RecordingOut(int device) : device_(device) {
        Recorder& r = TheRecorder();
        std::lock_guard lock(r.mutex);
        ++r.openOutputs;
    }
    ~RecordingOut() override { Close(); }

    int ShortMessage(std::uint32_t word) override {
        std::uint8_t bytes[3];
        // A word whose low byte is not a status byte is rejected, and nothing is recorded.
        const int count = ShortMessageBytes(word, bytes);
        if (count == 0) return kMidiInvalidParam;
        Recorder& r = TheRecorder();
        std::lock_guard lock(r.mutex);
        if (closed_) return kMidiInvalidHandle;
        r.Record(device_, std::span<const std::uint8_t>(bytes, std::size_t(count)), r.now);
        return kMidiOk;
    }

    // Sends the same controller word on each of the 16 channels, with the channel ORed into the
    // low byte. The first error, such as after Close, is returned and the remaining channels are
    // skipped.
    int Reset() override {
        for (std::uint32_t channel = 0; channel < 16; ++channel)
            if (const int error = ShortMessage(0x7BB0 | channel); error != kMidiOk) return error;
        return kMidiOk;
    }

    // Reset runs while still open, so its messages are the output's last in the log. A second
    // Close returns kMidiInvalidHandle and does not lower the count again.
    int Close() override {
        if (closed_) return kMidiInvalidHandle;
        Reset();
        Recorder& r = TheRecorder();
        std::lock_guard lock(r.mutex);
        closed_ = true;
        --r.openOutputs;
        return kMidiOk;
    }

private:
    const int device_;
    bool closed_ = false;
};

// openError, when set, wins over the index check. Otherwise the index must name one of
// options.devices.
int CheckOpen(int index) {
    Recorder& r = TheRecorder();
    std::lock_guard lock(r.mutex);
    if (r.options.openError) return r.options.openError;
    return index >= 0 && index < int(r.options.devices.size()) ? kMidiOk : kMidiBadDevice;
}

} // namespace

std::vector<std::string> RecordingDevices() {
    Recorder& r = TheRecorder();
    std::lock_guard lock(r.mutex);
    return r.options.devices;
}

// out is assigned only on success; on error it keeps what it held. OpenRecordingStream follows the
// same rule.
int OpenRecordingOut(int index, std::unique_ptr<MidiOut>& out) {
    if (const int error = CheckOpen(index); error != kMidiOk) return error;
    out = std::make_unique<RecordingOut>(index);
    return kMidiOk;
}

int OpenRecordingStream(int index, StreamCallback callback, std::unique_ptr<MidiStream>& stream) {
    if (const int error = CheckOpen(index); error != kMidiOk) return error;
    stream = std::make_unique<RecordingStream>(index, std::move(callback));
    return kMidiOk;
}

namespace recording {

void Install(Options options) {
    SelectMidiBackends("recording");
    Recorder& r = TheRecorder();
    {
        std::lock_guard lock(r.mutex);
        // Replaces every option, including those read from the environment. A default-constructed
        // Options has the manual clock.
        r.options = std::move(options);
        // Reopens the log under the new path, and an empty logPath closes a file opened from the
        // environment.
        r.OpenLog();
        r.now = 0;
        r.log.clear();
        r.starts = 0;
    }
    // Wakes the clock thread so it re-reads the new options.
    r.changed.notify_all();
}

// Negative amounts count as 0, so the clock never goes back. Nothing here checks manualClock, so
// it also steps an automatic clock.
void Advance(std::int64_t microseconds) {
    Recorder& r = TheRecorder();
    std::unique_lock lock(r.mutex);
    r.AdvanceTo(r.now + std::max<std::int64_t>(0, microseconds), lock);
}

std::int64_t Now() {
    Recorder& r = TheRecorder();
    std::lock_guard lock(r.mutex);
    return r.now;
}

std::vector<Message> Messages() {
    Recorder& r = TheRecorder();
    std::lock_guard lock(r.mutex);
    return r.log;
}

int OpenOutputs() {
    Recorder& r = TheRecorder();
    std::lock_guard lock(r.mutex);
    return r.openOutputs;
}

int StartedStreams() {
    Recorder& r = TheRecorder();
    std::lock_guard lock(r.mutex);
    return r.starts;
}

// wait_for with a predicate returns the predicate's final value, so a count reached right at the
// timeout still gives true.
bool WaitForStarts(int count, std::chrono::milliseconds timeout) {
    Recorder& r = TheRecorder();
    std::unique_lock lock(r.mutex);
    return r.changed.wait_for(lock, timeout, [&] { return r.starts >= count; });
}

// Only streams on the running list count, so a stopped or finished stream never satisfies it. The
// tempo compared is the one in force, not a pending request.
bool WaitForTempo(std::uint32_t microsecondsPerQuarter, std::chrono::milliseconds timeout) {
    Recorder& r = TheRecorder();
    std::unique_lock lock(r.mutex);
    return r.changed.wait_for(lock, timeout, [&] {
        return std::any_of(r.running.begin(), r.running.end(),
                           [&](RecordingStream* s) { return s->Tempo() == microsecondsPerQuarter; });
    });
}

} // namespace recording
} // namespace qv::midi
