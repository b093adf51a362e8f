/*
 * Maps MIDI error numbers to fixed English texts through a constant table that GetErrorText
 * searches in order; MidiErrorText wraps it with a full-size stack buffer and a numeric fallback.
 */
#include "platform/midi/MidiErrors.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace qv::midi {
namespace {

struct ErrorText {
    int error;
    std::string_view text;
};

// Every text fits kMidiErrorTextSize with its terminating zero.
constexpr ErrorText kErrorTexts[] = {
    {kMidiOk, "The operation completed successfully."},
    {kMidiError, "The MIDI output failed for an unspecified reason."},
    {kMidiBadDevice, "There is no MIDI output device with that number."},
    {kMidiInvalidHandle, "The MIDI device or stream is not open."},
    {kMidiNoMemory, "There is not enough memory for the MIDI output."},
    {kMidiBadErrorNumber, "The MIDI error number is unknown."},
    {kMidiInvalidParam, "A MIDI argument is out of range, or the stream buffer is malformed."},
    {kMidiStillPlaying, "The stream buffer is still playing."},
    {kMidiDeviceGone, "The MIDI output port is no longer there."},
    {kMidiNoSoundfont, "The synthesiser found no soundfont: install one, or name a .sf2 file in QUAVOLO_SOUNDFONT."},
    {kMidiNoAudioOutput, "The synthesiser found no audio output (PipeWire, PulseAudio and ALSA were tried)."},
    {kMidiSynthFailed, "The synthesiser could not be started."},
    {kMidiNoSequencer, "The ALSA sequencer cannot be opened."},
};

// Evaluated at compile time, so a text longer than kMidiErrorTextSize - 1 characters stops the
// build instead of being cut short in MidiErrorText.
static_assert([] {
    for (const auto& e : kErrorTexts)
        if (e.text.size() + 1 > kMidiErrorTextSize) return false;
    return true;
}());

} // namespace

int GetErrorText(int error, char* buffer, std::size_t size) {
    if (!buffer || size == 0) return kMidiInvalidParam;
    for (const auto& e : kErrorTexts) {
        if (e.error != error) continue;
        // size - 1 leaves room for the zero; with size 10 a longer text yields its first nine
        // characters.
        const std::size_t n = std::min(e.text.size(), size - 1);
        std::memcpy(buffer, e.text.data(), n);
        buffer[n] = '\0';
        return kMidiOk;
    }
    return kMidiBadErrorNumber;
}

std::string MidiErrorText(int error) {
    char text[kMidiErrorTextSize];
    // The buffer is kMidiErrorTextSize long, so a known text arrives whole; an unknown number such
    // as 42 gives "MIDI error 42".
    if (GetErrorText(error, text, sizeof text) == kMidiOk) return text;
    return "MIDI error " + std::to_string(error);
}

} // namespace qv::midi
