#pragma once
// What each backend offers the device table (MidiDevices.cpp). Internal to the
// MIDI layer: a backend's devices are numbered from 0 within it.

#include "platform/midi/MidiOut.h"
#include "platform/midi/MidiStream.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qv::midi {

struct MidiBackend {
    std::string_view name;
    std::vector<std::string> (*devices)();
    int (*openOut)(int index, std::unique_ptr<MidiOut>& out);
    int (*openStream)(int index, StreamCallback callback, std::unique_ptr<MidiStream>& stream);
};

std::vector<std::string> SynthDevices();
int OpenSynthOut(int index, std::unique_ptr<MidiOut>& out);
int OpenSynthStreamDevice(int index, StreamCallback callback, std::unique_ptr<MidiStream>& stream);

std::vector<std::string> AlsaDevices();
int OpenAlsaOut(int index, std::unique_ptr<MidiOut>& out);
int OpenAlsaStream(int index, StreamCallback callback, std::unique_ptr<MidiStream>& stream);

std::vector<std::string> RecordingDevices();
int OpenRecordingOut(int index, std::unique_ptr<MidiOut>& out);
int OpenRecordingStream(int index, StreamCallback callback, std::unique_ptr<MidiStream>& stream);

} // namespace qv::midi
