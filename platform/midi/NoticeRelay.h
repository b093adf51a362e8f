#pragma once
// Hands stream notices from a real-time thread to the stream's callback on a
// thread of its own. Push never blocks and never allocates, so the audio thread
// can report a position in the middle of rendering; the relay thread wakes at
// once (a futex wait on an atomic) and calls the callback, which may block.

#include "platform/midi/MidiStream.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <thread>

namespace qv::midi {

class NoticeRelay {
public:
    // Without a callback no thread is started and notices are dropped.
    explicit NoticeRelay(StreamCallback callback);
    ~NoticeRelay();
    NoticeRelay(const NoticeRelay&) = delete;
    NoticeRelay& operator=(const NoticeRelay&) = delete;

    // One producer at a time (the owner serialises). A full ring drops the
    // notice and counts it.
    void Push(StreamNotice notice, std::uint32_t offset);
    // Blocks until every notice pushed so far has been handed to the callback
    // and the callback has returned. Not from the callback itself.
    void WaitUntilDelivered();
    // Delivers what is queued, then ends the thread. Idempotent.
    void Stop();

    std::uint32_t Dropped() const { return dropped_.load(std::memory_order_relaxed); }

private:
    struct Entry {
        StreamNotice notice;
        std::uint32_t offset;
    };
    static constexpr std::uint32_t kCapacity = 1u << 14;

    void Run();

    StreamCallback callback_;
    std::array<Entry, kCapacity> ring_{};
    std::atomic<std::uint32_t> written_{0};   // entries pushed, ever
    std::atomic<std::uint32_t> delivered_{0}; // entries handed to the callback, ever
    std::atomic<std::uint32_t> wake_{0};      // bumped on every push and on Stop
    std::atomic<bool> stopping_{false};
    std::atomic<std::uint32_t> dropped_{0};
    std::thread thread_;
};

} // namespace qv::midi
