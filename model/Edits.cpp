// Edit operations of the note editor on the melody's records and notes.

#include "model/MfcMidiFile.h"

#include <algorithm>

namespace qv {
namespace {

constexpr int kHighestKey = 127;

bool IsMidiKey(int key) { return key >= 0 && key <= kHighestKey; }

// The key byte of a message word: its second byte.
int KeyByte(std::uint32_t word) { return int((word >> 8) & 0xFF); }

} // namespace

void MfcMidiFile::SetNoteDuration(int index, int ticks) {
    events[std::size_t(index)].duration = std::uint32_t(ticks);
    notes.GetAt(index).duration = ticks;
}

void MfcMidiFile::SetNoteDegree(int number, int degree) {
    if (!fromDocument && !fromMidi) baseOctave = kDefaultBaseOctave;
    NoteEvent& record = events[std::size_t(number - 1)];
    if (degree == kRestDegree) {
        record.noteOn = 0;
        record.noteOff = 0;
        return;
    }
    if (degree < 1 || degree > 7) return;
    // One octave band either side of the base octave, however far the note's
    // own octave lies.
    const int octave = notes.GetAt(number - 1).octave;
    int key = 12 * (baseOctave - 1) + scaleTable[std::size_t(degree)] - 1;
    if (octave > baseOctave) key += 12;
    if (octave < baseOctave) key -= 12;
    key = std::clamp(key, 0, kHighestKey);
    record.noteOn = NoteOnWord(key);
    record.noteOff = NoteOffWord(key);
}

void MfcMidiFile::SetNoteOctave(int number, int relative, int degree) {
    Note& note = notes.GetAt(number - 1);
    const int shift = baseOctave + relative - note.octave;
    note.octave = baseOctave + relative;

    // A rest has no pitch to move: its words stay as they are, so it stays a
    // rest (moving its zero key would turn it into a low note).
    NoteEvent& record = events[std::size_t(number - 1)];
    if (!record.isRest()) {
        const int key = KeyByte(record.noteOff) + 12 * shift;
        if (IsMidiKey(key)) {
            record.noteOff = degree != 0 ? NoteOffWord(key) : std::uint32_t(key) * 256;
            record.noteOn = degree != 0 ? NoteOnWord(key) : std::uint32_t(key) * 256;
        }
    }
    LayoutNotation();
}

void MfcMidiFile::ShiftNotePitch(int number, int semitones) {
    NoteEvent& record = events[std::size_t(number - 1)];
    // Rests have no pitch; a key that would leave the MIDI range stays put.
    if (!record.isRest() && IsMidiKey(KeyByte(record.noteOff) + semitones)) {
        const auto delta = std::uint32_t(semitones * 256);
        record.noteOn += delta;
        record.noteOff += delta;
    }
    RebuildNotes();
}

bool MfcMidiFile::InsertRest(int index) {
    if (RecordCount() >= kMaxRecords || index < 0 || index > lastIndex + 1) return false;
    const int oldLast = lastIndex;
    lastIndex += 1;
    for (int r = oldLast; r >= index; --r) events[std::size_t(r + 1)] = events[std::size_t(r)];
    events[std::size_t(index)] = NoteEvent{0, 0, kInsertedRestOn, std::uint32_t(ticksPerQuarter), 0, 0};
    return true;
}

void MfcMidiFile::DeleteNote(int number) {
    const auto first = events.begin() + number; // records number..lastIndex move down one
    const auto end = events.begin() + (lastIndex + 1);
    if (first < end) {
        std::copy(first, end, first - 1);
        *(end - 1) = NoteEvent{};
    }
    if (lastIndex > 0) lastIndex -= 1;
    RebuildNotes();
    LayoutNotation();
}

void MfcMidiFile::DeleteLine() {
    const int line = selectedLine;
    selectedLine = -1;
    if (line < 0 || std::size_t(line) + 1 >= lineStarts.size()) return;
    const int first = lineStarts[std::size_t(line)];
    const int end = std::min(lineStarts[std::size_t(line) + 1], lastIndex + 1);
    const int removed = end - first;
    if (removed <= 0) return;

    std::copy(events.begin() + end, events.begin() + (lastIndex + 1), events.begin() + first);
    std::fill(events.begin() + (lastIndex + 1 - removed), events.begin() + (lastIndex + 1), NoteEvent{});
    if (lastIndex > 0) lastIndex -= removed;
    RebuildNotes();
    LayoutNotation();
    selectedLine = -1;
}

} // namespace qv
