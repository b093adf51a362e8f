/*
 * Consumes a subcommand's words as each Take call finds them and erases what it takes. The order
 * of calls therefore decides which word a positional or option gets, and Finish, called last,
 * rejects whatever is left. A malformed or missing value throws UsageError.
 */
#include "cli/CliArgs.h"

#include <charconv>

namespace qv::cli {

std::optional<std::string> Args::TakeValue(std::string_view name, std::string_view alias) {
    for (std::size_t i = 0; i < words_.size(); ++i) {
        const std::string& w = words_[i];
        if (w == name || (!alias.empty() && w == alias)) {
            // A name given as the last word has no value to take, for example "-o" on its own.
            if (i + 1 >= words_.size()) throw UsageError("option " + w + " needs a value");
            std::string value = words_[i + 1];
            words_.erase(words_.begin() + std::ptrdiff_t(i), words_.begin() + std::ptrdiff_t(i + 2));
            return value;
        }
        // Only name accepts the name=value form; the alias must be followed by its value as a
        // separate word.
        const std::string prefix = std::string(name) + "=";
        if (w.rfind(prefix, 0) == 0) {
            std::string value = w.substr(prefix.size());
            words_.erase(words_.begin() + std::ptrdiff_t(i));
            return value;
        }
    }
    return std::nullopt;
}

int Args::TakeInt(std::string_view name, int fallback, int min, int max) {
    return TakeOptionalInt(name, min, max).value_or(fallback);
}

std::optional<int> Args::TakeOptionalInt(std::string_view name, int min, int max) {
    const auto text = TakeValue(name);
    if (!text) return std::nullopt;
    int value = 0;
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
    // Partial parses are rejected as well: "12x" stops at 'x', so end differs. from_chars also
    // refuses a leading '+' or spaces.
    if (error != std::errc() || end != text->data() + text->size() || value < min || value > max)
        throw UsageError(std::string(name) + " wants a whole number from " + std::to_string(min) + " to " +
                         std::to_string(max) + ", not '" + *text + "'");
    return value;
}

std::string Args::TakeRequiredOutput(std::string_view command, std::string_view fileKind) {
    auto output = TakeValue("-o", "--output");
    if (!output) throw UsageError(std::string(command) + " needs -o " + std::string(fileKind));
    return *output;
}

bool Args::TakeFlag(std::string_view name) {
    for (auto it = words_.begin(); it != words_.end(); ++it) {
        if (*it == name) {
            words_.erase(it);
            return true;
        }
    }
    return false;
}

std::string Args::TakePositional(std::string_view what) {
    for (auto it = words_.begin(); it != words_.end(); ++it) {
        // A lone "-" or an empty word counts as positional. Any other word starting with '-' is
        // skipped and left for later Take calls or for Finish.
        if (*it == "-" || it->empty() || (*it)[0] != '-') {
            std::string value = *it;
            words_.erase(it);
            return value;
        }
    }
    throw UsageError("missing " + std::string(what));
}

void Args::Finish() const {
    if (!words_.empty()) throw UsageError("unexpected argument '" + words_.front() + "'");
}

} // namespace qv::cli
