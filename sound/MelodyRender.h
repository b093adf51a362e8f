#pragma once
// The melody as playback sounds it (same buffer, program, time division and
// tempo, through the same synthesiser and scheduling), rendered offline far
// faster than real time: block by block, or into memory, or as a WAV file
// written as it renders.

#include "platform/midi/OfflineRender.h"

#include <cstdint>
#include <iosfwd>
#include <string>

namespace qv {
class MfcMidiFile;
}

namespace qv::sound {

struct StreamBuffer;

// The request playback would make for the melody (its buffer, time division
// and tempo) on the synthesiser config (its audio field is ignored). It points
// into buffer, which must outlive it.
midi::RenderRequest MelodyRequest(const MfcMidiFile& melody, const StreamBuffer& buffer,
                                  const midi::SynthConfig& config = {});

// Renders records 0..lastIndex with melody.voice into sink, holding one block
// of audio at a time. Returns a MIDI error number, the reason in *problem on
// failure. config: the synthesiser (its audio field is ignored).
int RenderMelody(const MfcMidiFile& melody, const midi::AudioSink& sink, std::string* problem = nullptr,
                 const midi::SynthConfig& config = {});
// The same into memory.
int RenderMelody(const MfcMidiFile& melody, midi::RenderedAudio& out, std::string* problem = nullptr,
                 const midi::SynthConfig& config = {});

// The most frames (kSynthSampleRate a second) rendering the melody can give,
// found without rendering.
std::int64_t MaxMelodyFrames(const MfcMidiFile& melody);
// kMidiOk, or kMidiInvalidParam with the reason in *problem when the melody
// could sound longer than one 16-bit WAV file of channels holds (about 6 h 45
// min in stereo): frames is the most it can sound, at kSynthSampleRate.
int CheckWavLength(std::int64_t frames, int channels, std::string* problem = nullptr);
// The same for the melody in stereo.
int CheckWavLength(const MfcMidiFile& melody, std::string* problem = nullptr);

// Writes the melody as a 44.1 kHz 16-bit stereo WAV file to out while it
// renders; out must be able to seek back to the header, whose sizes are
// written last. A melody CheckWavLength refuses is refused before anything is
// written. When out fails the rendering stops with kMidiError.
int RenderMelodyWav(const MfcMidiFile& melody, std::ostream& out, std::string* problem = nullptr,
                    const midi::SynthConfig& config = {});
// The WAV file's bytes in memory; empty on failure.
std::string RenderMelodyWav(const MfcMidiFile& melody, std::string* problem = nullptr);

} // namespace qv::sound
