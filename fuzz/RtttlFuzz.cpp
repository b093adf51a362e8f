// Any text pasted as a ring tone: reading it must either refuse it and leave
// the melody exactly as it was, or give a melody within its bounds whose notes
// match its records; the result is then written as a ring tone again, and
// that text must read back.

#include "formats/Rtttl.h"
#include "model/MfcMidiFile.h"
#include "platform/messages/MessageBox.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

namespace {

// The keys a MIDI import may have left, so texts are read in other scales.
constexpr std::array<const char*, 4> kKeyNames = {"", " GMajor", "BbMajor", "F#Major"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static auto melody = std::make_unique<qv::MfcMidiFile>();
    static auto before = std::make_unique<std::array<qv::NoteEvent, qv::MfcMidiFile::kMaxRecords>>();
    static bool quiet = [] {
        qv::SetMessagePresenter([](std::string_view, qv::MessageIcon, qv::MessageButtons) {
            return qv::MessageAnswer::Ok;
        });
        return true;
    }();
    (void)quiet;
    if (size == 0) return 0;

    // The first byte sets the scene: the key, whether the melody came from a
    // MIDI file (its base octave is then the most used one, possibly 0), and
    // which tune of the text is read (1..4).
    qv::MfcMidiFile& m = *melody;
    m.viewWidth = 800;
    m.SetKeyName(kKeyNames[data[0] % kKeyNames.size()]);
    m.fromMidi = (data[0] >> 2) & 1;
    m.RebuildNotes();
    m.LayoutNotation();
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    const int tune = 1 + ((data[0] >> 3) & 3);

    // The tunes follow each other within the text, none empty.
    std::size_t end = 0;
    for (const qv::formats::RtttlSpan& t : qv::formats::FindRtttlTunes(text)) {
        if (t.offset < end || t.length == 0 || t.offset + t.length > text.size()) std::abort();
        end = t.offset + t.length;
    }

    *before = m.events;
    const int lastIndex = m.lastIndex;
    const int ticksPerQuarter = m.ticksPerQuarter;
    const float tempo = m.Tempo();
    const int notes = m.notes.GetCount();
    qv::formats::RtttlReading reading;
    if (qv::formats::ParseRtttl(m, text, tune, reading) != qv::formats::RtttlResult::Ok) {
        if (reading.problem.empty() || !reading.assumptions.empty() ||
            reading.place.offset + reading.place.length > text.size() || m.events != *before || m.lastIndex != lastIndex ||
            m.ticksPerQuarter != ticksPerQuarter || m.Tempo() != tempo || m.notes.GetCount() != notes)
            std::abort();
        return 0;
    }
    if (m.lastIndex < 0 || m.lastIndex >= qv::MfcMidiFile::kMaxRecords) std::abort();
    if (m.notes.GetCount() != m.lastIndex + 1) std::abort();
    if (m.positions.size() != std::size_t(m.notes.GetCount())) std::abort();
    if (m.ticksPerQuarter < 1 || !(m.Tempo() >= 1.0f)) std::abort();

    if (!reading.problem.empty()) std::abort();

    std::string problem;
    const std::string exported = qv::formats::BuildRtttlText(m, "fuzz").text;
    if (exported.back() != ':' && qv::formats::ParseRtttl(m, exported, &problem) != qv::formats::RtttlResult::Ok)
        std::abort();
    return 0;
}
