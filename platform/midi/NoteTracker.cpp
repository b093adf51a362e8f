/*
 * Keeps a per-channel bitset of sounding keys from outgoing messages, and replays a whole event
 * list through a fresh tracker to work out the note-offs a stream's end needs.
 */
#include "platform/midi/NoteTracker.h"

#include "platform/midi/MidiStream.h"

namespace qv::midi {

void NoteTracker::Track(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 3) return;
    const int kind = bytes[0] & 0xF0;
    const int channel = bytes[0] & 0x0F;
    if (kind != 0x80 && kind != 0x90) return;
    // A note-on at velocity 0 counts as a note-off; only a real note-on marks its channel as used,
    // and the key is masked to 0..127.
    const bool on = kind == 0x90 && bytes[2] != 0;
    sounding_[std::size_t(channel)].set(bytes[1] & 0x7F, on);
    if (on) usedChannels_ = std::uint16_t(usedChannels_ | 1u << channel);
}

void NoteTracker::Track(const StreamEvent& event) {
    if (event.type != kEventShort) return;
    std::uint8_t bytes[3];
    const int count = ShortMessageBytes(event.value, bytes);
    // Fewer than three bytes are ignored by the span overload.
    Track(std::span<const std::uint8_t>(bytes, std::size_t(count)));
}

void NoteTracker::Clear() {
    for (auto& keys : sounding_) keys.reset();
    usedChannels_ = 0;
}

std::vector<std::array<std::uint8_t, 3>> EndOfStreamSilence(std::span<const StreamEvent> events) {
    NoteTracker tracker;
    for (const StreamEvent& e : events) tracker.Track(e);
    std::vector<std::array<std::uint8_t, 3>> messages;
    tracker.Silence(AllNotesOff::OnChannelsLeftSounding,
                    [&](std::span<const std::uint8_t> m) { messages.push_back({m[0], m[1], m[2]}); });
    return messages;
}

} // namespace qv::midi
