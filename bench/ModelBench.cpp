// The melody's rebuild and layout over a full melody: what every load,
// import and edit pays.

#include "model/MfcMidiFile.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Fills every record: keys cycle through 55..84 as 55 + (i * 7) % 30 (i = 1 gives 62, i = 5 gives
// 60), durations cycle through the eight tick values, and every eleventh record (i = 0, 11, 22…)
// has no note words.
std::unique_ptr<qv::MfcMidiFile> FullMelody() {
    auto m = std::make_unique<qv::MfcMidiFile>();
    m->viewWidth = 800;
    m->fromDocument = 1;
    const int durations[] = {120, 60, 30, 180, 240, 90, 15, 480};
    for (int i = 0; i < qv::MfcMidiFile::kMaxRecords; ++i) {
        const int key = 55 + (i * 7) % 30;
        const auto ticks = std::uint32_t(durations[i % 8]);
        m->events[std::size_t(i)] = i % 11 == 0 ? qv::NoteEvent{0, 0, 0, ticks, 0, 0}
                                                 : qv::NoteEvent{0, 0, qv::NoteOnWord(key), ticks, 0, qv::NoteOffWord(key)};
    }
    // Marks the final record as in use, so all kMaxRecords records take part.
    m->lastIndex = qv::MfcMidiFile::kMaxRecords - 1;
    return m;
}

void BM_RebuildNotes(benchmark::State& state) {
    auto m = FullMelody();
    for (auto _ : state) {
        m->RebuildNotes();
        // Using the count keeps the rebuild's result live, so the loop cannot be dropped.
        benchmark::DoNotOptimize(m->notes.GetCount());
    }
    state.SetItemsProcessed(state.iterations() * qv::MfcMidiFile::kMaxRecords);
}
BENCHMARK(BM_RebuildNotes);

void BM_LayoutNotation(benchmark::State& state) {
    auto m = FullMelody();
    // Notes are built once outside the timed loop, so only layout is measured.
    m->RebuildNotes();
    for (auto _ : state) {
        m->LayoutNotation();
        benchmark::DoNotOptimize(m->glyphs.GetCount());
    }
    state.SetItemsProcessed(state.iterations() * qv::MfcMidiFile::kMaxRecords);
}
BENCHMARK(BM_LayoutNotation);

void BM_StoreAndLoadWords(benchmark::State& state) {
    auto m = FullMelody();
    m->RebuildNotes();
    for (auto _ : state) {
        // Each iteration is one store and load round trip; no item count is set, so only time per
        // round trip is reported.
        m->StoreWords();
        m->LoadWords();
        benchmark::DoNotOptimize(m->lastIndex);
    }
}
BENCHMARK(BM_StoreAndLoadWords);

} // namespace

BENCHMARK_MAIN();
