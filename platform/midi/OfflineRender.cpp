#include "platform/midi/OfflineRender.h"

#include "platform/midi/MidiErrors.h"

#include <algorithm>

namespace qv::midi {

int RenderStream(const RenderRequest& request, RenderedAudio& out, std::string* problem) {
    out.samples.clear();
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

    // A pump handles the block after its own: the first runs while block 0 is
    // rendered and its notes sound from block 1, the stream's frame 0, so block
    // 0 is rendered and dropped. A tempo set once the output before frame F is
    // rendered is thus applied by the pump that plays frame F + 64: to apply one
    // at block-aligned frame A it is set when the output before A - 64 is done.
    auto change = request.tempoChanges.begin();
    auto applyAt = [](std::int64_t frame) {
        return std::max<std::int64_t>(0, (frame + kSynthBlockFrames - 1) / kSynthBlockFrames * kSynthBlockFrames);
    };
    for (; change != request.tempoChanges.end() && applyAt(change->first) == 0; ++change) stream->SetTempo(change->second);
    std::vector<float> dropped(std::size_t(kSynthBlockFrames) * RenderedAudio::kChannels);
    stream->Render(dropped.data(), kSynthBlockFrames);

    constexpr int kChunk = 1024; // frames per call
    const auto ringOut = std::int64_t(kRingOutAfterEndSeconds * kSynthSampleRate);
    std::int64_t frame = 0; // output frames rendered
    std::int64_t endFrame = -1;
    for (;;) {
        std::int64_t until = frame + kChunk;
        if (change != request.tempoChanges.end()) {
            const std::int64_t setAt = applyAt(change->first) - kSynthBlockFrames;
            if (setAt <= frame) {
                stream->SetTempo(change->second);
                ++change;
                continue;
            }
            until = std::min(until, setAt);
        }
        const auto at = out.samples.size();
        out.samples.resize(at + std::size_t(until - frame) * RenderedAudio::kChannels);
        stream->Render(out.samples.data() + at, int(until - frame));
        frame = until;
        if (endFrame < 0 && stream->Finished()) endFrame = frame;
        if (endFrame >= 0 && (stream->ActiveVoices() == 0 || frame - endFrame >= ringOut)) break;
    }
    stream->Close();
    return kMidiOk;
}

} // namespace qv::midi
