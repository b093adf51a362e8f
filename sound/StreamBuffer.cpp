#include "sound/StreamBuffer.h"

#include "model/MfcMidiFile.h"
#include "platform/midi/MidiStream.h"

#include <algorithm>
#include <cctype>

namespace qv::sound {
namespace {

constexpr std::uint32_t kMasterVolumeEvent = 0x80000008; // long message, 8 bytes
constexpr std::uint8_t kMasterVolume[8] = {0xF0, 0x7F, 0x7F, 0x04, 0x01, 0x7F, 0x7F, 0xF7};
constexpr std::uint32_t kStartTempoEvent = 0x0107A120;   // tempo, 500000 µs per quarter
constexpr std::uint32_t kProgramChange = 0xC0;           // channel 1

void PutWord(std::vector<std::uint8_t>& bytes, std::size_t& at, std::uint32_t word) {
    for (int i = 0; i < 4; ++i) bytes[at++] = std::uint8_t(word >> (8 * i));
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
    for (int r = 0; r < b.records; ++r) {
        const NoteEvent& record = melody.events[std::size_t(r)];
        for (int w = 0; w < NoteEvent::kWords; ++w)
            PutWord(b.bytes, at, record.word(w) | (w == 2 ? midi::kEventCallback : 0));
    }
    b.length = at;
    return b;
}

} // namespace qv::sound
