// Writing the melody as an RTTTL text, and the export dialog's tempo choice.

#include "formats/Rtttl.h"

#include <charconv>
#include <cmath>

namespace qv::formats {
namespace {

// Note letters by degree 0..7.
constexpr std::array<std::string_view, 8> kLetters = {"p", "C", "D", "E", "F", "G", "A", "B"};

// The duration number a note value is written with, "" for the default
// quarter. cls and beats are ClassifyDuration's results.
std::string_view DurationNumber(int cls, int beats) {
    switch (cls) {
    case 0:
    case 1:
        if (beats == 2 || beats == 3) return "2"; // a dotted half is written as a half
        if (beats == 4) return "1";
        return "";
    case 2:
    case 3: return "8";
    case 4:
    case 6: return "16";
    default: return "32"; // 8, 9
    }
}

bool IsDottedClass(int cls) { return cls == 0 || cls == 3 || cls == 6 || cls == 9; }

// Beats per minute of a tempo in microseconds per quarter, truncated, and at
// least 1: a quarter longer than a minute still writes a tempo a reader takes.
long long BeatsPerMinute(float tempo) {
    const double perQuarter = tempo > 0.0f ? double(tempo) : double(MfcMidiFile::kDefaultTempo);
    const double bpm = std::trunc(double(kMicrosecondsPerMinute) / perQuarter);
    // Tempos below a microsecond would not fit; nothing real is that fast.
    if (bpm < 1.0) return 1;
    return bpm < double(kRtttlMaxBeats) ? static_cast<long long>(bpm) : kRtttlMaxBeats;
}

std::string_view Trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

} // namespace

RtttlText BuildRtttlText(const MfcMidiFile& m, std::string_view name) {
    long long bpm = BeatsPerMinute(m.Tempo());
    int index = kRtttlUnlistedTempoIndex;
    for (int i = 0; i < kRtttlUnlistedTempoIndex; ++i) {
        if (kRtttlTempos[std::size_t(i)] <= bpm && bpm < kRtttlTempos[std::size_t(i) + 1]) {
            bpm = kRtttlTempos[std::size_t(i)];
            index = i;
            break;
        }
    }
    RtttlText result;
    result.tempoIndex = index;
    std::string& text = result.text;
    text = name;
    text += ":d=4,o=6,b=";
    text += std::to_string(bpm);
    text += ':';
    if (m.notes.IsEmpty()) return result;

    text.reserve(text.size() + std::size_t(m.notes.GetCount()) * 6);
    for (const Note& note : m.notes) {
        if (note.degree < kRestDegree || note.degree >= kBlankDegree) continue;
        const MfcMidiFile::NoteValue value = m.ValueOf(note.duration);
        if (value.cls == -1) continue;
        text += DurationNumber(value.cls, value.beats);
        text += kLetters[std::size_t(note.degree)];
        if (note.sharp) text += '#';
        if (IsDottedClass(value.cls)) text += '.';
        if (note.degree != kRestDegree) {
            // Only the direction counts: two octaves up is still "7".
            if (note.octave > m.baseOctave) text += '7';
            else if (note.octave < m.baseOctave) text += '5';
        }
        text += ',';
    }
    return result;
}

bool ChangeRtttlTempo(MfcMidiFile& m, std::string_view bpmText) {
    const std::string_view digits = Trim(bpmText);
    if (digits.empty() || digits.front() < '0' || digits.front() > '9') return false;
    int bpm = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), bpm);
    if (error != std::errc() || end != digits.data() + digits.size()) return false;
    if (bpm < 1 || bpm > kRtttlMaxBeats) return false;
    // A playback may be reading the tempo on its worker thread (a change
    // applies to the notes still to come).
    m.SetTempo(float(kMicrosecondsPerMinute / bpm));
    return true;
}

} // namespace qv::formats
