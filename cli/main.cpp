// quavolo-cli: every conversion of Quavolo without a window.

#include "cli/Commands.h"

#include <iostream>
#include <string>
#include <vector>

namespace {

// The entry point of quavolo-cli. The first word picks the matching entry of kCommands, and the
// remaining words go to Args for that command's run. A UsageError prints the command's synopsis
// and gives kExitUsage; a Failure or any other std::exception gives kExitFailure. With no words,
// help goes to standard error with the usage status; --help, -h or help print it to standard
// output with kExitOk.
constexpr std::string_view kProgram = "quavolo-cli";

void PrintHelp(std::ostream& out) {
    out << "Usage: " << kProgram << " COMMAND [ARGUMENTS]\n\n"
        << "Converts and shows ring-tone melodies without a window.\n"
        << "INPUT is a melody document (.qvo), a MIDI file (.mid, .midi; with --channel N\n"
        << "to read channel N, --speed 0.5 for half speed) or RTTTL text (.rtttl, .rtx,\n"
        << ".txt, or - for standard input; with --index N to read its Nth tune, from 1,\n"
        << "where a text holds one tune a line). P is a phone: an index 0..19 or a name\n"
        << "from 'phones'; an index outside 0..19 is Nokia.\n"
        << "--track N imports track N of a MIDI file alone (see 'tracks'), on its channel\n"
        << "with the most notes unless --channel names one; --chord highest|lowest|latest\n"
        << "says which of the notes struck together it keeps (highest unless given).\n\nCommands:\n";
    // Each command shows its name and synopsis, then its summary on an indented line.
    for (const auto& command : qv::cli::kCommands)
        out << "  " << command.name << ' ' << command.synopsis << "\n      " << command.summary << '\n';
    out << "\n  --help   show this help\n\n"
        << "Exit status: 0 done, 1 the input or output failed, 2 wrong command line,\n"
        << "3 the tune does not fit its target.\n";
}

} // namespace

int main(int argc, char** argv) {
    using namespace qv::cli;
    // argv[0], the program's own path, is skipped.
    std::vector<std::string> words(argv + 1, argv + argc);
    if (words.empty()) {
        PrintHelp(std::cerr);
        return kExitUsage;
    }
    if (words[0] == "--help" || words[0] == "-h" || words[0] == "help") {
        PrintHelp(std::cout);
        return kExitOk;
    }
    const std::string name = words[0];
    words.erase(words.begin());
    // The first command whose name matches runs; the words are moved into Args only for that
    // command.
    for (const auto& command : kCommands) {
        if (command.name != name) continue;
        try {
            Args args(std::move(words));
            return command.run(args);
        } catch (const UsageError& e) {
            std::cerr << kProgram << ' ' << name << ": " << e.what() << "\nUsage: " << kProgram << ' ' << name
                      << ' ' << command.synopsis << '\n';
            return kExitUsage;
        } catch (const Failure& e) {
            std::cerr << kProgram << ": " << e.what() << '\n';
            return kExitFailure;
        } catch (const std::exception& e) {
            std::cerr << kProgram << ": " << e.what() << '\n';
            return kExitFailure;
        }
    }
    // Reached only when no command has that name.
    std::cerr << kProgram << ": unknown command '" << name << "'; see '" << kProgram << " --help'\n";
    return kExitUsage;
}
