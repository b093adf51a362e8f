#pragma once
// RTTTL, the ring-tone text "name:d=4,o=6,b=112:8C,D7,4p,16E#.," that phones
// and ring-tone sites exchange: writing the melody as such a text (read-only),
// reading one into the melody, and the tempo choice of the export dialog.
//
// Pitches are absolute: a note letter with octave digit o is MIDI key
// 12 * o + its semitone above C ("#" adds one), so c6 is key 72. Durations in a text are note values (1 whole .. 32 thirty-second,
// each also dotted); the reader turns them into ticks on the fixed time base
// kRtttlTicksPerQuarter, which holds every one of them exactly.

#include "model/MfcMidiFile.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::formats {

// The tempos (beats per minute) an exported text is rounded to, and the
// choices of the export dialog's Bpm combo, in this order.
constexpr std::array<int, 32> kRtttlTempos = {
    25,  28,  31,  35,  40,  45,  50,  56,  63,  70,  80,  90,  100, 112, 125, 140,
    160, 180, 200, 225, 250, 285, 320, 355, 400, 450, 500, 565, 635, 715, 800, 900,
};

// Header values a text may leave out.
constexpr int kRtttlDefaultDuration = 4;
constexpr char kRtttlDefaultOctave = '6';
constexpr int kRtttlDefaultBeats = 63;
constexpr int kMicrosecondsPerMinute = 60'000'000;
// ticksPerQuarter of a melody read from RTTTL: a dotted thirty-second is 90 ticks.
constexpr int kRtttlTicksPerQuarter = 480;
// The fastest beats per minute read or chosen: one microsecond per quarter.
constexpr int kRtttlMaxBeats = kMicrosecondsPerMinute;

// The longest RTTTL text read from a file or standard input, in bytes:
// larger ones are no ring tones and are refused unread.
constexpr std::size_t kMaxRtttlFileSize = std::size_t(1) << 20;

// What the import dialog shows for every parse failure.
constexpr std::string_view kRtttlReadError = "Error in reading RTTTL header!";

// An exported text and where its tempo stands in kRtttlTempos.
struct RtttlText {
    std::string text;
    // Where the export dialog's Bpm combo starts, 0..31 in kRtttlTempos: the
    // written tempo's place, or for a tempo outside the table's span (below
    // 25, above 900) the nearest end's.
    int tempoIndex = 0;
};

// How an exported text is spelled.
enum class RtttlDialect {
    // Capital letters, header ":d=4,o=6,b=<bpm>:", the dot before the octave
    // digit, the digit left out in octave 6, a comma after every token.
    Quavolo,
    // Lowercase letters, header d, o, b with the d and o that make the text
    // shortest, the dot after the octave digit, no comma after the last token.
    Standard,
};

// The melody as an RTTTL text: the name unaltered, the header, then one token
// per note that has a note value (shorter notes and the blank placeholder of
// an empty melody are left out). A duration that is exactly an RTTTL value
// (1..32, plain or dotted) is written as such; others as the note value the
// notation shows. The bpm b is 60000000 / tempo, truncated; a table tempo is
// written as it is, another b from 25 to 900 as the nearest table tempo (the
// slower one when b lies halfway), and a b outside that span as computed. A
// tempo of 0 or less (or not a number) is taken as the default 500000
// microseconds per quarter.
// The melody is only read.
RtttlText BuildRtttlText(const MfcMidiFile& m, std::string_view name,
                         RtttlDialect dialect = RtttlDialect::Quavolo);

// What a player needs beyond the Standard dialect: where the dot stands and
// which default octaves its header may name. RtttlSpelling{} is the Standard
// dialect itself.
struct RtttlSpelling {
    bool dotBeforeOctave = false; // "c.7" rather than "c7."
    int lowestHeaderOctave = 0;   // the o= values tried, 0..9
    int highestHeaderOctave = 9;
};

// The Standard dialect spelled as spelling says; the header takes the d and
// the o within the spelling's range that make the text shortest.
RtttlText BuildRtttlText(const MfcMidiFile& m, std::string_view name, const RtttlSpelling& spelling);

// How a note of this many ticks is written: duration number (1..32) and dot,
// and whether that is its exact length (else it is the value the notation
// shows). Empty for a note too short to show, which no text holds.
struct RtttlValue {
    int number = 4;
    bool dotted = false;
    bool exact = true;
};
std::optional<RtttlValue> RtttlValueOf(const MfcMidiFile& m, int ticks);

// A key as a text names it, letter in capitals and octave key / 12: key 36
// is "C3", key 73 "C#6".
std::string RtttlPitchName(int key);

