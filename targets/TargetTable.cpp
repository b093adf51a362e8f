// The targets, one row each. A phone's limits follow from its converter in
// phones/: where the converter clamps, wraps or drops a note value, an
// octave or a sharp, the phone cannot take it. The players' limits come from
// their own sources; the note counts of phones are what users report.

#include "targets/Targets.h"

#include <algorithm>
#include <initializer_list>

namespace qv::targets {
namespace {

// Lengths in sixty-fourths of a whole note.
constexpr Length64 Out = kLeftOutLength;
constexpr Length64 W = 64, Wd = 96, H = 32, Hd = 48, Q = 16, Qd = 24, E = 8, Ed = 12, S = 4, Sd = 6, T = 2, Td = 3;
// The notation's own lengths of the class 0 values above two quarters, which
// only a phone that repeats an eighth press for them enters.
constexpr Length64 kTwoAndAHalf = 40, kThreeAndAHalf = 56, kFourAndAHalf = 72;

// Slot order: quarter, half, dotted half, whole, dotted quarter, 2.5, 3.5,
// 4.5 quarters, eighth, dotted eighth, sixteenth, dotted sixteenth,
// thirty-second, dotted thirty-second.

// Every value, dotted or not, down to a thirty-second, but the dotted half;
// the 2.5 to 4.5 quarters as the next dotted value. The Siemens S35i, S45 and
// Sendo step their lengths up and down from the note before in log2 steps,
// which reach the same values.
constexpr SlotLengths kAllValues = {Q, H, H, W, Qd, Hd, Hd, Wd, E, Ed, S, Sd, T, Td};
// No dot at all; nothing shorter than a sixteenth.
constexpr SlotLengths kPlainToSixteenth = {Q, H, H, W, Q, H, H, W, E, E, S, S, S, S};

constexpr SlotLengths kNokiaRests = {Q, H, H, W, Q, H, H, W, E, E, S, S, T, T};
constexpr SlotLengths kEricsson = {Q, H, Hd, W, Qd, kTwoAndAHalf, kThreeAndAHalf, kFourAndAHalf, E, Ed, S, S, S, S};
constexpr SlotLengths kL2000i = {Q, H, H, W, Q, H, H, W, E, Ed, S, S, S, S};
constexpr SlotLengths kV8088 = {Q, H, Q, W, Q, W, Q, W, E, E, S, S, T, T};
constexpr SlotLengths kT189 = {Q, H, Q, W, Qd, Hd, Qd, Qd, E, Ed, S, S, S, S};
// Three lengths; the shortest is an eighth.
constexpr SlotLengths kV66 = {Q, H, H, H, Q, H, H, H, Q, Q, E, E, E, E};
constexpr SlotLengths kT191 = {Q, H, Q, W, Qd, Hd, Qd, W, E, Ed, S, S, T, T};
constexpr SlotLengths kT191Rests = {Q, Q, Q, Q, Q, Q, Q, Q, E, Ed, S, S, T, T};
constexpr SlotLengths kV120t = {Q, H, H, W, Q, H, H, W, E, E, E, E, E, E};
constexpr SlotLengths kSonyRests = {Q, Q, Q, Q, Q, Q, Q, Q, E, E, S, S, S, S};
// A whole note as four half notes.
constexpr SlotLengths kSgh2488 = {Q, H, H, kFourHalfNotes, Qd, H, H, W, E, Ed, S, S, Out, Out};
constexpr SlotLengths kA400 = {Q, H, H, H, Q, H, H, H, E, E, S, S, S, S};
constexpr SlotLengths kT300 = {Q, H, H, W, Qd, Hd, Hd, W, E, E, Out, Out, Out, Out};
constexpr SlotLengths kT501 = {Q, H, H, W, Q, H, H, W, E, E, S, S, Out, Out};

constexpr std::uint8_t Degrees(std::initializer_list<int> degrees) {
    std::uint8_t mask = 0;
    for (const int d : degrees) mask = std::uint8_t(mask | (1u << d));
    return mask;
}

constexpr OctaveWindow kThreeOctaves{};
constexpr OctaveWindow kTwoOctavesByLean{0, 0, true};
// Four octaves in a cycle; a step of three octaves down is taken as two.
constexpr OctaveWindow kC35iOctaves{-1, 2, false, 2};

// Users report that the phones of that time held this many notes.
constexpr int kNokiaComposerNotes = 50;
constexpr int kMotorolaComposerNotes = 35;

constexpr Target Phone(std::string_view name, std::string_view title, PhoneLimits limits,
                       int reportedNotes = kUnknown) {
    return {name, title, TargetKind::Phone, limits, {}, reportedNotes, reportedNotes != kUnknown};
}

constexpr Target Player(std::string_view name, std::string_view title, PlayerLimits limits, int notes = kUnknown) {
    return {name, title, TargetKind::Player, {}, limits, notes, false};
}

constexpr int kC4 = 48, kCSharp7 = 85, kB7 = 95;
constexpr std::uint8_t kNoSharpOnEOrB = Degrees({3, 7});

constexpr Target kTargets[] = {
    Phone("ericsson", "the Ericsson composer",
          {.style = 0, .octaves = kTwoOctavesByLean, .noteLengths = &kEricsson, .restLengths = &kEricsson}),
    Phone("nokia", "the Nokia composer", {.style = 1, .noteLengths = &kAllValues, .restLengths = &kNokiaRests},
          kNokiaComposerNotes),
    Phone("motorola-l2000i", "the Motorola L2000i composer",
          {.style = 2, .noteLengths = &kL2000i, .restLengths = &kL2000i}, kMotorolaComposerNotes),
    // Its only sharp key is the one of degree 6.
    Phone("motorola-v8088", "the Motorola V8088 composer",
          {.style = 3, .noteLengths = &kV8088, .restLengths = &kV8088, .unsharpDegrees = Degrees({1, 2, 3, 4, 5, 7})},
          kMotorolaComposerNotes),
    Phone("sony", "the Sony composer", {.style = 4, .noteLengths = &kPlainToSixteenth, .restLengths = &kSonyRests}),
    Phone("siemens-s35i", "the Siemens S35i composer",
          {.style = 5, .noteLengths = &kAllValues, .restLengths = &kAllValues, .unsharpDegrees = kNoSharpOnEOrB}),
    Phone("siemens-c35i", "the Siemens C35i composer",
          {.style = 6, .octaves = kC35iOctaves, .noteLengths = &kPlainToSixteenth, .restLengths = &kPlainToSixteenth}),
    Phone("panasonic-gd92", "the Panasonic GD92 composer",
          {.style = 7, .noteLengths = &kPlainToSixteenth, .restLengths = &kPlainToSixteenth,
           .unsharpOffBaseDegrees = kNoSharpOnEOrB}),
    Phone("samsung-sgh2488", "the Samsung SGH-2488 composer",
          {.style = 8, .noteLengths = &kSgh2488, .restLengths = &kSgh2488}),
    Phone("alcatel-t300", "the Alcatel T300 composer",
          {.style = 9, .octaves = kTwoOctavesByLean, .noteLengths = &kT300, .restLengths = &kT300}),
    Phone("siemens-s40", "the Siemens S40 composer",
          {.style = 10, .noteLengths = &kPlainToSixteenth, .restLengths = &kPlainToSixteenth}),
    Phone("siemens-s45", "the Siemens S45 composer",
          {.style = 11, .noteLengths = &kAllValues, .restLengths = &kAllValues, .unsharpDegrees = kNoSharpOnEOrB}),
    Phone("motorola-t189", "the Motorola T189 composer", {.style = 12, .noteLengths = &kT189, .restLengths = &kT189},
          kMotorolaComposerNotes),
    Phone("motorola-v66", "the Motorola V66 composer", {.style = 13, .noteLengths = &kV66, .restLengths = &kV66},
          kMotorolaComposerNotes),
    Phone("motorola-t191", "the Motorola T191 composer",
          {.style = 14, .noteLengths = &kT191, .restLengths = &kT191Rests}, kMotorolaComposerNotes),
    Phone("alcatel-t501", "the Alcatel T501 composer",
          {.style = 15, .octaves = kTwoOctavesByLean, .noteLengths = &kT501, .restLengths = &kT501}),
    Phone("sendo", "the Sendo composer", {.style = 16, .noteLengths = &kAllValues, .restLengths = &kAllValues}),
    Phone("samsung-n105", "the Samsung N105 composer",
          {.style = 17, .noteLengths = &kPlainToSixteenth, .restLengths = &kPlainToSixteenth}),
    Phone("samsung-a400", "the Samsung A400 composer", {.style = 18, .noteLengths = &kA400, .restLengths = &kA400}),
    Phone("motorola-v120t", "the Motorola V120t composer",
          {.style = 19, .noteLengths = &kV120t, .restLengths = &kV120t}, kMotorolaComposerNotes),

    // Octave 4..7 or playback stops; b is stored in 8 bits; the header's
    // default octave must be 3..7.
    Player("esphome", "ESPHome",
           {.lowestOctave = 4, .highestOctave = 7, .highestBeats = 255, .longestName = 15,
            .spelling = {.lowestHeaderOctave = 3, .highestHeaderOctave = 7}}),
    Player("flipper", "Flipper Zero", {.spelling = {.writesFmf = true}}),
    // A dot after the octave becomes an extra rest.
    Player("arduino", "the Arduino play_rtttl sketch",
           {.lowestKey = kC4, .highestKey = kB7, .spelling = {.dotBeforeOctave = true}}),
    Player("anyrtttl", "AnyRtttl", {.highestBeats = 900}),
    // The octave is read only at the token's end.
    Player("circuitpython", "CircuitPython",
           {.lowestKey = kC4, .highestKey = kCSharp7, .shortensDotted = true, .spelling = {.dotBeforeOctave = true}}),
    Player("micropython", "MicroPython", {.lowestOctave = 4, .highestOctave = 7}),
    // A 230-byte field, its terminating zero included.
    Player("meshtastic", "Meshtastic", {.longestText = 229}),
    // A 128-byte store.
    Player("bluejay", "Bluejay", {}, 62),
};

} // namespace

std::span<const Target> AllTargets() { return kTargets; }

const Target* TargetNamed(std::string_view name) {
    const auto found = std::find_if(std::begin(kTargets), std::end(kTargets),
                                    [name](const Target& t) { return t.name == name; });
    return found == std::end(kTargets) ? nullptr : found;
}

} // namespace qv::targets
