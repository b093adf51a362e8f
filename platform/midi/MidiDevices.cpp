/*
 * Maps one flat numbering of MIDI output devices onto a chosen list of backends from a fixed
 * table. A process-wide Selection, built on first use from the environment or the default, holds
 * that list and its names under a mutex; Chosen copies the list out so device queries run
 * unlocked. Locate subtracts each chosen backend's device count until the number falls inside one,
 * and the open functions hand that backend its local index.
 */
#include "platform/midi/MidiDevices.h"

#include "platform/midi/MidiBackend.h"
#include "platform/midi/MidiErrors.h"

#include <cstdlib>
#include <mutex>

namespace qv::midi {
namespace {

constexpr MidiBackend kBackends[] = {
    {"fluidsynth", SynthDevices, OpenSynthOut, OpenSynthStreamDevice},
    {"alsa", AlsaDevices, OpenAlsaOut, OpenAlsaStream},
    {"recording", RecordingDevices, OpenRecordingOut, OpenRecordingStream},
};
constexpr std::string_view kDefaultBackends = "fluidsynth,alsa";

const MidiBackend* FindBackend(std::string_view name) {
    for (const auto& b : kBackends)
        if (b.name == name) return &b;
    return nullptr;
}

// Splits on commas and looks each piece up; an empty piece or an unknown name fails, leaving out
// partly filled. A trailing comma ends the loop without an empty piece, so "alsa," parses as
// "alsa".
bool Parse(std::string_view names, std::vector<const MidiBackend*>& out) {
    out.clear();
    while (!names.empty()) {
        const auto comma = names.find(',');
        const std::string_view name = names.substr(0, comma);
        const MidiBackend* b = FindBackend(name);
        if (!b) return false;
        out.push_back(b);
        names = comma == std::string_view::npos ? std::string_view() : names.substr(comma + 1);
    }
    return !out.empty();
}

struct Selection {
    std::mutex mutex;
    std::vector<const MidiBackend*> backends;
    std::string names;

    Selection() {
        const char* env = std::getenv("QUAVOLO_MIDI_BACKEND");
        // An unset, empty or unparseable variable falls back to the default list; this runs inside
        // the function-local static's initialisation, which the language serialises, so no lock is
        // taken.
        if (!env || !*env || !Set(env)) Set(kDefaultBackends);
    }
    bool Set(std::string_view wanted) {
        std::vector<const MidiBackend*> parsed;
        // Parsing into a local first keeps the old list and names when any name is unknown.
        if (!Parse(wanted, parsed)) return false;
        backends = std::move(parsed);
        names = std::string(wanted);
        return true;
    }
};

Selection& TheSelection() {
    static Selection selection;
    return selection;
}

std::vector<const MidiBackend*> Chosen() {
    Selection& s = TheSelection();
    std::lock_guard lock(s.mutex);
    return s.backends;
}

// The backend that holds device, and the device's index within it.
const MidiBackend* Locate(int device, int& index) {
    // Example: with one synthesiser device and three ALSA ports, device 2 passes the synthesiser
    // (2 - 1 = 1) and lands on ALSA index 1; kMidiMapper opens device 0.
    if (device == kMidiMapper) device = 0;
    if (device < 0) return nullptr;
    for (const MidiBackend* b : Chosen()) {
        const int count = int(b->devices().size());
        if (device < count) {
            index = device;
            return b;
        }
        device -= count;
    }
    return nullptr;
}

} // namespace

std::vector<MidiDeviceInfo> ListOutputDevices() {
    std::vector<MidiDeviceInfo> list;
    for (const MidiBackend* b : Chosen())
        for (std::string& name : b->devices()) list.push_back({int(list.size()), std::move(name)});
    return list;
}

int OpenMidiOut(int device, std::unique_ptr<MidiOut>& out) {
    int index = 0;
    const MidiBackend* b = Locate(device, index);
    return b ? b->openOut(index, out) : kMidiBadDevice;
}

int OpenMidiStream(int device, StreamCallback callback, std::unique_ptr<MidiStream>& stream) {
    int index = 0;
    const MidiBackend* b = Locate(device, index);
    return b ? b->openStream(index, std::move(callback), stream) : kMidiBadDevice;
}

std::vector<std::string_view> MidiBackendNames() {
    std::vector<std::string_view> names;
    for (const auto& b : kBackends) names.push_back(b.name);
    return names;
}

bool SelectMidiBackends(std::string_view names) {
    Selection& s = TheSelection();
    std::lock_guard lock(s.mutex);
    return s.Set(names.empty() ? kDefaultBackends : names);
}

std::string SelectedMidiBackends() {
    Selection& s = TheSelection();
    std::lock_guard lock(s.mutex);
    return s.names;
}

} // namespace qv::midi
