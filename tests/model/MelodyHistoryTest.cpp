// Undo and redo of melody changes: snapshots, the saved marker, the budget.

#include "MelodyTestUtil.h"
#include "model/MelodyHistory.h"

#include <functional>
#include <memory>
#include <string>
#include <gtest/gtest.h>

namespace qv {
namespace {

using test::NewMelody;
using test::SetRecords;

// Everything a restore must bring back, the display forms included.
void ExpectSameMelody(const MfcMidiFile& a, const MfcMidiFile& b) {
    EXPECT_EQ(a.lastIndex, b.lastIndex);
    EXPECT_EQ(a.events, b.events);
    EXPECT_EQ(a.notes, b.notes);
    EXPECT_EQ(a.glyphs, b.glyphs);
    EXPECT_EQ(a.positions, b.positions);
    EXPECT_EQ(a.ticksPerQuarter, b.ticksPerQuarter);
    EXPECT_EQ(a.Tempo(), b.Tempo());
    EXPECT_EQ(a.keyName, b.keyName);
}

// Copies one melody into another through a snapshot, the same capture and restore path that undo
// and redo use.
void CopyMelody(const MfcMidiFile& from, MfcMidiFile& to) { MelodySnapshot::Capture(from, 1).Restore(to); }

TEST(MelodyHistory, UndoRestoresTheMelodyBeforeEachEditAndRedoTheOneAfter) {
    struct Case {
        const char* what;
        std::function<void(MfcMidiFile&)> edit;
    };
    // The edits reach different parts of the melody, from one degree to the tempo and key name, so
    // a restore that misses any field fails ExpectSameMelody.
    const Case cases[] = {
        {"degree", [](MfcMidiFile& m) { m.notes.GetAt(1).degree = 5; m.SetNoteDegree(2, 5); }},
        {"sharp", [](MfcMidiFile& m) { m.ShiftNotePitch(1, +1); }},
        {"duration", [](MfcMidiFile& m) { m.SetNoteDuration(0, 480); }},
        {"octave", [](MfcMidiFile& m) { m.SetNoteOctave(3, +1, m.notes.GetAt(2).degree); }},
        {"insert", [](MfcMidiFile& m) { m.InsertRest(1); m.RebuildNotes(); }},
        {"delete", [](MfcMidiFile& m) { m.DeleteNote(2); }},
        {"row", [](MfcMidiFile& m) { m.selectedLine = 0; m.DeleteLine(); }},
        {"tempo", [](MfcMidiFile& m) { m.SetTempo(250000.0f); }},
        {"import", [](MfcMidiFile& m) { SetRecords(m, {{60, 60}}); m.SetKeyName("GMajor"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto m = NewMelody();
        SetRecords(*m, {{72, 120}, {74, 240}, {76, 60}, {-1, 120}, {79, 120}});
        auto before = NewMelody();
        CopyMelody(*m, *before);

        MelodyHistory history;
        history.Clear();
        // The step opens with cursor 2 and closes with cursor 3, so the cursor number handed back
        // by undo or redo tells which snapshot returned.
        history.Begin(MelodySnapshot::Capture(*m, 2));
        c.edit(*m);
        // Layout runs before the closing capture so that snapshot's glyphs and positions match the
        // edited notes.
        m->LayoutNotation();
        ASSERT_TRUE(history.End(MelodySnapshot::Capture(*m, 3)));
        auto after = NewMelody();
        CopyMelody(*m, *after);

        ASSERT_TRUE(history.CanUndo());
        // Undo takes the current state and returns the Begin snapshot without touching the melody;
        // the caller restores it, and the state passed in becomes the redo step, as cursor 3 after
        // Redo shows.
        const MelodySnapshot undone = history.Undo(MelodySnapshot::Capture(*m, 3));
        undone.Restore(*m);
        EXPECT_EQ(undone.cursorNumber, 2);
        ExpectSameMelody(*m, *before);
        EXPECT_FALSE(history.CanUndo());

        ASSERT_TRUE(history.CanRedo());
        const MelodySnapshot redone = history.Redo(MelodySnapshot::Capture(*m, 2));
        redone.Restore(*m);
        EXPECT_EQ(redone.cursorNumber, 3);
        ExpectSameMelody(*m, *after);
    }
}

TEST(MelodyHistory, NestedStepsAreOneAndUnchangedMelodiesRecordNothing) {
    auto m = NewMelody();
    SetRecords(*m, {{72, 120}, {74, 120}});
    MelodyHistory history;
    history.Begin(MelodySnapshot::Capture(*m, 1));
    // A melody equal to the Begin snapshot closes without a step; only the cursor number differed.
    EXPECT_FALSE(history.End(MelodySnapshot::Capture(*m, 2))); // the cursor alone moved
    EXPECT_FALSE(history.CanUndo());

    // Begin and End nest. The inner End returns false although a duration changed, and only the
    // outer End records, so one step covers both edits.
    history.Begin(MelodySnapshot::Capture(*m, 1));
    history.Begin(MelodySnapshot::Capture(*m, 1));
    m->SetNoteDuration(0, 240);
    EXPECT_FALSE(history.End(MelodySnapshot::Capture(*m, 1)));
    m->ShiftNotePitch(1, +1);
    EXPECT_TRUE(history.End(MelodySnapshot::Capture(*m, 1)));
    EXPECT_EQ(history.UndoCount(), 1u);
}

TEST(MelodyHistory, SavedMarkerFollowsUndoAndRedo) {
    auto m = NewMelody();
    MelodyHistory history;
    history.Clear();
    EXPECT_TRUE(history.AtSaved());
    // Every snapshot here is the same melody, so the marker can only be tracking the position in
    // the step list.
    const auto snap = [&] { return MelodySnapshot::Capture(*m, 1); };

    history.Record(snap());
    EXPECT_FALSE(history.AtSaved());
    // The mark sits after the first step: undoing the second step reaches it, undoing past it
    // leaves it, and redo returns to it.
    history.MarkSaved();
    history.Record(snap());
    EXPECT_FALSE(history.AtSaved());
    history.Undo(snap());
    EXPECT_TRUE(history.AtSaved());
    history.Undo(snap());
    EXPECT_FALSE(history.AtSaved());
    history.Redo(snap());
    EXPECT_TRUE(history.AtSaved());
    // A new step after an undo forgets the redo steps; the saved state is gone for good.
    history.Undo(snap());
    // Recording after the undo drops the redo step that led to the marked position, so neither
    // undo nor redo can reach it again.
    history.Record(snap());
    EXPECT_FALSE(history.CanRedo());
    EXPECT_FALSE(history.AtSaved());
    history.Undo(snap());
    EXPECT_FALSE(history.AtSaved());

    history.Clear();
    EXPECT_FALSE(history.CanUndo());
    EXPECT_FALSE(history.CanRedo());
    // Clear empties both lists and counts the empty history as saved.
    EXPECT_TRUE(history.AtSaved());
}

TEST(MelodyHistory, OldestStepsGoBeyondTheBudget) {
    auto m = NewMelody();
    SetRecords(*m, {{72, 120}, {74, 120}, {76, 120}});
    // The budget is set to fit exactly three snapshots of this melody.
    const std::size_t step = MelodySnapshot::Capture(*m, 1).Bytes();
    MelodyHistory history(3 * step);
    for (int i = 0; i < 5; ++i) {
        // Each record past the third evicts the oldest step, so held bytes never exceed the
        // budget.
        history.Record(MelodySnapshot::Capture(*m, i + 1));
        EXPECT_LE(history.BytesHeld(), 3 * step);
    }
    EXPECT_EQ(history.UndoCount(), 3u);
    // The newest steps stay: cursors 5, 4, 3 come back.
    for (int cursor = 5; cursor >= 3; --cursor)
        EXPECT_EQ(history.Undo(MelodySnapshot::Capture(*m, 9)).cursorNumber, cursor);
    // Undo moved each of the three steps onto the redo list rather than discarding it.
    EXPECT_FALSE(history.CanUndo());
    EXPECT_EQ(history.RedoCount(), 3u);

    // A budget below one snapshot cannot keep even a single step, so the record is dropped at
    // once.
    MelodyHistory tiny(step - 1);
    tiny.Record(MelodySnapshot::Capture(*m, 1));
    EXPECT_FALSE(tiny.CanUndo());
    EXPECT_EQ(tiny.BytesHeld(), 0u);

    // The default budget holds 64 MB.
    EXPECT_EQ(MelodyHistory::kDefaultBudget, std::size_t(64) * 1024 * 1024);
}

// An owner's extra: a private block and one it may share with others.
class Extra final : public SnapshotExtra {
public:
    // An extra holding a private block and a string it can share with other extras, for checking
    // that a block held by several steps is counted once.
    Extra(int value, std::shared_ptr<const std::string> shared) : value_(value), shared_(std::move(shared)) {}
    // Equality looks only at value_, so extras sharing a file but with different values count as a
    // change, while a new object with an equal value does not.
    bool Same(const SnapshotExtra& other) const override { return value_ == static_cast<const Extra&>(other).value_; }
    // Reports a fixed 100 bytes under the extra's own address and the string's length under the
    // string's address; those addresses are what several steps can share.
    std::vector<Block> Blocks() const override { return {{this, 100}, {shared_.get(), shared_->size()}}; }

private:
    int value_;
    std::shared_ptr<const std::string> shared_;
};

TEST(MelodyHistory, ExtrasTellChangesAndTheirSharedBlocksCountOnce) {
    auto m = NewMelody();
    SetRecords(*m, {{72, 120}, {74, 120}});
    const auto withExtra = [&](std::shared_ptr<const SnapshotExtra> extra) {
        MelodySnapshot s = MelodySnapshot::Capture(*m, 1);
        s.extra = std::move(extra);
        return s;
    };
    const auto file = std::make_shared<const std::string>(10000, 'x'); // a large imported file
    const auto first = std::make_shared<Extra>(1, file);
    const auto second = std::make_shared<Extra>(2, file);

    // Only the extra differs: still a step. An equal extra: none.
    MelodyHistory history;
    // A fresh Extra with the same value closes without a step, and a different value makes one.
    history.Begin(withExtra(first));
    EXPECT_FALSE(history.End(withExtra(std::make_shared<Extra>(1, file))));
    history.Begin(withExtra(first));
    EXPECT_TRUE(history.End(withExtra(second)));

    const std::size_t own = MelodySnapshot::Capture(*m, 1).Bytes();
    // The one step held is the Begin snapshot with the first extra: its own bytes, that extra's
    // 100, and the 10000-byte file.
    EXPECT_EQ(history.BytesHeld(), own + 100 + 10000);
    history.Record(withExtra(second)); // another step holding the same file
    // The second extra's 100 bytes are new, but the file is already counted.
    EXPECT_EQ(history.BytesHeld(), 2 * own + 2 * 100 + 10000);
    history.Record(withExtra(second)); // and the same extra
    // The same extra object again: both its blocks are already counted, so only the snapshot's own
    // bytes are added.
    EXPECT_EQ(history.BytesHeld(), 3 * own + 2 * 100 + 10000);

    // Every block goes with the last step holding it.
    history.Clear();
    EXPECT_EQ(history.BytesHeld(), 0u);
    // This budget fits exactly one step together with its extra and the file.
    MelodyHistory small(own + 100 + 10000);
    small.Record(withExtra(first));
    small.Record(withExtra(second)); // over the budget: the oldest goes, the file stays counted once
    EXPECT_EQ(small.UndoCount(), 1u);
    // The first extra's 100 bytes leave with the evicted step, while the file stays because the
    // remaining step still holds it.
    EXPECT_EQ(small.BytesHeld(), own + 100 + 10000);
    // Bytes follow the steps wherever they sit, on the undo list or the redo list alike.
    small.Undo(withExtra(second));
    EXPECT_EQ(small.BytesHeld(), own + 100 + 10000); // the redo step holds it now
}

} // namespace
} // namespace qv
