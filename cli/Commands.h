/*
 * Declares the table that names, describes and runs each subcommand. A Command pairs the name
 * typed after the program with the synopsis and summary that --help prints, and with a pointer to
 * the function that does the work. Each of the nineteen Run functions declared below appears in
 * kCommands exactly once. A Run function receives the Args left after its name, takes what it
 * needs from them and returns an exit status. The two view-width constants set the default and the
 * upper bound of --width for the subcommands that lay out or draw the melody.
 */
#pragma once
// The subcommands of quavolo-cli. Each takes its arguments (the subcommand's
// name already removed) and returns the exit status; usage errors and
// failures are thrown as UsageError and Failure.

#include "cli/CliArgs.h"

#include <string_view>

namespace qv::cli {

// In kCommands every field views a string literal, so the views stay valid for the whole program;
// a Command built elsewhere must keep its strings alive as long as it is used.
struct Command {
    std::string_view name;
    std::string_view synopsis; // the arguments, as --help shows them
    std::string_view summary;
    // A plain function pointer keeps Command a literal type, which a constexpr array of them
    // requires.
    int (*run)(Args& args);
};

int RunDump(Args& args);
int RunNotation(Args& args);
int RunPhones(Args& args);
int RunTokens(Args& args);
int RunKeys(Args& args);
int RunSheet(Args& args);
int RunPrint(Args& args);
int RunRtttl(Args& args);
int RunMidi(Args& args);
int RunSave(Args& args);
int RunChannels(Args& args);
int RunTracks(Args& args);
int RunDevices(Args& args);
int RunPlay(Args& args);
int RunRender(Args& args);
int RunRegsvr(Args& args);
int RunTargets(Args& args);
int RunCheck(Args& args);
int RunFit(Args& args);

// Every subcommand, in the order --help lists them.
inline constexpr Command kCommands[] = {
    {"dump", "INPUT [--width W]", "print the melody as the editor holds it, as one JSON object", RunDump},
    {"notation", "INPUT -o FILE.svg [--width W]", "draw the numbered notation as the editor shows it, as SVG",
     RunNotation},
    {"phones", "", "list the phone models: index, name, menu label, sheet title, model line", RunPhones},
    {"tokens", "INPUT --phone P [--width W]", "print the phone's key groups as a JSON array of strings", RunTokens},
    {"keys", "INPUT --phone P [-o FILE]", "write the key presses as the key-press text file", RunKeys},
    {"sheet", "INPUT --phone P [--width W] -o FILE.svg|FILE.png|FILE.pdf",
     "draw the instruction sheet as the editor shows it, as SVG, PNG or a one-page PDF", RunSheet},
    {"print", "INPUT --phone P [--width W] -o FILE.pdf",
     "print the instruction sheet to PDF: A4 pages of 51 rows, each with the title, legend and header", RunPrint},
    {"rtttl", "INPUT [--name NAME] [--bpm B] [--dialect quavolo|standard | --target PLAYER [--fmf]] [-o FILE]",
     "write the melody as RTTTL text (named \"ring\" unless given); with --target as that player reads it (--fmf: "
     "Flipper Zero's music file), or exit 3 with the problems when the player cannot play it",
     RunRtttl},
    {"midi", "INPUT -o FILE.mid", "write the melody as a standard MIDI file", RunMidi},
    {"save", "INPUT -o FILE.qvo", "save the melody as a melody document", RunSave},
    {"channels", "FILE.mid", "count the events of each channel, then print the channel an import would choose",
     RunChannels},
    {"tracks", "FILE.mid [--json]",
     "list the parts of a MIDI file (a track's notes on one channel): name, program, instrument, notes, most "
     "notes at once, lowest and highest key, first and last note in seconds, and the suggested melody",
     RunTracks},
    {"devices", "", "list the MIDI output devices: index, name", RunDevices},
    {"play", "INPUT [--device N] [--voice V]",
     "play the melody once on output device N (0, the built-in synthesiser, unless given); V is 0..5 or "
     "ring, piano, guitar, string, buzzer, phone",
     RunPlay},
    {"render", "INPUT -o FILE.wav|.flac|.ogg|.opus|.mp3 [--voice V] [--mono]",
     "render the melody as playback sounds it into an audio ring tone of the extension's format (44.1 kHz, "
     "Opus 48 kHz; stereo unless --mono), the silence before the first note trimmed, the loudest peak at -1 dBFS",
     RunRender},
    {"regsvr", "[-u] LIBRARY",
     "register a component library (libsonette.so, libclavora.so) in the registry, or with -u remove it",
     RunRegsvr},
    {"targets", "", "list the phones and RTTTL players a tune can be checked for: name, phone or player, what it is",
     RunTargets},
    {"check", "INPUT --target NAME|all [--json] [--name NAME]",
     "list what keeps the tune from playing on the target, note by note, and the transposition that fits its "
     "pitches; exit 3 when it does not fit",
     RunCheck},
    {"fit", "INPUT --target NAME -o FILE.qvo|FILE.mid|FILE.rtttl [--name NAME]",
     "transpose the tune into the target's reach (whole octaves first), keep the notes its budget holds, and write it",
     RunFit},
};

// The view width option shared by the drawing subcommands (pixels).
constexpr int kDefaultViewWidth = 800;
// Passed as the maximum of Args::TakeInt for --width. Dump and tokens allow a minimum of 0, while
// notation, sheet and print, which size a picture by it, require at least 1. Subcommands without
// --width (rtttl, midi, save, keys) lay the melody out at kDefaultViewWidth.
constexpr int kMaxViewWidth = 100000;

} // namespace qv::cli
