/*
 * Maps stream ticks to frames of a caller's clock with a linear map that is re-anchored whenever
 * the rate changes. Events already played keep their times, and only later ones move. Advance
 * drives it: it plays due events, applies pending atomic requests, then plays the rest. After the
 * last event it silences notes the tracker saw left on. Tempo events inside the buffer change the
 * rate at their own tick through the same Reanchor and SetRate pair.
 */
#include "platform/midi/StreamScheduler.h"

#include "platform/midi/MidiStream.h"

#include <algorithm>
#include <limits>

namespace qv::midi {

StreamScheduler::StreamScheduler(double framesPerSecond)
    : framesPerSecond_(framesPerSecond), tempo_(kDefaultTempo), division_(kDefaultTimeDivision),
      shownTempo_(kDefaultTempo) {
    SetRate(tempo_, division_);
}

void StreamScheduler::Load(ParsedStream stream) {
    stream_ = std::move(stream);
    // events_ views stream_.events, now owned here, so the span stays valid until the next Load.
    events_ = stream_.events;
    next_ = 0;
    anchorTick_ = 0;
    anchorFrame_ = 0;
    // Cleared so Silence covers only this buffer's notes.
    notes_.Clear();
}

void StreamScheduler::RequestTempo(std::uint32_t microsecondsPerQuarter) {
    pendingTempo_.store(microsecondsPerQuarter, std::memory_order_release);
}

void StreamScheduler::RequestTimeDivision(std::uint32_t ticksPerQuarter) {
    pendingDivision_.store(ticksPerQuarter, std::memory_order_release);
}

double StreamScheduler::FrameOf(std::uint64_t tick) const {
    return anchorFrame_ + (double(tick) - anchorTick_) * framesPerTick_;
}

double StreamScheduler::TickAt(double frame) const {
    return anchorTick_ + (frame - anchorFrame_) / framesPerTick_;
}

void StreamScheduler::Reanchor(double frame) {
    // Clamped so the anchor never moves backwards, for instance for a request applied at a now
    // before the last tempo event.
    frame = std::max(frame, anchorFrame_);
    anchorTick_ = TickAt(frame);
    anchorFrame_ = frame;
}

void StreamScheduler::SetRate(std::uint32_t tempo, std::uint32_t division) {
    tempo_ = tempo;
    division_ = division;
    // Example: at 1e6 frames/s, tempo 500000 and division 480, framesPerTick_ ≈ 1041.67, so tick
    // 960 from anchor (0,0) lands on frame 1,000,000.
    framesPerTick_ = double(tempo) * framesPerSecond_ / (1e6 * double(division));
    shownTempo_.store(tempo, std::memory_order_release);
}

void StreamScheduler::Advance(double now, double until, Sink& sink) {
    PlayDue(now, true, sink);
    // exchange(0) consumes each request once, and 0 means none is pending.
    const std::uint32_t division = pendingDivision_.exchange(0, std::memory_order_acq_rel);
    const std::uint32_t tempo = pendingTempo_.exchange(0, std::memory_order_acq_rel);
    // Re-anchoring only on a real change leaves the map untouched by requests for the rate already
    // in force.
    if ((division && division != division_) || (tempo && tempo != tempo_)) {
        Reanchor(now);
        SetRate(tempo ? tempo : tempo_, division ? division : division_);
    }
    PlayDue(until, false, sink);
}

double StreamScheduler::NextEventFrame() const {
    return Finished() ? std::numeric_limits<double>::infinity() : FrameOf(events_[next_].tick);
}

void StreamScheduler::PlayDue(double limit, bool inclusive, Sink& sink) {
    while (next_ < events_.size()) {
        const StreamEvent& e = events_[next_];
        const double frame = FrameOf(e.tick);
        // Events exactly at now play in the first, inclusive pass, under the old rate. The second
        // pass stops short of until.
        if (inclusive ? frame > limit : frame >= limit) break;
        // Advanced before Play, so Finished is already true while the last event plays and the
        // silence follows it.
        ++next_;
        Play(e, frame, sink);
        if (Finished()) Silence(AllNotesOff::OnChannelsLeftSounding, sink, frame);
    }
}

void StreamScheduler::Play(const StreamEvent& e, double frame, Sink& sink) {
    switch (e.type) {
    case kEventShort: {
        std::uint8_t bytes[3];
        if (const int count = ShortMessageBytes(e.value, bytes)) {
            const std::span<const std::uint8_t> message(bytes, std::size_t(count));
            notes_.Track(message);
            sink.Send(message, frame);
        }
        break;
    }
    case kEventTempo:
        // The anchor moves to the tempo event's own frame, so only later ticks use the new rate.
        Reanchor(FrameOf(e.tick));
        SetRate(e.value, division_);
        break;
    case kEventLong:
        sink.Send(std::span<const std::uint8_t>(stream_.data).subspan(e.dataOffset, e.value), frame);
        break;
    default: break;
    }
    if (e.callback) sink.Position(e.offset, frame);
}

void StreamScheduler::Silence(Sink& sink, double frame) { Silence(AllNotesOff::OnChannelsUsed, sink, frame); }

void StreamScheduler::Silence(AllNotesOff where, Sink& sink, double frame) {
    notes_.Silence(where, [&](std::span<const std::uint8_t> message) { sink.Send(message, frame); });
}

} // namespace qv::midi
