// Import MIDI of a large file: the counting pass and the channel's pass.

#include "formats/MidiImport.h"
#include "model/MfcMidiFile.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

void PutVlq(std::string& out, std::uint32_t value) {
    // The low seven bits form the last byte, and each higher group goes in front with its top bit
    // set. For example, 200 gives 0x81 0x48.
    std::string groups(1, char(value & 0x7F));
    while (value >>= 7) groups.insert(groups.begin(), char((value & 0x7F) | 0x80));
    out += groups;
}

void PutU32(std::string& out, std::uint32_t v) {
    // Writes most significant byte first, as the chunk length fields require.
    for (int s = 24; s >= 0; s -= 8) out.push_back(char((v >> s) & 0xFF));
}

// A format-1 file of about `bytes` bytes: eight tracks on channels 1..8 of
// notes with running status, a few controllers between them.
std::string LargeMidiFile(std::size_t bytes) {
    const int tracks = 8;
    std::string file = "MThd";
    PutU32(file, 6);
    // Header data: format 1, the track count, and a division of 120 ticks per quarter note.
    file += {0, 1, 0, char(tracks), 0, char(120)};
    for (int t = 0; t < tracks; ++t) {
        std::string body;
        body.push_back(char(0));
        // After this first note-on for channel t+1, running status lets the following events leave
        // out their status byte.
        body.push_back(char(0x90 + t));
        body += {char(60), char(100)};
        // The loop stops once the body reaches its share of the target size, so the file ends
        // slightly above the requested size.
        for (std::size_t i = 0; body.size() < bytes / tracks; ++i) {
            const int key = 48 + int(i * 7 % 36);
            PutVlq(body, 60);
            body += {char(key), char(0)}; // running status: note-on of velocity 0
            PutVlq(body, 0);
            body += {char(key + 1), char(90)};
            if (i % 16 == 0) {
                PutVlq(body, 0);
                // A controller message replaces the running status, so the next note restates the
                // note-on status byte.
                body += {char(0xB0 + t), char(7), char(100)};
                PutVlq(body, 0);
                body.push_back(char(0x90 + t));
                body += {char(key), char(0)};
            }
        }
        // End-of-track meta event.
        body += std::string("\x00\xFF\x2F\x00", 4);
        file += "MTrk";
        PutU32(file, std::uint32_t(body.size()));
        file += body;
    }
    return file;
}

void BM_ImportMidiFile(benchmark::State& state) {
    // The argument is in KiB, so Arg(1024) builds a file of about 1 MiB.
    const std::string bytes = LargeMidiFile(std::size_t(state.range(0)) << 10);
    const std::string path = "/tmp/quavolo-import-bench-" + std::to_string(::getpid()) + ".mid";
    std::ofstream(path, std::ios::binary) << bytes;
    auto melody = std::make_unique<qv::MfcMidiFile>();
    for (auto _ : state) {
        benchmark::DoNotOptimize(qv::formats::ImportMidiFile(*melody, path));
        benchmark::DoNotOptimize(melody->lastIndex);
    }
    // Each byte is counted twice because the import reads the file twice: a counting pass and then
    // the channel's pass.
    state.SetBytesProcessed(state.iterations() * std::int64_t(bytes.size()) * 2); // two passes
    state.counters["records"] = melody->lastIndex + 1;
    std::remove(path.c_str());
}
BENCHMARK(BM_ImportMidiFile)->Arg(1024)->Unit(benchmark::kMillisecond);

} // namespace
