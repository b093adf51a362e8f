#pragma once
// A MIDI stream: one buffer of timed events played on an output device, on the
// device's own clock. Open one with OpenMidiStream.
//
// Buffer format: 32-bit little-endian words, repeated (delta ticks, stream id,
// event word). The event word's high byte is the event type:
//   0x00 short message, the message in the low three bytes (status byte lowest);
//   0x01 tempo, microseconds per quarter note in the low three bytes;
//   0x02 nothing (the delta still counts);
//   0x80 long message, the byte count in the low three bytes; the bytes follow
//        the event word, padded with zeros to a multiple of four.
// kEventCallback added to an event word makes the stream report the event's
// position (StreamNotice::Position) when it sounds. A short message whose status
// byte is below 0x80 is not sent (a rest's second event), but keeps its time.
// A buffer that plays to its end leaves no note sounding: right after its last
// event the stream turns off every note the buffer turned on and not off
// (a note-off each, then All Notes Off on their channels).
//
// Threads: the owner calls the methods from one thread (the playback worker).
// The callback runs on a thread of the stream's own (never the audio thread);
// it may block, for instance on a message to the user-interface thread, but
// must not call Stop or Close of its own stream.

#include <cstdint>
#include <functional>
#include <span>

namespace qv::midi {

constexpr std::uint32_t kEventCallback = 0x40000000;
constexpr std::uint8_t kEventShort = 0x00;
constexpr std::uint8_t kEventTempo = 0x01;
constexpr std::uint8_t kEventNop = 0x02;
constexpr std::uint8_t kEventLong = 0x80;

constexpr std::uint32_t kDefaultTempo = 500000;        // microseconds per quarter, until set
constexpr std::uint32_t kDefaultTimeDivision = 96;     // ticks per quarter, until set

// What every stream takes for SetTimeDivision and SetTempo; anything else it
// refuses with kMidiInvalidParam.
constexpr bool ValidTimeDivision(std::uint32_t ticksPerQuarter) { return ticksPerQuarter >= 1 && ticksPerQuarter <= 0x7FFF; }
constexpr bool ValidTempo(std::uint32_t microsecondsPerQuarter) {
    return microsecondsPerQuarter >= 1 && microsecondsPerQuarter <= 0x7FFFFFFF;
}

enum class StreamNotice {
    Position, // a flagged event sounded; offset: its byte offset in the buffer
    Done,     // the buffer has played to its end, or was stopped; offset 0
};
using StreamCallback = std::function<void(StreamNotice notice, std::uint32_t offset)>;

class MidiStream {
public:
    virtual ~MidiStream() = default;

    // Ticks per quarter note, 1..0x7FFF. Returns a MIDI error number.
    virtual int SetTimeDivision(std::uint32_t ticksPerQuarter) = 0;
    // Microseconds per quarter note, 1..0x7FFFFFFF; may be called while the
    // buffer plays and re-times the events still to come. A tempo set before
    // Restart (or at a tick where the buffer has a tempo event) is applied after
    // the buffer's events at that tick, so it wins over a tempo event at tick 0.
    virtual int SetTempo(std::uint32_t microsecondsPerQuarter) = 0;
    // Queues one buffer (its bytes are read now; the caller's copy may go).
    // It counts as queued until it has played or was stopped. A second buffer
    // while one is queued answers kMidiStillPlaying; a malformed one kMidiInvalidParam.
    virtual int Queue(std::span<const std::uint8_t> buffer) = 0;
    // Starts the clock (streams open paused). Tick 0 plays at once.
    virtual int Restart() = 0;
    // Stops playing: sounding notes are turned off, the buffer is returned and
    // Done is raised; returns once the Done callback has returned. Does nothing
    // when no buffer is queued.
    virtual int Stop() = 0;
    // Answers kMidiStillPlaying while the buffer is queued, else releases it
    // and answers kMidiOk.
    virtual int Unprepare() = 0;
    // Stops if needed, lets the last notes ring out where the device can, and
    // releases the device; later calls answer kMidiInvalidHandle.
    virtual int Close() = 0;
};

} // namespace qv::midi
