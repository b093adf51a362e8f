// Reading a ring tone of nearly a full melody, and writing it out again.

#include "formats/Rtttl.h"
#include "model/MfcMidiFile.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

constexpr int kNotes = qv::MfcMidiFile::kMaxRecords - 1;

// Every note value, sharps, dots, rests and three octaves, in a lower-case
// text broken into lines as pasted from a web page.
std::string LongTone() {
    const char* tokens[] = {"8c", "d#7", "4p", "16e.", "2f#5", "32g", "a", "8b.6", "1c7", "16p"};
    std::string text = "Benchmark:d=4,o=6,b=125:";
    for (int i = 0; i < kNotes; ++i) {
        text += tokens[i % 10];
        text += i % 16 == 15 ? ",\r\n" : ", ";
    }
    return text;
}

void BM_ParseRtttl(benchmark::State& state) {
    auto m = std::make_unique<qv::MfcMidiFile>();
    m->viewWidth = 800;
    const std::string text = LongTone();
    for (auto _ : state) benchmark::DoNotOptimize(qv::formats::ParseRtttl(*m, text));
    state.SetItemsProcessed(state.iterations() * kNotes);
    state.SetBytesProcessed(state.iterations() * std::int64_t(text.size()));
}
BENCHMARK(BM_ParseRtttl)->Unit(benchmark::kMicrosecond);

void BM_BuildRtttlText(benchmark::State& state) {
    auto m = std::make_unique<qv::MfcMidiFile>();
    m->viewWidth = 800;
    if (qv::formats::ParseRtttl(*m, LongTone()) != qv::formats::RtttlResult::Ok) {
        state.SkipWithError("the benchmark tone does not read");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(qv::formats::BuildRtttlText(*m, "Benchmark").text);
    state.SetItemsProcessed(state.iterations() * kNotes);
}
BENCHMARK(BM_BuildRtttlText)->Unit(benchmark::kMicrosecond);

} // namespace
