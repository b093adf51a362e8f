#pragma once
// Where a tune ends up: the phone models' composers and the RTTTL players,
// each with what it can play, in one table. A limit nobody knows stays
// unknown (kUnknown) and is never checked; a limit only users report is
// checked as a warning.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace qv::targets {

constexpr int kUnknown = -1;

enum class TargetKind {
    Phone,  // a phone model's built-in composer, fed key presses
    Player, // a program or device that reads RTTTL text
};

// The note values the notation tells apart, by the duration classifier's
// class and count (MfcMidiFile::ValueOf).
enum NoteSlot : std::uint8_t {
    kQuarterSlot,           // class 1, count 1
    kHalfSlot,              // class 1, count 2
    kDottedHalfSlot,        // class 1, count 3
    kWholeSlot,             // class 1, count 4
    kDottedQuarterSlot,     // class 0, count 1
    kTwoAndAHalfSlot,       // class 0, count 2: 2.5 quarters
    kThreeAndAHalfSlot,     // class 0, count 3: 3.5 quarters
    kFourAndAHalfSlot,      // class 0, count 4: 4.5 quarters and longer
    kEighthSlot,            // class 2
    kDottedEighthSlot,      // class 3
    kSixteenthSlot,         // class 4
    kDottedSixteenthSlot,   // class 6
    kThirtySecondSlot,      // class 8
    kDottedThirtySecondSlot, // class 9
    kSlotCount
};

// Lengths in sixty-fourths of a whole note (a quarter is 16).
using Length64 = std::uint8_t;
constexpr Length64 kLeftOutLength = 0;   // the note is not entered at all
constexpr Length64 kFourHalfNotes = 128; // a note entered as four half notes in a row
// What a phone enters for the note value of each NoteSlot.
using SlotLengths = std::array<Length64, kSlotCount>;

// A phone's octaves, counted as the melody's notes count them (from the
// key's tonic, MfcMidiFile::Note::octave) around the melody's base octave.
struct OctaveWindow {
    int below = -1; // lowest octave: baseOctave + below
    int above = 1;  // highest octave: baseOctave + above
    // Two octaves that follow the melody's octaveLean instead: the base octave
    // and the one above (lean +1) or below (lean -1).
    bool followsLean = false;
    // The largest step down between two notes the phone's octave key makes,
    // in octaves; kUnknown when any step within the window works.
    int longestStepDown = kUnknown;
};

// How a player's text is spelled beyond the standard form.
struct PlayerSpelling {
    bool dotBeforeOctave = false;
    int lowestHeaderOctave = 0; // the o= the header may name
    int highestHeaderOctave = 9;
    bool writesFmf = false;     // also reads the Flipper Music Format
};

// What a phone's composer enters, as its converter writes it.
struct PhoneLimits {
    int style = kUnknown; // index into the phone table
    OctaveWindow octaves{};
    const SlotLengths* noteLengths = nullptr; // what each note value is entered as
    const SlotLengths* restLengths = nullptr; // the same for rests
    std::uint8_t unsharpDegrees = 0;          // bit d: a sharp on degree d is not entered
    std::uint8_t unsharpOffBaseDegrees = 0;   // bit d: the same, outside the base octave only
};

// What an RTTTL player reads and plays.
struct PlayerLimits {
    int lowestOctave = kUnknown; // octave digits the text may carry (c6 is octave 6)
    int highestOctave = kUnknown;
    int lowestKey = kUnknown;    // MIDI keys it sounds (c6 is key 72)
    int highestKey = kUnknown;
    int highestBeats = kUnknown; // b= it takes
    int longestName = kUnknown;  // characters
    int longestText = kUnknown;  // characters of the whole text
    bool shortensDotted = false; // plays dotted notes shorter than written
    PlayerSpelling spelling{};
};

struct Target {
    std::string_view name;  // what the command line takes; phones as `quavolo-cli phones` names them
    std::string_view title; // in sentences: "ESPHome", "the Nokia composer"
    TargetKind kind = TargetKind::Player;
    PhoneLimits phone{};    // kind Phone only
    PlayerLimits player{};  // kind Player only
    int mostNotes = kUnknown;       // notes and rests it holds
    bool mostNotesReported = false; // users report mostNotes: a warning
};

std::span<const Target> AllTargets();
// The target with this name, if any.
const Target* TargetNamed(std::string_view name);

} // namespace qv::targets
