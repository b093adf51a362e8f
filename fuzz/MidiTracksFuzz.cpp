// Any bytes read as a MIDI file's parts: the table must hold sound rows (in
// track and channel order, each with notes, its keys and times in order), a
// suggestion among them that is no drum part, names of valid UTF-8; and
// importing a part alone, by any chord rule, must stay within the records.

#include "formats/MidiImport.h"
#include "formats/MidiTracks.h"
#include "model/MfcMidiFile.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

bool IsUtf8(const std::string& text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        i += length;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static auto melody = std::make_unique<qv::MfcMidiFile>();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const qv::formats::TrackTable table = qv::formats::ReadTrackTable(bytes);
    Check(table.parts.size() <= qv::formats::kMaxParts);
    for (std::size_t i = 0; i < table.parts.size(); ++i) {
        const qv::formats::TrackPart& p = table.parts[i];
        if (i > 0) {
            const qv::formats::TrackPart& before = table.parts[i - 1];
            Check(before.track < p.track || (before.track == p.track && before.channel < p.channel));
        }
        Check(p.track >= 1 && p.channel >= 1 && p.channel <= 16 && p.program >= -1 && p.program <= 127);
        Check(p.notes > 0 && p.polyphony >= 1 && p.polyphony <= 128 && p.low <= p.high && p.high <= 127);
        Check(p.first <= p.last && p.onsets >= 1 && p.onsets <= p.notes && p.chordOnsets <= p.onsets);
        Check(p.upperOnsets <= p.onsets && p.suggested == (int(i) == table.suggested) && IsUtf8(p.name));
        Check(!qv::formats::InstrumentOf(p).empty() && table.Seconds(p.last) >= table.Seconds(p.first));
    }
    Check(table.suggested < int(table.parts.size()));
    if (table.suggested >= 0) Check(!table.parts[std::size_t(table.suggested)].IsDrums());

    if (table.parts.empty()) return 0;
    qv::formats::MidiImport import;
    import.OpenBytes(bytes);
    if (!import.IsOpen()) return 0;
    const qv::formats::TrackPart& part = table.parts[size % table.parts.size()];
    const auto rule = qv::formats::ChordRule(size % 3);
    import.ImportPart(*melody, {part.track, part.channel, rule});
    Check(melody->lastIndex >= 0 && melody->lastIndex < qv::MfcMidiFile::kMaxRecords);
    Check(melody->currentChannel == part.channel);
    return 0;
}
