// Melodies against targets: the problems Check finds, the transposition a fit
// makes, and where a note budget cuts the tune.

#include "TargetsTestUtil.h"
#include "targets/Check.h"
#include "targets/Transpose.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qv::targets {
namespace {

using test::FromRtttl;
using test::Repeated;

// A melody of (key, ticks) records at 120 ticks per quarter, key -1 a rest.
std::unique_ptr<MfcMidiFile> FromRecords(const std::vector<std::pair<int, int>>& records) {
    // Builds the melody straight from records rather than RTTTL, so that lengths RTTTL cannot
    // write, such as 7, 300 or 960 ticks, can be checked.
    auto m = test::NewMelody();
    int i = 0;
    for (const auto& [key, ticks] : records) m->events[std::size_t(i++)] = test::Record(key, ticks);
    // lastIndex points at the last record written, so an empty list leaves it at -1.
    m->lastIndex = i - 1;
    // The notes are rebuilt from the records and only then laid out, the same two steps the
    // transposition test expects Transpose to take.
    m->RebuildNotes();
    m->LayoutNotation();
    return m;
}

// One problem Check should report. The note is counted from 1, and 0 marks a problem of the whole
// tune such as its tempo. In these cases only the Nokia note count is a warning.
struct Expected {
    int note;
    ProblemKind kind;
    const char* text = nullptr; // checked when given
    bool warning = false;
};

// An empty rtttl selects the records instead. keyName goes to FromRtttl, which rebuilds the notes
// under that key; the Siemens S35i and Panasonic GD92 sharp cases rely on this with F#Major.
struct Case {
    const char* what;
    std::string target;
    std::string rtttl;                          // the melody, or
    std::vector<std::pair<int, int>> records;   // these records
    std::vector<Expected> expected;
    std::string keyName = {};
};

using K = ProblemKind;

TEST(Check, MelodiesAgainstTargets) {
    // At 120 ticks per quarter, a thirty-second is 15 ticks, so 7 is too short. 960 ticks is eight
    // quarters and 300 is two and a half, while 720, a dotted whole, passes ESPHome but loses its
    // dot on the Nokia. Count limits are reported on the first note over, such as note 63 for
    // Bluejay's 62.
    const Case cases[] = {
        {"within ESPHome's reach, b=250 included", "esphome", "t:d=4,o=5,b=250:c,e,g,c6,p,8c7.,16d#4", {}, {}},
        {"ESPHome plays octaves 4 to 7 only", "esphome", "t:d=4,o=5,b=120:c,c3,e,c8", {},
         {{2, K::Octave, "note 2: C3 is below ESPHome's lowest octave 4"},
          {4, K::Octave, "note 4: C8 is above ESPHome's highest octave 7"}}},
        {"ESPHome keeps b in 8 bits", "esphome", "t:d=4,o=5,b=285:c", {},
         {{0, K::Tempo, "the tempo b=285 is above ESPHome's highest 255"}}},
        {"too short, too long, and no 2.5 quarters in RTTTL", "esphome", "", {{72, 7}, {72, 960}, {72, 300}, {72, 720}},
         {{1, K::Duration, "note 1: a note shorter than a thirty-second is left out"},
          {2, K::Duration, "note 2: RTTTL has no 8-quarter note; it becomes a whole note"},
          {3, K::Duration, "note 3: RTTTL has no 2.5-quarter note; it becomes a dotted half note"}}},
        {"the Arduino sketch sounds C4 to B7", "arduino", "t:d=4,o=4,b=120:b3,c,b7,c8", {},
         {{1, K::PitchRange, "note 1: B3 is below the Arduino play_rtttl sketch's lowest pitch C4"},
          {4, K::PitchRange, "note 4: C8 is above the Arduino play_rtttl sketch's highest pitch B7"}}},
        {"CircuitPython sounds up to C#7 and shortens dots", "circuitpython", "t:d=4,o=6,b=120:c#7,d7,8c.,p.", {},
         {{2, K::PitchRange},
          {3, K::Dotted, "note 3: CircuitPython plays dotted notes shorter than written"},
          {4, K::Dotted, "note 4: CircuitPython plays dotted rests shorter than written"}}},
        {"MicroPython plays octaves 4 to 7", "micropython", "t:d=4,o=4,b=120:c3,c7,c8", {},
         {{1, K::Octave}, {3, K::Octave}}},
        {"AnyRtttl takes up to b=900", "anyrtttl", "t:d=4,o=5,b=1000:c", {}, {{0, K::Tempo}}},
        {"Flipper Zero: nothing known to check", "flipper", "t:d=4,o=5,b=1000:c0,32c9.", {}, {}},
        {"Bluejay holds 62 notes", "bluejay", Repeated("t:d=16,o=5,b=120:", "c", 63), {},
         {{63, K::Count, "note 63: Bluejay holds 62 notes; the tune has 63"}}},
        {"Bluejay: 62 notes fit", "bluejay", Repeated("t:d=16,o=5,b=120:", "c", 62), {}, {}},
        {"Meshtastic stores 229 characters", "meshtastic", Repeated("t:d=4,o=5,b=120:", "c", 106), {},
         {{106, K::Length,
           "note 106: Meshtastic takes 229 characters of text; the text is 230, and from this note on it does not "
           "fit"}}},
        {"Meshtastic: 229 characters fit", "meshtastic", Repeated("t:d=4,o=5,b=120:", "c", 105), {}, {}},
        {"the Nokia composer is reported to hold 50 notes", "nokia", Repeated("t:d=4,o=6,b=120:", "c", 51), {},
         {{51, K::Count, "note 51: users report that the Nokia composer holds 50 notes; the tune has 51", true}}},
        {"Nokia: three octaves around the base, no dotted half, no dotted rest", "nokia",
         "t:d=4,o=6,b=120:c4,c,2c.,p.,32c.,c.", {},
         {{1, K::Octave, "note 1: C4 is outside the octaves the Nokia composer enters for this melody (C5 to B7)"},
          {3, K::Dotted, "note 3: the Nokia composer enters no dotted half note; it loses its dot"},
          {4, K::Dotted, "note 4: the Nokia composer enters no dotted quarter rest; it loses its dot"}}},
        {"Nokia: a dotted whole loses its dot", "nokia", "", {{72, 720}, {-1, 720}}, {{1, K::Dotted}, {2, K::Dotted}}},
        {"the Alcatel T300 leaves out sixteenths", "alcatel-t300", "t:d=16,o=6,b=120:4c,c,8c.,p", {},
         {{2, K::Duration, "note 2: the Alcatel T300 composer enters no sixteenth note; it is left out"},
          {3, K::Dotted},
          {4, K::Duration, "note 4: the Alcatel T300 composer enters no sixteenth rest; it is left out"}}},
        {"the Alcatel T300 has two octaves", "alcatel-t300", "t:d=4,o=6,b=120:c,c,c7,c5", {}, {{4, K::Octave}}},
        {"the Ericsson composer's shortest note is a sixteenth", "ericsson", "t:d=4,o=6,b=120:32c,16c.,c,8c.,2c.", {},
         {{1, K::Duration, "note 1: the Ericsson composer enters no thirty-second note; it becomes a sixteenth note"},
          {2, K::Dotted}}},
        {"the Motorola V8088 sharpens degree 6 only", "motorola-v8088", "t:d=4,o=6,b=120:c#,a#,c", {},
         {{1, K::Sharp, "note 1: the Motorola V8088 composer has no sharp for C#6; it sounds as C6"}}},
        {"the Motorola V66 has three lengths", "motorola-v66", "t:d=4,o=6,b=120:c,8c,2c,1c", {},
         {{2, K::Duration, "note 2: the Motorola V66 composer enters no eighth note; it becomes a quarter note"},
          {4, K::Duration}}},
        {"the Siemens C35i steps down two octaves at most", "siemens-c35i", "t:d=4,o=6,b=120:c8,c5,c5,c6", {},
         {{2, K::Octave, "note 2: the Siemens C35i composer cannot step down 3 octaves to C5"}}},
        {"the Siemens S35i has no sharp on degrees 3 and 7", "siemens-s35i", "t:d=4,o=6,b=120:b5,b,c#", {},
         {{1, K::Sharp}, {2, K::Sharp}}, "F#Major"},
        {"the Panasonic GD92 sharpens degree 3 in the base octave only", "panasonic-gd92",
         "t:d=4,o=6,b=120:b5,b", {}, {{1, K::Sharp}}, "F#Major"},
        {"the Samsung SGH-2488 enters a whole as four halves", "samsung-sgh2488", "t:d=4,o=6,b=120:1c,32c", {},
         {{1, K::Duration, "note 1: the Samsung SGH-2488 composer enters no whole note; it becomes four half notes"},
          {2, K::Duration}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // TargetNamed gives null for an unknown name, and the assert stops the case before that
        // pointer is used.
        const Target* target = TargetNamed(c.target);
        ASSERT_NE(target, nullptr) << c.target;
        const auto m = c.rtttl.empty() ? FromRecords(c.records) : FromRtttl(c.rtttl, c.keyName);
        const std::vector<Problem> problems = Check(*m, *target);
        // Problems are compared by position, so Check must report them in the listed order. The
        // size check keeps the index loop within both vectors.
        ASSERT_EQ(problems.size(), c.expected.size());
        for (std::size_t i = 0; i < problems.size(); ++i) {
            const Problem& p = problems[i];
            const Expected& e = c.expected[i];
            EXPECT_EQ(p.note, e.note) << p.text;
            EXPECT_EQ(p.kind, e.kind) << p.text;
            EXPECT_EQ(p.warning, e.warning) << p.text;
            // A null text checks only the note, the kind and the warning flag.
            if (e.text) {
                EXPECT_EQ(p.text, e.text);
            }
        }
        // A melody fits when every problem is a warning. With no expected problems all_of is true,
        // so each clean case must fit.
        const bool onlyWarnings =
            std::all_of(c.expected.begin(), c.expected.end(), [](const Expected& e) { return e.warning; });
        EXPECT_EQ(Fits(problems), onlyWarnings);
    }
}

TEST(Check, TheNameAPlayerKeeps) {
    const auto m = FromRtttl("t:d=4,o=5,b=120:c");
    // The third argument is the name a player stores. ESPHome keeps 15 characters, so the
    // 16-letter name is cut after its "o", while a 15-letter name passes.
    const std::vector<Problem> esphome = Check(*m, *TargetNamed("esphome"), "abcdefghijklmnop");
    ASSERT_EQ(esphome.size(), 1u);
    EXPECT_EQ(esphome[0].kind, ProblemKind::Name);
    EXPECT_EQ(esphome[0].text, "the name \"abcdefghijklmnop\" is longer than ESPHome's 15 characters; it is "
                               "written as \"abcdefghijklmno\"");
    EXPECT_TRUE(Check(*m, *TargetNamed("esphome"), "abcdefghijklmno").empty());

    // A colon is dropped from the name rather than cutting the name at it.
    const std::vector<Problem> colon = Check(*m, *TargetNamed("flipper"), "a:b");
    ASSERT_EQ(colon.size(), 1u);
    EXPECT_EQ(colon[0].text, "the name \"a:b\" holds a ':', which ends a name in RTTTL; it is written as \"ab\"");
    EXPECT_TRUE(Check(*m, *TargetNamed("nokia"), "a:b").empty()) << "a phone takes no name";
}

TEST(Check, TheEmptyMelodyFitsEverywhere) {
    const auto m = test::NewMelody();
    for (const Target& t : AllTargets()) {
        EXPECT_TRUE(Check(*m, t).empty()) << t.name;
        // An empty melody needs neither a shift nor a cut: FitTransposition gives 0 and
        // RecordsThatFit gives nothing.
        EXPECT_EQ(FitTransposition(*m, t), 0) << t.name;
        EXPECT_EQ(RecordsThatFit(*m, t), std::nullopt) << t.name;
    }
}

TEST(Check, KindNames) {
    const std::pair<ProblemKind, const char*> names[] = {
        {K::Octave, "octave"}, {K::PitchRange, "pitch-range"}, {K::Duration, "duration"},
        {K::Dotted, "dotted"}, {K::Sharp, "sharp"},            {K::Count, "count"},
        {K::Tempo, "tempo"},   {K::Name, "name"},              {K::Length, "length"},
    };
    // Ties each kind to the text name it is known by.
    for (const auto& [kind, name] : names) EXPECT_EQ(KindName(kind), name);
}

TEST(Fit, TheSmallestTranspositionWholeOctavesFirst) {
    struct FitCase {
        const char* target;
        const char* rtttl;
        std::optional<int> transpose;
    };
    // FitTransposition tries whole octaves before semitone steps and returns the first shift that
    // brings every note into range; no value means none does. For example, A#3 and C#7 against C4
    // to C#7 would need two semitones up for A#3, which then pushes C#7 out.
    const FitCase cases[] = {
        {"esphome", "t:d=4,o=5,b=120:c,e,g", 0},
        {"esphome", "t:d=4,o=3,b=120:c,e,g,c4", 12},
        {"esphome", "t:d=4,o=2,b=120:b,c4", 24},
        {"esphome", "t:d=4,o=8,b=120:c,e", -12},
        {"esphome", "t:d=4,o=3,b=120:c,c8", std::nullopt},   // five octaves do not go into four
        {"circuitpython", "t:d=4,o=3,b=120:b", 12},          // a semitone would do, an octave comes first
        {"circuitpython", "t:d=4,o=3,b=120:b,c7", 1},        // C4..C#7 holds B3..C7 a semitone up only
        {"circuitpython", "t:d=4,o=3,b=120:a#,c#7", std::nullopt},
        {"arduino", "t:d=4,o=7,b=120:c,c8", -12},
        {"nokia", "t:d=4,o=4,b=120:c,c5", 12},               // the composer's octaves are 5 to 7 of these texts
        {"nokia", "t:d=4,o=4,b=120:c,c5,c6,c7", std::nullopt},
        {"siemens-c35i", "t:d=4,o=6,b=120:c8,c5", std::nullopt}, // no transposition mends a step
        {"bluejay", "t:d=4,o=1,b=120:c", 0},                 // nothing known of its octaves
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(std::string(c.target) + " " + c.rtttl);
        const auto m = FromRtttl(c.rtttl);
        const Target& target = *TargetNamed(c.target);
        const std::optional<int> transpose = FitTransposition(*m, target);
        EXPECT_EQ(transpose, c.transpose);
        // When no shift fits, there is nothing to apply or recheck.
        if (!transpose) continue;
        // The shift found must leave no Octave or PitchRange problem, though other kinds of
        // problem may remain.
        ASSERT_TRUE(Transpose(*m, *transpose));
        for (const Problem& p : Check(*m, target))
            EXPECT_TRUE(p.kind != K::Octave && p.kind != K::PitchRange) << p.text;
    }
}

TEST(Fit, TransposeMovesNotesNotRests) {
    // c in octave 5 is key 60 and d#6 is key 75, so 12 up gives 72 and 87.
    const auto m = FromRtttl("t:d=4,o=5,b=120:c,p,d#6");
    // The rest record is copied so it can be compared whole after the shift.
    const NoteEvent rest = m->events[1];
    ASSERT_TRUE(Transpose(*m, 12));
    EXPECT_EQ(m->events[0].key(), 72);
    // Transpose rewrites the note-on word along with the key.
    EXPECT_EQ(m->events[0].noteOn, NoteOnWord(72));
    EXPECT_EQ(m->events[1], rest);
    EXPECT_EQ(m->events[2].key(), 87);
    EXPECT_EQ(m->notes.GetAt(0).octave, 7) << "the notes are rebuilt";
    EXPECT_EQ(m->notes.GetAt(2).octave, 8);
    EXPECT_EQ(m->shownNoteCount, 3) << "and laid out";

    ASSERT_TRUE(Transpose(*m, -3));
    EXPECT_EQ(m->events[0].key(), 69);

    // D#7 is key 87 - 3 = 84: 43 more is key 127, 44 more is beyond MIDI.
    EXPECT_FALSE(Transpose(*m, 44));
    EXPECT_EQ(m->events[2].key(), 84) << "nothing changes";
    // -70 fails because the first note, key 69, would go to -1. A failing Transpose leaves every
    // record as it was, so the 43 that follows starts again from 84.
    EXPECT_FALSE(Transpose(*m, -70));
    EXPECT_TRUE(Transpose(*m, 43));
    EXPECT_EQ(m->events[2].key(), 127);
}

TEST(Fit, RecordsWithinTheBudget) {
    struct BudgetCase {
        const char* target;
        std::string rtttl;
        std::optional<int> kept;
    };
    // RecordsThatFit gives how many leading records a target's budget keeps, or nothing when the
    // whole tune fits or the target has no budget. Meshtastic keeps 105, in step with the Length
    // problem at note 106, and Nokia keeps 50 even though its count is only a warning.
    const BudgetCase cases[] = {
        {"bluejay", Repeated("t:d=16,o=5,b=120:", "c", 70), 62},
        {"bluejay", Repeated("t:d=16,o=5,b=120:", "c", 62), std::nullopt},
        {"meshtastic", Repeated("t:d=4,o=5,b=120:", "c", 150), 105},
        {"nokia", Repeated("t:d=4,o=6,b=120:", "c", 60), 50},
        {"esphome", Repeated("t:d=4,o=5,b=120:", "c", 300), std::nullopt},
    };
    for (const BudgetCase& c : cases) {
        SCOPED_TRACE(c.target);
        EXPECT_EQ(RecordsThatFit(*FromRtttl(c.rtttl), *TargetNamed(c.target)), c.kept);
    }
}

} // namespace
} // namespace qv::targets
