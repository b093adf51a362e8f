// What the reader's callbacks see for well-formed files: chunks, tracks,
// times, channel events, meta and sysex events.

#include "midifile/ReaderLog.h"
#include "midifile/SmfBytes.h"

#include <gtest/gtest.h>

namespace qv::test {
namespace {

using Lines = std::vector<std::string>;

// Builds a meta event at delta 0 from FF, the type, the text's byte count as Vlq encodes it and
// then the text bytes, with no terminating NUL. Text(0x03, "Piano") comes back as "text 0 03
// 'Piano'", and an empty text as "''".
Bytes Text(int type, const std::string& text) {
    Bytes out{0x00, 0xFF, std::uint8_t(type)};
    const Bytes length = Vlq(std::uint32_t(text.size()));
    out.insert(out.end(), length.begin(), length.end());
    out.insert(out.end(), text.begin(), text.end());
    return out;
}

// Takes lines by value and returns that copy with more appended, so a shared expected log such as
// read1 stays unchanged for the other cases.
Lines Plus(Lines lines, std::initializer_list<std::string> more) {
    lines.insert(lines.end(), more);
    return lines;
}

// Header fields come back exactly as stored, including format 2 and a SMPTE division with its top
// bit set. Each track is 12 bytes: a note-on, a note-off after delta 0x60, and end-of-track. So
// each track logs "start N 12", events at 0 and 96, and "end N 96", with N counting tracks from 0.
TEST(MidiReaderTracks, EveryFormatReportsItsHeaderAndEachTrack) {
    const struct {
        int format;
        int tracks;
        int division;
    } cases[] = {{0, 1, 96}, {1, 3, 480}, {2, 2, 0x7FFF}, {1, 2, 0xE728}}; // last: SMPTE -25 fps, 40 ticks
    for (const auto& c : cases) {
        SCOPED_TRACE("format " + std::to_string(c.format));
        // Starts as the header alone, and each pass of the loop joins one more track chunk onto
        // it.
        Bytes file = Header(c.format, c.tracks, c.division);
        Lines expected{"header " + std::to_string(c.format) + " " + std::to_string(c.tracks) + " " +
                       std::to_string(c.division)};
        for (int t = 0; t < c.tracks; ++t) {
            file = Join({file, Track(Join({{0x00, 0x90, 0x3C, 0x64, 0x60, 0x80, 0x3C, 0x40}, kEndOfTrack}))});
            const std::string n = std::to_string(t);
            expected.insert(expected.end(), {"start " + n + " 12", "event 0 ch1 90 3c 64", "event 96 ch1 80 3c 40",
                                             "end " + n + " 96"});
        }
        const ReadResult read = ReadLogged(file);
        EXPECT_EQ(read.error, midifile::kMidiOk);
        EXPECT_EQ(read.lines, expected);
    }
}

// Time is the running sum of deltas within a track: 0, then +96 = 96, +128 = 224, +268435455 =
// 268435679, and the end-of-track delta of 5 gives 268435684. Track 1 starts again from 0, so its
// note-on is at 7. "start 0 21" is the 4 + 3 + 4 + 6 + 4 event bytes.
TEST(MidiReaderTracks, TimeAddsUpDeltasAndRestartsAtEachTrack) {
    const Bytes file = Smf(1, 96,
                           {Join({{0x00, 0x90, 0x3C, 0x64},           // 0
                                  {0x60, 0x3C, 0x00},                 // +96
                                  {0x81, 0x00, 0x3E, 0x64},           // +128 (two bytes)
                                  {0xFF, 0xFF, 0xFF, 0x7F, 0x3E, 0x00}, // +0x0FFFFFFF (four bytes)
                                  {0x05, 0xFF, 0x2F, 0x00}}),
                            Join({{0x07, 0x91, 0x40, 0x50}, kEndOfTrack})});
    const ReadResult read = ReadLogged(file);
    EXPECT_EQ(read.error, midifile::kMidiOk);
    EXPECT_EQ(read.lines, (Lines{"header 1 2 96", "start 0 21", "event 0 ch1 90 3c 64", "event 96 ch1 90 3c 00",
                                 "event 224 ch1 90 3e 64", "event 268435679 ch1 90 3e 00", "end 0 268435684",
                                 "start 1 8", "event 7 ch2 91 40 50", "end 1 7"}));
}

// Seventeen deltas of 0x0FFFFFFF would sum to 4563402735, past the 32-bit largest value
// 4294967295. The first 16 reach 4294967280, the 17th stops at 4294967295, and the later delta of
// 16 leaves time there.
TEST(MidiReaderTracks, TimeStopsAtItsLastValueInsteadOfWrapping) {
    Bytes events;
    // Each piece is a four-byte delta of 0x0FFFFFFF followed by an empty text meta (FF 01 00).
    for (int i = 0; i < 17; ++i) Append(events, {0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0x01, 0x00}); // 17 * 0x0FFFFFFF
    Append(events, {0x10, 0x90, 0x3C, 0x64});
    const ReadResult read = ReadLogged(Smf(0, 96, {Join({events, kEndOfTrack})}));
    EXPECT_EQ(read.error, midifile::kMidiOk);
    // The lines are header and start, then 17 texts at indexes 2 to 18, the note-on at 19 and the
    // end at 20.
    ASSERT_EQ(read.lines.size(), 21u);
    EXPECT_EQ(read.lines[17], "text 4294967280 01 ''"); // 16 * 0x0FFFFFFF
    EXPECT_EQ(read.lines[18], "text 4294967295 01 ''");
    EXPECT_EQ(read.lines[19], "event 4294967295 ch1 90 3c 64");
    EXPECT_EQ(read.lines[20], "end 0 4294967295");
}

// A track ends at its end-of-track meta, so track 0's note-off after it is not delivered, though
// the chunk length 12 still counts it. Its end time 48 is that meta's delta 0x30. Without the
// meta, a track ends at its last event's time (32), and an empty chunk still logs a start and an
// end at time 0. Each track gets exactly one end line.
TEST(MidiReaderTracks, EveryTrackEndsOnceWithOrWithoutEndOfTrackEvent) {
    const Bytes file = Smf(1, 96,
                           {// events after the end-of-track event are not part of the track
                            Join({{0x00, 0x90, 0x3C, 0x64}, {0x30, 0xFF, 0x2F, 0x00}, {0x00, 0x80, 0x3C, 0x40}}),
                            // no end-of-track event: the track ends at its last event
                            {0x00, 0x90, 0x3C, 0x64, 0x20, 0x80, 0x3C, 0x40},
                            // an empty chunk is an empty track
                            {}});
    const ReadResult read = ReadLogged(file);
    EXPECT_EQ(read.error, midifile::kMidiOk);
    EXPECT_EQ(read.lines, (Lines{"header 1 3 96", "start 0 12", "event 0 ch1 90 3c 64", "end 0 48", "start 1 8",
                                 "event 0 ch1 90 3c 64", "event 32 ch1 80 3c 40", "end 1 32", "start 2 0",
                                 "end 2 0"}));
}

// A data byte where a status is expected reuses the last channel status, and the one-data-byte
// types C0 and D0 are logged with data2 as 00. The channel number is the low four bits plus 1, so
// 8F is ch16, and a note-on with velocity 0 stays a 90 event. After the meta a new status is
// needed, and 9F then runs for the last event at delta 1. The 48 event bytes plus 4 for
// end-of-track give "start 0 52".
TEST(MidiReaderEvents, RunningStatusReusesTheLastChannelStatus) {
    const Bytes events{
        0x00, 0x90, 0x3C, 0x64, // note on
        0x10, 0x3E, 0x64,       // note on, running status
        0x10, 0x3C, 0x00,       // note on with velocity 0, delivered as it is
        0x00, 0xC1, 0x05,       // program change: one data byte
        0x00, 0x06,             // running program change
        0x00, 0xB1, 0x07, 0x64, // controller
        0x00, 0x0A, 0x40,       // running controller
        0x00, 0xD2, 0x30,       // channel pressure: one data byte
        0x00, 0xE3, 0x00, 0x40, // pitch bend
        0x00, 0xA4, 0x3C, 0x10, // key pressure
        0x00, 0x8F, 0x3E, 0x40, // note off on channel 16
        0x00, 0xFF, 0x01, 0x00, // a meta event in between...
        0x00, 0x9F, 0x40, 0x50, // ...then a fresh status starts running again
        0x01, 0x41, 0x50,
    };
    const ReadResult read = ReadLogged(Smf(0, 96, {Join({events, kEndOfTrack})}));
    EXPECT_EQ(read.error, midifile::kMidiOk);
    EXPECT_EQ(read.lines,
              (Lines{"header 0 1 96", "start 0 52", "event 0 ch1 90 3c 64", "event 16 ch1 90 3e 64",
                     "event 32 ch1 90 3c 00", "event 32 ch2 c1 05 00", "event 32 ch2 c1 06 00",
                     "event 32 ch2 b1 07 64", "event 32 ch2 b1 0a 40", "event 32 ch3 d2 30 00",
                     "event 32 ch4 e3 00 40", "event 32 ch5 a4 3c 10", "event 32 ch16 8f 3e 40", "text 32 01 ''",
                     "event 32 ch16 9f 40 50", "event 33 ch16 9f 41 50", "end 0 33"}));
}

// Each meta type with its own callback reaches it. The sequence number shows its type and two
// bytes, and tempo shows its three bytes as one number (07 A1 20 = 500000, FF FF FF = 16777215).
// SMPTE offset and time signature show type and raw bytes, and the channel prefix shows the
// channel. Key signatures give signed sharps clamped to -7..7 (09 becomes 7, 80 = -128 becomes -7)
// and pass the mode byte on unchanged, 5 included. Port, sequencer-specific and unknown type 60 go
// to the other callback with type and bytes.
TEST(MidiReaderEvents, MetaEventsGoToTheirCallbacksWithTheirFields) {
    const Bytes events = Join({
        {0x00, 0xFF, 0x00, 0x02, 0x00, 0x07},       // sequence number
        Text(0x01, "text"), Text(0x03, "Piano"), Text(0x0F, ""),
        {0x00, 0xFF, 0x20, 0x01, 0x09},             // channel prefix
        {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}, // 500000 us per quarter
        {0x00, 0xFF, 0x51, 0x03, 0xFF, 0xFF, 0xFF}, // the largest tempo
        {0x00, 0xFF, 0x54, 0x05, 0x60, 0x00, 0x03, 0x00, 0x00},
        {0x00, 0xFF, 0x58, 0x04, 0x06, 0x03, 0x24, 0x08},
        {0x00, 0xFF, 0x59, 0x02, 0xFD, 0x01},       // 3 flats, minor
        {0x00, 0xFF, 0x59, 0x02, 0x02, 0x00},       // 2 sharps, major
        {0x00, 0xFF, 0x59, 0x02, 0xF9, 0x00},       // 7 flats
        {0x00, 0xFF, 0x59, 0x02, 0x09, 0x00},       // 9 sharps: clamped
        {0x00, 0xFF, 0x59, 0x02, 0x80, 0x05},       // -128: clamped
        {0x00, 0xFF, 0x21, 0x01, 0x02},             // MIDI port
        {0x00, 0xFF, 0x7F, 0x03, 0x00, 0x00, 0x41}, // sequencer-specific
        {0x00, 0xFF, 0x60, 0x00},                   // unknown type
    });
    const ReadResult read = ReadLogged(Smf(0, 96, {Join({events, kEndOfTrack})}));
    EXPECT_EQ(read.error, midifile::kMidiOk);
    EXPECT_EQ(read.lines,
              (Lines{"header 0 1 96", "start 0 113", "seqnum 0 00 00 07", "text 0 01 'text'", "text 0 03 'Piano'",
                     "text 0 0f ''", "prefix 0 9", "tempo 0 500000", "tempo 0 16777215",
                     "smpte 0 54 60 00 03 00 00", "timesig 0 58 06 03 24 08", "key 0 -3 1", "key 0 2 0",
                     "key 0 -7 0", "key 0 7 0", "key 0 -7 5", "other 0 21 02", "other 0 7f 00 00 41",
                     "other 0 60", "end 0 0"}));
}

// A meta shorter than its type needs goes to the other callback with its type and bytes, except a
// sequence number of length 0, which still comes as seqnum. A channel prefix of 0x10 goes there
// too, as channels run 0 to 15. A tempo longer than three bytes uses its first three: 07 A1 20
// gives 500000 and 99 is ignored.
TEST(MidiReaderEvents, MetaEventsTooShortForTheirTypeGoToOtherMeta) {
    const Bytes events = Join({
        {0x00, 0xFF, 0x00, 0x00},                         // sequence number without one: still valid
        {0x00, 0xFF, 0x00, 0x01, 0x05},                   // one byte is no sequence number
        {0x00, 0xFF, 0x20, 0x00},                         // channel prefix without a channel
        {0x00, 0xFF, 0x20, 0x01, 0x10},                   // channel 16 does not exist (0..15)
        {0x00, 0xFF, 0x51, 0x02, 0x07, 0xA1},             // tempo of two bytes
        {0x00, 0xFF, 0x54, 0x04, 0x60, 0x00, 0x03, 0x00}, // SMPTE offset of four
        {0x00, 0xFF, 0x58, 0x03, 0x06, 0x03, 0x24},       // time signature of three
        {0x00, 0xFF, 0x59, 0x01, 0xFD},                   // key signature of one
        {0x00, 0xFF, 0x51, 0x04, 0x07, 0xA1, 0x20, 0x99}, // longer than needed: the first bytes count
    });
    const ReadResult read = ReadLogged(Smf(0, 96, {Join({events, kEndOfTrack})}));
    EXPECT_EQ(read.error, midifile::kMidiOk);
    EXPECT_EQ(read.lines, (Lines{"header 0 1 96", "start 0 56", "seqnum 0 00", "other 0 00 05", "other 0 20",
                                 "other 0 20 10", "other 0 51 07 a1", "other 0 54 60 00 03 00",
                                 "other 0 58 06 03 24", "other 0 59 fd", "tempo 0 500000", "end 0 0"}));
}

// The logged bytes are the sysex kind byte (f0 or f7) followed by its data, and the length bytes
// are not shown. The first event's five data bytes end with the F7 its data holds, a sysex of
// length 0 logs only "sysex 16 f0", and length bytes 81 00 mean 128.
TEST(MidiReaderEvents, SysExEventsKeepTheirBytes) {
    const Bytes events{
        0x00, 0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7, // GM system on
        0x10, 0xF7, 0x02, 0xF3, 0x01,                   // escaped bytes
        0x00, 0xF0, 0x00,                               // empty
        0x00, 0xF0, 0x81, 0x00,                         // length of two bytes: 128
    };
    // Supplies the 128 data bytes the last sysex announces. Without them it would run past the
    // track and the reading would stop with kMidiTruncatedEvent.
    Bytes withLong = events;
    withLong.insert(withLong.end(), 128, 0x11);
    const ReadResult read = ReadLogged(Smf(0, 96, {Join({withLong, kEndOfTrack})}));
    EXPECT_EQ(read.error, midifile::kMidiOk);
    ASSERT_EQ(read.lines.size(), 7u);
    EXPECT_EQ(read.lines[2], "sysex 0 f0 7e 7f 09 01 f7");
    EXPECT_EQ(read.lines[3], "sysex 16 f7 f3 01");
    EXPECT_EQ(read.lines[4], "sysex 16 f0");
    // Each of the 128 bytes adds " 11", which is three characters.
    EXPECT_EQ(read.lines[5].size(), std::string("sysex 16 f0").size() + 128 * 3);
    EXPECT_EQ(read.lines[6], "end 0 16");
}

// An unknown chunk is logged as "chunk ID length" and its bytes are skipped wherever it stands. A
// second MThd is handled the same way, as are chunks after the last announced track. Tracks are
// numbered 0 and 1 whatever chunks lie between them.
TEST(MidiReaderChunks, UnknownChunksAreReportedAndSkipped) {
    const Bytes track = Track(Join({{0x00, 0x90, 0x3C, 0x64}, kEndOfTrack}));
    const Bytes file = Join({Header(1, 2, 96), Chunk("XFIH", {1, 2, 3}), track, Chunk("MThd", {0, 0, 0, 1, 0, 96}),
                             track, Chunk("junk", {}), Chunk("XFKM", {0xFF, 0x2F})});
    const ReadResult read = ReadLogged(file);
    EXPECT_EQ(read.error, midifile::kMidiOk);
    EXPECT_EQ(read.lines, (Lines{"header 1 2 96", "chunk XFIH 3", "start 0 8", "event 0 ch1 90 3c 64", "end 0 0",
                                 "chunk MThd 6", "start 1 8", "event 0 ch1 90 3c 64", "end 1 0", "chunk junk 0",
                                 "chunk XFKM 2"}));
}

// Header bytes past the first six are skipped. Once every announced track is read, a tail shorter
// than a chunk header, zero bytes, or the 9 garbage bytes are dropped with no line. The JUNK chunk
// announcing 256 bytes it lacks still fails with kMidiTruncatedChunk, after the track was
// delivered. Where a track is still missing, 8 zero bytes are logged as a chunk with four NUL id
// bytes and length 0. Extra tracks are read, missing ones end the reading without error, and
// format 3 is passed on as given.
TEST(MidiReaderChunks, WhatSurroundsTheTracks) {
    const Bytes track = Track(Join({{0x00, 0x90, 0x3C, 0x64}, kEndOfTrack}));
    const Lines read1{"header 0 1 96", "start 0 8", "event 0 ch1 90 3c 64", "end 0 0"};
    // The six header bytes (format 0, one track, division 96) followed by four extra bytes the
    // reader must skip.
    Bytes longHeader = Chunk("MThd", {0, 0, 0, 1, 0, 96, 0xAA, 0xBB, 0xCC, 0xDD});
    const struct {
        const char* name;
        Bytes file;
        int error;
        Lines lines;
    } cases[] = {
        {"a header longer than six bytes", Join({longHeader, track}), midifile::kMidiOk, read1},
        {"fewer than eight bytes after the last chunk", Join({Header(0, 1, 96), track, {1, 2, 3, 4, 5, 6, 7}}),
         midifile::kMidiOk, read1},
        {"zero padding after every announced track", Join({Header(0, 1, 96), track, Bytes(64, 0)}),
         midifile::kMidiOk, read1},
        {"garbage after every announced track", Join({Header(0, 1, 96), track, {0x00, 0x01, 0xFF, 0xFE, 0xFF, 0xFF,
                                                                                0xFF, 0xFF, 0x12}}),
         midifile::kMidiOk, read1},
        {"a cut chunk after every announced track", Join({Header(0, 1, 96), track, {'J', 'U', 'N', 'K', 0, 0, 1, 0}}),
         midifile::kMidiTruncatedChunk, read1},
        {"zero padding where a track is still missing", Join({Header(0, 2, 96), track, Bytes(8, 0)}),
         midifile::kMidiOk,
         Lines{"header 0 2 96", "start 0 8", "event 0 ch1 90 3c 64", "end 0 0", std::string("chunk \0\0\0\0 0", 12)}},
        {"more tracks than announced", Join({Header(0, 1, 96), track, track}), midifile::kMidiOk,
         Plus(read1, {"start 1 8", "event 0 ch1 90 3c 64", "end 1 0"})},
        {"fewer tracks than announced", Join({Header(1, 3, 96), track}), midifile::kMidiOk,
         Lines{"header 1 3 96", "start 0 8", "event 0 ch1 90 3c 64", "end 0 0"}},
        {"format 3", Join({Header(3, 1, 96), track}), midifile::kMidiOk,
         Lines{"header 3 1 96", "start 0 8", "event 0 ch1 90 3c 64", "end 0 0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ReadResult read = ReadLogged(c.file);
        EXPECT_EQ(read.error, c.error);
        EXPECT_EQ(read.lines, c.lines);
    }
}

} // namespace
} // namespace qv::test
