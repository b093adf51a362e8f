#pragma once
// Importing one channel of a standard MIDI file as a monophonic melody.
//
// A MidiImport holds one file: Open reads its bytes from the disk once and
// counts the events of every channel; from then on every build (another
// channel, another range, the first import) reads those bytes in memory. A
// build collects the note events of each track on the channel and, at the
// track's end, turns them into records: a note lasts until the next note-on,
// of near-simultaneous notes the highest wins, and a gap after a note-off that
// is a whole number of thirty-seconds becomes a rest. The last track with
// more than 20 events on the channel gives the melody.
//
// A part of the file (one track's notes on one channel, see MidiTracks.h) can
// be chosen instead: builds then take that track alone, whatever its event
// count, with a chord rule of its own, and a gap after a note-off becomes a
// rest of the nearest whole number of thirty-seconds.
//
// RebuildFromSource is the one way a melody is made again from where it came
// from: the import, the document's words, or its own records.

#include "formats/MidiTracks.h"
#include "platform/files/ReadFile.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace qv {
class MfcMidiFile;
}

namespace qv::formats {

// A channel's events are kept when they reach these counts.
constexpr int kChannelOneThreshold = 10;
constexpr int kOtherChannelThreshold = 20;
// A track gives a melody when it has more than this many events on the channel.
constexpr int kMinTrackEvents = 20;
// The import range is given in 526ths of the events.
constexpr int kRangeSteps = 526;
// currentChannel when no channel is usable.
constexpr int kNoChannel = 17;

// Which of near-simultaneous notes (less than 5 ticks apart) a build keeps:
// the highest (the import's own rule), the lowest, or the one that comes last.
enum class ChordRule { kHighest, kLowest, kLatest };
// "highest", "lowest", "latest"; nullopt for any other text.
std::optional<ChordRule> ParseChordRule(std::string_view text);
std::string_view ChordRuleName(ChordRule rule);

// One part of the file to import alone.
struct PartChoice {
    int track = 1;   // 1.. (the first track chunk is 1)
    int channel = 1; // 1..16
    ChordRule chord = ChordRule::kHighest;
    friend bool operator==(const PartChoice&, const PartChoice&) = default;
};

// How BuildRecordsFromImport turns the collected events into records.
struct BuildRules {
    ChordRule chord = ChordRule::kHighest;
    // false: a gap after a note-off is a rest only when it is a whole number
    // of thirty-seconds; true: every gap becomes a rest of the nearest whole
    // number of thirty-seconds (none when that is 0).
    bool roundRests = false;
};

// One MIDI file being imported, and the choices made on it. Not thread-safe;
// the editor keeps one on its user-interface thread. Copies are cheap: they
// share the file's bytes, which never change once read.
class MidiImport {
public:
    using ChannelCounts = std::array<int, 16>;

    // Reads the file at path (the only time the disk is read) and counts the
    // events of every channel. Returns the reader's error number: kMidiOk for
    // a file read whole; kMidiCannotOpen, kMidiTooLarge or kMidiNotMidi for a
    // file that cannot be imported at all (nothing is held then, see
    // CanImport); any other number for a damaged file, of which what comes
    // before the damage is imported. The range and speed start afresh.
    int Open(const std::string& path);
    // The same for a file's bytes already in memory; path only names it.
    int OpenBytes(std::string bytes, const std::string& path = {});
    // Holds no file any more (as after New): the range and speed too start afresh.
    void Clear();
    // Lets the file go but keeps the range and the speed choice: the melody
    // now comes from elsewhere (a document).
    void ForgetFile();

    // Whether a file is held: Open found one that can be imported (even a
    // damaged one).
    bool IsOpen() const { return open_; }
    const std::string& Path() const { return path_; }
    // The bytes held, and who holds them: copies of one import share them.
    std::size_t FileSize() const { return bytes_ ? bytes_->size() : 0; }
    const void* FileIdentity() const { return bytes_.get(); }
    // The reader's error number from Open (every build gives the same).
    int Error() const { return error_; }
    // The reader's text for Error(), with the system's cause when the file
    // could not be opened: "cannot open or read the MIDI file: No such file or
    // directory".
    std::string ErrorText() const;
    // Why the file could not be read, when it could not (for messages that
    // name the file their own way).
    const files::ReadProblem& ReadProblem() const { return readProblem_; }

