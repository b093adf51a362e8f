#pragma once
// The "recording" backend: output devices that keep every message they are
// sent, with its time on a virtual clock, instead of sounding it. Tests check
// order and timing with it, without sound and without waiting.
//
// The clock is manual (a test moves it with Advance, and the streams' callbacks
// run on the test's thread as it does) or runs by itself, `speed` times real
// time, or as fast as it can (speed 0) — for a program under test that nobody
// drives, such as quavolo-cli.
//
// Install makes it the only backend. So does QUAVOLO_MIDI_BACKEND=recording,
// with the options from the environment: QUAVOLO_MIDI_CLOCK ("manual", or a
// speed; default 0) and QUAVOLO_MIDI_RECORD (a file that gets one line per
// message, "TIME<TAB>DEVICE<TAB>HEX BYTES", times in microseconds).

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace qv::midi::recording {

struct Message {
    std::int64_t time = 0; // microseconds on the virtual clock
    int device = 0;        // index among the recording devices
    std::vector<std::uint8_t> bytes;
    friend bool operator==(const Message&, const Message&) = default;
};

struct Options {
    std::vector<std::string> devices{"Recording output"};
    bool manualClock = true;
    double speed = 0;    // with manualClock false: times real time; 0 as fast as it can
    int openError = 0;   // non-zero: every open fails with this MIDI error number
    std::string logPath; // non-empty: every message is also appended here
};

// Selects the recording backend alone, sets the options, and starts over:
// clock at 0, no messages, no streams counted. Close the streams of an earlier
// round first: their times would no longer mean anything.
void Install(Options options = {});

// Manual clock: moves it on by microseconds, playing every stream event due on
// the way, each at its own time (the nearest microsecond). Callbacks run on
// this thread, in order, unless another thread is still delivering that
// stream's earlier notices, which then delivers these too.
void Advance(std::int64_t microseconds);
std::int64_t Now();

std::vector<Message> Messages();
// Recording outputs (OpenMidiOut) open now, in the whole process: opened and
// not yet closed (destroying one closes it).
int OpenOutputs();
// Streams started (Restart with a buffer queued) since Install.
int StartedStreams();
// Block until that many streams have started, or a playing stream's tempo in
// force is that value; false on timeout. They return as soon as the messages
// are in the log, without waiting for the streams' callbacks, which may need
// the waiting thread (a window's) to get through.
bool WaitForStarts(int count, std::chrono::milliseconds timeout = std::chrono::seconds(5));
bool WaitForTempo(std::uint32_t microsecondsPerQuarter, std::chrono::milliseconds timeout = std::chrono::seconds(5));

} // namespace qv::midi::recording
