#pragma once
// Melodies for the target tests, read from RTTTL as the import reads them
// (480 ticks per quarter, base octave 7: c6 is octave 7 of the notes).

#include "formats/Rtttl.h"
#include "model/MelodyTestUtil.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

namespace qv::test {

inline std::unique_ptr<MfcMidiFile> FromRtttl(std::string_view text, std::string keyName = {}) {
    auto m = NewMelody();
    std::string problem;
    EXPECT_EQ(formats::ParseRtttl(*m, text, &problem), formats::RtttlResult::Ok) << problem;
    if (!keyName.empty()) {
        m->SetKeyName(std::move(keyName));
        m->RebuildNotes();
    }
    return m;
}

// "name:header:" and count copies of note.
inline std::string Repeated(std::string_view header, std::string_view note, int count) {
    std::string text(header);
    for (int i = 0; i < count; ++i) text += std::string(i ? "," : "") + std::string(note);
    return text;
}

} // namespace qv::test
