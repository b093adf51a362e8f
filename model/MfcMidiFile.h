#pragma once
// The melody: the one object every part of Quavolo reads and edits. It keeps
// three forms of the same tune in step:
//   - the event records (`events`, 0..lastIndex), the master copy: the sound
//     form the player copies and the form a document stores;
//   - the note list (`notes`), the tune in numbered notation;
//   - the display forms (`glyphs`, `positions`, `lineStarts`) the editor draws.
//
// Operations taking an `index` count notes from 0, those taking a `number`
// count from 1. Edit operations trust their caller to name a note that exists.
// Everything here runs on the user-interface thread, except `isPlaying` and
// the tempo, which the playback worker polls.

#include "model/NoteEvent.h"
#include "model/NoteLists.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace qv::gdi {
class DeviceContext;
}

namespace qv {

// One raw note event collected by the MIDI-file import.
struct ImportEvent {
    std::int32_t time = 0;     // ticks from the start of the track
    std::int32_t key = 0;      // MIDI key
    std::int32_t velocity = 0;
    std::int32_t kind = 0;     // 1 note-on, 0 note-off
};

class MfcMidiFile {
public:
    static constexpr int kMaxRecords = 5000;
    static constexpr int kMaxImportEvents = 20000;
    static constexpr int kDefaultTicksPerQuarter = 120;
    static constexpr float kDefaultTempo = 500000.0f; // microseconds per quarter note
    static constexpr int kDefaultBaseOctave = 7;
    static constexpr std::size_t kKeyNameCapacity = 20; // bytes, terminating zero included

    // Where a note's digit (or blank) is drawn. A note without one on screen
    // has glyph '9' at (-1, -1).
    struct NPos {
        char glyph = '9';
        std::int32_t x = -1;
        std::int32_t y = -1;
        friend bool operator==(const NPos&, const NPos&) = default;
    };

    // Notation layout, in pixels.
    static constexpr int kFirstColumnX = 30;
    static constexpr int kFirstLineY = 20;
    static constexpr int kColumnStep = 30;
    static constexpr int kLineStep = 50;
    static constexpr int kRightMargin = 120; // the right limit is viewWidth - kRightMargin

    MfcMidiFile();
    MfcMidiFile(const MfcMidiFile&) = delete;
    MfcMidiFile& operator=(const MfcMidiFile&) = delete;

    // --- Operations ---------------------------------------------------------

    // The empty melody: one blank note, one all-zero record, C major, default
    // timing. Leaves keyName, fromDocument, viewWidth and octaveLean alone.
    void Reset();
    // Rebuilds notes, baseOctave, octaveLean and scaleTable from the records.
    void RebuildNotes();
    // Fills scaleTable from keyName; returns the key index 0..11, or 12 when
    // keyName names no major key (C major is used then).
    int BuildScaleTable();
    // Rebuilds glyphs, lineStarts, positions, notationHeight, shownNoteCount.
    void LayoutNotation();
    // Classifies a duration in ticks into a note value (durationClass) and its
    // whole quarters (beats, at most 4). Returns 1 when the value is shown,
    // 0 when it is shorter than a thirty-second (durationClass -1).
    int ClassifyDuration(int duration);
    // The same classification without storing it: for readers that take the
    // melody read-only. cls is -1 (beats then 1) when the value is not shown.
    struct NoteValue {
        int cls = -1;
        int beats = 1;
    };
    NoteValue ValueOf(int duration) const;
    // Rebuilds positions from glyphs; the last step of the layout.
    void BuildNotePositions();
    // Paints glyphs on a black background.
    void DrawNotation(gdi::DeviceContext& dc);
    // Paints glyphs first..last - 1 (indexes into glyphs) as DrawNotation
    // does, without the background: a view that keeps its picture draws the
    // part that changed.
    void DrawGlyphs(gdi::DeviceContext& dc, std::size_t first, std::size_t last);

    void SetNoteDuration(int index, int ticks);
    // degree 0..7; 0 makes the record a rest.
    void SetNoteDegree(int number, int degree);
    // relative: -1 an octave below the base octave, +1 above, 0 back to it.
    // degree: the note's degree; with degree 0 (a rest) the note words are
    // kept without the status and velocity bytes.
    void SetNoteOctave(int number, int relative, int degree);
    void ShiftNotePitch(int number, int semitones);
    // Inserts a quarter rest record at index. Returns false, changing nothing,
    // when the melody already holds kMaxRecords records.
    bool InsertRest(int index);
    void DeleteNote(int number);
    // Removes the notation line selectedLine, then clears selectedLine.
    void DeleteLine();
    // words := ticksPerQuarter, tempo, then the six words of every record.
    void StoreWords();
    // Reset, then records := words; rebuilds notes and the layout. Returns
    // false and leaves the melody untouched when words is not a melody image
    // (see CheckWords).
    bool LoadWords();

