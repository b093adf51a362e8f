/*
 * Turns the INPUT argument and its options into the melody a subcommand works on. TakeMelodyInput
 * moves the input options out of Args into a MelodyInput. LoadMelodyInput then rejects options
 * that do not suit the input's kind, starts a fresh melody and hands it to the document, MIDI or
 * RTTTL loader chosen by extension. Each loader throws Failure naming the file. When a loader
 * throws, the melody is started fresh again before the exception continues, so a partial load
 * never remains.
 */
#include "cli/MelodyInput.h"

#include "cli/CliArgs.h"
#include "formats/MidiImport.h"
#include "formats/Rtttl.h"
#include "model/MelodyDocument.h"
#include "model/MfcMidiFile.h"
#include "model/TheMelody.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/ReadFile.h"
#include "platform/midifile/MidiReader.h"

#include <algorithm>
#include <iostream>
#include <ostream>

namespace qv::cli {
namespace {

enum class InputKind { Document, Midi, Rtttl };

InputKind KindOf(const std::string& path) {
    if (path == "-") return InputKind::Rtttl;
    const std::string ext = LowerExtension(path);
    if (ext == ".mid" || ext == ".midi") return InputKind::Midi;
    if (ext == ".rtttl" || ext == ".rtx" || ext == ".txt") return InputKind::Rtttl;
    // Any other extension, or none, reads as a melody document: 'Song.QVO' and 'song' both land
    // here, but 'a.MIDI' does not.
    return InputKind::Document;
}

void StartNewMelody(MfcMidiFile& melody, int viewWidth) {
    melody.viewWidth = viewWidth;
    // This is cleared for every load; only LoadDocument sets it to 1.
    melody.fromDocument = 0;
    melody.Reset();
}

void LoadDocument(const std::string& path, MfcMidiFile& melody) {
    melody.fromDocument = 1;
    MelodyDocument document;
    // LoadFile receives the rebuilding as a callback and decides itself when to run it.
    const auto rebuild = [&melody] { formats::RebuildFromSource(melody, nullptr); };
    if (std::string problem = document.LoadFile(path, melody, rebuild); !problem.empty()) throw Failure(problem);
}

// A MIDI file that cannot be imported at all, named.
Failure CannotImport(const formats::MidiImport& import) {
    // A file that could not be opened reports the message of its read problem; any other error
    // pairs the path with the MIDI error text.
    if (import.Error() == midifile::kMidiCannotOpen) return Failure(import.ReadProblem().Message(import.Path()));
    return Failure(import.Path() + ": " + formats::MidiErrorText(import.Error()));
}

// The part --track (and --channel) names; throws Failure when it has no notes.
formats::PartChoice ChosenPart(const MelodyInput& input, const formats::MidiImport& import) {
    const formats::TrackTable& table = import.Tracks();
    const std::string track = std::to_string(*input.track);
    const formats::TrackPart* part =
        input.channel ? table.Find(*input.track, *input.channel) : table.MainPartOf(*input.track);
    if (!part && input.channel)
        throw Failure(input.path + ": track " + track + " has no notes on channel " + std::to_string(*input.channel));
    if (!part) throw Failure(input.path + ": track " + track + " has no notes");
    return {part->track, part->channel, input.chord.value_or(formats::ChordRule::kHighest)};
}

void LoadMidi(const MelodyInput& input, MfcMidiFile& melody) {
    const std::string& path = input.path;
    formats::MidiImport import = OpenMidiInput(path);
    if (input.track) {
        import.ImportPart(melody, ChosenPart(input, import));
    } else {
        import.Import(melody);
        // After the whole-file import, --channel selects that channel and builds the melody again
        // from it.
        if (input.channel) {
            melody.currentChannel = *input.channel;
            import.Build(melody);
        }
    }
    const int error = import.Error();
    // As in the editor, a damaged file keeps what could be read; say so.
    if (melody.glyphs.IsEmpty() && formats::IsDamage(error)) throw Failure(path + ": " + formats::DamageText(error));
    if (error != midifile::kMidiOk)
        std::cerr << "quavolo-cli: " << path << ": " << formats::MidiErrorText(error) << "; using what was read\n";
    if (melody.glyphs.IsEmpty()) throw Failure(path + ": Unable to read this channel!");
    if (melody.importCut) std::cerr << "quavolo-cli: " << path << ": " << formats::kImportCutText << '\n';
    // Halving comes last, so a failed import never reaches it.
    if (input.halfSpeed) import.ApplySpeed(melody, 0);
}

// More tunes than a text of formats::kMaxRtttlFileSize bytes holds.
constexpr int kMaxTuneIndex = 1'000'000;

void LoadRtttl(const std::string& path, int tune, MfcMidiFile& melody) {
    const std::string name = path == "-" ? "standard input" : path;
    std::string text;
    const files::ReadProblem read = path == "-" ? files::ReadStreamCapped(std::cin, formats::kMaxRtttlFileSize, text)
                                                : files::ReadFileBytes(path, formats::kMaxRtttlFileSize, text);
    // Both reads stop at kMaxRtttlFileSize; a set ReadProblem reports its message naming the file
    // or standard input.
    if (read) throw Failure(read.Message(name));
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) throw Failure(name + ": no RTTTL text");
    formats::RtttlReading reading;
    const formats::RtttlResult result = formats::ParseRtttl(melody, text, tune, reading);
    // A tune index past the last tune is reported in the parser's own words; other failures are
    // wrapped in the generic read error.
    if (result == formats::RtttlResult::NoSuchTune) throw Failure(name + ": " + reading.problem);
    if (result != formats::RtttlResult::Ok)
        throw Failure(name + ": " + std::string(formats::kRtttlReadError) + " (" + reading.problem + ")");
    for (const std::string& assumed : reading.assumptions) std::cerr << "quavolo-cli: " << name << ": " << assumed << '\n';
}

} // namespace

