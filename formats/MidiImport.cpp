#include "formats/MidiImport.h"

#include "model/MfcMidiFile.h"
#include "platform/midifile/MidiReader.h"

#include <algorithm>
#include <array>
#include <memory>
#include <utility>
#include <string_view>

namespace qv::formats {
namespace {

using midifile::MidiReader;

// Key names by sharps (positive) or flats (negative), -7..7.
constexpr std::array<std::string_view, 15> kKeyNames = {
    "Cb", "Gb", "Db", "Ab", "Eb", "Bb", " F", " C", " G", " D", " A", " E", " B", "F#", "C#",
};

// What a read fills: the melody, and the part when one is chosen.
struct ReadContext {
    MfcMidiFile* melody;
    const PartChoice* part; // nullptr: every track of melody.currentChannel
};

ReadContext& ContextOf(MidiReader* r) { return *static_cast<ReadContext*>(r->user); }
MfcMidiFile& MelodyOf(MidiReader* r) { return *ContextOf(r).melody; }

int OnHeader(MidiReader* r) {
    MfcMidiFile& m = MelodyOf(r);
    m.ticksPerQuarter = r->division;
    m.sawNoteOff = 0;
    return 0;
}

int OnChannelEvent(MidiReader* r) {
    MfcMidiFile& m = MelodyOf(r);
    const int channel = r->status & 0x0F;
    if (channel != m.currentChannel - 1 || r->channelNumber > 16) return 0;
    if (const PartChoice* part = ContextOf(r).part; part && int(r->track) + 1 != part->track) return 0;
    const int type = r->status & 0xF0;
    if (type != 0x80 && type != 0x90) return 0;
    if (m.importCount >= MfcMidiFile::kMaxImportEvents) return 0;
    m.importEvents[std::size_t(m.importCount++)] =
        ImportEvent{std::int32_t(r->time), r->data1, r->data2, type == 0x90 ? 1 : 0};
    if (type == 0x80) m.sawNoteOff = 1;
    return 0;
}

int OnKeySignature(MidiReader* r) {
    const int sharps = std::clamp(int(r->keySharps), -7, 7);
    MelodyOf(r).SetKeyName(std::string(kKeyNames[std::size_t(sharps + 7)]) + (r->keyMinor ? "Minor" : "Major"));
    return 0;
}

int OnTempo(MidiReader* r) {
    MelodyOf(r).SetTempo(float(r->tempo));
    return 0;
}

bool HoldsNote(const MfcMidiFile& m) {
    for (int r = 0; r < m.RecordCount(); ++r)
        if (!m.events[std::size_t(r)].isRest()) return true;
    return false;
}

// The records just built become the melody's notes, words and layout.
void TakeBuiltRecords(MfcMidiFile& m, bool cut) {
    m.importCut = cut ? 1 : 0;
    m.RebuildNotes();
    m.StoreWords();
    m.LayoutNotation();
    m.fromMidi = 1;
}

int OnTrackEnd(MidiReader* r) {
    MfcMidiFile& m = MelodyOf(r);
    if (const PartChoice* part = ContextOf(r).part) {
        // A chosen part is built from its own track, however few its events.
        if (int(r->track) + 1 == part->track && m.importCount > 0)
            TakeBuiltRecords(m, BuildRecordsFromImport(m, BuildRules{part->chord, true}));
        m.importCount = 0;
        return 0;
    }
    if (m.importCount > kMinTrackEvents) {
        // A later track that builds no note (a few stray events, say) must
        // not replace the melody an earlier track built.
        std::unique_ptr<MfcMidiFile::Records> earlier;
        const int earlierLast = m.lastIndex;
        if (HoldsNote(m)) earlier = std::make_unique<MfcMidiFile::Records>(m.events);
        const bool cut = BuildRecordsFromImport(m);
        if (earlier && !HoldsNote(m)) {
            m.events = *earlier;
            m.lastIndex = earlierLast;
        } else {
            TakeBuiltRecords(m, cut);
        }
    }
    m.importCount = 0;
    return 0;
}

int Ignore(MidiReader*) { return 0; }

// Every channel event counts for its channel, whatever its kind.
int CountEvent(MidiReader* r) {
    ++(*static_cast<MidiImport::ChannelCounts*>(r->user))[std::size_t(r->status & 0x0F)];
    return 0;
}

int Read(MfcMidiFile& m, const std::string& path, const std::string& bytes, const PartChoice* part) {
    m.lastIndex = 0;
    m.keyName.clear();
    m.notes.RemoveAll();
    m.words.clear();
    m.events.fill(NoteEvent{});
    m.importEvents.fill(ImportEvent{});
    m.importCount = 0;
    m.importCut = 0;

    ReadContext context{&m, part};
    MidiReader reader;
    reader.fileName = path.c_str();
    reader.data = reinterpret_cast<const std::uint8_t*>(bytes.data()); // never null: memory, not the disk
    reader.size = bytes.size();
    reader.user = &context;
    reader.onHeader = OnHeader;
    reader.onChannelEvent = OnChannelEvent;
    reader.onText = Ignore;
    reader.onTimeSignature = Ignore;
    reader.onKeySignature = OnKeySignature;
    reader.onTempo = OnTempo;
    reader.onSmpteOffset = Ignore;
    reader.onTrackEnd = OnTrackEnd;
    // A damaged file keeps what was read before the damage.
    const int error = midifile::MidiReadFile2(&reader);
    m.importCount = 0;
    m.fromMidi = 1;
    // Nothing built: the display forms must not go on showing the notes that
    // were emptied above (the editor then says the channel cannot be read).
    if (m.notes.IsEmpty()) m.LayoutNotation();
    return error;
}

} // namespace

int MidiImport::Open(const std::string& path) {
    std::string bytes;
    const files::ReadProblem problem = files::ReadFileBytes(path, midifile::kMaxMidiFileSize, bytes);
    int systemError = 0;
    const int error = midifile::MidiLoadError(problem, systemError);
    if (error == midifile::kMidiOk) return OpenBytes(std::move(bytes), path);
    Clear();
    path_ = path;
    error_ = error;
    systemError_ = systemError;
    readProblem_ = problem;
    return error_;
}

int MidiImport::OpenBytes(std::string bytes, const std::string& path) {
    Clear();
    path_ = path;
    bytes_ = std::make_shared<const std::string>(std::move(bytes));
    error_ = Count();
    open_ = error_ != midifile::kMidiCannotOpen && error_ != midifile::kMidiTooLarge &&
            error_ != midifile::kMidiNotMidi;
    if (!open_) bytes_.reset();
    else tracks_ = ReadTrackTable(Bytes());
    return error_;
}

void MidiImport::Clear() { *this = MidiImport(); }

const std::string& MidiImport::Bytes() const {
    static const std::string kNone;
    return bytes_ ? *bytes_ : kNone;
}

void MidiImport::ForgetFile() {
    const int start = rangeStart_, end = rangeEnd_, speed = appliedSpeed_;
    Clear();
    rangeStart_ = start;
    rangeEnd_ = end;
    appliedSpeed_ = speed;
}

int MidiImport::Count() {
    counts_.fill(0);
    midifile::MidiReader reader;
    const std::string& bytes = Bytes();
    reader.data = reinterpret_cast<const std::uint8_t*>(bytes.data()); // never null, even when empty
    reader.size = bytes.size();
    reader.user = &counts_;
    reader.onChannelEvent = CountEvent;
    return midifile::MidiReadFile2(&reader);
}

std::string MidiImport::ErrorText() const {
    char text[200];
    midifile::MidiReader reader;
    reader.systemError = systemError_;
    midifile::MidiGetErr(&reader, text, int(sizeof text), error_);
    return text;
}

MidiImport::ChannelCounts MidiImport::UsableChannelCounts() const {
    ChannelCounts usable = counts_;
    for (std::size_t c = 0; c < usable.size(); ++c) {
        const int threshold = c == 0 ? kChannelOneThreshold : kOtherChannelThreshold;
        if (usable[c] < threshold) usable[c] = 0;
    }
    return usable;
}

int MidiImport::FirstUsableChannel() const {
    const ChannelCounts usable = UsableChannelCounts();
    const auto first = std::find_if(usable.begin(), usable.end(), [](int n) { return n != 0; });
    return int(first - usable.begin()) + 1; // kNoChannel when none
}

void MidiImport::SetRange(int start, int end) {
    rangeStart_ = start;
    rangeEnd_ = end;
}

int MidiImport::Import(MfcMidiFile& melody) {
    melody.fromDocument = 0;
    melody.Reset();
    const ChannelCounts usable = UsableChannelCounts();
    std::copy(usable.begin(), usable.end(), melody.channelNoteCounts.begin());
    melody.currentChannel = FirstUsableChannel();
    return Build(melody);
}

int MidiImport::Build(MfcMidiFile& melody) {
    appliedSpeed_ = 1;
    if (part_) return BuildPartInto(melody, *part_);
    SetRangeOf(melody);
    Read(melody, path_, Bytes(), nullptr);
    return error_;
}

int MidiImport::ImportPart(MfcMidiFile& melody, const PartChoice& part) {
    ChoosePart(part);
    return Import(melody);
}

int MidiImport::BuildPartInto(MfcMidiFile& melody, const PartChoice& part) const {
    SetRangeOf(melody);
    melody.currentChannel = part.channel;
    Read(melody, path_, Bytes(), &part);
    return error_;
}

void MidiImport::SetRangeOf(MfcMidiFile& melody) const {
    melody.rangeStart = std::max(float(rangeStart_) / kRangeSteps, 0.0f);
    melody.rangeEnd = std::min(float(rangeEnd_) / kRangeSteps, 1.0f);
}

int MidiImport::ApplySpeed(MfcMidiFile& melody, int selection) {
    appliedSpeed_ = ApplyImportSpeed(melody, appliedSpeed_, selection);
    return appliedSpeed_;
}

int ImportMidiFile(MfcMidiFile& melody, const std::string& path) {
    MidiImport import;
    const int error = import.Open(path);
    return import.IsOpen() ? import.Import(melody) : error;
}

int RebuildFromSource(MfcMidiFile& melody, MidiImport* import) {
    if (import && import->IsOpen()) return import->Build(melody);
    if (melody.fromDocument) {
        melody.LoadWords();
    } else if (melody.lastIndex > 1) {
        melody.RebuildNotes();
        melody.LayoutNotation();
    }
    return 0;
}

std::string MidiErrorText(int error) {
    char text[80];
    midifile::MidiReader reader;
    midifile::MidiGetErr(&reader, text, int(sizeof text), error);
    return text;
}

int ApplyImportSpeed(MfcMidiFile& melody, int appliedSpeed, int selection) {
    if (!melody.fromMidi || selection == appliedSpeed) return appliedSpeed;
    if (selection == 0) melody.ticksPerQuarter /= 2;
    else melody.ticksPerQuarter *= 2;
    melody.RebuildNotes();
    melody.StoreWords();
    melody.LayoutNotation();
    return selection;
}

bool BuildRecordsFromImport(MfcMidiFile& m, BuildRules rules) {
    const int n = m.importCount;
    const int quarter = m.ticksPerQuarter;
    const int longest = 4 * quarter;
    const int shortest = quarter / 8;
    const bool byKind = m.sawNoteOff != 0;
    const auto& e = m.importEvents;
    const auto entry = [&](int k) -> ImportEvent& { return m.importEvents[std::size_t(k)]; };
    const auto isOn = [&](int k) { return byKind ? e[std::size_t(k)].kind == 1 : e[std::size_t(k)].velocity != 0; };
    const auto store = [&](std::uint32_t on, int ticks, std::uint32_t off) {
        if (m.lastIndex >= MfcMidiFile::kMaxRecords) return false;
        m.events[std::size_t(m.lastIndex)] = NoteEvent{0, 0, on, std::uint32_t(ticks), 0, off};
        return true;
    };

    int i = int(float(n) * m.rangeStart);
    while (i < n && !isOn(i)) ++i;
    m.lastIndex = 0;
    const int end = int(float(n) * m.rangeEnd - 3.0f);
    int j = 1; // where the scan for the next note-on starts, from i
    // The last note stored, while it is the last record: where, and when it began.
    int noteRecord = -1;
    std::int64_t noteStart = 0;

    for (; i < end && m.lastIndex < MfcMidiFile::kMaxRecords; ++i) {
        const ImportEvent& current = e[std::size_t(i)];
        if (isOn(i)) {
            // Of near-simultaneous notes the chord rule's survives: the
            // highest (the lowest) moves on to the next entry, the later one
            // stays there.
            if (i + 1 < n && isOn(i + 1) && e[std::size_t(i + 1)].time - current.time < 5) {
                if (rules.chord == ChordRule::kLatest) continue;
                const int sign = rules.chord == ChordRule::kHighest ? 1 : -1;
                const int nextKey = sign * e[std::size_t(i + 1)].key;
                const int key = sign * current.key;
                if (nextKey > key || (!byKind && nextKey == key)) continue;
                if (nextKey < key) {
                    entry(i + 1) = current;
                    continue;
                }
            }
            while (i + j < n && !isOn(i + j)) ++j;
            if (i + j >= n) break; // no later note-on was collected
            const auto duration = std::min<std::int64_t>(std::int64_t(e[std::size_t(i + j)].time) - current.time, longest);
            if (duration < 0) { // times running backwards end the track
                ++m.lastIndex;
                break;
            }
            if (duration < shortest) continue; // too short; the scan keeps its place
            store(NoteOnWord(current.key), int(duration), NoteOffWord(current.key));
            noteRecord = m.lastIndex;
            noteStart = current.time;
            ++m.lastIndex;
            j = 1;
        } else {
            if ((i + 1 < n && !isOn(i + 1)) || (i > 0 && current.time == e[std::size_t(i - 1)].time)) continue;
            if (i + 1 >= n || quarter <= 0) continue;
            auto gap = std::int64_t(e[std::size_t(i + 1)].time) - current.time;
            // Only gaps of whole thirty-seconds are rests, unless gaps are
            // rounded to them (halves up).
            if (rules.roundRests && gap > 0) gap = (16 * gap + quarter) / (2 * quarter) * quarter / 8;
            if (gap == 0 || (!rules.roundRests && (8 * gap) % quarter != 0)) continue;
            if (rules.roundRests && noteRecord == m.lastIndex - 1) {
                // The note before sounds until the rest begins, so that note
                // and rest together last until the next note, as the part
                // plays. (The channel import's own rule adds the rest on top.)
                const std::int64_t sounding = std::int64_t(e[std::size_t(i + 1)].time) - gap - noteStart;
                if (sounding < shortest) continue; // no room for a rest: the note keeps it all
                m.events[std::size_t(noteRecord)].duration = std::uint32_t(std::min<std::int64_t>(sounding, longest));
            }
            gap = std::min<std::int64_t>(gap, longest);
            if (gap < shortest) continue;
            store(0, int(gap), 0);
            noteRecord = -1;
            ++m.lastIndex;
        }
    }

    const bool cut = m.lastIndex >= MfcMidiFile::kMaxRecords && i < end;

    // The note before the last two collected events closes the melody.
    // Only collected events count: a track that ends early gets no stray note.
    bool closed = false;
    if (i + 2 < n && m.lastIndex < MfcMidiFile::kMaxRecords) {
        const int key = e[std::size_t(i + 2)].key;
        const auto duration =
            std::min<std::int64_t>(std::int64_t(e[std::size_t(i + 2)].time) - e[std::size_t(i + 1)].time, longest);
        if (duration > 0) closed = store(NoteOnWord(key), int(duration), NoteOffWord(key));
    }
    if (!closed && m.lastIndex < MfcMidiFile::kMaxRecords) {
        m.events[std::size_t(m.lastIndex)] = NoteEvent{};
        m.lastIndex = std::max(m.lastIndex - 1, 0);
    }
    m.lastIndex = std::min(m.lastIndex, MfcMidiFile::kMaxRecords - 1);
    return cut;
}

namespace {
constexpr std::pair<ChordRule, std::string_view> kChordRuleNames[] = {
    {ChordRule::kHighest, "highest"},
    {ChordRule::kLowest, "lowest"},
    {ChordRule::kLatest, "latest"},
};
} // namespace

std::optional<ChordRule> ParseChordRule(std::string_view text) {
    for (const auto& [rule, name] : kChordRuleNames)
        if (name == text) return rule;
    return std::nullopt;
}

std::string_view ChordRuleName(ChordRule rule) {
    for (const auto& [known, name] : kChordRuleNames)
        if (known == rule) return name;
    return {};
}

bool IsDamage(int error) {
    return error != midifile::kMidiOk && error != midifile::kMidiCannotOpen && error != midifile::kMidiTooLarge &&
           error != midifile::kMidiNotMidi && error != midifile::kMidiStopped && error != midifile::kMidiNoFile;
}

std::string DamageText(int error) {
    constexpr std::string_view kReaderPrefix = "damaged MIDI file: ";
    std::string reason = MidiErrorText(error);
    if (reason.starts_with(kReaderPrefix)) reason.erase(0, kReaderPrefix.size());
    return "This MIDI file is damaged: " + reason;
}

} // namespace qv::formats
