#include "model/MfcMidiFile.h"

#include <algorithm>
#include <utility>

namespace qv {

MfcMidiFile::MfcMidiFile() {
    // Room for a full melody up front, so editing and rebuilding allocate nothing.
    notes.Reserve(kMaxRecords);
    positions.reserve(kMaxRecords);
    Reset();
    fromDocument = 0;
}

void MfcMidiFile::Reset() {
    notes.RemoveAll();
    glyphs.RemoveAll();
    notes.AddTail(Note{kDefaultTicksPerQuarter, kBlankDegree, kDefaultBaseOctave, 0});
    selectedLine = -1;
    lineStarts.clear();
    events.fill(NoteEvent{});
    importEvents.fill(ImportEvent{});
    ticksPerQuarter = kDefaultTicksPerQuarter;
    SetTempo(kDefaultTempo);
    LayoutNotation();
    baseOctave = kDefaultBaseOctave;
    channelNoteCounts.fill(0);
    scaleTable = {0, 1, 3, 5, 6, 8, 10, 12};
    lastIndex = 0;
    importCount = 0;
    fromMidi = 0;
    rangeEnd = 1.0f;
    rangeStart = 0.0f;
    beats = 1;
    durationClass = 1;
}

void MfcMidiFile::SetKeyName(std::string name) {
    if (name.size() >= kKeyNameCapacity) name.resize(kKeyNameCapacity - 1);
    keyName = std::move(name);
}

int MfcMidiFile::RightLimit() const {
    return viewWidth > kRightMargin ? viewWidth - kRightMargin : 0;
}

void MfcMidiFile::StoreWords() {
    const int count = RecordCount();
    words.resize(2 + std::size_t(count) * NoteEvent::kWords);
    words[0] = std::uint32_t(ticksPerQuarter);
    // The fraction is cut off; a tempo beyond the word's range (only a loaded
    // word near 2^32 rounds up so far as a float) keeps the largest word rather
    // than wrapping to 0.
    words[1] = std::uint32_t(std::min<std::int64_t>(static_cast<std::int64_t>(Tempo()), 0xFFFFFFFF));
    std::size_t w = 2;
    for (int r = 0; r < count; ++r)
        for (int i = 0; i < NoteEvent::kWords; ++i) words[w++] = events[std::size_t(r)].word(i);
}

namespace {

// A note word as this program writes it: 0, or a short message (status byte 0
// for a rest's words, else a channel message 0x80..0xEF) whose two data bytes
// are at most 127, with the event-type byte 0 (a short event).
bool IsNoteWord(std::uint32_t word) {
    if (word == 0) return true;
    const std::uint32_t status = word & 0xFF;
    const bool statusFits = status == 0 || (status >= 0x80 && status <= 0xEF);
    return statusFits && ((word >> 8) & 0xFF) <= 0x7F && ((word >> 16) & 0xFF) <= 0x7F && (word >> 24) == 0;
}

std::string Hex(std::uint32_t word) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text = "0x";
    for (int shift = 28; shift >= 0; shift -= 4) text += kDigits[(word >> shift) & 0xF];
    return text;
}

} // namespace

std::string MfcMidiFile::CheckWords(const std::vector<std::uint32_t>& image) {
    const std::string notMelody = "not a Quavolo melody file: ";
    if (image.size() < 2) return notMelody + "it is too short (a melody needs at least 8 bytes)";
    const std::size_t records = (image.size() - 2) / NoteEvent::kWords;
    if (records > std::size_t(kMaxRecords))
        return "it holds " + std::to_string(records) + " notes; a melody holds at most " +
               std::to_string(kMaxRecords);
    if (image[0] < 1 || image[0] > kMaxStoredTicksPerQuarter)
        return notMelody + "its time base " + std::to_string(image[0]) + " is not 1 to " +
               std::to_string(kMaxStoredTicksPerQuarter) + " ticks per quarter note";
    if (image[1] == 0) return notMelody + "its tempo is 0";
    for (std::size_t r = 0; r < records; ++r) {
        const std::size_t first = 2 + r * NoteEvent::kWords;
        for (const int i : {2, 5}) {
            const std::uint32_t word = image[first + std::size_t(i)];
            if (!IsNoteWord(word))
                return notMelody + "note " + std::to_string(r + 1) + " holds " + Hex(word) +
                       ", which is no note message";
        }
    }
    return {};
}

bool MfcMidiFile::LoadWords() {
    if (!CheckWords(words).empty()) return false;
    Reset();
    ticksPerQuarter = std::int32_t(words[0]);
    SetTempo(float(words[1]));
    // Whole records become the melody; the words of a trailing incomplete
    // record are kept too, beyond lastIndex, as the image holds them.
    const std::size_t body = words.size() - 2;
    const std::size_t capacity = std::size_t(kMaxRecords) * NoteEvent::kWords;
    for (std::size_t i = 0; i < std::min(body, capacity); ++i)
        events[i / NoteEvent::kWords].setWord(int(i % NoteEvent::kWords), words[2 + i]);
    lastIndex = std::int32_t(body / NoteEvent::kWords) - 1;
    RebuildNotes();
    LayoutNotation();
    return true;
}

} // namespace qv
