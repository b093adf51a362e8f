// The problems of a melody on a target, and the fixes a fit makes.
//
// Pitches are named as our RTTTL text writes them (formats::RtttlPitchName),
// so that "C3" is what the text for the player says.

#include "targets/Check.h"

#include "formats/Rtttl.h"
#include "model/MfcMidiFile.h"
#include "targets/PlayerText.h"
#include "targets/Transpose.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

namespace qv::targets {
namespace {

// This is the highest MIDI key; every key kept or tried here lies in 0..127.
constexpr int kHighestKey = 127;
constexpr int kQuarter64 = 16; // a quarter in sixty-fourths of a whole

using formats::RtttlPitchName;

// Starts each message that belongs to a note: note 7 gives "note 7: ".
std::string NotePrefix(int number) { return "note " + std::to_string(number) + ": "; }

// --- Note values ---------------------------------------------------------------

// The notation's value of a note, as a NoteSlot, from the classifier's class
// and count.
NoteSlot SlotOf(MfcMidiFile::NoteValue v) {
    switch (v.cls) {
    // Classes 1 and 0 carry a count of quarters, so beats = 3 in class 1 gives the slot two past
    // kQuarterSlot. Any class not listed, 9 among them, maps to a dotted thirty-second.
    case 1: return NoteSlot(kQuarterSlot + v.beats - 1);
    case 0: return NoteSlot(kDottedQuarterSlot + v.beats - 1);
    case 2: return kEighthSlot;
    case 3: return kDottedEighthSlot;
    case 4: return kSixteenthSlot;
    case 6: return kDottedSixteenthSlot;
    case 8: return kThirtySecondSlot;
    default: return kDottedThirtySecondSlot;
    }
}

// The length the notation gives a note, in sixty-fourths: whole quarters
// (uncapped: eight quarters are 128) and a half quarter for class 0; the
// shorter values as they are.
int NotationLength(const MfcMidiFile& m, int ticks, MfcMidiFile::NoteValue v) {
    // The table is indexed by the class directly, so entries 0, 1, 5 and 7 are never read.
    constexpr std::array<int, 10> kShortLengths = {0, 0, 8, 12, 4, 0, 6, 0, 2, 3}; // by class 2..9
    if (v.cls > 1) return kShortLengths[std::size_t(v.cls)];
    // As the classifier counts quarters: a fraction above 0.95 makes the next.
    double quarters = double(ticks) / double(m.ticksPerQuarter);
    // At 480 ticks a quarter, 950 ticks are 1.98 quarters and round up to 2, which is 32. In class
    // 0, 720 ticks are 1 quarter plus a half, 24, a dotted quarter.
    if (quarters - std::trunc(quarters) > 0.95) quarters = std::ceil(quarters);
    return kQuarter64 * int(std::trunc(quarters)) + (v.cls == 0 ? kQuarter64 / 2 : 0);
}

bool IsDottedValue(int length64) {
    // Each dotted value is three halves of a plain one: 3 through 96 in sixty-fourths, from dotted
    // thirty-second to dotted whole.
    return length64 == 3 || length64 == 6 || length64 == 12 || length64 == 24 || length64 == 48 || length64 == 96;
}

std::string ValueName(int length64) {
    switch (length64) {
    case 96: return "dotted whole";
    case 64: return "whole";
    case 48: return "dotted half";
    case 32: return "half";
    case 24: return "dotted quarter";
    case 16: return "quarter";
    case 12: return "dotted eighth";
    case 8: return "eighth";
    case 6: return "dotted sixteenth";
    case 4: return "sixteenth";
    case 3: return "dotted thirty-second";
    case 2: return "thirty-second";
    default: break;
    }
    // Other lengths are named in half quarters, rounded down: 128 gives "8-quarter" and 40 gives
    // "2.5-quarter".
    const int halves = length64 / (kQuarter64 / 2);
    return std::to_string(halves / 2) + (halves % 2 ? ".5" : "") + "-quarter";
}

// "a dotted half note", "an eighth rest", "an 8-quarter note".
std::string ValuePhrase(int length64, bool rest) {
    const std::string name = ValueName(length64);
    // "an" goes before a vowel and before the numbers spoken with one, 8, 11 and 18, as in "an
    // 18-quarter note".
    const bool an = std::string_view("aeiou8").find(name.front()) != std::string_view::npos ||
                    name.rfind("11", 0) == 0 || name.rfind("18", 0) == 0;
    return (an ? "an " : "a ") + name + (rest ? " rest" : " note");
}

// --- One note ------------------------------------------------------------------

struct NoteAt {
    int number = 0;  // from 1
    // key is the record's MIDI key, while octave, degree and sharp come from the note as entered.
    int key = -1;    // -1 a rest
    int octave = 0;  // as the notes count it
    int degree = 0;
    bool sharp = false;
    int ticks = 0;
    MfcMidiFile::NoteValue value;

