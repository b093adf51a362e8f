// Subcommands that show the melody itself: its internal forms and its notation.

#include "cli/Commands.h"
#include "cli/Json.h"
#include "cli/MelodyInput.h"
#include "model/MfcMidiFile.h"
#include "platform/gdi/SvgDC.h"

#include <iostream>
#include <span>

namespace qv::cli {
namespace {

// Element writer for lineStarts, passed to WriteJsonArray by name.
void WriteInt(std::ostream& out, std::int32_t v) { out << v; }

} // namespace

int RunDump(Args& args) {
    // Width 0 is allowed here because dump draws no picture; notation below needs at least 1.
    const int width = args.TakeInt("--width", kDefaultViewWidth, 0, kMaxViewWidth);
    const MelodyInput input = TakeMelodyInput(args);
    args.Finish();
    MfcMidiFile& m = LoadTheMelody(input, width);

    std::ostream& out = std::cout;
    out << "{\"ticksPerQuarter\":" << m.ticksPerQuarter << ",\"tempo\":";
    // Only the tempo goes through WriteJsonNumber, so a non-finite tempo prints as null rather
    // than as invalid JSON.
    WriteJsonNumber(out, m.Tempo());
    out << ",\"lastIndex\":" << m.lastIndex << ",\"baseOctave\":" << m.baseOctave
        << ",\"octaveLean\":" << m.octaveLean << ",\"keyName\":";
    WriteJsonString(out, m.keyName);
    out << ",\"records\":";
    // Only the first RecordCount events are dumped, and RecordCount must not exceed the size of
    // events for the span to be valid.
    WriteJsonArray(out, std::span(m.events.data(), std::size_t(m.RecordCount())),
                   [](std::ostream& o, const NoteEvent& e) {
                       o << '[' << e.noteOn << ',' << e.duration << ',' << e.noteOff << ']';
                   });
    out << ",\"notes\":";
    WriteJsonArray(out, m.notes, [](std::ostream& o, const Note& n) {
        o << '[' << n.duration << ',' << n.degree << ',' << n.octave << ',' << n.sharp << ']';
    });
    out << ",\"glyphs\":";
    WriteJsonArray(out, m.glyphs, [](std::ostream& o, const AdvNote& g) {
        o << '[';
        WriteJsonString(o, std::string_view(&g.glyph, 1));
        o << ',' << g.x << ',' << g.y << ',' << g.noteNumber << ']';
    });
    out << ",\"lineStarts\":";
    WriteJsonArray(out, m.lineStarts, WriteInt);
    out << ",\"notationHeight\":" << m.notationHeight << ",\"shownNoteCount\":" << m.shownNoteCount << "}\n";
    // The exit status tells whether every write to standard output succeeded.
    return out ? kExitOk : kExitFailure;
}

int RunNotation(Args& args) {
    const int width = args.TakeInt("--width", kDefaultViewWidth, 1, kMaxViewWidth);
    const std::string output = args.TakeRequiredOutput("notation", "FILE.svg");
    const MelodyInput input = TakeMelodyInput(args);
    args.Finish();
    MfcMidiFile& m = LoadTheMelody(input, width);

    // The editor paints its notation surface black with grey glyphs and shows
    // it inverted; the picture is that surface, down to the last line.
    constexpr int kBelowLastLine = 40;
    // The picture is 40 pixels taller than the notation: a notationHeight of 300 gives a height of
    // 340.
    gdi::SvgDC dc(width, m.notationHeight + kBelowLastLine, /*inverted=*/true);
    dc.SetBkMode(gdi::BkMode::Transparent);
    m.DrawNotation(dc);
    WriteOutputFile(output, dc.svg());
    return kExitOk;
}

} // namespace qv::cli
