// Sound output figures: how exactly the synthesiser starts each note, how soon
// position callbacks follow the notes, and how fast rendering runs.
//
//   onset_error_max_ms   largest distance between a note's first sound and its
//                        ideal time, over 500 notes with a tempo change halfway
//                        (target: one 64-frame block, 1.45 ms)
//   latency_p99_ms       99th percentile of |callback arrival - note time| with
//                        the synthesiser pulled at real-time pace and another
//                        thread keeping a core busy (target: 2 ms); relay_p99_ms
//                        the part from the rendering of the note's block, and
//                        pull_late_p99_ms how late the pulling thread itself woke
//                        (the machine's own timer jitter, which bounds the rest)
//   x_realtime           seconds of melody rendered per second (target: 100)

#include "model/MfcMidiFile.h"
#include "platform/midi/MidiErrors.h"
#include "platform/midi/OfflineRender.h"
#include "platform/midi/SynthStream.h"
#include "sound/MelodyRender.h"
#include "sound/RingToneExport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <pthread.h>
#include <sched.h>
#include <thread>
#include <vector>

namespace {

using namespace qv;
using Clock = std::chrono::steady_clock;

class StreamBytes {
public:
    void Event(std::uint32_t delta, std::uint32_t word) {
        for (const std::uint32_t w : {delta, 0u, word})
            for (int i = 0; i < 4; ++i) bytes.push_back(std::uint8_t(w >> (8 * i)));
    }
    std::vector<std::uint8_t> bytes;
};

constexpr std::uint32_t NoteOn(int key, int velocity = 127) { return 0x90u | std::uint32_t(key) << 8 | std::uint32_t(velocity) << 16; }
constexpr std::uint32_t kAllSoundOff = 0x0078B0;
constexpr std::uint32_t kCallback = 0x40000000;
constexpr int kKeys[] = {57, 62, 69, 74};

std::vector<float> RenderMono(const midi::RenderRequest& request) {
    midi::RenderedAudio audio;
    if (midi::RenderStream(request, audio) != midi::kMidiOk) return {};
    std::vector<float> mono(audio.samples.size() / 2);
    for (std::size_t f = 0; f < mono.size(); ++f) mono[f] = audio.samples[2 * f] + audio.samples[2 * f + 1];
    return mono;
}

// The first frame at or after `from` above -80 dB: every note starts from
// digital silence, and at this level the instruments' attacks are steady to a
// frame (lower, the first faint samples wander by a few frames).
long FirstSound(const std::vector<float>& mono, long from) {
    long f = std::max(0L, from);
    while (f < long(mono.size()) && std::fabs(mono[std::size_t(f)]) < 1e-4f) ++f;
    return f < long(mono.size()) ? f : -1;
}

// Each key's own attack: frames from the block a note starts in to its first
// sound, measured on notes that start exactly on a block.
std::map<int, long> KeyAttacks() {
    StreamBytes s;
    s.Event(0, 0x00C0);
    // 441 ticks a quarter at 640000 µs: a tick is exactly one 64-frame block.
    for (std::size_t i = 0; i < std::size(kKeys); ++i) {
        s.Event(i ? 100 : 0, kAllSoundOff);
        s.Event(i ? 10 : 0, NoteOn(kKeys[i]));
        s.Event(20, NoteOn(kKeys[i], 0));
    }
    midi::RenderRequest request;
    request.buffer = s.bytes;
    request.ticksPerQuarter = 441;
    request.tempo = 640000;
    request.synth.effects = false;
    const auto mono = RenderMono(request);
    std::map<int, long> attack;
    for (std::size_t i = 0; i < std::size(kKeys); ++i) {
        const long start = long(i) * 130 * 64;
        attack[kKeys[i]] = FirstSound(mono, start - 5 * 64) - start;
    }
    return attack;
}

// 500 notes at uneven distances (so they fall anywhere within a block), each
// after an All Sound Off so it starts from silence; halfway the tempo goes from
// 500000 to 350000 µs a quarter, as a player's SetTempo would change it.
void BM_OnsetAccuracy(benchmark::State& state) {
    constexpr int kNotes = 500;
    constexpr std::uint32_t kTicksPerQuarter = 480;
    constexpr double kFramesPerTick0 = 500000.0 * 44100 / 1e6 / kTicksPerQuarter;
    constexpr double kFramesPerTick1 = 350000.0 * 44100 / 1e6 / kTicksPerQuarter;
    StreamBytes s;
    s.Event(0, 0x00C0);
    std::vector<std::uint64_t> ticks;
    std::uint64_t tick = 0;
    for (int i = 0; i < kNotes; ++i) {
        const std::uint32_t gap = i ? 100 + std::uint32_t(i * 37 % 53) : 0;
        s.Event(i ? gap - 40 - 6 : 0, kAllSoundOff);
        s.Event(i ? 6 : 0, NoteOn(kKeys[i % 4]));
        s.Event(40, NoteOn(kKeys[i % 4], 0));
        tick += gap;
        ticks.push_back(tick);
    }
    // The change is asked for between notes 249 and 250; it takes effect at the
    // first block from there.
    const double asked = (double(ticks[249]) + 50) * kFramesPerTick0;
    const double change = std::ceil(asked / midi::kSynthBlockFrames) * midi::kSynthBlockFrames;
    const double changeTick = change / kFramesPerTick0;
    auto ideal = [&](std::uint64_t t) {
        return double(t) <= changeTick ? double(t) * kFramesPerTick0 : change + (double(t) - changeTick) * kFramesPerTick1;
    };

    midi::RenderRequest request;
    request.buffer = s.bytes;
    request.ticksPerQuarter = kTicksPerQuarter;
    request.tempo = 500000;
    request.tempoChanges = {{std::int64_t(asked), 350000}};
    request.synth.effects = false;
    const auto attack = KeyAttacks();

    double worst = 0;
    int measured = 0;
    for (auto _ : state) {
        const auto mono = RenderMono(request);
        worst = 0;
        measured = 0;
        for (int i = 0; i < kNotes; ++i) {
            const double expected = ideal(ticks[std::size_t(i)]);
            const long heard = FirstSound(mono, long(expected) - 150);
            if (heard < 0) continue;
            ++measured;
            worst = std::max(worst, std::fabs(double(heard - attack.at(kKeys[i % 4])) - expected));
        }
    }
    state.counters["notes_measured"] = measured;
    state.counters["onset_error_max_frames"] = worst;
    state.counters["onset_error_max_ms"] = worst * 1000 / midi::kSynthSampleRate;
    if (measured != kNotes) state.SkipWithError("not every note could be found in the output");
}
BENCHMARK(BM_OnsetAccuracy)->Unit(benchmark::kMillisecond)->Iterations(3);

// Pulls the synthesiser block by block at real-time pace, as an audio device
// would, while another thread spins; each position callback's arrival is
// compared with its note's time on that clock.
void BM_PositionCallbackLatency(benchmark::State& state) {
    constexpr int kNotes = 300;
    constexpr std::uint32_t kTicksPerQuarter = 96; // at 500000 µs: 229.6875 frames a tick
    StreamBytes s;
    s.Event(0, 0x00C0);
    for (int i = 0; i < kNotes; ++i) {
        s.Event(i ? 1 : 0, NoteOn(60 + i % 12) | kCallback);
        s.Event(1, NoteOn(60 + i % 12, 0));
    }
    std::vector<double> latencies; // |arrival - the note's time|
    std::vector<double> relays;    // arrival - when its block began rendering
    std::vector<double> lateness;  // how late each block was pulled
    for (auto _ : state) {
        latencies.clear();
        relays.clear();
        lateness.clear();
        std::mutex mutex;
        std::vector<std::pair<std::uint32_t, Clock::time_point>> arrivals;
        std::unique_ptr<midi::SynthStream> stream;
        if (midi::SynthStream::Open({.soundfont = {}, .effects = true, .audio = false},
                                    [&](midi::StreamNotice n, std::uint32_t offset) {
                                        const auto now = Clock::now();
                                        std::lock_guard lock(mutex);
                                        if (n == midi::StreamNotice::Position) arrivals.emplace_back(offset, now);
                                    },
                                    stream) != midi::kMidiOk) {
            state.SkipWithError("the synthesiser did not start");
            return;
        }
        stream->SetTimeDivision(kTicksPerQuarter);
        stream->Queue(s.bytes);
        stream->Restart();

        std::atomic<bool> busy{true};
        std::thread spinner([&] {
            volatile std::uint64_t x = 0;
            while (busy.load(std::memory_order_relaxed)) x = x + 1;
        });
        // The audio device's thread, at the priority FluidSynth gives its own
        // audio threads where the system lets it.
        std::vector<Clock::time_point> pulled;
        Clock::time_point start;
        std::thread device([&] {
            sched_param param{};
            param.sched_priority = 60;
            ::pthread_setschedparam(::pthread_self(), SCHED_FIFO, &param);
            std::vector<float> block(2 * midi::kSynthBlockFrames);
            const auto blockTime = std::chrono::duration<double>(double(midi::kSynthBlockFrames) / midi::kSynthSampleRate);
            start = Clock::now();
            for (long j = 0; !stream->Finished(); ++j) {
                const auto due = start + std::chrono::duration_cast<Clock::duration>(blockTime * double(j));
                std::this_thread::sleep_until(due);
                pulled.push_back(Clock::now());
                lateness.push_back(std::chrono::duration<double, std::milli>(pulled.back() - due).count());
                stream->Render(block.data(), midi::kSynthBlockFrames);
            }
        });
        device.join();
        stream->Close();
        busy = false;
        spinner.join();

        // The note of the record at offset 12 + 24 k sounds at frame k * 2 * 229.6875
        // of the stream, whose frame 0 is the first block pulled; the pump that
        // sends it runs while the block nearest that frame is rendered.
        for (const auto& [offset, when] : arrivals) {
            const double frame = double((offset - 12) / 24) * 2 * 229.6875;
            const auto due = start + std::chrono::duration_cast<Clock::duration>(
                                         std::chrono::duration<double>(frame / midi::kSynthSampleRate));
            latencies.push_back(std::fabs(std::chrono::duration<double, std::milli>(when - due).count()));
            const auto block = std::size_t(std::lround(frame / midi::kSynthBlockFrames));
            if (block < pulled.size())
                relays.push_back(std::chrono::duration<double, std::milli>(when - pulled[block]).count());
        }
    }
    std::sort(relays.begin(), relays.end());
    if (!relays.empty()) state.counters["relay_p99_ms"] = relays[relays.size() * 99 / 100];
    // How late the device thread itself woke: what the machine allows at all.
    std::sort(lateness.begin(), lateness.end());
    if (!lateness.empty()) state.counters["pull_late_p99_ms"] = lateness[lateness.size() * 99 / 100];
    std::sort(latencies.begin(), latencies.end());
    if (latencies.size() != std::size_t(kNotes)) {
        state.SkipWithError("a position callback went missing");
        return;
    }
    state.counters["latency_p50_ms"] = latencies[latencies.size() / 2];
    state.counters["latency_p99_ms"] = latencies[latencies.size() * 99 / 100];
    state.counters["latency_max_ms"] = latencies.back();
}
BENCHMARK(BM_PositionCallbackLatency)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// A melody of 240 records (about 104 s) of piano scales, quarters and eighths with rests.
std::unique_ptr<MfcMidiFile> ScaleMelody() {
    auto melody = std::make_unique<MfcMidiFile>();
    melody->Reset();
    melody->ticksPerQuarter = 120;
    melody->SetTempo(500000);
    melody->voice = 1;
    const int scale[] = {0, 2, 4, 5, 7, 9, 11, 12};
    for (int i = 0; i < 240; ++i) {
        const int key = 60 + scale[i % 8];
        melody->events[std::size_t(i)] =
            i % 5 == 4 ? NoteEvent{0, 0, 0, 120, 0, 0} : NoteEvent{0, 0, NoteOnWord(key), std::uint32_t(i % 3 ? 120 : 60), 0, NoteOffWord(key)};
    }
    melody->lastIndex = 239;
    return melody;
}

// Rendering what playback sounds like into a WAV file in memory: start the
// synthesiser, render with reverb and chorus, write 16-bit samples.
void BM_RenderSpeed(benchmark::State& state) {
    const auto melody = ScaleMelody();
    double audioSeconds = 0;
    for (auto _ : state) {
        std::string problem;
        const std::string wav = sound::RenderMelodyWav(*melody, &problem);
        if (wav.empty()) {
            state.SkipWithError(problem.c_str());
            return;
        }
        audioSeconds += double(wav.size() - 44) / 4 / midi::kSynthSampleRate;
        benchmark::DoNotOptimize(wav.data());
    }
    state.counters["x_realtime"] = benchmark::Counter(audioSeconds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderSpeed)->Unit(benchmark::kMillisecond)->UseRealTime();

// What `quavolo-cli render` does: the ring tone rendered twice (to measure,
// then to write), trimmed, normalised and encoded in the format of the
// argument's index in kAudioFormats (Opus also resampled to 48 kHz).
void BM_RingToneExport(benchmark::State& state) {
    const auto melody = ScaleMelody();
    const audiofile::AudioFormatInfo& format = audiofile::kAudioFormats[state.range(0)];
    state.SetLabel(std::string(format.name));
    const sound::RingToneExport ringTone(*melody, {.format = format.format, .channels = 2});
    double melodySeconds = 0; // the records' length at 120 ticks and 0.5 s a quarter
    for (int r = 0; r <= melody->lastIndex; ++r) melodySeconds += melody->events[std::size_t(r)].duration / 240.0;
    double audioSeconds = 0;
    for (auto _ : state) {
        std::stringstream file;
        std::string problem;
        if (ringTone.Write(file, {}, &problem) != sound::ExportResult::kDone) {
            state.SkipWithError(problem.c_str());
            return;
        }
        audioSeconds += melodySeconds;
        benchmark::DoNotOptimize(file.tellp());
    }
    state.counters["x_realtime"] = benchmark::Counter(audioSeconds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RingToneExport)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
