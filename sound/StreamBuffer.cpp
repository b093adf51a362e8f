#include "sound/StreamBuffer.h"

#include "model/MfcMidiFile.h"
#include "platform/midi/MidiStream.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace qv::sound {
namespace {

constexpr std::uint32_t kMasterVolumeEvent = 0x80000008; // long message, 8 bytes
constexpr std::uint8_t kMasterVolume[8] = {0xF0, 0x7F, 0x7F, 0x04, 0x01, 0x7F, 0x7F, 0xF7};
constexpr std::uint32_t kStartTempoEvent = 0x0107A120;   // tempo, 500000 µs per quarter
constexpr std::uint32_t kProgramChange = 0xC0;           // channel 1

constexpr std::uint32_t kBufferTempo = 500000;           // µs per quarter, the tempo event's

void PutWord(std::vector<std::uint8_t>& bytes, std::size_t& at, std::uint32_t word) {
    for (int i = 0; i < 4; ++i) bytes[at++] = std::uint8_t(word >> (8 * i));
}

bool Restrikes(int voice) {
    for (const auto& v : kVoicePrograms)
        if (v.voice == voice) return v.restrike;
    return false;
}

// The key a record's note-on word starts.
int OnKey(const NoteEvent& record) { return int((record.noteOn >> 8) & 0xFF); }

// Ticks of silence to put between record and an equal note after it: 0 unless
// both are notes of one key, else kRestrikeGapMicroseconds at the tempo (at
// least a tick), and no more than a quarter of record's length.
std::uint32_t RestrikeGap(const NoteEvent& record, const NoteEvent& next, std::uint32_t gapTicks) {
    if (record.isRest() || next.isRest() || record.key() != OnKey(next)) return 0;
    return std::min(gapTicks, record.duration / 4);
}

} // namespace

int ProgramForVoice(int voice) {
    for (const auto& v : kVoicePrograms)
        if (v.voice == voice) return v.program;
    return kFallbackProgram;
}

std::optional<int> ParseVoice(std::string_view text) {
    for (const auto& v : kVoicePrograms) {
        if (text.size() == 1 && text[0] == char('0' + v.voice)) return v.voice;
        if (std::equal(text.begin(), text.end(), v.name.begin(), v.name.end(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
            }))
            return v.voice;
    }
    return std::nullopt;
}

std::uint32_t StreamTempo(float tempo) {
    return tempo >= 1.0f && tempo < 4294967296.0f ? std::uint32_t(tempo) : 0;
}

StreamBuffer BuildStreamBuffer(const MfcMidiFile& melody) {
    StreamBuffer b;
    b.bytes.assign(kStreamBufferBytes, 0);
    b.records = std::clamp(melody.lastIndex + 1, 0, kMaxStreamRecords);
    std::size_t at = 0;
    PutWord(b.bytes, at, 0);
    PutWord(b.bytes, at, 0);
    PutWord(b.bytes, at, kMasterVolumeEvent);
    for (const std::uint8_t byte : kMasterVolume) b.bytes[at++] = byte;
    PutWord(b.bytes, at, 0);
    PutWord(b.bytes, at, 0);
    PutWord(b.bytes, at, kStartTempoEvent);
    PutWord(b.bytes, at, 0);
    PutWord(b.bytes, at, 0);
    PutWord(b.bytes, at, kProgramChange | std::uint32_t(ProgramForVoice(melody.voice)) << 8);
    const bool restrike = Restrikes(melody.voice);
    std::uint32_t gapTicks = 0;
    if (restrike) {
        const std::uint32_t tempo = StreamTempo(melody.Tempo());
        const double ticks = double(kRestrikeGapMicroseconds) * double(melody.ticksPerQuarter) /
                             double(tempo != 0 ? tempo : kBufferTempo);
        gapTicks = std::uint32_t(std::clamp(std::lround(ticks), 1L, 0x7FFFFFFFL));
    }
    std::uint32_t carried = 0; // ticks the record before gave up, to wait before this one
    for (int r = 0; r < b.records; ++r) {
        NoteEvent record = melody.events[std::size_t(r)];
        if (restrike) {
            record.onDelta += carried;
            carried = r + 1 < b.records ? RestrikeGap(record, melody.events[std::size_t(r + 1)], gapTicks) : 0;
            record.duration -= carried;
        }
        for (int w = 0; w < NoteEvent::kWords; ++w)
            PutWord(b.bytes, at, record.word(w) | (w == 2 ? midi::kEventCallback : 0));
    }
    b.length = at;
    return b;
}

} // namespace qv::sound
