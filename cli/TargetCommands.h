#pragma once
// What the target subcommands share with `rtttl --target`.

#include <optional>
#include <string>

namespace qv {
class MfcMidiFile;
}

namespace qv::targets {
struct Target;
}

namespace qv::cli {

class Args;

// --target NAME, or nothing when absent. A name no target has is a usage
// error that lists the names; so is a phone where only players will do.
const targets::Target* TakeTarget(Args& args, bool playersOnly);

// Writes the melody as the player's RTTTL text (as a Flipper Music Format
// file when fmf) to output, or standard output when there is none, and lists
// on standard error what the player plays otherwise than written and a name
// it cannot keep (which is mended). Returns kExitOk, or kExitProblems after
// listing why the player cannot play the tune at all.
int WritePlayerText(const MfcMidiFile& melody, const targets::Target& player, const std::string& name, bool fmf,
                    const std::optional<std::string>& output);

} // namespace qv::cli
