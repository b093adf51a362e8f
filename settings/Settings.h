#pragma once

// The program's persistent settings, kept in the registry under
// HKEY_LOCAL_MACHINE. Each call opens the key, reads or writes, and closes it
// again; nothing is cached.
//
// A reader that finds the key missing creates it with the setting's default (0)
// and returns it; a value that cannot be read gives 0 as well. A writer creates a
// missing key and stores the value given; when the store cannot be written it
// returns false and the caller keeps its choice in memory for the rest of the run.

namespace qv {

inline constexpr const char* kPhoneStyleKey = "SOFTWARE\\qv\\";
inline constexpr const char* kPhoneStyleValue = "PhoneStyle";
inline constexpr const char* kMidiDeviceKey = "SOFTWARE\\Orvane\\";
inline constexpr const char* kMidiDeviceValue = "MidiDevice";

// The selected phone model: an index into the phone-model table, 0 the first.
int LoadPhoneStyle();
bool StorePhoneStyle(int style);

// "MidiDevice" as stored: a MIDI output device number as the system lists them,
// or kNoMidiDevice when none was chosen. The MIDI device dialog shows this.
inline constexpr int kNoMidiDevice = -1;
int LoadMidiDevice();
bool StoreMidiDevice(int device);

// The device playback starts on: the stored device, or device 0 when none was
// chosen (kNoMidiDevice) or the stored number is negative some other way.
int StartupMidiDevice();

// Setting › "Move to the next note after typing": non-zero when a digit typed
// in the note editor moves the cursor on to the next note; 0 (off) by default.
inline constexpr const char* kAutoAdvanceKey = "SOFTWARE\\qv\\Editor\\";
inline constexpr const char* kAutoAdvanceValue = "MoveToNextNote";
int LoadAutoAdvance();
bool StoreAutoAdvance(int on);

}  // namespace qv
