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
    words[1] = static_cast<std::uint32_t>(static_cast<std::int64_t>(Tempo()));
    std::size_t w = 2;
    for (int r = 0; r < count; ++r)
        for (int i = 0; i < NoteEvent::kWords; ++i) words[w++] = events[std::size_t(r)].word(i);
}

std::string MfcMidiFile::CheckWords(const std::vector<std::uint32_t>& image) {
    if (image.size() < 2)
        return "it is too short to be a melody (a melody needs at least 8 bytes)";
    const std::size_t records = (image.size() - 2) / NoteEvent::kWords;
    if (records > std::size_t(kMaxRecords))
        return "it holds " + std::to_string(records) + " notes; a melody holds at most " +
               std::to_string(kMaxRecords);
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