std::string LowerExtension(const std::string& path) {
    const auto dot = path.find_last_of('.');
    const auto slash = path.find_last_of('/');
    // A dot before the last slash belongs to a directory: 'my.dir/tune' gives '' and 'Tune.MID'
    // gives '.mid'.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string ext = path.substr(dot);
    // The cast to unsigned char keeps std::tolower from receiving a negative value, which it does
    // not accept.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext;
}

formats::MidiImport OpenMidiInput(const std::string& path) {
    formats::MidiImport import;
    import.Open(path);
    // Only an import that did not open throws here; one that opened with errors is returned so the
    // caller can inspect Error().
    if (!import.IsOpen()) throw CannotImport(import);
    return import;
}

MelodyInput TakeMelodyInput(Args& args) {
    MelodyInput input;
    input.channel = args.TakeOptionalInt("--channel", 1, 16);
    if (const auto speed = args.TakeValue("--speed")) {
        // '0.5' or 'x0.5' halves the speed; '1' or 'x1' is the default and leaves halfSpeed false.
        if (*speed == "0.5" || *speed == "x0.5") input.halfSpeed = true;
        else if (*speed != "1" && *speed != "x1") throw UsageError("--speed is 0.5 or 1, not '" + *speed + "'");
    }
    input.index = args.TakeOptionalInt("--index", 1, kMaxTuneIndex);
    input.track = args.TakeOptionalInt("--track", 1, 65536);
    if (const auto chord = args.TakeValue("--chord")) {
        input.chord = formats::ParseChordRule(*chord);
        if (!input.chord) throw UsageError("--chord wants highest, lowest or latest, not '" + *chord + "'");
    }
    input.path = args.TakePositional("INPUT");
    return input;
}

void LoadMelodyInput(const MelodyInput& input, MfcMidiFile& melody, int viewWidth) {
    StartNewMelody(melody, viewWidth);
    const InputKind kind = KindOf(input.path);
    if (kind != InputKind::Midi && (input.channel || input.halfSpeed))
        throw UsageError("--channel and --speed apply to MIDI files only");
    if (kind != InputKind::Rtttl && input.index) throw UsageError("--index applies to RTTTL texts only");
    if (kind != InputKind::Midi && (input.track || input.chord))
        throw UsageError("--track and --chord apply to MIDI files only");
    // --chord is read only by ChosenPart, which runs only with --track.
    if (input.chord && !input.track) throw UsageError("--chord applies with --track only");
    try {
        switch (kind) {
        case InputKind::Document: LoadDocument(input.path, melody); break;
        case InputKind::Midi: LoadMidi(input, melody); break;
        case InputKind::Rtttl: LoadRtttl(input.path, input.index.value_or(1), melody); break;
        }
    } catch (...) {
        StartNewMelody(melody, viewWidth);
        throw;
    }
}

MfcMidiFile& LoadTheMelody(const MelodyInput& input, int viewWidth) {
    LoadMelodyInput(input, theMelody, viewWidth);
    return theMelody;
}

void WriteOutputFile(const std::string& path, const std::string& bytes) {
    const std::string problem = files::WriteAtomically(path, [&](std::ostream& out) {
        out << bytes;
        return true;
    });
    // An empty problem means the file was replaced; otherwise Failure carries the message from
    // WriteAtomically.
    if (!problem.empty()) throw Failure(problem);
}

} // namespace qv::cli
