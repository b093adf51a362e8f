// Damaged files: each kind of damage stops the reading with its own error
// number, after everything sound before it was delivered and the damaged track
// was closed. And a callback can stop the reading at any point.

#include "midifile/ReaderLog.h"
#include "midifile/SmfBytes.h"

#include <gtest/gtest.h>

namespace qv::test {
namespace {

using Lines = std::vector<std::string>;
using namespace midifile;

// Wraps events in a format-0 file of one track at 96 ticks per quarter note and adds no
// end-of-track event: in the "delta of five bytes" case the 8 event bytes give "start 0 8". The
// damage therefore stays the last thing in the track.
Bytes OneTrack(const Bytes& events) {
    return Smf(0, 96, {events});
}

// Each case pins both the error number and the whole callback log. Damage found before the header
// callback gives no lines, and a later chunk whose length runs past the data gives only the header
// line. Damage inside a track still ends with "end T time", the time reached by the last sound
// event. For example, in "data byte after a meta event" the note-on is at 0 and an empty text meta
// follows at delta 8. The byte 0x3E then comes where a status is needed, and a meta clears running
// status, so the result is kMidiNoRunningStatus and "end 0 8".
TEST(MidiReaderDamage, EachKindOfDamageHasItsError) {
    // The first line of every case whose MThd chunk is sound: format 0, one track, division 96.
    const Lines header{"header 0 1 96"};
    // name labels a failing case in the trace, and lines is the exact log expected, which is empty
    // where reading fails before the header callback.
    const struct {
        const char* name;
        Bytes file;
        int error;
        Lines lines;
    } cases[] = {
        {"no data", {}, kMidiNotMidi, {}},
        {"not MIDI", {'R', 'I', 'F', 'F', 0, 0, 0, 4, 'R', 'M', 'I', 'D'}, kMidiNotMidi, {}},
        {"MThd in lower case", {'m', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96}, kMidiNotMidi, {}},
        {"header cut in its length", {'M', 'T', 'h', 'd', 0, 0}, kMidiTruncatedChunk, {}},
        {"header of four bytes", Chunk("MThd", {0, 0, 0, 1}), kMidiBadHeader, {}},
        {"header chunk past the end", {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0}, kMidiTruncatedChunk, {}},
        {"header length near 4 GB", {'M', 'T', 'h', 'd', 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 1, 0, 96},
         kMidiTruncatedChunk, {}},
        {"division of 0", Chunk("MThd", {0, 0, 0, 1, 0, 0}), kMidiBadHeader, {}},
        {"track chunk past the end", Join({Header(0, 1, 96), {'M', 'T', 'r', 'k', 0, 0, 0, 100, 0, 0x90, 0x3C}}),
         kMidiTruncatedChunk, header},
        {"unknown chunk past the end", Join({Header(0, 1, 96), {'X', 'Y', 'Z', 'W', 0xFF, 0xFF, 0xFF, 0xF0, 1}}),
         kMidiTruncatedChunk, header},
        {"delta of five bytes", OneTrack({0x81, 0x81, 0x81, 0x81, 0x00, 0x90, 0x3C, 0x64}), kMidiBadLength,
         {"header 0 1 96", "start 0 8", "end 0 0"}},
        {"meta length of five bytes", OneTrack({0x00, 0xFF, 0x01, 0x80, 0x80, 0x80, 0x80, 0x01}), kMidiBadLength,
         {"header 0 1 96", "start 0 8", "end 0 0"}},
        {"sysex length of five bytes", OneTrack({0x00, 0xF0, 0x80, 0x80, 0x80, 0x80, 0x01}), kMidiBadLength,
         {"header 0 1 96", "start 0 7", "end 0 0"}},
        {"data byte at the start of a track", OneTrack({0x00, 0x3C, 0x64}), kMidiNoRunningStatus,
         {"header 0 1 96", "start 0 3", "end 0 0"}},
        {"data byte after a meta event", OneTrack({0x00, 0x90, 0x3C, 0x64, 0x08, 0xFF, 0x01, 0x00, 0x00, 0x3E, 0x64}),
         kMidiNoRunningStatus, {"header 0 1 96", "start 0 11", "event 0 ch1 90 3c 64", "text 8 01 ''", "end 0 8"}},
        {"data byte after a sysex event", OneTrack({0x00, 0x90, 0x3C, 0x64, 0x00, 0xF0, 0x01, 0xF7, 0x00, 0x3E, 0x64}),
         kMidiNoRunningStatus, {"header 0 1 96", "start 0 11", "event 0 ch1 90 3c 64", "sysex 0 f0 f7", "end 0 0"}},
        {"no running status carried into the next track",
         Smf(1, 96, {Join({{0x00, 0x90, 0x3C, 0x64}}), {0x00, 0x3E, 0x64}}), kMidiNoRunningStatus,
         {"header 1 2 96", "start 0 4", "event 0 ch1 90 3c 64", "end 0 0", "start 1 3", "end 1 0"}},
        {"status F1", OneTrack({0x00, 0xF1, 0x01}), kMidiBadStatus, {"header 0 1 96", "start 0 3", "end 0 0"}},
        {"status F6", OneTrack({0x00, 0xF6}), kMidiBadStatus, {"header 0 1 96", "start 0 2", "end 0 0"}},
        {"real-time status F8", OneTrack({0x00, 0xF8}), kMidiBadStatus, {"header 0 1 96", "start 0 2", "end 0 0"}},
        {"note cut at the end of its track", OneTrack({0x00, 0x90, 0x3C, 0x64, 0x10, 0x80, 0x3C}),
         kMidiTruncatedEvent, {"header 0 1 96", "start 0 7", "event 0 ch1 90 3c 64", "end 0 0"}},
        {"program change cut", OneTrack({0x00, 0xC0}), kMidiTruncatedEvent, {"header 0 1 96", "start 0 2", "end 0 0"}},
        {"a delta and nothing after it", OneTrack({0x00, 0x90, 0x3C, 0x64, 0x10}), kMidiTruncatedEvent,
         {"header 0 1 96", "start 0 5", "event 0 ch1 90 3c 64", "end 0 0"}},
        {"delta cut in the middle", OneTrack({0x00, 0x90, 0x3C, 0x64, 0x81}), kMidiTruncatedEvent,
         {"header 0 1 96", "start 0 5", "event 0 ch1 90 3c 64", "end 0 0"}},
        {"meta without its type", OneTrack({0x00, 0xFF}), kMidiTruncatedEvent,
         {"header 0 1 96", "start 0 2", "end 0 0"}},
        {"meta without its length", OneTrack({0x00, 0xFF, 0x51}), kMidiTruncatedEvent,
         {"header 0 1 96", "start 0 3", "end 0 0"}},
        {"meta data past the end of its track", OneTrack({0x00, 0xFF, 0x03, 0x05, 'a', 'b'}), kMidiTruncatedEvent,
         {"header 0 1 96", "start 0 6", "end 0 0"}},
        {"sysex data past the end of its track", OneTrack({0x00, 0xF0, 0x7F, 0x7E}), kMidiTruncatedEvent,
         {"header 0 1 96", "start 0 4", "end 0 0"}},
        {"meta length near 4 GB", OneTrack({0x00, 0xFF, 0x01, 0xFF, 0xFF, 0xFF, 0x7F, 'a'}), kMidiTruncatedEvent,
         {"header 0 1 96", "start 0 8", "end 0 0"}},
        {"data byte with its top bit set", OneTrack({0x00, 0x90, 0x3C, 0x90, 0x3C, 0x64}), kMidiBadDataByte,
         {"header 0 1 96", "start 0 6", "end 0 0"}},
        {"key with its top bit set", OneTrack({0x00, 0x90, 0xBC, 0x64}), kMidiBadDataByte,
         {"header 0 1 96", "start 0 4", "end 0 0"}},
        {"a sound track before a damaged one",
         Smf(1, 96, {Join({{0x00, 0x90, 0x3C, 0x64}, kEndOfTrack}), {0x10, 0x91, 0x3C, 0x64, 0x05, 0xF4}}),
         kMidiBadStatus,
         {"header 1 2 96", "start 0 8", "event 0 ch1 90 3c 64", "end 0 0", "start 1 6", "event 16 ch2 91 3c 64",
          "end 1 16"}},
    };
    // Every case is read from memory with no stop index, so the error comes from the bytes alone.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ReadResult read = ReadLogged(c.file);
        EXPECT_EQ(read.error, c.error);
        EXPECT_EQ(read.lines, c.lines);
    }
}

// The track is cut right after the status byte 0x80 of a note-off, so that event has no data
// bytes. Calls 0 to 3 are header, track start, note-on and track end, so stop index 3 lands on the
// end callback, and the damage error still wins over kMidiStopped.
TEST(MidiReaderDamage, ADamagedTrackKeepsItsErrorWhenItsEndCallbackStops) {
    const Bytes file = OneTrack({0x00, 0x90, 0x3C, 0x64, 0x10, 0x80});
    const ReadResult read = ReadLogged(file, 3); // the fourth call, onTrackEnd, says stop
    EXPECT_EQ(read.error, kMidiTruncatedEvent);
    EXPECT_EQ(read.lines, (Lines{"header 0 1 96", "start 0 6", "event 0 ch1 90 3c 64", "end 0 0"}));
}

// Whichever callback says stop, the reading stops right there: the calls made
// are those of a full reading up to that one, and nothing follows.
TEST(MidiReaderStop, ACallbackStopsTheReadingWhereverItIs) {
    // Built so that one reading calls every kind of callback. It holds an unknown XFIH chunk, then
    // a track with a sequence number, text, channel prefix, time signature, key signature, tempo,
    // SMPTE offset, sequencer-specific meta, a sysex and two note-ons (the second by running
    // status). A second track holds a program change and no end-of-track event.
    const Bytes file = Join({Header(1, 2, 96), Chunk("XFIH", {1}),
                             Track(Join({{0x00, 0xFF, 0x00, 0x02, 0x00, 0x01},
                                         {0x00, 0xFF, 0x03, 0x01, 'A'},
                                         {0x00, 0xFF, 0x20, 0x01, 0x00},
                                         {0x00, 0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08},
                                         {0x00, 0xFF, 0x59, 0x02, 0x00, 0x00},
                                         {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20},
                                         {0x00, 0xFF, 0x54, 0x05, 0x60, 0x00, 0x00, 0x00, 0x00},
                                         {0x00, 0xFF, 0x7F, 0x01, 0x00},
                                         {0x00, 0xF0, 0x01, 0xF7},
                                         {0x00, 0x90, 0x3C, 0x64, 0x10, 0x3C, 0x00},
                                         kEndOfTrack})),
                             Track({0x00, 0xC0, 0x05})});
    const ReadResult full = ReadLogged(file);
    ASSERT_EQ(full.error, kMidiOk);
    // Counted: header, chunk, start, nine meta and sysex lines, two events and end for track 0,
    // then start, event and end for track 1, which makes 18.
    ASSERT_EQ(full.lines.size(), 18u); // every kind of callback at least once
    // With stop index stop, that call (counted from 0) says stop and is still logged, so the
    // expected log is the first stop + 1 lines of the full reading. Stop 2 gives header, chunk
    // XFIH and start 0, and the error is kMidiStopped even when the stop falls on a track end or
    // on the very last call.
    for (int stop = 0; stop < int(full.lines.size()); ++stop) {
        SCOPED_TRACE("stop at " + full.lines[std::size_t(stop)]);
        const ReadResult read = ReadLogged(file, stop);
        EXPECT_EQ(read.error, kMidiStopped);
        EXPECT_EQ(read.lines, Lines(full.lines.begin(), full.lines.begin() + stop + 1));
    }
}

} // namespace
} // namespace qv::test
