/*
 * Keeps undo and redo stacks of whole melody snapshots, each tagged with a state number, under a
 * byte budget. Capture and Restore copy the defining fields between the melody and a snapshot, and
 * SameMelody lets End skip changes that altered nothing. Steps enter and leave the stacks through
 * Push and Pop, which keep bytes_ and the shared-block holder counts in step; Trim then drops
 * steps from the stack fronts. The numbers current_ and saved_ tell whether the current state is
 * the saved one, and Travel swaps them as steps move between stacks.
 */
#include "model/MelodyHistory.h"

#include "model/MfcMidiFile.h"

#include <utility>

namespace qv {

MelodySnapshot MelodySnapshot::Capture(const MfcMidiFile& melody, int cursorNumber) {
    MelodySnapshot s;
    const int count = melody.RecordCount();
    // Only records 0..lastIndex are kept; with lastIndex -1 the count is 0 and records stays
    // empty.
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
    // Records past the snapshot's are cleared, so events from the later state do not linger beyond
    // lastIndex.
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
    // LayoutNotation rebuilds lineStarts, so an old line selection could name a different line.
    melody.selectedLine = -1;
    melody.LayoutNotation();
}

bool MelodySnapshot::SameMelody(const MelodySnapshot& o) const {
    return records == o.records && lastIndex == o.lastIndex && notes == o.notes &&
           ticksPerQuarter == o.ticksPerQuarter && tempo == o.tempo && keyName == o.keyName &&
           scaleTable == o.scaleTable && baseOctave == o.baseOctave && octaveLean == o.octaveLean &&
           fromDocument == o.fromDocument && fromMidi == o.fromMidi &&
           (extra == o.extra || (extra && o.extra && extra->Same(*o.extra)));
}

std::size_t MelodySnapshot::Bytes() const {
    return sizeof(MelodySnapshot) + records.size() * sizeof(NoteEvent) + std::size_t(notes.GetCount()) * sizeof(Note) +
           keyName.size();
}

void MelodyHistory::Clear() {
    undo_.clear();
    redo_.clear();
    blocks_.clear();
    bytes_ = 0;
    // Clear takes a fresh number rather than reusing 0, so a state numbered before Clear never
    // equals one after it; AtSaved holds at once.
    current_ = saved_ = nextId_++;
    depth_ = 0;
}

void MelodyHistory::Begin(MelodySnapshot before) {
    // Only the outermost Begin keeps its snapshot; nested ones are discarded.
    if (depth_++ == 0) pending_ = std::move(before);
}

bool MelodyHistory::End(const MelodySnapshot& after) {
    // An End with no open Begin returns false without touching depth_; an inner End only
    // decrements it.
    if (depth_ == 0 || --depth_ > 0) return false;
    if (pending_.SameMelody(after)) return false;
    Record(std::move(pending_));
    return true;
}

void MelodyHistory::Record(MelodySnapshot before) {
    while (!redo_.empty()) Pop(redo_);
    // With current_ 3 and nextId_ 4, the step stores id 3 and current_ becomes 4, so undoing
    // returns to number 3 and AtSaved holds again if 3 was saved.
    Push(undo_, Step{std::move(before), current_});
    current_ = nextId_++;
    Trim();
}

MelodySnapshot MelodyHistory::Undo(MelodySnapshot current) { return Travel(undo_, redo_, std::move(current)); }

MelodySnapshot MelodyHistory::Redo(MelodySnapshot current) { return Travel(redo_, undo_, std::move(current)); }

MelodySnapshot MelodyHistory::Travel(std::deque<Step>& from, std::deque<Step>& to, MelodySnapshot current) {
    Step step = Pop(from);
    // The state being left keeps its own number on the other stack, so redoing back restores it
    // too.
    Push(to, Step{std::move(current), current_});
    current_ = step.id;
    Trim();
    return std::move(step.state);
}

void MelodyHistory::Count(const MelodySnapshot& state) {
    bytes_ += state.Bytes();
    if (!state.extra) return;
    for (const SnapshotExtra::Block& block : state.extra->Blocks()) {
        BlockUse& use = blocks_[block.identity];
        // Only a block's first holder adds its bytes; later holders only raise the count.
        if (use.holders++ == 0) {
            use.bytes = block.bytes;
            bytes_ += block.bytes;
        }
    }
}

void MelodyHistory::Uncount(const MelodySnapshot& state) {
    bytes_ -= state.Bytes();
    if (!state.extra) return;
    for (const SnapshotExtra::Block& block : state.extra->Blocks()) {
        const auto use = blocks_.find(block.identity);
        // An unknown block is skipped, and a block's bytes are freed only when its last holder
        // goes.
        if (use == blocks_.end() || --use->second.holders > 0) continue;
        bytes_ -= use->second.bytes;
        blocks_.erase(use);
    }
}

void MelodyHistory::Push(std::deque<Step>& stack, Step step) {
    Count(step.state);
    stack.push_back(std::move(step));
}

MelodyHistory::Step MelodyHistory::Pop(std::deque<Step>& stack) {
    Step step = std::move(stack.back());
    stack.pop_back();
    Uncount(step.state);
    return step;
}

// The oldest undo steps go first; the redo steps only when no undo step is left.
void MelodyHistory::Trim() {
    // This can drop the step just pushed: a lone step larger than the budget leaves the stacks
    // empty.
    while (bytes_ > budget_ && !undo_.empty()) {
        Uncount(undo_.front().state);
        undo_.pop_front();
    }
    while (bytes_ > budget_ && !redo_.empty()) {
        Uncount(redo_.front().state);
        redo_.pop_front();
    }
}

} // namespace qv
