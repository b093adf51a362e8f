// The timing every clocked backend shares: ticks to frames, nearest-block
// placement, tempo changes from the buffer and from the owner, and silencing.

#include "platform/midi/StreamScheduler.h"

#include "StreamBytes.h"
#include "platform/midi/MidiErrors.h"
#include "platform/midi/MidiStream.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qv::midi {
namespace {

using test::NoteOn;
using test::StreamBytes;

// One sent message with the frame it was stamped with.
struct Played {
    std::vector<std::uint8_t> bytes;
    double frame;
};

// Records sent messages in order and the buffer offsets of position reports.
struct Collect : StreamScheduler::Sink {
    void Send(std::span<const std::uint8_t> bytes, double frame) override { played.push_back({{bytes.begin(), bytes.end()}, frame}); }
    void Position(std::uint32_t offset, double) override { positions.push_back(offset); }
    std::vector<Played> played;
    std::vector<std::uint32_t> positions;
};

// The timing tests play note-ons only; what the end turns off comes after them.
bool IsNoteOn(const Played& p) { return (p.bytes[0] & 0xF0) == 0x90 && p.bytes[2] != 0; }

// Keeps only note-on frames, so a stream's end-of-buffer note-offs and All Notes Off never appear
// in timing checks.
std::vector<double> NoteOnFrames(const Collect& sink) {
    std::vector<double> frames;
    for (const auto& p : sink.played)
        if (IsNoteOn(p)) frames.push_back(p.frame);
    return frames;
}

// Uses EXPECT because gtest's ASSERT can only return from a void function; a failed parse still
// returns the stream as it stands.
ParsedStream Parse(const StreamBytes& s) {
    ParsedStream parsed;
    EXPECT_EQ(ParseStreamBuffer(s.bytes, parsed), kMidiOk);
    return parsed;
}

// Frames at which each message was played when the clock runs in blocks, as
// the synthesiser's does: the block start at which it went out.
std::vector<double> BlockTimes(StreamScheduler& scheduler, double block, double until) {
    Collect sink;
    std::vector<double> times;
    for (double now = 0; now < until; now += block) {
        const std::size_t before = sink.played.size();
        // The horizon half a block past the block start sends every event due before the midpoint,
        // so each one goes out in the block whose start is nearest its frame: 85.3 < 96 goes at
        // 64, 106.7 waits until 128.
        scheduler.Advance(now, now + block / 2, sink);
        for (std::size_t i = before; i < sink.played.size(); ++i)
            if (IsNoteOn(sink.played[i])) times.push_back(now);
    }
    return times;
}

// A long event claiming 0x10 bytes has only four after it; type byte 0x05 is unknown; a tempo
// event needs a non-zero tempo.
TEST(ParseStreamBuffer, RejectsMalformedBuffers) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    const std::vector<Case> cases = {
        {"length not a multiple of four", {0, 0, 0, 0, 0}},
        {"event cut short", StreamBytes().Word(0).Word(0).bytes},
        {"long message longer than the buffer", StreamBytes().Event(0, 0x80000010).Word(0).bytes},
        {"unknown event type", StreamBytes().Event(0, 0x05000000).bytes},
        {"tempo of zero", StreamBytes().Event(0, 0x01000000).bytes},
    };
    for (const auto& c : cases) {
        ParsedStream parsed;
        EXPECT_EQ(ParseStreamBuffer(c.bytes, parsed), kMidiInvalidParam) << c.what;
    }
}

// The first long event takes 12 header bytes plus 8 data bytes, so the note-on starts at offset
// 20; ticks add up 5, 12, 15; a long event's value is its byte count, and its data joins the
// shared data with no padding.
TEST(ParseStreamBuffer, ReadsTicksOffsetsAndLongMessages) {
    StreamBytes s;
    s.Long(0, {0xF0, 0x7F, 0x7F, 0x04, 0x01, 0x7F, 0x7F, 0xF7}).Event(5, NoteOn(60) | test::kFlag).Event(7, 0x02000000).Long(3, {0xF0, 1, 0xF7});
    const ParsedStream p = Parse(s);
    ASSERT_EQ(p.events.size(), 4u);
    EXPECT_EQ(p.events[1].tick, 5u);
    EXPECT_EQ(p.events[1].offset, 20u);
    EXPECT_TRUE(p.events[1].callback);
    EXPECT_EQ(p.events[2].tick, 12u);
    EXPECT_EQ(p.events[2].type, kEventNop);
    EXPECT_EQ(p.events[3].tick, 15u);
    EXPECT_EQ(p.events[3].value, 3u);
    EXPECT_EQ(p.data, (std::vector<std::uint8_t>{0xF0, 0x7F, 0x7F, 0x04, 0x01, 0x7F, 0x7F, 0xF7, 0xF0, 1, 0xF7}));
}

TEST(StreamScheduler, EveryEventGoesOutInTheBlockNearestItsTime) {
    // 441 ticks per quarter at 640000 µs: 64 frames a tick at 44100 Hz, so a
    // tick of 1/3 lands a third of the way into a block.
    const std::uint32_t deltas[] = {0, 1, 2, 1, 1, 1, 5};
    StreamBytes s;
    for (const std::uint32_t d : deltas) s.Event(d, NoteOn(60));
    // 44100 frames a second.
    StreamScheduler scheduler(44100);
    scheduler.RequestTimeDivision(441 * 3);
    scheduler.RequestTempo(640000);
    scheduler.Load(Parse(s));
    // Ticks 0, 1, 3, 4, 5, 6, 11 of a third of a block each: frames 0, 21.3,
    // 64, 85.3, 106.7, 128, 234.7; nearest block starts 0, 0, 64, 64, 128, 128, 256.
    EXPECT_EQ(BlockTimes(scheduler, 64, 1000), (std::vector<double>{0, 0, 64, 64, 128, 128, 256}));
}

