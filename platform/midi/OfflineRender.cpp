#include "platform/midi/OfflineRender.h"

#include "platform/midi/MidiErrors.h"
#include "platform/midi/StreamScheduler.h"

#include <algorithm>
#include <cmath>

namespace qv::midi {
namespace {

// A pump handles the block after its own: the first runs while block 0 is
// rendered and its notes sound from block 1, the stream's frame 0, so block
// 0 is rendered and dropped. A tempo set once the output before frame F is
// rendered is thus applied by the pump that plays frame F + 64: to apply one
// at block-aligned frame A it is set when the output before A - 64 is done.
std::int64_t ApplyAt(std::int64_t frame) {
    return std::max<std::int64_t>(0, (frame + kSynthBlockFrames - 1) / kSynthBlockFrames * kSynthBlockFrames);
}

// The ranges MidiStream accepts; anything else leaves the value in force.
bool AcceptedDivision(std::uint32_t ticksPerQuarter) { return ticksPerQuarter != 0 && ticksPerQuarter <= 0x7FFF; }
bool AcceptedTempo(std::uint32_t tempo) { return tempo != 0 && tempo <= 0x7FFFFFFF; }

const auto kRingOutFrames = std::int64_t(kRingOutAfterEndSeconds * kSynthSampleRate);

struct Unheard : StreamScheduler::Sink {
    void Send(std::span<const std::uint8_t>, double) override {}
    void Position(std::uint32_t, double) override {}
};

} // namespace

int RenderStream(const RenderRequest& request, const AudioSink& sink, std::string* problem) {
    SynthConfig config = request.synth;
    config.audio = false;
    std::unique_ptr<SynthStream> stream;
    if (const int error = SynthStream::Open(config, nullptr, stream, problem); error != kMidiOk) return error;
    // As a player does: a time division or tempo the stream refuses leaves the
    // one in force, and playback goes on.
    stream->SetTimeDivision(request.ticksPerQuarter);
    if (request.tempo) stream->SetTempo(request.tempo);
    int error = stream->Queue(request.buffer);
    if (error == kMidiOk) error = stream->Restart();
    if (error != kMidiOk) {
        if (problem) *problem = MidiErrorText(error);
        return error;
    }

    auto change = request.tempoChanges.begin();
    for (; change != request.tempoChanges.end() && ApplyAt(change->first) == 0; ++change) stream->SetTempo(change->second);
    std::vector<float> block(std::size_t(kRenderBlockFrames) * RenderedAudio::kChannels);
    stream->Render(block.data(), kSynthBlockFrames); // dropped

    std::int64_t frame = 0; // output frames rendered
    std::int64_t endFrame = -1;
    for (;;) {
        std::int64_t until = frame + kRenderBlockFrames;
        if (change != request.tempoChanges.end()) {
            const std::int64_t setAt = ApplyAt(change->first) - kSynthBlockFrames;
            if (setAt <= frame) {
                stream->SetTempo(change->second);
                ++change;
                continue;
            }
            until = std::min(until, setAt);
        }
        const auto frames = std::size_t(until - frame);
        stream->Render(block.data(), int(frames));
        if (!sink(std::span<const float>(block.data(), frames * RenderedAudio::kChannels))) {
            if (problem) *problem = "the rendered audio was not taken";
            return kMidiError;
        }
        frame = until;
        if (endFrame < 0 && stream->Finished()) endFrame = frame;
        if (endFrame >= 0 && (stream->ActiveVoices() == 0 || frame - endFrame >= kRingOutFrames)) break;
    }
    stream->Close();
    return kMidiOk;
}

int RenderStream(const RenderRequest& request, RenderedAudio& out, std::string* problem) {
    out.samples.clear();
    return RenderStream(
        request,
        [&out](std::span<const float> block) {
            out.samples.insert(out.samples.end(), block.begin(), block.end());
            return true;
        },
        problem);
}

std::int64_t MaxRenderFrames(const RenderRequest& request) {
    ParsedStream parsed;
    if (ParseStreamBuffer(request.buffer, parsed) != kMidiOk) return 0;
    const std::size_t steps = parsed.events.size() + request.tempoChanges.size() + 1;

    // The stream's own timing, played dry in the order RenderStream sets it.
    StreamScheduler clock(kSynthSampleRate);
    clock.Load(std::move(parsed));
    if (AcceptedDivision(request.ticksPerQuarter)) clock.RequestTimeDivision(request.ticksPerQuarter);
    if (AcceptedTempo(request.tempo)) clock.RequestTempo(request.tempo);
    auto change = request.tempoChanges.begin();
    for (; change != request.tempoChanges.end() && ApplyAt(change->first) == 0; ++change)
        if (AcceptedTempo(change->second)) clock.RequestTempo(change->second);
    Unheard unheard;
    clock.Advance(0, 0, unheard);

    double last = 0; // frame of the last event
    for (std::size_t step = 0; step < steps && !clock.Finished(); ++step) {
        const double next = clock.NextEventFrame();
        if (change != request.tempoChanges.end() && double(ApplyAt(change->first)) <= next) {
            const auto at = double(ApplyAt(change->first));
            if (AcceptedTempo(change->second)) clock.RequestTempo(change->second);
            clock.Advance(at, at, unheard);
            ++change;
            continue;
        }
        last = next;
        clock.Advance(next, next, unheard);
    }
    // Beyond any length worth rendering, and far from overflowing.
    constexpr double kHuge = 1e15;
    if (!(last < kHuge)) return std::int64_t(kHuge);
    // Finished is seen up to a block and a half after the last event, at the
    // end of a render block; the ring-out is counted from there, in render blocks.
    return std::int64_t(std::ceil(last)) + 3 * kSynthBlockFrames + 2 * kRenderBlockFrames + kRingOutFrames;
}

} // namespace qv::midi
