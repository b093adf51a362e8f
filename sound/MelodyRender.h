#pragma once
// The melody as playback sounds it (same buffer, program, time division and
// tempo, through the same synthesiser and scheduling), rendered offline into
// memory or a WAV file image, far faster than real time.

#include "platform/midi/OfflineRender.h"

#include <string>

namespace qv {
class MfcMidiFile;
}

namespace qv::sound {

// Renders records 0..lastIndex with melody.voice. Returns a MIDI error number,
// the reason in *problem on failure. config: the synthesiser (its audio field
// is ignored).
int RenderMelody(const MfcMidiFile& melody, midi::RenderedAudio& out, std::string* problem = nullptr,
                 const midi::SynthConfig& config = {});

// The same as a 44.1 kHz 16-bit stereo WAV file's bytes; empty on failure.
std::string RenderMelodyWav(const MfcMidiFile& melody, std::string* problem = nullptr);

} // namespace qv::sound
