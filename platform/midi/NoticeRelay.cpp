/*
 * A single-producer, single-consumer ring of notices between a real-time pusher and a relay thread
 * that runs the callback. Push fills a slot and publishes it by advancing written_; Run delivers
 * slots in order and advances delivered_, which frees slots for Push and wakes WaitUntilDelivered.
 * The relay thread sleeps on wake_, a separate counter bumped by Push and Stop.
 */
#include "platform/midi/NoticeRelay.h"

#include <pthread.h>
#include <sched.h>

namespace qv::midi {
namespace {

// Below FluidSynth's audio threads (60) and above everything ordinary, where
// the system allows it: a busy desktop must not hold a position callback back
// for a scheduler time slice. Without the permission the thread stays ordinary.
constexpr int kRelayPriority = 10;

} // namespace

NoticeRelay::NoticeRelay(StreamCallback callback) : callback_(std::move(callback)) {
    if (!callback_) return;
    thread_ = std::thread([this] { Run(); });
    sched_param param{};
    param.sched_priority = kRelayPriority;
    ::pthread_setschedparam(thread_.native_handle(), SCHED_FIFO, &param);
}

NoticeRelay::~NoticeRelay() { Stop(); }

void NoticeRelay::Push(StreamNotice notice, std::uint32_t offset) {
    if (!callback_ || stopping_.load(std::memory_order_relaxed)) return;
    const std::uint32_t written = written_.load(std::memory_order_relaxed);
    // Unsigned subtraction gives the backlog across wrap-around; the acquire load ensures the
    // relay has finished reading a slot before it is reused.
    if (written - delivered_.load(std::memory_order_acquire) >= kCapacity) {
        dropped_.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    ring_[written % kCapacity] = {notice, offset};
    written_.store(written + 1, std::memory_order_release);
    wake_.fetch_add(1, std::memory_order_release);
    wake_.notify_one();
}

void NoticeRelay::WaitUntilDelivered() {
    if (!thread_.joinable()) return;
    const std::uint32_t target = written_.load(std::memory_order_acquire);
    for (;;) {
        const std::uint32_t delivered = delivered_.load(std::memory_order_acquire);
        // The signed difference holds when the counters wrap: delivered 0xFFFFFFFF against target
        // 1 gives -2, so waiting goes on.
        if (std::int32_t(delivered - target) >= 0) return;
        delivered_.wait(delivered, std::memory_order_acquire);
    }
}

void NoticeRelay::Stop() {
    if (!thread_.joinable()) return;
    stopping_.store(true, std::memory_order_release);
    wake_.fetch_add(1, std::memory_order_release);
    wake_.notify_one();
    // On the relay thread itself a join could not return, so the thread is detached instead.
    if (thread_.get_id() != std::this_thread::get_id()) thread_.join();
    else thread_.detach();
}

void NoticeRelay::Run() {
    std::uint32_t next = 0;
    for (;;) {
        // Reading wake_ before written_ means a push landing after this read changes wake_, so the
        // wait below returns at once instead of missing it.
        const std::uint32_t wake = wake_.load(std::memory_order_acquire);
        const std::uint32_t written = written_.load(std::memory_order_acquire);
        while (next != written) {
            const Entry entry = ring_[next % kCapacity];
            try {
                callback_(entry.notice, entry.offset);
            } catch (...) {
                // A callback that throws loses its notice, not the stream.
            }
            ++next;
            delivered_.store(next, std::memory_order_release);
            delivered_.notify_all();
        }
        if (stopping_.load(std::memory_order_acquire) && next == written_.load(std::memory_order_acquire)) return;
        wake_.wait(wake, std::memory_order_acquire);
    }
}

} // namespace qv::midi
