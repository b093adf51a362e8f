#pragma once
// Error numbers of the MIDI output layer and their texts. The numbers the
// player's error printing relies on keep their classic values: 9 (the error
// number is unknown to GetErrorText) and 65 (the buffer is still playing).

#include <cstddef>
#include <string>

namespace qv::midi {

constexpr int kMidiOk = 0;
constexpr int kMidiError = 1;            // unspecified failure
constexpr int kMidiBadDevice = 2;        // no output device has that number
constexpr int kMidiInvalidHandle = 5;    // the device or stream is closed
constexpr int kMidiNoMemory = 7;
constexpr int kMidiBadErrorNumber = 9;   // GetErrorText: no text for that number
constexpr int kMidiInvalidParam = 11;    // an argument is out of range, or a buffer is malformed
constexpr int kMidiStillPlaying = 65;    // the queued buffer has not been returned yet
constexpr int kMidiDeviceGone = 68;      // the sequencer port went away
constexpr int kMidiNoSoundfont = 100;    // the embedded synthesiser found no soundfont
constexpr int kMidiNoAudioOutput = 101;  // no audio output could be opened for the synthesiser
constexpr int kMidiSynthFailed = 102;    // FluidSynth refused to start
constexpr int kMidiNoSequencer = 103;    // the ALSA sequencer cannot be opened

// The longest text, terminating zero included; the player asks with a buffer this size.
constexpr std::size_t kMidiErrorTextSize = 120;

// Copies the text of error into buffer (at most size bytes, zero-terminated,
// cut short when it does not fit). Returns kMidiOk, kMidiBadErrorNumber when
// error has no text, or kMidiInvalidParam when buffer is null or size is 0.
int GetErrorText(int error, char* buffer, std::size_t size);

// The text of error, or "MIDI error N" when it has none.
std::string MidiErrorText(int error);

} // namespace qv::midi
