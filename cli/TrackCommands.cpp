// The tracks subcommand: the parts of a MIDI file and the suggested melody.

#include "cli/Commands.h"
#include "cli/Json.h"
#include "cli/MelodyInput.h"
#include "formats/MidiImport.h"
#include "formats/MidiTracks.h"
#include "platform/midifile/MidiReader.h"

#include <cstdio>
#include <iostream>

namespace qv::cli {
namespace {

// Seconds with three decimals, as the table prints them.
std::string SecondsText(double seconds) {
    // Lists the parts of a MIDI file, one tab-separated row or one JSON object per TrackPart, in
    // the table's order. RunTracks opens the file through OpenMidiInput. When the read ends with
    // an error, it says so on standard error and still lists what was read. Times come from
    // table.Seconds on each part's first and last tick, printed with three decimals. The status is
    // kExitFailure only when writing to standard output failed.
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", seconds);
    return text;
}

void WriteTable(std::ostream& out, const formats::TrackTable& table) {
    out << "track\tchannel\tname\tprogram\tinstrument\tnotes\tpolyphony\tlow\thigh\tfirst\tlast\tsuggested\n";
    for (const formats::TrackPart& p : table.parts) {
        out << p.track << '\t' << p.channel << '\t' << p.name << '\t';
        // A program below zero means the part has none; the table shows "-" and the JSON shows
        // null.
        if (p.program < 0) out << '-';
        else out << p.program;
        out << '\t' << formats::InstrumentOf(p) << '\t' << p.notes << '\t' << p.polyphony << '\t' << p.low << '\t'
            << p.high << '\t' << SecondsText(table.Seconds(p.first)) << '\t' << SecondsText(table.Seconds(p.last))
            << '\t' << (p.suggested ? "yes" : "") << '\n';
    }
}

void WriteJson(std::ostream& out, const formats::TrackTable& table) {
    WriteJsonArray(out, table.parts, [&table](std::ostream& o, const formats::TrackPart& p) {
        o << "{\"track\":" << p.track << ",\"channel\":" << p.channel << ",\"name\":";
        WriteJsonUtf8(o, p.name);
        o << ",\"program\":";
        if (p.program < 0) o << "null";
        else o << p.program;
        o << ",\"instrument\":";
        WriteJsonUtf8(o, formats::InstrumentOf(p));
        o << ",\"notes\":" << p.notes << ",\"polyphony\":" << p.polyphony << ",\"low\":" << p.low
          << ",\"high\":" << p.high << ",\"first\":" << SecondsText(table.Seconds(p.first))
          << ",\"last\":" << SecondsText(table.Seconds(p.last))
          << ",\"suggested\":" << (p.suggested ? "true" : "false") << '}';
    });
    out << '\n';
}

} // namespace

int RunTracks(Args& args) {
    const bool json = args.TakeFlag("--json");
    const std::string path = args.TakePositional("FILE.mid");
    args.Finish();
    const formats::MidiImport import = OpenMidiInput(path);
    // A read error does not stop the listing; the parts read before it are still printed.
    if (import.Error() != midifile::kMidiOk)
        std::cerr << "quavolo-cli: " << path << ": " << formats::MidiErrorText(import.Error())
                  << "; listed what was read\n";
    if (json) WriteJson(std::cout, import.Tracks());
    else WriteTable(std::cout, import.Tracks());
    // A failed write leaves std::cout in a failed state, which turns into kExitFailure.
    return std::cout ? kExitOk : kExitFailure;
}

} // namespace qv::cli
