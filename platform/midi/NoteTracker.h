#pragma once
// Which notes a stream has left sounding, from the messages it sent, and the
// messages that turn them off. Every backend silences through it, so a stream
// ends silent whether it is stopped or plays to its end, whatever its buffer
// turned on and never off.
//
// Threads: none of its own; the owner serialises. Silence neither allocates
// nor blocks (the synthesiser's audio thread calls it).

#include "platform/midi/StreamEvents.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <span>
#include <vector>

namespace qv::midi {

// Where a silence sends All Notes Off (Bn 7B 00), after the channel's note-offs.
enum class AllNotesOff {
    OnChannelsUsed,         // every channel that played a note: a stop
    OnChannelsLeftSounding, // only those that still had a note on: the end of a stream
};

class NoteTracker {
public:
    // One message as it went out: a note-on (9n, velocity above 0) starts its
    // key, a note-off (8n, or 9n at velocity 0) ends it, anything else is ignored.
    void Track(std::span<const std::uint8_t> bytes);
    // A stream event as it sounded: its message when it is a short one.
    void Track(const StreamEvent& event);

    // Calls send(std::span<const std::uint8_t>) with a note-off (8n key 00) for
    // every note still on, channel by channel and key by key, each channel's
    // followed by All Notes Off where `where` says; then forgets everything.
    template <typename Send> void Silence(AllNotesOff where, Send&& send) {
        for (std::size_t channel = 0; channel < sounding_.size(); ++channel) {
            const bool leftSounding = sounding_[channel].any();
            for (std::size_t key = 0; leftSounding && key < 128; ++key) {
                if (!sounding_[channel].test(key)) continue;
                const std::uint8_t off[3] = {std::uint8_t(0x80 | channel), std::uint8_t(key), 0};
                send(std::span<const std::uint8_t>(off));
            }
            const bool used = (usedChannels_ >> channel & 1u) != 0;
            if (where == AllNotesOff::OnChannelsUsed ? used : leftSounding) {
                const std::uint8_t allOff[3] = {std::uint8_t(0xB0 | channel), 123, 0};
                send(std::span<const std::uint8_t>(allOff));
            }
        }
        Clear();
    }

    void Clear();

private:
    std::array<std::bitset<128>, 16> sounding_{};
    std::uint16_t usedChannels_ = 0; // bit n: channel n played a note
};

// What a clocked backend sends when it has played every event of a stream:
// the silence of AllNotesOff::OnChannelsLeftSounding after all of them. For a
// backend that queues the whole stream ahead (ALSA), to queue at its end.
std::vector<std::array<std::uint8_t, 3>> EndOfStreamSilence(std::span<const StreamEvent> events);

} // namespace qv::midi