    bool isRest() const { return key < 0; }
};

// Calls visit(const NoteAt&) for every note of the melody but the blank
// placeholder, too-short ones included.
template <typename Visit>
void ForEachNote(const MfcMidiFile& m, Visit visit) {
    int index = 0;
    for (const Note& note : m.notes) {
        const int number = ++index;
        // number also counts blank placeholders, so it stays the note's position in m.notes and
        // indexes its record in m.events.
        if (note.degree == kBlankDegree) continue;
        NoteAt at;
        at.number = number;
        const NoteEvent& record = m.events[std::size_t(number - 1)];
        // A note counts as a rest when either its degree or its record says so.
        at.key = note.degree == kRestDegree || record.isRest() ? -1 : record.key();
        at.octave = note.octave;
        at.degree = note.degree;
        at.sharp = note.sharp == 1;
        at.ticks = note.duration;
        // value.cls is -1 for a note too short to have a value; every check below either skips or
        // reports such notes.
        at.value = m.ValueOf(note.duration);
        visit(at);
    }
}

// The lowest and highest octave the phone enters for this melody.
std::pair<int, int> PhoneOctaves(const MfcMidiFile& m, const OctaveWindow& w) {
    // When following the lean, the phone enters two octaves: with baseOctave 4 and a negative
    // lean, octaves 3 and 4, otherwise 4 and 5.
    if (w.followsLean) return m.octaveLean < 0 ? std::pair{m.baseOctave - 1, m.baseOctave}
                                               : std::pair{m.baseOctave, m.baseOctave + 1};
    return {m.baseOctave + w.below, m.baseOctave + w.above};
}

// Keys of octaves lowest..highest as the notes count them: an octave starts
// at the key's tonic; keys below the tonic of octave 1 count as octave 1.
std::pair<int, int> OctaveKeys(const MfcMidiFile& m, int lowest, int highest) {
    // tonic is one semitone below scaleTable[1], wrapped into 0..11.
    const int tonic = (m.scaleTable[1] + 11) % 12;
    // With tonic 0, octaves 3 to 4 span keys 24 to 47: each octave starts 12 keys higher, and the
    // range ends one key below the next tonic. An octave of 1 or less starts at key 0.
    const int low = lowest <= 1 ? 0 : tonic + 12 * (lowest - 1);
    return {std::clamp(low, 0, kHighestKey), std::clamp(tonic + 12 * highest - 1, 0, kHighestKey)};
}

void PhonePitchProblems(const MfcMidiFile& m, const Target& t, std::vector<Problem>& out) {
    const auto [lowest, highest] = PhoneOctaves(m, t.phone.octaves);
    // previousOctave follows every sounded note, in range or not, and rests do not reset it, so a
    // step down is measured across rests.
    int previousOctave = kUnknown;
    ForEachNote(m, [&](const NoteAt& n) {
        if (n.isRest() || n.value.cls == -1) return;
        if (n.octave < lowest || n.octave > highest) {
            const auto [low, high] = OctaveKeys(m, lowest, highest);
            out.push_back({n.number, ProblemKind::Octave,
                           NotePrefix(n.number) + RtttlPitchName(n.key) + " is outside the octaves " +
                               std::string(t.title) + " enters for this melody (" + RtttlPitchName(low) + " to " +
                               RtttlPitchName(high) + ")"});
        } else if (t.phone.octaves.longestStepDown != kUnknown && previousOctave != kUnknown &&
                   previousOctave - n.octave > t.phone.octaves.longestStepDown) {
            // Only notes in range are checked: with longestStepDown 1, going from octave 5 to
            // octave 3 is a step of 2 and is reported.
            out.push_back({n.number, ProblemKind::Octave,
                           NotePrefix(n.number) + std::string(t.title) + " cannot step down " +
                               std::to_string(previousOctave - n.octave) + " octaves to " + RtttlPitchName(n.key)});
        }
        previousOctave = n.octave;
    });
}

void PlayerPitchProblems(const MfcMidiFile& m, const Target& t, std::vector<Problem>& out) {
    const PlayerLimits& limits = t.player;
    const std::string owner = std::string(t.title) + "'s ";
    ForEachNote(m, [&](const NoteAt& n) {
        if (n.isRest() || n.value.cls == -1) return;
        const std::string pitch = NotePrefix(n.number) + RtttlPitchName(n.key);
        // The player's octave limits use the MIDI octave, key / 12, not the octave the notes
        // count.
        const int octave = n.key / 12;
        if (limits.lowestOctave != kUnknown && octave < limits.lowestOctave)
            out.push_back({n.number, ProblemKind::Octave,
                           pitch + " is below " + owner + "lowest octave " + std::to_string(limits.lowestOctave)});
        else if (limits.highestOctave != kUnknown && octave > limits.highestOctave)
            out.push_back({n.number, ProblemKind::Octave,
                           pitch + " is above " + owner + "highest octave " + std::to_string(limits.highestOctave)});
        // The octave and pitch checks are separate, so one note can be reported under both.
        if (limits.lowestKey != kUnknown && n.key < limits.lowestKey)
            out.push_back({n.number, ProblemKind::PitchRange,
                           pitch + " is below " + owner + "lowest pitch " + RtttlPitchName(limits.lowestKey)});
        else if (limits.highestKey != kUnknown && n.key > limits.highestKey)
            out.push_back({n.number, ProblemKind::PitchRange,
                           pitch + " is above " + owner + "highest pitch " + RtttlPitchName(limits.highestKey)});
    });
}

void PitchProblems(const MfcMidiFile& m, const Target& t, std::vector<Problem>& out) {
    if (t.kind == TargetKind::Phone) PhonePitchProblems(m, t, out);
    else PlayerPitchProblems(m, t, out);
}

// A note the target writes with another length: a duration problem, or a
// dotted one when only the dot is lost.
Problem LengthProblem(const NoteAt& n, int wanted, int written, std::string_view who, std::string_view verb) {
    const std::string wantedPhrase = ValuePhrase(wanted, n.isRest());
    // The phrase loses its article, so "a dotted half note" becomes "no dotted half note".
    const std::string text = NotePrefix(n.number) + std::string(who) + " " + std::string(verb) + " no " +
                             wantedPhrase.substr(wantedPhrase.find(' ') + 1);
    if (written == kLeftOutLength) return {n.number, ProblemKind::Duration, text + "; it is left out"};
    // Losing only the dot means the written length is two thirds of the wanted one: 24 written as
    // 16.
    if (IsDottedValue(wanted) && written * 3 == wanted * 2)
        return {n.number, ProblemKind::Dotted, text + "; it loses its dot"};
    const std::string writtenPhrase =
        written == kFourHalfNotes ? std::string("four half notes") : ValuePhrase(written, n.isRest());
    return {n.number, ProblemKind::Duration, text + "; it becomes " + writtenPhrase};
}

// Duration, dot and sharp problems, and the written notes counted for the
// note budget: firstOver is set to the first note beyond it.
void NoteProblems(const MfcMidiFile& m, const Target& t, std::vector<Problem>& out, int& written, int& firstOver) {
    const bool phone = t.kind == TargetKind::Phone;
    ForEachNote(m, [&](const NoteAt& n) {
        // Too-short notes are reported here and are never counted toward the note budget.
        if (n.value.cls == -1) {
            out.push_back({n.number, ProblemKind::Duration,
                           NotePrefix(n.number) + (n.isRest() ? "a rest" : "a note") +
                               " shorter than a thirty-second is left out"});
            return;
        }
        const int wanted = NotationLength(m, n.ticks, n.value);
        int length = wanted;
        if (phone) {
            // A phone looks up what it enters for the note's slot, in separate tables for notes
            // and rests.
            const SlotLengths& lengths = n.isRest() ? *t.phone.restLengths : *t.phone.noteLengths;
            length = lengths[SlotOf(n.value)];
            if (length != wanted) out.push_back(LengthProblem(n, wanted, length, t.title, "enters"));
            // Bit `degree` of each mask marks a degree whose sharp is dropped, either everywhere
            // or only off the base octave. The note then sounds a semitone lower, never below key
            // 0.
            const std::uint8_t bit = std::uint8_t(1u << n.degree);
            const bool offBase = n.octave != m.baseOctave;
            if (!n.isRest() && n.sharp &&
                ((t.phone.unsharpDegrees & bit) || (offBase && (t.phone.unsharpOffBaseDegrees & bit))))
                out.push_back({n.number, ProblemKind::Sharp,
                               NotePrefix(n.number) + std::string(t.title) + " has no sharp for " +
                                   RtttlPitchName(n.key) + "; it sounds as " + RtttlPitchName(std::max(0, n.key - 1))});
        } else {
            const auto value = formats::RtttlValueOf(m, n.ticks);
            if (value && !value->exact) {
                // This is the length RTTTL writes, from its number and dot: 4 gives 16, and 8
                // dotted gives 12. With no value, or an exact one, length stays as wanted.
                length = 64 / value->number * (value->dotted ? 3 : 2) / 2;
                if (length != wanted) out.push_back(LengthProblem(n, wanted, length, "RTTTL", "has"));
            }
            // This warning depends only on the dot, whether or not the length was exact.
            if (t.player.shortensDotted && value && value->dotted)
                out.push_back({n.number, ProblemKind::Dotted,
                               NotePrefix(n.number) + std::string(t.title) + " plays dotted " +
                                   (n.isRest() ? "rests" : "notes") + " shorter than written"});
        }
        // Notes the target leaves out do not count toward the budget.
        if (length == kLeftOutLength) return;
        // firstOver is set once, when the count passes mostNotes: with mostNotes 50 it is the 51st
        // written note's number. A value of 0 means no note went over.
        if (++written == t.mostNotes + 1) firstOver = n.number;
    });
}

// The first record of the melody whose token no longer fits the player's
// text length, or -1 when the whole text fits. Texts only grow with their
// notes, so the cut is searched by halves.
int FirstRecordOverLength(const MfcMidiFile& m, const Target& t, std::string_view name, std::size_t& fullLength) {
    const int longest = t.player.longestText;
    fullLength = PlayerText(m, t, name).size();
    if (longest == kUnknown || fullLength <= std::size_t(longest)) return -1;
    const auto trial = std::make_unique<MfcMidiFile>();
    // The search keeps fits fitting and tooMany not fitting. Zero records are taken to fit without
    // a test, and the whole melody is already known not to fit.
    int fits = 0;                  // this many records fit
    int tooMany = m.RecordCount(); // this many do not
    while (tooMany - fits > 1) {
        const int middle = (fits + tooMany) / 2;
        CopyMelody(m, *trial, middle);
        // Each trial holds only the first middle records. The fits returned is both the count that
        // fits and the 0-based index of the first record that does not.
        if (PlayerText(*trial, t, name).size() <= std::size_t(longest)) fits = middle;
        else tooMany = middle;
    }
    return fits;
}

// The name and the tempo of a player's text.
void TuneProblems(const Target& t, const MfcMidiFile& m, std::string_view name, std::vector<Problem>& out) {
    const PlayerLimits& limits = t.player;
    const std::string owner = std::string(t.title) + "'s ";
    const std::string quoted = "the name \"" + std::string(name) + "\"";
    // mended shows the name as the player's text writes it and is appended to each name problem.
    const std::string mended = "; it is written as \"" + PlayerName(name, t) + "\"";
    if (name.find(':') != std::string_view::npos)
        out.push_back({0, ProblemKind::Name, quoted + " holds a ':', which ends a name in RTTTL" + mended});
    if (limits.longestName != kUnknown && name.size() > std::size_t(limits.longestName))
        out.push_back({0, ProblemKind::Name,
                       quoted + " is longer than " + owner + std::to_string(limits.longestName) + " characters" +
                           mended});
    // The tempo is compared in RTTTL beats per minute, as the text writes it.
    const long long bpm = formats::RtttlBeatsOf(m.Tempo());
    if (limits.highestBeats != kUnknown && bpm > limits.highestBeats)
        out.push_back({0, ProblemKind::Tempo,
                       "the tempo b=" + std::to_string(bpm) + " is above " + owner + "highest " +
                           std::to_string(limits.highestBeats)});
}

} // namespace

std::string_view KindName(ProblemKind kind) {
    switch (kind) {
    case ProblemKind::Octave: return "octave";
    case ProblemKind::PitchRange: return "pitch-range";
    case ProblemKind::Duration: return "duration";
    case ProblemKind::Dotted: return "dotted";
    case ProblemKind::Sharp: return "sharp";
    case ProblemKind::Count: return "count";
    case ProblemKind::Tempo: return "tempo";
    case ProblemKind::Name: return "name";
    case ProblemKind::Length: return "length";
    }
    // This is reached only for a value outside the enumerators.
    return "duration";
}

std::vector<Problem> Check(const MfcMidiFile& melody, const Target& target, std::string_view name) {
    std::vector<Problem> problems;
    // Whole-tune problems carry note 0, so after the sort they come first.
    if (target.kind == TargetKind::Player) TuneProblems(target, melody, name, problems);
    PitchProblems(melody, target, problems);

    int written = 0;
    int firstOver = 0;
    NoteProblems(melody, target, problems, written, firstOver);
    if (firstOver != 0) {
        const std::string limit = std::string(target.title) + " holds " + std::to_string(target.mostNotes) +
                                  " notes; the tune has " + std::to_string(written);
        // The count problem is tied to the first note past the budget, and a limit users report is
        // worded as such and flagged with mostNotesReported.
        problems.push_back({firstOver, ProblemKind::Count,
                            NotePrefix(firstOver) + (target.mostNotesReported ? "users report that " : "") + limit,
                            target.mostNotesReported});
    }
    if (target.kind == TargetKind::Player) {
        std::size_t length = 0;
        const int fits = FirstRecordOverLength(melody, target, name, length);
        // fits is the 0-based index of the first record past the text length, so its note number
        // is fits + 1.
        if (fits >= 0)
            problems.push_back({fits + 1, ProblemKind::Length,
                                NotePrefix(fits + 1) + std::string(target.title) + " takes " +
                                    std::to_string(target.player.longestText) + " characters of text; the text is " +
                                    std::to_string(length) + ", and from this note on it does not fit"});
    }
    // The sort is stable, so problems of one note keep the order they were found in: pitch, then
    // duration, dot and sharp, then count, then text length.
    std::stable_sort(problems.begin(), problems.end(),
                     [](const Problem& a, const Problem& b) { return a.note < b.note; });
    return problems;
}

bool Fits(std::span<const Problem> problems) {
    // The list passes when every problem is a warning, so an empty list passes.
    return std::all_of(problems.begin(), problems.end(), [](const Problem& p) { return p.warning; });
}

std::optional<int> FitTransposition(const MfcMidiFile& melody, const Target& target) {
    std::vector<Problem> problems;
    PitchProblems(melody, target, problems);
    // A melody already in range needs no shift.
    if (problems.empty()) return 0;

    int lowest = kHighestKey;
    int highest = 0;
    // The range covers the records 0..lastIndex that are not rests; if there are none, lowest
    // stays 127 and highest stays 0.
    for (int r = 0; r <= melody.lastIndex; ++r) {
        const NoteEvent& record = melody.events[std::size_t(r)];
        if (record.isRest()) continue;
        lowest = std::min(lowest, record.key());
        highest = std::max(highest, record.key());
    }
    // Whole octaves are tried first, up before down (12, -12, 24, -24 ... 120, -120). The other
    // shifts follow from the smallest (1, -1, 2, -2 ...). The first fit found is thus the smallest
    // octave shift, or else the smallest other one.
    std::vector<int> tries;
    for (int octaves = 12; octaves <= kHighestKey; octaves += 12)
        for (const int t : {octaves, -octaves}) tries.push_back(t);
    for (int semitones = 1; semitones <= kHighestKey; ++semitones)
        if (semitones % 12 != 0)
            for (const int t : {semitones, -semitones}) tries.push_back(t);

    const auto trial = std::make_unique<MfcMidiFile>();
    for (const int t : tries) {
        // Shifts that would push any key out of 0..127 are skipped without a trial.
        if (lowest + t < 0 || highest + t > kHighestKey) continue;
        CopyMelody(melody, *trial, -1, t);
        // Only pitch problems decide the fit; duration, count and text problems do not.
        problems.clear();
        PitchProblems(*trial, target, problems);
        if (problems.empty()) return t;
    }
    return std::nullopt;
}

std::optional<int> RecordsThatFit(const MfcMidiFile& melody, const Target& target, std::string_view name) {
    std::vector<Problem> ignored;
    int written = 0;
    int firstOver = 0;
    NoteProblems(melody, target, ignored, written, firstOver);
    std::optional<int> kept;
    // firstOver is a note number counted from 1, so the notes before it, firstOver - 1, are the
    // most that fit the budget.
    if (firstOver != 0) kept = firstOver - 1;
    if (target.kind == TargetKind::Player) {
        std::size_t length = 0;
        const int fits = FirstRecordOverLength(melody, target, name, length);
        // The smaller of the two limits wins; nullopt means neither limit cuts the melody.
        if (fits >= 0) kept = std::min(kept.value_or(fits), fits);
    }
    return kept;
}

} // namespace qv::targets
