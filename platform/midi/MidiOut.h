#pragma once
// One MIDI output device for single messages sent at once (a key pressed on
// the piano control, a note previewed). Open one with OpenMidiOut.

#include <cstdint>

namespace qv::midi {

class MidiOut {
public:
    virtual ~MidiOut() = default;
    // Sends one short message at once. word: status byte in bits 0..7, first
    // data byte in bits 8..15, second in bits 16..23 (the stream buffer's short
    // event form). Returns a MIDI error number.
    virtual int ShortMessage(std::uint32_t word) = 0;
    // Turns every sounding note off, on all sixteen channels.
    virtual int Reset() = 0;
    // Turns the notes off and releases the device; later calls answer kMidiInvalidHandle.
    virtual int Close() = 0;
};

} // namespace qv::midi
