// Reading a large MIDI file from memory: bytes per second through the reader.

#include "platform/midifile/MidiReader.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

void PutU32(Bytes& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(std::uint8_t(v >> shift));
}

// Groups are collected lowest first and written highest first, with the top bit set on every byte
// but the last. For example, 320 gives 0x82 0x40. Five groups are enough for 32 bits.
void PutVlq(Bytes& out, std::uint32_t v) {
    std::uint8_t groups[5];
    int n = 0;
    do {
        groups[n++] = std::uint8_t(v & 0x7F);
        v >>= 7;
    } while (v != 0);
    while (n > 1) out.push_back(groups[--n] | 0x80);
    out.push_back(groups[0]);
}

// The meta event is laid out as the delta, 0xFF, the type, the data length as a variable-length
// number, then the data.
void PutMeta(Bytes& out, std::uint32_t delta, std::uint8_t type, const std::string& data) {
    PutVlq(out, delta);
    out.insert(out.end(), {0xFF, type});
    PutVlq(out, std::uint32_t(data.size()));
    out.insert(out.end(), data.begin(), data.end());
}

// A format 1 file of about 4 MB: a tempo track and 15 instrument tracks of
// notes under running status, with controllers, pitch bends, program changes
// and now and then a text event (which ends the running status).
Bytes LargeFile() {
    constexpr int kTracks = 16;
    constexpr int kNotesPerTrack = 40000;
    // Header: format 1, 16 tracks, and a division of 0x01E0, which is 480 ticks per quarter note.
    Bytes file{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, kTracks, 0x01, 0xE0};
    for (int t = 0; t < kTracks; ++t) {
        Bytes track;
        PutMeta(track, 0, 0x03, "Track " + std::to_string(t));
        if (t == 0) {
            PutMeta(track, 0, 0x58, std::string("\x04\x02\x18\x08", 4));
            PutMeta(track, 0, 0x59, std::string("\xFD\x01", 2));
            // The tempo events are 1920 ticks apart, which is four quarter notes at the header's
            // 480 ticks each.
            for (int bar = 0; bar < 2000; ++bar) PutMeta(track, 1920, 0x51, std::string("\x07\xA1\x20", 3));
        } else {
            const std::uint8_t channel = std::uint8_t((t - 1) & 0x0F);
            // A program change on the track's channel; tracks 1 to 15 use channels 0 to 14.
            track.insert(track.end(), {0x00, std::uint8_t(0xC0 | channel), std::uint8_t(t * 7 % 128)});
            for (int n = 0; n < kNotesPerTrack; ++n) {
                const std::uint8_t key = std::uint8_t(36 + (n * 7 + t) % 48);
                // On every 64th note a text meta event ends the running status, so the note-on
                // status byte is written again.
                if (n % 64 == 0) {
                    PutMeta(track, 0, 0x01, "verse");
                    track.insert(track.end(), {0x00, std::uint8_t(0x90 | channel), key, 0x64});
                } else {
                    track.insert(track.end(), {0x00, key, 0x64}); // running note-on
                }
                // The deltas cycle through 120, 320 and 520. 120 fits in one byte; 320 and 520
                // take two.
                PutVlq(track, 120 + std::uint32_t(n % 3) * 200); // one or two delta bytes
                // A note-on with velocity 0 stands in for a note-off under running status.
                track.insert(track.end(), {key, 0x00});          // running note-on, velocity 0
                if (n % 16 == 0) {
                    // The controller and pitch-bend messages change the running status, so the
                    // note-on status must be restated before the next key.
                    track.insert(track.end(), {0x00, std::uint8_t(0xB0 | channel), 0x07, std::uint8_t(n % 128)});
                    track.insert(track.end(), {0x00, std::uint8_t(0xE0 | channel), 0x00, 0x40});
                    track.insert(track.end(), {0x00, std::uint8_t(0x90 | channel)}); // back to notes
                    track.insert(track.end(), {key, 0x00});
                }
            }
        }
        // End-of-track meta event.
        track.insert(track.end(), {0x00, 0xFF, 0x2F, 0x00});
        file.insert(file.end(), {'M', 'T', 'r', 'k'});
        PutU32(file, std::uint32_t(track.size()));
        file.insert(file.end(), track.begin(), track.end());
    }
    return file;
}

int CountChannelEvent(qv::midifile::MidiReader* r) {
    // user points to the benchmark's counter, and each channel event adds one to it.
    ++*static_cast<std::int64_t*>(r->user);
    return 0;
}

int Ignore(qv::midifile::MidiReader*) {
    return 0;
}

void BM_ReadFromMemory(benchmark::State& state) {
    const Bytes file = LargeFile();
    // The count accumulates over all iterations, so SetItemsProcessed receives the total for the
    // whole run.
    std::int64_t events = 0;
    for (auto _ : state) {
        // Each iteration starts from a newly constructed reader pointed at the start of the same
        // buffer.
        qv::midifile::MidiReader r;
        r.data = file.data();
        r.size = file.size();
        r.user = &events;
        r.onChannelEvent = CountChannelEvent;
        r.onText = Ignore;
        r.onTempo = Ignore;
        if (qv::midifile::MidiReadFile2(&r) != qv::midifile::kMidiOk) state.SkipWithError("the file did not read");
    }
    benchmark::DoNotOptimize(events);
    // Throughput counts the whole file once per iteration.
    state.SetBytesProcessed(state.iterations() * std::int64_t(file.size()));
    state.SetItemsProcessed(events);
    // The counter reports the file's size in decimal megabytes.
    state.counters["file_MB"] = double(file.size()) / 1e6;
}
BENCHMARK(BM_ReadFromMemory)->Unit(benchmark::kMillisecond);

} // namespace
