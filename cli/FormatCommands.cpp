// Subcommands that write the melody in other formats, and look into MIDI files.

#include "cli/Commands.h"
#include "cli/MelodyInput.h"
#include "cli/TargetCommands.h"
#include "formats/MidiImport.h"
#include "formats/MidiWriter.h"
#include "formats/Rtttl.h"
#include "model/MelodyDocument.h"
#include "model/TheMelody.h"
#include "platform/midifile/MidiReader.h"
#include "targets/Targets.h"

#include <iostream>

namespace qv::cli {

// All of its own options are taken before TakeMelodyInput, as that function requires, and Finish
// then refuses anything left over. A --target player spells the text its own way, so --dialect is
// refused alongside it, and --fmf is accepted only when that player's spelling writes the Flipper
// format.
int RunRtttl(Args& args) {
    const std::string name = args.TakeValue("--name").value_or("ring");
    const auto bpm = args.TakeValue("--bpm");
    const auto dialectOption = args.TakeValue("--dialect");
    const std::string dialectName = dialectOption.value_or("quavolo");
    const auto output = args.TakeValue("-o", "--output");
    const targets::Target* player = TakeTarget(args, true);
    const bool fmf = args.TakeFlag("--fmf");
    if (player && dialectOption) throw UsageError("--target spells the text as its player reads it: leave out --dialect");
    if (fmf && !(player && player->player.spelling.writesFmf))
        throw UsageError("--fmf writes a Flipper Music Format file: it goes with --target flipper");
    formats::RtttlDialect dialect = formats::RtttlDialect::Quavolo;
    // An absent --dialect leaves dialectName as quavolo, so this check only trips on a spelled-out
    // name other than the two.
    if (dialectName == "standard") dialect = formats::RtttlDialect::Standard;
    else if (dialectName != "quavolo")
        throw UsageError("--dialect wants quavolo or standard, not '" + dialectName + "'");
    const MelodyInput input = TakeMelodyInput(args);
    args.Finish();
    MfcMidiFile& m = LoadTheMelody(input, kDefaultViewWidth);
    // The tempo is changed on the loaded melody, so this must come after loading; both writers
    // below then see the new tempo.
    if (bpm && !formats::ChangeRtttlTempo(m, *bpm))
        throw UsageError("--bpm wants a whole number of beats per minute above 0, not '" + *bpm + "'");
    // The player path returns WritePlayerText's own status instead of kExitOk.
    if (player) return WritePlayerText(m, *player, name, fmf, output);
    const std::string text = formats::BuildRtttlText(m, name, dialect).text;
    // With -o the file holds the text alone; on standard output a newline follows it.
    if (output) WriteOutputFile(*output, text);
    else std::cout << text << '\n';
    return kExitOk;
}

int RunMidi(Args& args) {
    const std::string output = args.TakeRequiredOutput("midi", "FILE.mid");
    const MelodyInput input = TakeMelodyInput(args);
    args.Finish();
    MfcMidiFile& m = LoadTheMelody(input, kDefaultViewWidth);
    formats::MidiWriteNotes notes;
    // An empty problem means the file was written. The notes are remarks that do not fail the
    // command, and they go to standard error after the output path.
    if (std::string problem = formats::WriteMidiFile(m, output, &notes); !problem.empty()) throw Failure(problem);
    for (const std::string& note : notes) std::cerr << "quavolo-cli: " << output << ": " << note << '\n';
    return kExitOk;
}

int RunSave(Args& args) {
    const std::string output = args.TakeRequiredOutput("save", "FILE.qvo");
    const MelodyInput input = TakeMelodyInput(args);
    args.Finish();
    MfcMidiFile& m = LoadTheMelody(input, kDefaultViewWidth);
    MelodyDocument document;
    if (std::string problem = document.StoreFile(output, m); !problem.empty()) throw Failure(problem);
    return kExitOk;
}

int RunChannels(Args& args) {
    const std::string path = args.TakePositional("FILE.mid");
    args.Finish();
    // The file is opened directly rather than through LoadMelodyInput, and a read error only
    // warns, so a damaged file still has its channels counted.
    const formats::MidiImport import = OpenMidiInput(path);
    if (import.Error() != midifile::kMidiOk)
        std::cerr << "quavolo-cli: " << path << ": " << formats::MidiErrorText(import.Error())
                  << "; counted what was read\n";

    const auto counts = import.RawChannelCounts();
    const auto usable = import.UsableChannelCounts();
    for (std::size_t c = 0; c < counts.size(); ++c)
        std::cout << c + 1 << '\t' << counts[c] << '\t' << (usable[c] ? "usable" : "thin") << '\n';
    const int chosen = import.FirstUsableChannel();
    // The counts are printed first, so a file with no usable channel still lists them before the
    // command fails.
    if (chosen == formats::kNoChannel) throw Failure(path + ": Unable to read this channel!");
    std::cout << chosen << '\n';
    return kExitOk;
}

} // namespace qv::cli
