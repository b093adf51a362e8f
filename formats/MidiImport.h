#pragma once
// Importing one channel of a standard MIDI file as a monophonic melody.
//
// The reader runs twice per import: once counting the events of every channel
// (currentChannel -1), then for the chosen channel, when the note events of
// each track are collected and, at the track's end, turned into records: a
// note lasts until the next note-on, of near-simultaneous notes the highest
// wins, and a gap after a note-off that is a whole number of thirty-seconds
// becomes a rest. The last track with more than 20 events on the channel gives
// the melody.

#include <cstddef>
#include <cstdint>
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

// Reads the file with melody.currentChannel and its range. Returns the
// reader's error number (0 when the whole file was read); as with a damaged
// file, whatever was delivered before the damage stays imported.
int ReadMidiFile(MfcMidiFile& melody, const std::string& path);
// The same for a file in memory (path is only named in errors).
int ReadMidiData(MfcMidiFile& melody, const std::uint8_t* data, std::size_t size);
// The reader's text for an error number.
std::string MidiErrorText(int error);

// Zeroes the counts of channels too thin to be a melody.
void DiscardThinChannels(MfcMidiFile& melody);
// Sets currentChannel to the first channel (1..16) with a non-zero count, or
// kNoChannel, and returns it.
int ChooseFirstChannel(MfcMidiFile& melody);

// The counting pass of Import MIDI on a fresh melody: Reset, count every
// channel, discard thin ones, choose the first usable. Returns the reader's
// error number.
int CountChannels(MfcMidiFile& melody, const std::string& path);

// Reads the current channel again between start and end (0..526 of the
// events, clamped to the file).
int ApplyImportRange(MfcMidiFile& melody, const std::string& path, int start = 0, int end = kRangeSteps);

// Import MIDI without its window: New, count, choose the first channel and
// read it over the full range. Returns the reader's error number.
int ImportMidiFile(MfcMidiFile& melody, const std::string& path);

// The speed choice of an imported melody: selection 0 is "x0.5", 1 is "x1".
// Halves or doubles ticksPerQuarter once per change from appliedSpeed, then
// rebuilds the notes, words and layout; returns the new applied speed. Does
// nothing (returns appliedSpeed) unless the melody came from a MIDI file.
int ApplyImportSpeed(MfcMidiFile& melody, int appliedSpeed, int selection);

// Turns the collected importEvents into records (exposed for the tests).
// Returns true when the notes did not all fit in kMaxRecords records: the
// melody then holds the first of them.
bool BuildRecordsFromImport(MfcMidiFile& melody);

// Whether a reader's error number means the file is damaged (as opposed to
// unreadable, too large, no MIDI file at all, or read whole).
bool IsDamage(int error);
// What the user is told when a damaged file gave nothing usable:
// "This MIDI file is damaged: " and the reader's reason.
std::string DamageText(int error);

// Said when an import stopped at kMaxRecords records (importCut).
constexpr std::string_view kImportCutText = "Only the first 5000 notes were imported";

} // namespace qv::formats
