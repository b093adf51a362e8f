#pragma once
// The events of one track chunk (private to the MIDI-file reader).

#include "platform/midifile/MidiReader.h"

#include <cstdint>

namespace qv::midifile::detail {

// Walks the events in [begin, end), the body of one track chunk, calling the
// record's callbacks in order; always ends with onTrackEnd (see MidiReader.h)
// unless a callback stopped. Returns kMidiOk, kMidiStopped or the error of
// the damage found. reader.track must already be set.
int ReadTrackEvents(MidiReader& reader, const std::uint8_t* begin, const std::uint8_t* end);

} // namespace qv::midifile::detail
