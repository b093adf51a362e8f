#pragma once
// The MIDI output devices, in device-number order, and opening them. Device 0
// is the embedded synthesiser; the writable ALSA sequencer ports follow (as
// `aplaymidi -l` lists them). A machine without an ALSA sequencer has device 0
// alone.
//
// Which backends supply the devices is chosen by name from one table:
//   "fluidsynth"  the embedded synthesiser (one device);
//   "alsa"        the ALSA sequencer's writable MIDI ports;
//   "recording"   a stand-in for tests that keeps what it is sent (RecordingMidi.h).
// The default is "fluidsynth,alsa"; $QUAVOLO_MIDI_BACKEND (same form) or
// SelectMidiBackends chooses others. Device numbers count through the chosen
// backends' devices in that order.

#include "platform/midi/MidiOut.h"
#include "platform/midi/MidiStream.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qv::midi {

struct MidiDeviceInfo {
    int number = 0;
    std::string name;
    friend bool operator==(const MidiDeviceInfo&, const MidiDeviceInfo&) = default;
};

std::vector<MidiDeviceInfo> ListOutputDevices();

// The MIDI mapper: the system's default output, which is device 0.
constexpr int kMidiMapper = -1;

// Both return a MIDI error number (kMidiBadDevice when no device has that
// number) and leave the device in the last argument on success. A failure to
// start the embedded synthesiser (no soundfont, no audio output) is also
// reported once per process on standard error, with what was tried.
int OpenMidiOut(int device, std::unique_ptr<MidiOut>& out);
int OpenMidiStream(int device, StreamCallback callback, std::unique_ptr<MidiStream>& stream);

// The backends' names, in table order.
std::vector<std::string_view> MidiBackendNames();
// Chooses the backends, comma-separated names from the table, in device order
// (e.g. "recording", "fluidsynth,alsa"); empty restores the default. Returns
// false, changing nothing, when a name is not in the table.
bool SelectMidiBackends(std::string_view names);
// The names in force, comma-separated.
std::string SelectedMidiBackends();

} // namespace qv::midi
