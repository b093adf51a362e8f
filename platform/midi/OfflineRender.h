#pragma once
// Playing a stream buffer through the embedded synthesiser into memory instead
// of a sound card, as fast as the processor allows. It is the live stream in
// pull mode: same soundfont, same settings, same scheduling, so what it renders
// is what playback sounds like, down to the block each note starts in.

#include "platform/midi/SynthStream.h"

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace qv::midi {

struct RenderRequest {
    std::span<const std::uint8_t> buffer; // the stream buffer (format in MidiStream.h)
    // Set before the start, as a player does; values the stream refuses (a
    // tempo of 0, say) leave the defaults and the buffer's own tempo events.
    std::uint32_t ticksPerQuarter = kDefaultTimeDivision;
    std::uint32_t tempo = 0;
    // Tempo changes made while it plays, as a player's SetTempo makes them:
    // (frame of the output, µs per quarter), in frame order. Each re-times what
    // is still to come from the first 64-frame block starting at or after its frame.
    std::vector<std::pair<std::int64_t, std::uint32_t>> tempoChanges;
    SynthConfig synth{.soundfont = {}, .effects = true, .audio = false};
};

struct RenderedAudio {
    static constexpr int kChannels = 2;
    int sampleRate = kSynthSampleRate;
    std::vector<float> samples; // interleaved left, right; frame 0 is the stream's start
    std::int64_t frames() const { return std::int64_t(samples.size()) / kChannels; }
};

// Returns a MIDI error number (kMidiNoSoundfont, kMidiInvalidParam, ...), with
// the reason in *problem when one is given. The audio runs until the buffer has
// played and its last notes have died away (at most kRingOutAfterEndSeconds).
int RenderStream(const RenderRequest& request, RenderedAudio& out, std::string* problem = nullptr);

} // namespace qv::midi
