#pragma once
// Playing a stream buffer through the embedded synthesiser into memory instead
// of a sound card, as fast as the processor allows. It is the live stream in
// pull mode: same soundfont, same settings, same scheduling, so what it renders
// is what playback sounds like, down to the block each note starts in.

#include "platform/midi/SynthStream.h"

#include <cstdint>
#include <functional>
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

// Frames a sink is handed at most per call.
constexpr int kRenderBlockFrames = 1024;

// Receives the audio in order as it is rendered: interleaved left, right
// samples (full scale ±1) of 1..kRenderBlockFrames frames, valid during the
// call only. Returns false to stop the rendering.
using AudioSink = std::function<bool(std::span<const float> interleaved)>;

// Renders into sink, holding no more than one block of audio however long the
// buffer plays. Returns a MIDI error number (kMidiNoSoundfont,
// kMidiInvalidParam, ...), with the reason in *problem when one is given;
// kMidiError when the sink stopped it. The audio runs until the buffer has
// played and its last notes have died away (at most kRingOutAfterEndSeconds).
int RenderStream(const RenderRequest& request, const AudioSink& sink, std::string* problem = nullptr);

// The same into memory.
int RenderStream(const RenderRequest& request, RenderedAudio& out, std::string* problem = nullptr);

// The most frames RenderStream can give for request, found from the buffer's
// events, its tempo events and the request's tempi without rendering: the time
// of the last event, the ring-out, and a few blocks of rounding. 0 for a buffer
// the stream refuses.
std::int64_t MaxRenderFrames(const RenderRequest& request);

} // namespace qv::midi
