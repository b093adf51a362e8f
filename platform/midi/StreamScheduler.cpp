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
    events_ = stream_.events;
    next_ = 0;
    anchorTick_ = 0;
    anchorFrame_ = 0;
    sounding_ = {};
    usedChannels_ = 0;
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
    frame = std::max(frame, anchorFrame_);
    anchorTick_ = TickAt(frame);
    anchorFrame_ = frame;
}

void StreamScheduler::SetRate(std::uint32_t tempo, std::uint32_t division) {
    tempo_ = tempo;
    division_ = division;
    framesPerTick_ = double(tempo) * framesPerSecond_ / (1e6 * double(division));
    shownTempo_.store(tempo, std::memory_order_release);
}

void StreamScheduler::Advance(double now, double until, Sink& sink) {
    PlayDue(now, true, sink);
    const std::uint32_t division = pendingDivision_.exchange(0, std::memory_order_acq_rel);
    const std::uint32_t tempo = pendingTempo_.exchange(0, std::memory_order_acq_rel);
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
        if (inclusive ? frame > limit : frame >= limit) break;
        ++next_;
        Play(e, frame, sink);
    }
}

void StreamScheduler::Play(const StreamEvent& e, double frame, Sink& sink) {
    switch (e.type) {
    case kEventShort: {
        std::uint8_t bytes[3];
        if (const int count = ShortMessageBytes(e.value, bytes)) {
            Track(bytes, count);
            sink.Send(std::span<const std::uint8_t>(bytes, std::size_t(count)), frame);
        }
        break;
    }
    case kEventTempo:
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

void StreamScheduler::Track(const std::uint8_t* bytes, int count) {
    const int kind = bytes[0] & 0xF0;
    const int channel = bytes[0] & 0x0F;
    if (count < 3 || (kind != 0x80 && kind != 0x90)) return;
    const bool on = kind == 0x90 && bytes[2] != 0;
    sounding_[std::size_t(channel)].set(bytes[1], on);
    if (on) usedChannels_ = std::uint16_t(usedChannels_ | 1u << channel);
}

void StreamScheduler::Silence(Sink& sink, double frame) {
    for (std::size_t channel = 0; channel < sounding_.size(); ++channel) {
        for (std::size_t key = 0; key < 128; ++key) {
            if (!sounding_[channel].test(key)) continue;
            const std::uint8_t off[3] = {std::uint8_t(0x80 | channel), std::uint8_t(key), 0};
            sink.Send(off, frame);
        }
        sounding_[channel].reset();
        if (usedChannels_ & 1u << channel) {
            const std::uint8_t allOff[3] = {std::uint8_t(0xB0 | channel), 123, 0};
            sink.Send(allOff, frame);
        }
    }
    usedChannels_ = 0;
}

} // namespace qv::midi
