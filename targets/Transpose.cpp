/*
 * Shifts the keys of a melody's note records by a number of semitones. Transpose first checks
 * every shifted key against 0..127 and changes nothing when one falls outside. It then rebuilds
 * the notes and the notation layout. CopyMelody copies the leading records and the header fields
 * into another melody, shifts them and rebuilds the notes, but does not lay out the notation.
 */
#include "targets/Transpose.h"

#include "model/MfcMidiFile.h"

#include <algorithm>

namespace qv::targets {
namespace {

constexpr int kHighestKey = 127;
// Bits 8..15 of the packed MIDI word hold the key.
constexpr std::uint32_t kKeyByte = 0xFF00; // the key of a note-on or note-off word

bool MovesOut(const MfcMidiFile& m, int semitones) {
    for (int r = 0; r <= m.lastIndex; ++r) {
        const NoteEvent& record = m.events[std::size_t(r)];
        if (record.isRest()) continue;
        const int key = record.key() + semitones;
        // A key of 120 moved up 12 gives 132, which is past 127.
        if (key < 0 || key > kHighestKey) return true;
    }
    return false;
}

void MoveKeys(MfcMidiFile& m, int semitones) {
    if (semitones == 0) return;
    for (int r = 0; r <= m.lastIndex; ++r) {
        NoteEvent& record = m.events[std::size_t(r)];
        if (record.isRest()) continue;
        // Only the key byte changes; status and velocity stay as they were.
        const auto key = std::uint32_t(record.key() + semitones) << 8;
        record.noteOn = (record.noteOn & ~kKeyByte) | key;
        record.noteOff = (record.noteOff & ~kKeyByte) | key;
    }
}

} // namespace

bool Transpose(MfcMidiFile& melody, int semitones) {
    if (MovesOut(melody, semitones)) return false;
    // Zero never moves a key, so the rebuild is skipped.
    if (semitones == 0) return true;
    MoveKeys(melody, semitones);
    melody.RebuildNotes();
    melody.LayoutNotation();
    return true;
}

void CopyMelody(const MfcMidiFile& from, MfcMidiFile& to, int records, int semitones) {
    // A negative count copies every record; a larger one is clamped to the records that exist.
    const int count = records < 0 ? from.RecordCount() : std::min(records, from.RecordCount());
    std::copy_n(from.events.begin(), count, to.events.begin());
    to.lastIndex = count - 1;
    to.ticksPerQuarter = from.ticksPerQuarter;
    to.SetTempo(from.Tempo());
    to.keyName = from.keyName;
    to.fromDocument = from.fromDocument;
    to.fromMidi = from.fromMidi;
    to.phoneStyle = from.phoneStyle;
    to.viewWidth = from.viewWidth;
    // Unlike Transpose, no MovesOut check runs before this shift.
    MoveKeys(to, semitones);
    to.RebuildNotes();
}

} // namespace qv::targets
