#pragma once
// Command-line arguments of one subcommand. A subcommand takes what it
// understands; whatever is left over is a usage error.

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qv::cli {

// Exit statuses.
constexpr int kExitOk = 0;
constexpr int kExitFailure = 1; // the input or the output is at fault
constexpr int kExitUsage = 2;   // the command line is at fault
constexpr int kExitProblems = 3; // the tune does not fit its target (check, fit, rtttl --target)

// The command line is wrong: reported with a hint to --help, exit 2.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// The work failed: reported as it stands, exit 1.
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Args {
public:
    explicit Args(std::vector<std::string> words) : words_(std::move(words)) {}

    // The value of option name (or its short alias), removing both from the
    // list; nullopt when the option is absent.
    std::optional<std::string> TakeValue(std::string_view name, std::string_view alias = {});
    // An integer option within [min, max], or fallback when absent.
    int TakeInt(std::string_view name, int fallback, int min, int max);
    std::optional<int> TakeOptionalInt(std::string_view name, int min, int max);
    bool TakeFlag(std::string_view name);
    // -o FILE (or --output FILE); a usage error naming the subcommand's file
    // kind (e.g. "FILE.svg") when it is missing.
    std::string TakeRequiredOutput(std::string_view command, std::string_view fileKind);
    // The next positional argument ("-" counts as one).
    std::string TakePositional(std::string_view what);
    // Throws UsageError when anything was not taken.
    void Finish() const;

private:
    std::vector<std::string> words_;
};

} // namespace qv::cli