// The b= a text carries for a tempo in microseconds per quarter, as
// BuildRtttlText writes it.
long long RtttlBeatsOf(float tempo);

// The export dialog's "Change": bpmText (blanks around it allowed) read as a
// decimal integer b in 1..kRtttlMaxBeats sets the tempo to 60000000 / b
// microseconds per quarter (integer division) and returns true. Anything else
// (empty, not a number, 0, negative, too large) changes nothing and returns
// false.
bool ChangeRtttlTempo(MfcMidiFile& m, std::string_view bpmText);

enum class RtttlResult {
    Ok = 0,
    BadHeader = 1, // no name:header:notes shape, no notes, or a header value that cannot be used
    BadLetter = 2, // a token's note letter is not one of A..G or P, or the first token has none
    TooLong = 3,   // more than MfcMidiFile::kMaxRecords notes
    NoSuchTune = 4, // the tune asked for is not in the text
};

// A stretch of a text: bytes from the text's start.
struct RtttlSpan {
    std::size_t offset = 0;
    std::size_t length = 0;
};

// The tunes of a text, in order. A text may hold several tunes, one per line,
// and a tune may be wrapped over lines anywhere, even within its header. The
// rule that lets both be: the first line that is not blank begins the first
// tune; once a tune has had both its ':' (its notes hold none), the next line
// that holds a ':' begins the next tune. Lines without a ':' go on the tune
// before them, and blank lines are ignored. A tune's span runs from the start
// of its first line to the start of the next tune's (or the text's end). A
// blank text holds none.
std::vector<RtttlSpan> FindRtttlTunes(std::string_view text);

// What reading a text found besides the melody.
struct RtttlReading {
    int tuneCount = 0; // tunes in the text, as FindRtttlTunes finds them
    // What the reader assumed, in plain English, one short line each, on
    // success: first the tune read when there are several ("3 tunes in the
    // text: the first was read"), then what the header left out or held in
    // vain ("no b= in the header: 63 assumed"), then each kind of loose
    // spelling of the notes once, with its first note ("dot before the octave
    // read as dotted: note 3 "8C.6" and 4 other notes"), and "trailing comma
    // ignored". Empty for a text in the common form.
    std::vector<std::string> assumptions;
    // On failure, what is wrong and where, in plain English ("tune 2: " in
    // front when there are several); empty on success.
    std::string problem;
    // The wrong note's bytes in the whole text when a note is at fault; else
    // an empty span at offset 0.
    RtttlSpan place;
};

// Reads tune number `tune` (from 1) of an RTTTL text into the melody; where
// tunes part is FindRtttlTunes's rule.
//
// Within the tune line breaks are ignored and letters may be of either case,
// and whatever is ignored or assumed below is said in reading. The header is
// the text between the first and the second ":"; its values d= (default
// duration), o= (default octave, one digit) and b= (beats per minute) are
// found by their letters in any order, and a missing one takes its default
// (d=4, o=6, b=63). Other header entries are ignored. The notes follow the
// second ":", separated by commas, a trailing comma optional. A token is
// [duration][letter][#][.][octave][.]; an unknown character in it is
// ignored, a token without a letter repeats the previous token's letter, and
// a token without an octave sounds in octave o. What was loaded before does
// not matter: the same text always gives the same melody.
//
// On success the melody is reset as New does (keyName emptied: C major), the
// records 0..n-1 become the n notes, lastIndex is n - 1, ticksPerQuarter is
// kRtttlTicksPerQuarter and tempo 60000000 / beats (integer division); notes
// and the notation are rebuilt. voice stays.
//
// On any failure the melody is left exactly as it was. A tune past the last
// is NoSuchTune, its problem naming how many tunes the text holds; tune 1 of
// a blank text is read (and fails) as a text without ':'.
RtttlResult ParseRtttl(MfcMidiFile& m, std::string_view text, int tune, RtttlReading& reading);

// Whether ParseRtttl would read the tune, without touching any melody: what a
// caller asks before it gives up the melody the text is to replace.
RtttlResult CheckRtttl(std::string_view text, int tune, RtttlReading& reading);

// The first tune, for callers that want only the melody and what is wrong:
// *problem (when given) as RtttlReading::problem, *place as its place.
RtttlResult ParseRtttl(MfcMidiFile& m, std::string_view text, std::string* problem = nullptr,
                       RtttlSpan* place = nullptr);
RtttlResult CheckRtttl(std::string_view text, std::string* problem = nullptr, RtttlSpan* place = nullptr);

} // namespace qv::formats
