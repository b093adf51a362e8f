#include "model/MelodyHistory.h"

#include "model/MfcMidiFile.h"

#include <utility>

namespace qv {

MelodySnapshot MelodySnapshot::Capture(const MfcMidiFile& melody, int cursorNumber) {
    MelodySnapshot s;
    const int count = melody.RecordCount();
    s.records.assign(melody.events.begin(), melody.events.begin() + count);
    s.lastIndex = melody.lastIndex;
    s.notes = melody.notes;
    s.ticksPerQuarter = melody.ticksPerQuarter;
    s.tempo = melody.Tempo();
    s.keyName = melody.keyName;
    s.scaleTable = melody.scaleTable;
    s.baseOctave = melody.baseOctave;
    s.octaveLean = melody.octaveLean;
    s.fromDocument = melody.fromDocument;
    s.fromMidi = melody.fromMidi;
    s.cursorNumber = cursorNumber;
    return s;
}

void MelodySnapshot::Restore(MfcMidiFile& melody) const {
    std::copy(records.begin(), records.end(), melody.events.begin());
    std::fill(melody.events.begin() + records.size(), melody.events.end(), NoteEvent{});
    melody.lastIndex = lastIndex;
    melody.notes = notes;
    melody.ticksPerQuarter = ticksPerQuarter;
    melody.SetTempo(tempo);
    melody.keyName = keyName;
    melody.scaleTable = scaleTable;
    melody.baseOctave = baseOctave;
    melody.octaveLean = octaveLean;
    melody.fromDocument = fromDocument;
    melody.fromMidi = fromMidi;
    melody.selectedLine = -1;
    melody.LayoutNotation();
}

bool MelodySnapshot::SameMelody(const MelodySnapshot& o) const {
    return records == o.records && lastIndex == o.lastIndex && notes == o.notes &&
           ticksPerQuarter == o.ticksPerQuarter && tempo == o.tempo && keyName == o.keyName &&
           scaleTable == o.scaleTable && baseOctave == o.baseOctave && octaveLean == o.octaveLean &&
           fromDocument == o.fromDocument && fromMidi == o.fromMidi;
}

std::size_t MelodySnapshot::Bytes() const {
    return sizeof(MelodySnapshot) + records.size() * sizeof(NoteEvent) + std::size_t(notes.GetCount()) * sizeof(Note) +
           keyName.size();
}

void MelodyHistory::Clear() {
    undo_.clear();
    redo_.clear();
    bytes_ = 0;
    current_ = saved_ = nextId_++;
    depth_ = 0;
}

void MelodyHistory::Begin(MelodySnapshot before) {
    if (depth_++ == 0) pending_ = std::move(before);
}

bool MelodyHistory::End(const MelodySnapshot& after) {
    if (depth_ == 0 || --depth_ > 0) return false;
    if (pending_.SameMelody(after)) return false;
    Record(std::move(pending_));
    return true;
}

void MelodyHistory::Record(MelodySnapshot before) {
    while (!redo_.empty()) Pop(redo_);
    Push(undo_, Step{std::move(before), current_});
    current_ = nextId_++;
    Trim();
}

MelodySnapshot MelodyHistory::Undo(MelodySnapshot current) { return Travel(undo_, redo_, std::move(current)); }

MelodySnapshot MelodyHistory::Redo(MelodySnapshot current) { return Travel(redo_, undo_, std::move(current)); }

MelodySnapshot MelodyHistory::Travel(std::deque<Step>& from, std::deque<Step>& to, MelodySnapshot current) {
    Step step = Pop(from);
    Push(to, Step{std::move(current), current_});
    current_ = step.id;
    Trim();
    return std::move(step.state);
}

void MelodyHistory::Push(std::deque<Step>& stack, Step step) {
    bytes_ += step.state.Bytes();
    stack.push_back(std::move(step));
}

MelodyHistory::Step MelodyHistory::Pop(std::deque<Step>& stack) {
    Step step = std::move(stack.back());
    stack.pop_back();
    bytes_ -= step.state.Bytes();
    return step;
}

// The oldest undo steps go first; the redo steps only when no undo step is left.
void MelodyHistory::Trim() {
    while (bytes_ > budget_ && !undo_.empty()) {
        bytes_ -= undo_.front().state.Bytes();
        undo_.pop_front();
    }
    while (bytes_ > budget_ && !redo_.empty()) {
        bytes_ -= redo_.front().state.Bytes();
        redo_.pop_front();
    }
}

} // namespace qv
