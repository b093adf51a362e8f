// Writing the melody as an RTTTL text, and the export dialog's tempo choice.

#include "formats/Rtttl.h"

#include <charconv>
#include <cmath>
#include <algorithm>
#include <utility>
#include <vector>

namespace qv::formats {
namespace {

// Letters and sharps by semitone above C, in capitals.
constexpr std::array<std::string_view, 12> kPitchNames = {"C", "C#", "D", "D#", "E", "F",
                                                          "F#", "G", "G#", "A", "A#", "B"};
constexpr std::array<int, 6> kDurationNumbers = {1, 2, 4, 8, 16, 32};

// One note as a text form needs it: duration number, pitch (key -1 a rest),
// dot, octave.
struct Token {
    int number = 4;
    bool dotted = false;
    int key = -1;
    bool exact = true; // the duration is this value exactly
};

// The note value of a duration in ticks: an exact RTTTL value when it is one,
// else the value the notation shows (a dotted half keeps its dot). Returns
// false for a note too short to show.
bool ValueOfDuration(const MfcMidiFile& m, int ticks, Token& token) {
    const long long quarter = m.ticksPerQuarter;
    for (const int n : kDurationNumbers) {
        for (const bool dotted : {false, true}) {
            const long long scaled = 4 * quarter * (dotted ? 3 : 2);
            if (quarter > 0 && scaled % (2 * n) == 0 && scaled / (2 * n) == ticks) {
                token.number = n;
                token.dotted = dotted;
                return true;
            }
        }
    }
    const MfcMidiFile::NoteValue value = m.ValueOf(ticks);
    token.exact = false;
    switch (value.cls) {
    case -1: return false;
    case 0:
    case 1:
        token.number = value.beats >= 4 ? 1 : value.beats >= 2 ? 2 : 4;
        // 3 quarters is a dotted half; 2.5 quarters shows as a dotted half too.
        token.dotted = value.cls == 0 || value.beats == 3;
        return true;
    case 2:
    case 3: token.number = 8; break;
    case 4:
    case 6: token.number = 16; break;
    default: token.number = 32; break; // 8, 9
    }
    token.dotted = value.cls == 3 || value.cls == 6 || value.cls == 9;
    return true;
}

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

// The written bpm and the Bpm combo's preselection (an index of kRtttlTempos)
// for a tempo in microseconds per quarter. A bpm within the table's span is
// written as the nearest table tempo, itself when it is one; halfway between
// two it takes the slower. A bpm outside the span is written as it is, and the
// nearest end of the table is preselected.
std::pair<long long, int> WrittenTempo(float tempo) {
    const long long bpm = BeatsPerMinute(tempo);
    if (bpm < kRtttlTempos.front()) return {bpm, 0};
    if (bpm > kRtttlTempos.back()) return {bpm, int(kRtttlTempos.size()) - 1};
    auto nearest = std::lower_bound(kRtttlTempos.begin(), kRtttlTempos.end(), bpm);
    if (*nearest != bpm && bpm - *(nearest - 1) <= *nearest - bpm) --nearest;
    return {*nearest, int(nearest - kRtttlTempos.begin())};
}

// The notes of the melody that have a note value, in order.
std::vector<Token> TokensOf(const MfcMidiFile& m) {
    std::vector<Token> tokens;
    if (m.notes.IsEmpty()) return tokens;
    tokens.reserve(std::size_t(m.notes.GetCount()));
    const int tonic = m.scaleTable[1] - 1;
    for (const Note& note : m.notes) {
        if (note.degree < kRestDegree || note.degree >= kBlankDegree) continue;
        Token token;
        if (!ValueOfDuration(m, note.duration, token)) continue;
        if (note.degree != kRestDegree) {
            // The key back from its spelling: octaves count from the tonic.
            const int pitchClass = (m.scaleTable[std::size_t(note.degree)] - 1 + (note.sharp ? 1 : 0)) % 12;
            token.key = std::max(0, 12 * (note.octave - 1) + tonic + (pitchClass - tonic + 12) % 12);
        }
        tokens.push_back(token);
    }
    return tokens;
}

void AppendToken(std::string& text, const Token& t, RtttlDialect dialect, bool dotBeforeOctave, int defaultNumber,
                 int defaultOctave) {
    const bool standard = dialect == RtttlDialect::Standard;
    if (t.number != defaultNumber) text += std::to_string(t.number);
    std::string octave;
    if (t.key < 0) {
        text += 'p';
    } else {
        const std::string_view pitch = kPitchNames[std::size_t(t.key % 12)];
        text += standard ? char(pitch[0] - 'A' + 'a') : pitch[0];
        if (pitch.size() > 1) text += '#';
        if (t.key / 12 != defaultOctave) octave = std::to_string(t.key / 12);
    }
    if (dotBeforeOctave) {
        if (t.dotted) text += '.';
        text += octave;
    } else {
        text += octave;
        if (t.dotted) text += '.';
    }
}

std::string Body(const std::vector<Token>& tokens, RtttlDialect dialect, bool dotBeforeOctave, int defaultNumber,
                 int defaultOctave) {
    std::string body;
    body.reserve(tokens.size() * 5);
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (dialect == RtttlDialect::Standard && i > 0) body += ',';
        AppendToken(body, tokens[i], dialect, dotBeforeOctave, defaultNumber, defaultOctave);
        if (dialect == RtttlDialect::Quavolo) body += ',';
    }
    return body;
}

// Both dialects, and the Standard one as a player wants it spelled.
RtttlText BuildText(const MfcMidiFile& m, std::string_view name, RtttlDialect dialect, const RtttlSpelling& spelling) {
    const auto [bpm, index] = WrittenTempo(m.Tempo());
    RtttlText result;
    result.tempoIndex = index;
    const std::vector<Token> tokens = TokensOf(m);
    int defaultNumber = kRtttlDefaultDuration;
    int defaultOctave = kRtttlDefaultOctave - '0';
    std::string body;
    if (dialect == RtttlDialect::Quavolo) {
        body = Body(tokens, dialect, true, defaultNumber, defaultOctave);
    } else {
        // Every duration number, and every octave the one-digit header holds
        // and the spelling allows, is tried.
        bool first = true;
        for (const int n : kDurationNumbers) {
            const int highest = std::min(9, spelling.highestHeaderOctave);
            for (int o = std::max(0, spelling.lowestHeaderOctave); o <= highest; ++o) {
                std::string candidate = Body(tokens, dialect, spelling.dotBeforeOctave, n, o);
                const std::size_t headerSize = std::to_string(n).size() + std::to_string(o).size();
                if (first || candidate.size() + headerSize <
                                 body.size() + std::to_string(defaultNumber).size() +
                                     std::to_string(defaultOctave).size()) {
                    body = std::move(candidate);
                    defaultNumber = n;
                    defaultOctave = o;
                    first = false;
                }
            }
        }
    }
    std::string& text = result.text;
    text = name;
    text += ":d=" + std::to_string(defaultNumber) + ",o=" + std::to_string(defaultOctave) +
            ",b=" + std::to_string(bpm) + ":";
    text += body;
    return result;
}

} // namespace

RtttlText BuildRtttlText(const MfcMidiFile& m, std::string_view name, RtttlDialect dialect) {
    return BuildText(m, name, dialect, RtttlSpelling{});
}

RtttlText BuildRtttlText(const MfcMidiFile& m, std::string_view name, const RtttlSpelling& spelling) {
    return BuildText(m, name, RtttlDialect::Standard, spelling);
}

std::string RtttlPitchName(int key) {
    return std::string(kPitchNames[std::size_t(key % 12)]) + std::to_string(key / 12);
}

long long RtttlBeatsOf(float tempo) { return WrittenTempo(tempo).first; }

std::optional<RtttlValue> RtttlValueOf(const MfcMidiFile& m, int ticks) {
    Token token;
    if (!ValueOfDuration(m, ticks, token)) return std::nullopt;
    return RtttlValue{token.number, token.dotted, token.exact};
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
