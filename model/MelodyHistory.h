#pragma once
// Undo and redo for the melody: whole-state snapshots taken before each
// change. A snapshot holds what defines the melody exactly (the records in
// use, the note list, timing, key and origin) and the editor's cursor; the
// display forms are laid out again on restore. Steps are unlimited within a
// byte budget; beyond it the oldest undo steps are dropped. A "saved" marker
// tells whether the current state is the one last saved. No Qt; the
// user-interface thread only.

#include "model/NoteEvent.h"
#include "model/NoteLists.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace qv {

class MfcMidiFile;

// What the history's owner keeps with each state beyond the melody (the
// editor's window: the document's file, the title, the imported MIDI file).
// Immutable once captured; steps share it. Its memory is counted in blocks
// that may be shared between extras: each block once, however many steps
// hold it.
class SnapshotExtra {
public:
    struct Block {
        const void* identity; // equal identities are one block
        std::size_t bytes;
    };
    virtual ~SnapshotExtra() = default;
    // Whether the two describe the same state (a step changing nothing else
    // and only this is still a change).
    virtual bool Same(const SnapshotExtra& other) const = 0;
    virtual std::vector<Block> Blocks() const = 0;
};

struct MelodySnapshot {
    std::vector<NoteEvent> records; // records 0..lastIndex
    std::int32_t lastIndex = 0;
    NoteList notes;
    std::int32_t ticksPerQuarter = 0;
    float tempo = 0.0f; // microseconds per quarter note
    std::string keyName;
    std::array<std::int32_t, 8> scaleTable{};
    std::int32_t baseOctave = 0;
    std::int32_t octaveLean = 0;
    std::int32_t fromDocument = 0;
    std::int32_t fromMidi = 0;
    int cursorNumber = 1; // 1-based note number of the editor's cursor
    std::shared_ptr<const SnapshotExtra> extra; // the owner's, may be null

    static MelodySnapshot Capture(const MfcMidiFile& melody, int cursorNumber);
    // Puts the state back and lays the notation out again; records past
    // lastIndex are cleared. The cursor is the caller's to set.
    void Restore(MfcMidiFile& melody) const;
    // Whether the melody's state (everything but the cursor) is the same, and
    // the extras describe the same state.
    bool SameMelody(const MelodySnapshot& other) const;
    // Bytes the snapshot holds of its own, for the history's budget (the
    // extra's blocks are counted apart).
    std::size_t Bytes() const;
};

class MelodyHistory {
public:
    static constexpr std::size_t kDefaultBudget = 64u << 20; // bytes

    explicit MelodyHistory(std::size_t budgetBytes = kDefaultBudget) : budget_(budgetBytes) {}

    // Forgets every step; the current state counts as saved.
    void Clear();

    // One change, in two calls around it: Begin with the state before (nested
    // Begins are one step, only the outermost counts), End with the state
    // after. When the melody did not change, nothing is recorded. Recording
    // a step forgets the redo steps. Returns whether a step was recorded.
    void Begin(MelodySnapshot before);
    bool End(const MelodySnapshot& after);
    // Records a step whose state before is given, at once.
    void Record(MelodySnapshot before);

    bool CanUndo() const { return !undo_.empty(); }
    bool CanRedo() const { return !redo_.empty(); }
    // Takes the current state, returns the one to restore. Call only when
    // CanUndo (CanRedo) holds.
    MelodySnapshot Undo(MelodySnapshot current);
    MelodySnapshot Redo(MelodySnapshot current);

    // The current state is the one saved (or the fresh one after Clear).
    void MarkSaved() { saved_ = current_; }
    bool AtSaved() const { return saved_ == current_; }
    // The current state's number: equal numbers are the same state of this
    // history (a state saved under one name can be recognised later).
    std::uint64_t CurrentState() const { return current_; }

    std::size_t UndoCount() const { return undo_.size(); }
    std::size_t RedoCount() const { return redo_.size(); }
    // Bytes held by all undo and redo steps, each shared block of their
    // extras once; never above the budget.
    std::size_t BytesHeld() const { return bytes_; }

private:
    struct Step {
        MelodySnapshot state;
        std::uint64_t id; // the state's number; equal numbers are equal states
    };
    void Push(std::deque<Step>& stack, Step step);
    Step Pop(std::deque<Step>& stack);
    void Trim();
    // The bytes a step adds or frees; its extra's blocks count while any
    // step holds them.
    void Count(const MelodySnapshot& state);
    void Uncount(const MelodySnapshot& state);
    // Moves the current state onto `to` and returns the last state of `from`.
    MelodySnapshot Travel(std::deque<Step>& from, std::deque<Step>& to, MelodySnapshot current);

    std::size_t budget_;
    std::size_t bytes_ = 0;
    std::deque<Step> undo_; // oldest first
    std::deque<Step> redo_; // next redo last
    struct BlockUse {
        std::size_t holders = 0;
        std::size_t bytes = 0;
    };
    std::unordered_map<const void*, BlockUse> blocks_;
    std::uint64_t current_ = 0;
    std::uint64_t saved_ = 0;
    std::uint64_t nextId_ = 1;
    int depth_ = 0;
    MelodySnapshot pending_;
};

} // namespace qv