    // Events of every channel (0..15), whatever their kind.
    const ChannelCounts& RawChannelCounts() const { return counts_; }
    // The same with channels too thin to be a melody set to 0.
    ChannelCounts UsableChannelCounts() const;
    // The first channel (1..16) with a usable count, or kNoChannel.
    int FirstUsableChannel() const;

    // The file's parts, read at Open with the suggested melody marked.
    const TrackTable& Tracks() const { return tracks_; }

    // The part builds take from now on, or nullopt for the channel import
    // (melody.currentChannel, every track). Open, Clear and ForgetFile forget it.
    void ChoosePart(std::optional<PartChoice> part) { part_ = part; }
    const std::optional<PartChoice>& ChosenPart() const { return part_; }

    // The import range, in 526ths of the channel's events (0..526, clamped to
    // the events when a melody is built).
    int RangeStart() const { return rangeStart_; }
    int RangeEnd() const { return rangeEnd_; }
    void SetRange(int start, int end);
    // The speed choice last applied: 1 "x1", 0 "x0.5". Each build is at "x1".
    int AppliedSpeed() const { return appliedSpeed_; }

    // Import MIDI on a fresh melody: Reset, usable counts into
    // channelNoteCounts, the first usable channel as currentChannel, then
    // Build. Returns Error().
    int Import(MfcMidiFile& melody);
    // Builds the melody of melody.currentChannel over the range from the
    // bytes held, replacing records, notes, words and layout; fromMidi := 1.
    // With a part chosen, builds that part and sets currentChannel to its
    // channel. Returns Error().
    int Build(MfcMidiFile& melody);
    // Import MIDI of one part: as Import, with the part chosen first.
    int ImportPart(MfcMidiFile& melody, const PartChoice& part);
    // Builds a part over the range without choosing it (to listen to it):
    // melody.currentChannel := its channel. Returns Error().
    int BuildPartInto(MfcMidiFile& melody, const PartChoice& part) const;
    // The speed choice: selection 0 is "x0.5", 1 is "x1". Halves or doubles
    // ticksPerQuarter once per change, then rebuilds the notes, words and
    // layout; does nothing unless the melody came from a MIDI file. Returns
    // the applied speed.
    int ApplySpeed(MfcMidiFile& melody, int selection);

private:
    std::string path_;
    std::shared_ptr<const std::string> bytes_; // null when no file is held
    bool open_ = false;
    int error_ = 0;
    int systemError_ = 0; // kMidiCannotOpen: the cause, as the reader keeps it
    files::ReadProblem readProblem_;
    ChannelCounts counts_{};
    int rangeStart_ = 0;
    int rangeEnd_ = kRangeSteps;
    int appliedSpeed_ = 1;
    TrackTable tracks_;
    std::optional<PartChoice> part_;

    int Count();
    const std::string& Bytes() const;
    void SetRangeOf(MfcMidiFile& melody) const;
};

// Open and Import in one: Import MIDI without its window. Returns the
// reader's error number.
int ImportMidiFile(MfcMidiFile& melody, const std::string& path);

// Rebuilds the melody from its source: the import when one is held (see
// MidiImport::Build, whose error it returns), else the document's words when
// the melody came from a document, else its records laid out again (when it
// has more than one). Returns 0 when no file is read.
int RebuildFromSource(MfcMidiFile& melody, MidiImport* import);

// The reader's text for an error number.
std::string MidiErrorText(int error);

// The speed choice on its own (see MidiImport::ApplySpeed), from appliedSpeed.
int ApplyImportSpeed(MfcMidiFile& melody, int appliedSpeed, int selection);

// Turns the collected importEvents into records (exposed for the tests).
// Returns true when the notes did not all fit in kMaxRecords records: the
// melody then holds the first of them.
bool BuildRecordsFromImport(MfcMidiFile& melody, BuildRules rules = {});

// Whether a reader's error number means the file is damaged (as opposed to
// unreadable, too large, no MIDI file at all, or read whole).
bool IsDamage(int error);
// What the user is told when a damaged file gave nothing usable:
// "This MIDI file is damaged: " and the reader's reason.
std::string DamageText(int error);

// Said when an import stopped at kMaxRecords records (importCut).
constexpr std::string_view kImportCutText = "Only the first 5000 notes were imported";

} // namespace qv::formats