TEST(StreamScheduler, TempoChanges) {
    // Four notes a quarter apart at 1000 frames per second, 10 ticks a quarter.
    auto notes = [](std::uint32_t firstWord) {
        StreamBytes s;
        s.Event(0, firstWord);
        for (int i = 0; i < 4; ++i) s.Event(i ? 10 : 0, NoteOn(60 + i));
        return s;
    };
    auto times = [](StreamScheduler& scheduler, double until) {
        Collect sink;
        // One step per frame, so each note-on is stamped at its exact frame.
        for (double now = 0; now <= until; ++now) scheduler.Advance(now, now, sink);
        return NoteOnFrames(sink);
    };

    {
        SCOPED_TRACE("a tempo event in the buffer re-times from its tick");
        StreamBytes s;
        // At 50 frames a tick the tempo event at tick 10 falls at frame 500; after it a tick is 25
        // frames, so note 61 is at 500 and note 62, 10 ticks later, at 750.
        s.Event(0, NoteOn(60)).Event(10, test::Tempo(250000)).Event(0, NoteOn(61)).Event(10, NoteOn(62));
        StreamScheduler scheduler(1000);
        scheduler.RequestTimeDivision(10);
        scheduler.Load(Parse(s));
        EXPECT_EQ(times(scheduler, 2000), (std::vector<double>{0, 500, 750}));
    }
    {
        SCOPED_TRACE("a tempo set before the start wins over the buffer's at tick 0");
        StreamScheduler scheduler(1000);
        scheduler.RequestTimeDivision(10);
        scheduler.RequestTempo(100000);
        // At 100000 µs a quarter a tick is 10 frames, so the notes fall 100 frames apart despite
        // the buffer's own 500000 at tick 0.
        scheduler.Load(Parse(notes(test::Tempo(500000))));
        EXPECT_EQ(times(scheduler, 2000), (std::vector<double>{0, 100, 200, 300}));
        EXPECT_EQ(scheduler.Tempo(), 100000u);
    }
    {
        SCOPED_TRACE("a tempo set while playing applies from that moment");
        StreamScheduler scheduler(1000);
        scheduler.RequestTimeDivision(10);
        // 0x02000000 is a nop, so the notes play at the default 500000 µs: frames 0, 500, 1000,
        // 1500.
        scheduler.Load(Parse(notes(0x02000000)));
        Collect sink;
        for (double now = 0; now <= 750; ++now) scheduler.Advance(now, now, sink);
        scheduler.RequestTempo(1000000); // half speed, halfway between the second and third notes
        EXPECT_DOUBLE_EQ(scheduler.NextEventFrame(), 1000) << "a request waits for the next step";
        // Applied at frame 750, 5 ticks remain to the third note at 100 frames each: 750 + 500 =
        // 1250, and the fourth falls 1000 frames later at 2250.
        scheduler.Advance(750, 750, sink);
        EXPECT_DOUBLE_EQ(scheduler.NextEventFrame(), 750 + 500);
        for (double now = 751; now <= 3000; ++now) scheduler.Advance(now, now, sink);
        const auto frames = NoteOnFrames(sink);
        ASSERT_EQ(frames.size(), 4u);
        EXPECT_DOUBLE_EQ(frames[2], 1250);
        EXPECT_DOUBLE_EQ(frames[3], 2250);
        EXPECT_TRUE(scheduler.Finished());
    }
}

TEST(StreamScheduler, SilenceTurnsOffWhatStillSounds) {
    StreamBytes s;
    // Notes 60 and 67 on channel 0 and 64 on channel 1 at tick 0, note 60 ended at tick 10 (frame
    // 500), and note 72 at tick 20 (frame 1000).
    s.Event(0, NoteOn(60)).Event(0, NoteOn(64) | 0x01).Event(0, NoteOn(67)).Event(10, NoteOn(60, 0)).Event(10, NoteOn(72));
    StreamScheduler scheduler(1000);
    scheduler.RequestTimeDivision(10);
    scheduler.Load(Parse(s));
    Collect played;
    // The step at 0 sends the three tick-0 note-ons and the step at 600 the note-off at frame 500;
    // note 72 never plays, so Silence does not turn it off.
    scheduler.Advance(0, 0, played);
    scheduler.Advance(600, 600, played); // everything but the last note-on
    Collect silence;
    scheduler.Silence(silence, 600);
    std::vector<std::vector<std::uint8_t>> sent;
    for (const auto& p : silence.played) sent.push_back(p.bytes);
    // Only 67 and 64 still sound; each channel gets its note-offs, then its All Notes Off, channel
    // 0 before channel 1.
    EXPECT_EQ(sent, (std::vector<std::vector<std::uint8_t>>{
                        {0x80, 67, 0}, {0xB0, 123, 0}, {0x81, 64, 0}, {0xB1, 123, 0}}));
}

} // namespace
} // namespace qv::midi
