// Subcommands for the phones and players a tune is meant for: the list, the
// check, the fit, and each player's RTTTL text.

#include "cli/TargetCommands.h"

#include "cli/Commands.h"
#include "cli/Json.h"
#include "cli/MelodyInput.h"
#include "formats/MidiWriter.h"
#include "formats/Rtttl.h"
#include "model/MelodyDocument.h"
#include "model/MfcMidiFile.h"
#include "targets/Check.h"
#include "targets/PlayerText.h"
#include "targets/Transpose.h"

#include <algorithm>
#include <iostream>

namespace qv::cli {
namespace {

// Implements the targets, check and fit subcommands, along with the --target parsing and
// player-text writer that `rtttl --target` shares. check loads the melody once and builds one
// Report per chosen target, pairing targets::Check's problems with FitTransposition's offset. It
// prints each report as text or JSON and returns kExitProblems unless every report fits. fit
// transposes the melody by that offset and cuts it to the target's budget in CutToBudget. It then
// writes the result in the form the output extension picks and lists on standard error what still
// does not fit. Every command takes all its arguments and calls args.Finish before it loads the
// melody.
constexpr std::string_view kAllTargets = "all";

// Each name begins its own indented line, so the result can follow "the targets are:" directly in
// a usage error; RunCheck appends "all" the same way.
std::string TargetNames() {
    std::string names;
    for (const targets::Target& t : targets::AllTargets()) names += "\n  " + std::string(t.name);
    return names;
}

// Any kind other than Phone is shown as "player".
std::string_view KindWord(const targets::Target& t) {
    return t.kind == targets::TargetKind::Phone ? "phone" : "player";
}

// Only positive counts get a sign added: 12 gives "+12", -5 gives "-5" and 0 gives "0".
std::string SignedSemitones(int semitones) { return (semitones > 0 ? "+" : "") + std::to_string(semitones); }

// What check found for one target.
struct Report {
    const targets::Target* target = nullptr;
    std::vector<targets::Problem> problems;
    // Empty when no transposition brings every pitch within reach; 0 when the tune needs none.
    std::optional<int> transpose;
};

// Both checks run on the melody as loaded: the transposition is only reported here, never applied.
Report CheckOne(const MfcMidiFile& m, const targets::Target& t, const std::string& name) {
    return {&t, targets::Check(m, t, name), targets::FitTransposition(m, t)};
}

// One line per problem after the indent, with warnings marked by a "warning: " prefix.
void WriteProblemLines(std::ostream& out, const std::vector<targets::Problem>& problems, std::string_view indent) {
    for (const targets::Problem& p : problems)
        out << indent << (p.warning ? "warning: " : "") << p.text << '\n';
}

// "esphome: 1 problem; transpose +12 brings every pitch within reach", then
// one line per problem.
void WriteText(std::ostream& out, const Report& r) {
    // Errors are the problems that are not warnings, so a report with only warnings still says
    // "fits". For example, 3 problems of which 1 is a warning print "2 problems, 1 warning".
    const auto warnings = std::count_if(r.problems.begin(), r.problems.end(),
                                        [](const targets::Problem& p) { return p.warning; });
    const auto errors = std::ptrdiff_t(r.problems.size()) - warnings;
    out << r.target->name << ": ";
    if (errors == 0) out << "fits";
    else out << errors << (errors == 1 ? " problem" : " problems");
    if (warnings > 0) out << ", " << warnings << (warnings == 1 ? " warning" : " warnings");
    // A transposition of 0 adds nothing to the line.
    if (!r.transpose) out << "; no transposition brings every pitch within reach";
    else if (*r.transpose != 0)
        out << "; transpose " << SignedSemitones(*r.transpose) << " brings every pitch within reach";
    out << '\n';
    WriteProblemLines(out, r.problems, "  ");
}

// {"target", "fits", "problems": [{"note", "kind", "text"}], "transpose"}:
// note is null for the whole tune, transpose null when none fits.
void WriteJson(std::ostream& out, const Report& r) {
    out << "{\"target\":";
    WriteJsonString(out, r.target->name);
    // "fits" is decided by targets::Fits over the problems.
    out << ",\"fits\":" << (targets::Fits(r.problems) ? "true" : "false") << ",\"problems\":";
    WriteJsonArray(out, r.problems, [](std::ostream& o, const targets::Problem& p) {
        o << "{\"note\":";
        // A note number above zero names a note; zero or less means the problem concerns the whole
        // tune and is written as null.
        if (p.note > 0) o << p.note;
        else o << "null";
        o << ",\"kind\":";
        WriteJsonString(o, targets::KindName(p.kind));
        o << ",\"text\":";
        WriteJsonString(o, p.text);
        o << '}';
    });
    out << ",\"transpose\":";
    if (r.transpose) out << *r.transpose;
    else out << "null";
    out << '}';
}

enum class FitOutput { Document, Midi, Rtttl };

// An extension outside these lists is a usage error, raised before the melody is loaded.
FitOutput FitOutputOf(const std::string& path) {
    const std::string extension = LowerExtension(path);
    if (extension == ".qvo") return FitOutput::Document;
    if (extension == ".mid" || extension == ".midi") return FitOutput::Midi;
    if (extension == ".rtttl" || extension == ".rtx" || extension == ".txt") return FitOutput::Rtttl;
    throw UsageError("fit writes .qvo, .mid or RTTTL (.rtttl, .rtx, .txt), not '" + path + "'");
}

// Keeps the first notes the target holds and says where the tune ends.
// Returns false when not even one note fits.
bool CutToBudget(MfcMidiFile& m, const targets::Target& t, const std::string& name, const std::string& output) {
    // An empty result means the whole tune fits the budget, so nothing is cut and the melody is
    // left untouched.
    const auto kept = targets::RecordsThatFit(m, t, name);
    if (!kept) return true;
    const std::vector<targets::Problem> problems = targets::Check(m, t, name);
    // The reason given for the cut is the first problem about the note count or the tune's length.
    const auto why = std::find_if(problems.begin(), problems.end(), [](const targets::Problem& p) {
        return p.kind == targets::ProblemKind::Count || p.kind == targets::ProblemKind::Length;
    });
    // With no note kept there is nothing to write, so the reason goes to standard error and the
    // caller stops.
    if (*kept == 0) {
        std::cerr << "quavolo-cli: not even the first note fits " << t.title << '\n';
        WriteProblemLines(std::cerr, {*why}, "  ");
        return false;
    }
    std::cerr << "quavolo-cli: " << output << ": the tune ends after note " << *kept << " of " << m.RecordCount()
              << " (" << why->text << ")\n";
    // Keeping the first kept records means the last index is kept - 1; for example, kept 30 gives
    // lastIndex 29. The notes and layout are then rebuilt from the shortened records.
    m.lastIndex = *kept - 1;
    m.RebuildNotes();
    m.LayoutNotation();
    return true;
}

} // namespace

const targets::Target* TakeTarget(Args& args, bool playersOnly) {
    const auto name = args.TakeValue("--target");
    if (!name) return nullptr;
    const targets::Target* target = targets::TargetNamed(*name);
    // The error message lists every known target name on its own line.
    if (!target) throw UsageError("unknown target '" + *name + "'; the targets are:" + TargetNames());
    if (playersOnly && target->kind != targets::TargetKind::Player)
        throw UsageError("'" + *name + "' is a phone; --target here takes an RTTTL player");
    return target;
}

// An empty text means the player cannot play the tune at all. In that case only the problems
// StopsPlayer selects are listed. Otherwise every problem goes to standard error before the text
// is written.
int WritePlayerText(const MfcMidiFile& melody, const targets::Target& player, const std::string& name, bool fmf,
                    const std::optional<std::string>& output) {
    const targets::PlayerFile file = targets::WriteForPlayer(melody, player, name);
    if (file.text.empty()) {
        std::cerr << "quavolo-cli: " << player.title << " cannot play this tune:\n";
        std::vector<targets::Problem> blocking;
        std::copy_if(file.problems.begin(), file.problems.end(), std::back_inserter(blocking), targets::StopsPlayer);
        WriteProblemLines(std::cerr, blocking, "  ");
        return kExitProblems;
    }
    for (const targets::Problem& p : file.problems)
        std::cerr << "quavolo-cli: " << (p.warning ? "warning: " : "") << p.text << '\n';
    const std::string text = fmf ? targets::FlipperMusicFile(file.text) : file.text;
    if (output) WriteOutputFile(*output, text);
    else std::cout << text << (fmf ? "" : "\n");
    return kExitOk;
}

int RunTargets(Args& args) {
    args.Finish();
    // One tab-separated line per target: name, "phone" or "player", and title.
    for (const targets::Target& t : targets::AllTargets())
        std::cout << t.name << '\t' << KindWord(t) << '\t' << t.title << '\n';
    return kExitOk;
}

int RunCheck(Args& args) {
    const auto targetName = args.TakeValue("--target");
    if (!targetName)
        throw UsageError("needs --target NAME (a name from 'quavolo-cli targets') or --target all");
    const bool json = args.TakeFlag("--json");
    const std::string name = args.TakeValue("--name").value_or(std::string(targets::kDefaultTuneName));
    std::vector<const targets::Target*> chosen;
    // The word "all" picks every target, in AllTargets order.
    if (*targetName == kAllTargets) {
        for (const targets::Target& t : targets::AllTargets()) chosen.push_back(&t);
    } else if (const targets::Target* t = targets::TargetNamed(*targetName)) {
        chosen.push_back(t);
    } else {
        throw UsageError("unknown target '" + *targetName + "'; the targets are:" + TargetNames() + "\n  all");
    }
    const MelodyInput input = TakeMelodyInput(args);
    args.Finish();
    const MfcMidiFile& m = LoadTheMelody(input, kDefaultViewWidth);

    std::vector<Report> reports;
    for (const targets::Target* t : chosen) reports.push_back(CheckOne(m, *t, name));
    if (json) {
        // With "all", the JSON is an array of reports; a single named target gives a bare object.
        if (*targetName == kAllTargets)
            WriteJsonArray(std::cout, reports, [](std::ostream& o, const Report& r) { WriteJson(o, r); });
        else
            WriteJson(std::cout, reports.front());
        std::cout << '\n';
    } else {
        for (const Report& r : reports) WriteText(std::cout, r);
    }
    const bool allFit =
        std::all_of(reports.begin(), reports.end(), [](const Report& r) { return targets::Fits(r.problems); });
    // kExitOk only when every chosen target fits.
    return allFit ? kExitOk : kExitProblems;
}

int RunFit(Args& args) {
    const targets::Target* target = TakeTarget(args, false);
    if (!target) throw UsageError("needs --target NAME (a name from 'quavolo-cli targets')");
    const std::string output = args.TakeRequiredOutput("fit", "FILE.qvo|FILE.mid|FILE.rtttl");
    const std::string name = args.TakeValue("--name").value_or(std::string(targets::kDefaultTuneName));
    const FitOutput kind = FitOutputOf(output);
    const MelodyInput input = TakeMelodyInput(args);
    args.Finish();
    MfcMidiFile& m = LoadTheMelody(input, kDefaultViewWidth);

    // Pitch reach is settled before any cut. When no transposition works, only the Octave and
    // PitchRange problems are shown as the reason, and nothing is written.
    const std::optional<int> transpose = targets::FitTransposition(m, *target);
    if (!transpose) {
        std::cerr << "quavolo-cli: no transposition brings every pitch within reach of " << target->title << ":\n";
        std::vector<targets::Problem> pitches = targets::Check(m, *target, name);
        std::erase_if(pitches, [](const targets::Problem& p) {
            return p.kind != targets::ProblemKind::Octave && p.kind != targets::ProblemKind::PitchRange;
        });
        WriteProblemLines(std::cerr, pitches, "  ");
        return kExitProblems;
    }
    if (*transpose != 0) {
        targets::Transpose(m, *transpose);
        std::cerr << "quavolo-cli: transposed by " << SignedSemitones(*transpose) << " semitones\n";
    }
    // The cut comes after the transposition, so the budget is checked against the pitches that
    // will be written.
    if (!CutToBudget(m, *target, name, output)) return kExitProblems;

    // For a player, RTTTL output goes through WritePlayerText with that player's rules; phones get
    // plain RTTTL from BuildRtttlText instead.
    if (kind == FitOutput::Rtttl && target->kind == targets::TargetKind::Player)
        return WritePlayerText(m, *target, name, false, output);

    switch (kind) {
    case FitOutput::Document: {
        MelodyDocument document;
        if (std::string problem = document.StoreFile(output, m); !problem.empty()) throw Failure(problem);
        break;
    }
    case FitOutput::Midi: {
        formats::MidiWriteNotes notes;
        if (std::string problem = formats::WriteMidiFile(m, output, &notes); !problem.empty()) throw Failure(problem);
        // The MIDI writer's notes are only reported; they do not make the command fail.
        for (const std::string& note : notes) std::cerr << "quavolo-cli: " << output << ": " << note << '\n';
        break;
    }
    case FitOutput::Rtttl: WriteOutputFile(output, formats::BuildRtttlText(m, name).text); break;
    }
    // What a transposition and a cut cannot mend.
    const std::vector<targets::Problem> left = targets::Check(m, *target, name);
    // Problems that remain are listed, but the file has been written and the exit status stays
    // kExitOk.
    if (!left.empty()) {
        std::cerr << "quavolo-cli: " << output << " still has these problems on " << target->title << ":\n";
        WriteProblemLines(std::cerr, left, "  ");
    }
    return kExitOk;
}

} // namespace qv::cli
