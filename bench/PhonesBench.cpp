// Converting a full melody for every phone, and drawing its sheet.

#include "model/MfcMidiFile.h"
#include "phones/InstructionSheet.h"
#include "phones/PhoneStyles.h"
#include "platform/gdi/RecordingDC.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// 5000 notes over three octaves, every note value, sharps and rests.
std::unique_ptr<qv::MfcMidiFile> FullMelody() {
    auto m = std::make_unique<qv::MfcMidiFile>();
    m->viewWidth = 800;
    // The melody is filled straight into notes, with no events, so any notes the new object starts
    // with are cleared first.
    m->notes.RemoveAll();
    const int durations[] = {120, 60, 30, 180, 240, 90, 15, 480, 45, 360};
    for (int i = 0; i < qv::MfcMidiFile::kMaxRecords; ++i) {
        // Degree is 0 on every thirteenth note and 1..7 otherwise; octaves 4..6 change every three
        // notes, and the last field is 1 when i % 4 == 1.
        const int degree = i % 13 == 0 ? 0 : 1 + (i * 5) % 7;
        m->notes.AddTail(qv::Note{durations[i % 10], degree, degree ? 4 + (i / 3) % 3 : 0, i % 4 == 1 ? 1 : 0});
    }
    m->baseOctave = 5;
    m->octaveLean = 1;
    return m;
}

void BM_Convert(benchmark::State& state) {
    auto m = FullMelody();
    const qv::phones::PhoneStyle& style = qv::phones::StyleFor(int(state.range(0)));
    // The label names the style chosen by the argument.
    state.SetLabel(std::string(style.name));
    for (auto _ : state) {
        const qv::phones::KeyPresses keys = style.convert(*m);
        benchmark::DoNotOptimize(keys.data());
    }
    state.SetItemsProcessed(state.iterations() * qv::MfcMidiFile::kMaxRecords);
}
// Each style index 0..19 runs as its own benchmark.
BENCHMARK(BM_Convert)->DenseRange(0, 19)->Unit(benchmark::kMicrosecond);

void BM_DrawSheet(benchmark::State& state) {
    auto m = FullMelody();
    m->phoneStyle = int(state.range(0));
    for (auto _ : state) {
        // A fresh recording context each iteration keeps recorded drawing from piling up, and its
        // construction is timed too.
        qv::gdi::RecordingDC dc;
        benchmark::DoNotOptimize(qv::phones::drawInstructionSheet(*m, dc));
    }
}
// Sheets are drawn for styles 1 and 0.
BENCHMARK(BM_DrawSheet)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

} // namespace