    // The largest time base a stored melody can have: earlier versions made
    // an RTTTL tempo b (up to 60,000,000) the ticks per quarter note, and the
    // documents they saved still open.
    static constexpr std::uint32_t kMaxStoredTicksPerQuarter = 60'000'000;

    // Why words cannot be loaded, or an empty string when they can. An image
    // needs the two header words (a time base of 1..kMaxStoredTicksPerQuarter,
    // a tempo above 0) and at most kMaxRecords records, whose note-on and
    // note-off words are 0 or note messages as this program writes them. Any
    // other bytes (a text, a picture, random data) are "not a Quavolo melody
    // file", which the text then says.
    static std::string CheckWords(const std::vector<std::uint32_t>& words);

    // Record count as the document stores it: lastIndex + 1, never negative.
    int RecordCount() const { return lastIndex + 1 > 0 ? lastIndex + 1 : 0; }
    // The right limit of the layout. Narrow views (120 pixels or less) get a
    // limit of 0, which puts one note on each line.
    int RightLimit() const;
    // Sets keyName, keeping at most kKeyNameCapacity - 1 bytes.
    void SetKeyName(std::string name);

    // --- Timing and key -----------------------------------------------------
    std::int32_t ticksPerQuarter = kDefaultTicksPerQuarter;
    // Microseconds per quarter note. Any thread: the playback worker reads it
    // while the user interface may change it.
    float Tempo() const { return tempo_.load(std::memory_order_relaxed); }
    void SetTempo(float microsecondsPerQuarter) { tempo_.store(microsecondsPerQuarter, std::memory_order_relaxed); }
    std::string keyName;                                // e.g. "CMajor", " GMajor", "AMinor"
    std::array<std::int32_t, 8> scaleTable{};           // semitone 1..12 of degrees 1..7; [0] unused
    std::int32_t baseOctave = kDefaultBaseOctave;       // the octave shown without an octave dot
    std::int32_t octaveLean = 0;                        // +1: more notes above the base octave than below, -1 the reverse

    // --- The three forms ----------------------------------------------------
    using Records = std::array<NoteEvent, kMaxRecords>;
    Records events{};
    std::int32_t lastIndex = 0;                         // last valid record; -1 none
    NoteList notes;
    AdvNoteList glyphs;
    std::vector<NPos> positions;                        // one per note
    std::vector<std::int32_t> lineStarts;               // first note index of each line, then the note count
    std::int32_t selectedLine = -1;
    std::int32_t notationHeight = kFirstLineY;          // y of the last notation line
    std::int32_t shownNoteCount = 1;                    // notes that got a note value in the last layout

    // Results of the last ClassifyDuration.
    std::int32_t durationClass = 1;
    std::int32_t beats = 1;

    // --- Where the melody came from ----------------------------------------
    std::int32_t fromDocument = 0;
    std::int32_t fromMidi = 0;

    // --- Document image and key presses ------------------------------------
    std::vector<std::uint32_t> words;
    std::vector<std::string> keyTokens;                 // one instruction-sheet cell each; empty strings are skipped
    std::int32_t phoneStyle = 0;                        // 0..19; other values behave as Nokia

    // --- Editor, player and window state -----------------------------------
    std::int32_t viewWidth = 0;                         // pixels the notation and the sheet may use
    std::atomic<std::uint8_t> isPlaying{0};             // written by the UI and stream callback, polled by the worker
    std::int32_t pianoAddMode = 0;
    std::int32_t voice = 2;                             // 0 Ring, 1 Piano, 2 Guitar, 3 String, 4 Buzzer, 5 Phone
    std::int32_t midiDevice = 0;
    std::int32_t tempoIndex = 0;                        // position of the last written RTTTL tempo in the tempo table

    // --- MIDI-file import ---------------------------------------------------
    std::int32_t currentChannel = -1;                   // 1..16, 17 when no channel is usable, -1 before an import
    std::array<std::int32_t, 16> channelNoteCounts{};
    float rangeStart = 0.0f;                            // fractions of the import's event count
    float rangeEnd = 1.0f;
    std::array<ImportEvent, kMaxImportEvents> importEvents{};
    std::int32_t importCount = 0;
    std::int32_t sawNoteOff = 0;
    std::int32_t importCut = 0;                         // 1: the last read had more notes than kMaxRecords records hold

private:
    std::atomic<float> tempo_{kDefaultTempo};

    void AppendDigitGroup(const Note& note, int x, int y, int underlines, int number);
    void DrawGlyphs(gdi::DeviceContext& dc, std::size_t first, std::size_t last, bool clear);
    void StartLine(int& x, int& y, int count);
};

} // namespace qv
