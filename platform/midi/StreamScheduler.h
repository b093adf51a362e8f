#pragma once
// The timing of a stream buffer, shared by every backend that plays one on a
// clock of its own: the synthesiser (frames of its sample clock), the offline
// renderer (the same) and the recording backend (microseconds of its virtual
// clock). It turns ticks into frames through the time division and the tempo in
// force, and re-times what is still to come when the tempo changes.
//
// Threads: RequestTempo, RequestTimeDivision and Tempo may be called from any
// thread; everything else from one thread at a time (the backend serialises).

#include "platform/midi/NoteTracker.h"
#include "platform/midi/StreamEvents.h"

#include <atomic>
#include <cstdint>
#include <span>
#include <vector>

namespace qv::midi {

class StreamScheduler {
public:
    // Where the events go. frame: the event's exact time in frames since the start.
    class Sink {
    public:
        virtual ~Sink() = default;
        // One complete message: a short message's 1..3 bytes, or a long message's bytes.
        virtual void Send(std::span<const std::uint8_t> bytes, double frame) = 0;
        // A flagged event has sounded; offset: its byte offset in the buffer.
        virtual void Position(std::uint32_t offset, double frame) = 0;
    };

    // framesPerSecond: the clock's rate (44100 for the synthesiser, 1e6 for microseconds).
    explicit StreamScheduler(double framesPerSecond);

    // Takes the events and starts over at tick 0, frame 0. The tempo and time
    // division in force stay.
    void Load(ParsedStream stream);

    // A tempo (µs per quarter, > 0) or time division (ticks per quarter, > 0)
    // for the next Advance to apply at its `now`.
    void RequestTempo(std::uint32_t microsecondsPerQuarter);
    void RequestTimeDivision(std::uint32_t ticksPerQuarter);
    // The tempo in force (µs per quarter).
    std::uint32_t Tempo() const { return shownTempo_.load(std::memory_order_acquire); }

    // Plays, in order: the events due at or before `now`; then applies the
    // pending requests at `now`; then the events due before `until`. A clock
    // that works in blocks passes the block's start as `now` and the middle of
    // the block as `until`, so every event lands in the block nearest its time.
    // Right after the last event it turns off, at that event's frame, every
    // note the buffer left on (a note-off each, then All Notes Off on their
    // channels), so a stream that plays to its end ends silent.
    void Advance(double now, double until, Sink& sink);

    // The frame of the next event under the tempo in force; +infinity when none is left.
    double NextEventFrame() const;
    // Every event has been played.
    bool Finished() const { return next_ >= events_.size(); }

    // Turns off every note left sounding (a note-off each), then sends All
    // Notes Off on every channel that played a note; used when stopping.
    void Silence(Sink& sink, double frame);

private:
    double FrameOf(std::uint64_t tick) const;
    double TickAt(double frame) const;
    void Reanchor(double frame);
    void SetRate(std::uint32_t tempo, std::uint32_t division);
    void PlayDue(double limit, bool inclusive, Sink& sink);
    void Play(const StreamEvent& e, double frame, Sink& sink);
    void Silence(AllNotesOff where, Sink& sink, double frame);

    double framesPerSecond_;
    ParsedStream stream_;
    std::span<const StreamEvent> events_;
    std::size_t next_ = 0;

    // The tick-to-frame map: frame = anchorFrame_ + (tick - anchorTick_) * framesPerTick_.
    double anchorTick_ = 0;
    double anchorFrame_ = 0;
    double framesPerTick_ = 0;
    std::uint32_t tempo_;
    std::uint32_t division_;

    std::atomic<std::uint32_t> pendingTempo_{0};
    std::atomic<std::uint32_t> pendingDivision_{0};
    std::atomic<std::uint32_t> shownTempo_;

    NoteTracker notes_;
};

} // namespace qv::midi
