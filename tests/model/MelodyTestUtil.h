#pragma once
// Building melodies for the model tests.

#include "model/MfcMidiFile.h"

#include <initializer_list>
#include <memory>
#include <utility>

namespace qv::test {

// A melody is large (its record and import buffers are fixed): keep it on the heap.
inline std::unique_ptr<MfcMidiFile> NewMelody(int viewWidth = 800) {
    auto m = std::make_unique<MfcMidiFile>();
    m->viewWidth = viewWidth;
    m->Reset();
    return m;
}

// A record of key (or a rest for key < 0) lasting ticks.
inline NoteEvent Record(int key, int ticks) {
    if (key < 0) return NoteEvent{0, 0, 0, std::uint32_t(ticks), 0, 0};
    return NoteEvent{0, 0, NoteOnWord(key), std::uint32_t(ticks), 0, NoteOffWord(key)};
}

// Replaces the records with (key, ticks) pairs and rebuilds notes and layout.
inline void SetRecords(MfcMidiFile& m, std::initializer_list<std::pair<int, int>> keysAndTicks) {
    int i = 0;
    for (const auto& [key, ticks] : keysAndTicks) m.events[std::size_t(i++)] = Record(key, ticks);
    m.lastIndex = i - 1;
    m.RebuildNotes();
    m.LayoutNotation();
}

} // namespace qv::test
