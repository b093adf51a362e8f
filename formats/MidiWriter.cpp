#include "formats/MidiWriter.h"

#include "model/MfcMidiFile.h"
#include "platform/files/AtomicFile.h"

#include <algorithm>
#include <cmath>
#include <ostream>

namespace qv::formats {
namespace {

constexpr std::uint8_t kProgram = 16;       // the program every written file selects
constexpr std::uint8_t kVelocity = 100;
constexpr std::uint32_t kMaxTempo = 0xFFFFFF; // microseconds per quarter in 24 bits
constexpr std::uint32_t kMaxDivision = 0x7FFF;  // ticks per quarter; bit 15 would mean SMPTE time
constexpr std::uint32_t kMaxDelta = 0x0FFFFFFF; // the largest variable-length number

void PutBigEndian(std::string& out, std::uint32_t value, int bytes) {
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) out.push_back(char((value >> shift) & 0xFF));
}

// A variable-length number: 7-bit groups, most significant first, every byte
// but the last with bit 7 set.
void PutVariableLength(std::string& out, std::uint32_t value) {
    char groups[4];
    int n = 0;
    do {
        groups[n++] = char(value & 0x7F);
        value >>= 7;
    } while (value != 0 && n < 4);
    while (n > 1) out.push_back(char(groups[--n] | 0x80));
    out.push_back(groups[0]);
}

} // namespace

std::string MidiFileBytes(const MfcMidiFile& melody, MidiWriteNotes* notes) {
    const auto note = [&](std::string text) {
        if (notes) notes->push_back(std::move(text));
    };

    std::uint32_t division = std::uint32_t(std::max(melody.ticksPerQuarter, 1));
    if (melody.ticksPerQuarter < 1 || division > kMaxDivision) {
        division = std::min(division, kMaxDivision);
        note("The time base of " + std::to_string(melody.ticksPerQuarter) + " ticks per quarter note does not fit a "
             "MIDI file; it was written as " + std::to_string(division) + ".");
    }
    const double tempoValue = std::isfinite(melody.Tempo()) ? std::trunc(double(melody.Tempo())) : 0.0;
    const auto tempo = std::uint32_t(std::clamp(tempoValue, 1.0, double(kMaxTempo)));
    if (tempoValue != double(tempo))
        note("The tempo of " + std::to_string(std::int64_t(tempoValue)) + " microseconds per quarter note does not "
             "fit a MIDI file; it was written as " + std::to_string(tempo) + ".");

    std::string track;
    track.reserve(32 + std::size_t(melody.RecordCount()) * 10);
    track += std::string("\x00\xFF\x51\x03", 4);
    PutBigEndian(track, tempo, 3);
    track += std::string("\x00\xC0", 2);
    track.push_back(char(kProgram));

    std::uint64_t restTicks = 0; // rests since the last note
    bool clampedDelta = false;
    const auto putDelta = [&](std::uint64_t ticks) {
        if (ticks > kMaxDelta) clampedDelta = true;
        PutVariableLength(track, std::uint32_t(std::min<std::uint64_t>(ticks, kMaxDelta)));
    };
    for (int r = 0; r < melody.RecordCount(); ++r) {
        const NoteEvent& record = melody.events[std::size_t(r)];
        const int key = int((record.noteOff >> 8) & 0xFF);
        // Key 0 is a rest; a key byte above 127 is no note at all and counts
        // as a rest too, rather than corrupting the file.
        if (key == 0 || key > 127) {
            restTicks += record.duration;
            continue;
        }
        putDelta(restTicks);
        track += {char(0x90), char(key), char(kVelocity)};
        putDelta(record.duration);
        track += {char(0x80), char(key), char(kVelocity)};
        restTicks = 0;
    }
    track += std::string("\x00\xFF\x2F\x00", 4);
    if (clampedDelta) note("A note or rest longer than a MIDI file can hold was shortened.");

    std::string file = "MThd";
    PutBigEndian(file, 6, 4);
    PutBigEndian(file, 0, 2); // format 0
    PutBigEndian(file, 1, 2); // one track
    PutBigEndian(file, division, 2);
    file += "MTrk";
    PutBigEndian(file, std::uint32_t(track.size()), 4);
    file += track;
    return file;
}

std::string WriteMidiFile(const MfcMidiFile& melody, const std::string& path, MidiWriteNotes* notes) {
    const std::string bytes = MidiFileBytes(melody, notes);
    return files::WriteAtomically(path, [&](std::ostream& out) {
        out << bytes;
        return true;
    });
}

} // namespace qv::formats
