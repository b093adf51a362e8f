// Ending silent: what a stream that plays to its end turns off after its last
// event, the same whether a clocked backend plays it (the scheduler) or the
// ALSA backend queues it ahead (EndOfStreamSilence).

#include "platform/midi/NoteTracker.h"
#include "platform/midi/StreamScheduler.h"

#include "StreamBytes.h"
#include "platform/midi/MidiErrors.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qv::midi {
namespace {

using test::NoteOn;
using test::StreamBytes;
using Bytes = std::vector<std::uint8_t>;

// Records every message the scheduler sends, with its frame, in two lists kept in step by index;
// position reports are dropped.
struct Collect : StreamScheduler::Sink {
    void Send(std::span<const std::uint8_t> bytes, double frame) override {
        sent.emplace_back(bytes.begin(), bytes.end());
        frames.push_back(frame);
    }
    void Position(std::uint32_t, double) override {}
    std::vector<Bytes> sent;
    std::vector<double> frames;
};

TEST(EndOfStream, TurnsOffWhatTheBufferLeftOn) {
    constexpr std::uint32_t kRestWord = 0; // a record's second event word for a rest
    struct Case {
        const char* what;
        StreamBytes stream;
        std::vector<Bytes> closing; // after the buffer's own messages
    };
    // 0x3E80 is a note-off for key 62 on channel 0. Each expected closing is a note-off for each
    // note still on, then controller 123 (All Notes Off) on that note's channel; a buffer that
    // leaves nothing on closes with nothing.
    const Case cases[] = {
        {"every note ended, by a note-on at velocity 0 or a note-off",
         StreamBytes().Event(0, NoteOn(60)).Event(10, NoteOn(60, 0)).Event(0, NoteOn(62)).Event(10, 0x3E80),
         {}},
        {"a note-on whose note-off word is 0",
         StreamBytes().Event(0, NoteOn(60)).Event(10, NoteOn(60, 0)).Event(0, NoteOn(62)).Event(10, kRestWord),
         {{0x80, 62, 0}, {0xB0, 123, 0}}},
        {"two left on, one of them under a later note",
         StreamBytes().Event(0, NoteOn(60)).Event(10, kRestWord).Event(0, NoteOn(64)).Event(10, kRestWord),
         {{0x80, 60, 0}, {0x80, 64, 0}, {0xB0, 123, 0}}},
        {"only the channel left sounding gets All Notes Off",
         StreamBytes().Event(0, NoteOn(60)).Event(0, NoteOn(67) | 0x02).Event(10, NoteOn(60, 0)),
         {{0x82, 67, 0}, {0xB2, 123, 0}}},
        {"nothing but a program change", StreamBytes().Event(0, 0x00C0).Event(10, kRestWord), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ParsedStream parsed;
        // Both paths below read these same parsed events, so they must agree message for message.
        ASSERT_EQ(ParseStreamBuffer(c.stream.bytes, parsed), kMidiOk);
        std::vector<Bytes> queuedAhead;
        // The ahead-of-time list comes from the events alone, with no clock running.
        for (const auto& m : EndOfStreamSilence(parsed.events)) queuedAhead.emplace_back(m.begin(), m.end());
        EXPECT_EQ(queuedAhead, c.closing);

        StreamScheduler scheduler(1000);
        scheduler.RequestTimeDivision(10);
        // The buffer's own sent messages are the events that yield short-message bytes, such as
        // note-ons and the program change, but not rest words; everything the scheduler sends
        // after that many is the closing.
        const auto own = std::size_t(std::count_if(parsed.events.begin(), parsed.events.end(), [](const StreamEvent& e) {
            std::uint8_t bytes[3];
            return ShortMessageBytes(e.value, bytes) > 0;
        }));
        // For the first case the last event is at tick 20, so its frame is 20 * 50 = 1000.
        const double lastFrame = double(parsed.events.back().tick) * 50; // 500000 µs a quarter of 10 ticks
        scheduler.Load(std::move(parsed));
        Collect played;
        // Stepping to frame 2000 passes the last event of every case, which falls at frame 1000 at
        // most.
        for (double now = 0; now <= 2000; now += 100) scheduler.Advance(now, now, played);
        ASSERT_TRUE(scheduler.Finished());
        ASSERT_EQ(played.sent.size(), own + c.closing.size());
        EXPECT_EQ(std::vector<Bytes>(played.sent.begin() + std::ptrdiff_t(own), played.sent.end()), c.closing);
        // The closing is stamped at the last event's frame, not at the step in which it went out.
        for (std::size_t i = own; i < played.sent.size(); ++i) EXPECT_EQ(played.frames[i], lastFrame) << "at the last event";

        Collect stop;
        // The tracker has already turned everything off at the end, so a later stop has nothing to
        // send.
        scheduler.Silence(stop, 2000);
        EXPECT_TRUE(stop.sent.empty()) << "nothing is left for a stop to turn off";
    }
}

} // namespace
} // namespace qv::midi
