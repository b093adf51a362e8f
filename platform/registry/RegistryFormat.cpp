/*
 * Converts a RegistryTree to and from the line-based text format. writeRegistry emits the header,
 * then one bracketed section per key in the tree's map order with that key's values beneath it.
 * parseRegistry walks the text line by line: it turns section lines into keys through
 * RegistryTree::create, and value lines into RegValue entries of the most recent key. writeQuoted
 * and readQuoted share one escape set, so escapes the writer emits are ones the reader accepts.
 * The parser keeps going past bad lines, counts them, and reports only the first.
 */
#include "platform/registry/RegistryFormat.h"

#include <istream>
#include <iterator>
#include <ostream>
#include <sstream>

namespace qv::reg {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

// Escapes backslash, quote, newline, CR and tab by letter, and every other byte below 0x20 or
// equal to 0x7f as \xHH (byte 0x1b becomes \x1b); bytes from 0x80 up are written unchanged.
void writeQuoted(std::ostream& out, std::string_view text) {
    out << '"';
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '\\': out << "\\\\"; break;
        case '"': out << "\\\""; break;
        case '\n': out << "\\n"; break;
        case '\r': out << "\\r"; break;
        case '\t': out << "\\t"; break;
        default:
            if (byte < 0x20 || byte == 0x7f) {
                out << "\\x" << kHexDigits[byte >> 4] << kHexDigits[byte & 0xf];
            } else {
                out << c;
            }
        }
    }
    out << '"';
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Strips blanks and CR from both ends, which is how CRLF line ends and a stray CR are accepted.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (isBlank(s.front()) || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (isBlank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

void skipBlanks(std::string_view& s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
}

// Reads a quoted string at the start of s and removes it from s.
bool readQuoted(std::string_view& s, std::string& text, std::string& error) {
    // On success s starts just after the closing quote; on failure text keeps what was read so far
    // and error says why. A backslash as the last character leaves the loop and reports an
    // unterminated string.
    text.clear();
    if (s.empty() || s.front() != '"') {
        error = "expected '\"'";
        return false;
    }
    s.remove_prefix(1);
    while (!s.empty()) {
        const char c = s.front();
        s.remove_prefix(1);
        if (c == '"') return true;
        if (c != '\\') {
            text += c;
            continue;
        }
        if (s.empty()) break;
        const char escaped = s.front();
        s.remove_prefix(1);
        switch (escaped) {
        case '\\': text += '\\'; break;
        case '"': text += '"'; break;
        case 'n': text += '\n'; break;
        case 'r': text += '\r'; break;
        case 't': text += '\t'; break;
        case 'x': {
            // Both hex digits must be present and valid, and \x00 is refused, so text never gets a
            // zero byte; \x1f gives 1*16+15 = 31.
            const int high = s.size() >= 2 ? hexValue(s[0]) : -1;
            const int low = s.size() >= 2 ? hexValue(s[1]) : -1;
            if (high < 0 || low < 0 || (high == 0 && low == 0)) {
                error = "bad \\x escape";
                return false;
            }
            text += static_cast<char>(high * 16 + low);
            s.remove_prefix(2);
            break;
        }
        default:
            error = std::string("unknown escape \\") + escaped;
            return false;
        }
    }
    error = "unterminated string";
    return false;
}

bool readValue(std::string_view line, RegValue& value, std::string& error) {
    // The caller only passes lines starting with '"' or '@', so front() is valid; '@' names the
    // default value, stored with an empty name.
    if (line.front() == '@') {
        value.name.clear();
        line.remove_prefix(1);
    } else if (!readQuoted(line, value.name, error)) {
        return false;
    }
    skipBlanks(line);
    if (line.empty() || line.front() != '=') {
        error = "expected '=' after the value name";
        return false;
    }
    line.remove_prefix(1);
    skipBlanks(line);

    // The type tag is compared after folding, so dword:, DWORD: and Dword: are all accepted.
    constexpr std::string_view kDword = "DWORD:";
    if (!line.empty() && line.front() == '"') {
        value.type = REG_SZ;
        if (!readQuoted(line, value.text, error)) return false;
        if (!line.empty()) {
            error = "unexpected text after the value";
            return false;
        }
        return true;
    }
    if (foldName(line.substr(0, kDword.size())) == kDword) {
        const std::string_view digits = line.substr(kDword.size());
        // At most eight digits keeps the number within 32 bits: 0000000a reads as 10 and ffffffff
        // as 4294967295. The line is already trimmed, but a blank after the colon is not a hex
        // digit and fails.
        if (digits.empty() || digits.size() > 8) {
            error = "a dword needs one to eight hex digits";
            return false;
        }
        uint32_t number = 0;
        for (const char c : digits) {
            const int digit = hexValue(c);
            if (digit < 0) {
                error = "a dword needs one to eight hex digits";
                return false;
            }
            number = number * 16 + static_cast<uint32_t>(digit);
        }
        value.type = REG_DWORD;
        value.number = number;
        return true;
    }
    error = "unknown value type";
    return false;
}

bool readSection(std::string_view line, RegistryTree& tree, RegKeyNode*& key, std::string& error) {
    if (line.back() != ']') {
        error = "expected ']' at the end of the key";
        return false;
    }
    const std::string_view path = line.substr(1, line.size() - 2);
    std::vector<std::string_view> parts;
    // A trailing backslash, which splitKeyPath would accept, is refused here, as is an empty path
    // such as [].
    if (!splitKeyPath(path, parts) || parts.empty() || path.back() == '\\') {
        error = "malformed key path";
        return false;
    }
    // The root takes its stored spelling, so [hkey_local_machine\X] lands under
    // HKEY_LOCAL_MACHINE; the other components keep the file's case.
    const std::string_view root = rootName(parts.front());
    if (root.empty()) {
        error = "unknown root \"" + std::string(parts.front()) + '"';
        return false;
    }
    std::string fullPath(root);
    for (std::size_t i = 1; i < parts.size(); ++i) {
        fullPath += '\\';
        fullPath += parts[i];
    }
    // create makes any missing parents, so a section need not follow its parent. A repeated
    // section returns the existing key, keeping its first spelling, and its values merge into it.
    key = &tree.create(fullPath);
    return true;
}

}  // namespace

void writeRegistry(std::ostream& out, const RegistryTree& tree) {
    out << kRegistryFileHeader << '\n';
    for (const auto& [sortKey, key] : tree.keys()) {
        const bool isRoot = key.path.find('\\') == std::string::npos;
        // Every key's path implies its root, so a root section is written only when the root holds
        // values. Any other key is written even when empty, so empty keys survive a round trip.
        if (isRoot && key.values.empty()) continue;
        out << "\n[" << key.path << "]\n";
        // Values are keyed by folded name, and the default's empty key sorts first, so @ is
        // written first.
        for (const auto& [foldedName, value] : key.values) {
            if (value.name.empty()) {
                out << '@';
            } else {
                writeQuoted(out, value.name);
            }
            out << '=';
            if (value.type == REG_DWORD) {
                out << "dword:";
                // Always eight lower-case hex digits, most significant first: 10 is written as
                // 0000000a.
                for (int shift = 28; shift >= 0; shift -= 4) out << kHexDigits[(value.number >> shift) & 0xf];
            } else {
                writeQuoted(out, value.text);
            }
            out << '\n';
        }
    }
}

std::string formatRegistry(const RegistryTree& tree) {
    std::ostringstream out;
    writeRegistry(out, tree);
    return std::move(out).str();
}

bool parseRegistry(std::string_view text, RegistryTree& tree, std::string& error) {
    // The tree is reset first, so nothing from an earlier read remains; an empty text leaves just
    // the two roots and returns true.
    tree = RegistryTree();
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) text.remove_prefix(kByteOrderMark.size());

    bool sawHeader = false;
    RegKeyNode* key = nullptr;
    int lineNumber = 0;
    int badLines = 0;
    bool underBadKey = false; // after a key line that could not be read
    while (!text.empty()) {
        const auto end = text.find('\n');
        // A line ends at \n, and the last one may lack it; trim drops the CR of a CRLF.
        const std::string_view line = trim(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++lineNumber;
        if (line.empty() || line.front() == ';') continue;

        std::string problem;
        bool ok = true;
        // The first line that is neither blank nor a comment must be the header; if it is not, it
        // counts as bad and is not read as anything else.
        if (!sawHeader) {
            sawHeader = true;
            if (line != kRegistryFileHeader) {
                ok = false;
                problem = "not a \"" + std::string(kRegistryFileHeader) + "\" file";
            }
        } else if (line.front() == '[') {
            ok = readSection(line, tree, key, problem);
            // The values under a key that cannot be read belong to no key.
            underBadKey = !ok;
            if (!ok) key = nullptr;
        } else if (line.front() == '"' || line.front() == '@') {
            RegValue value;
            ok = readValue(line, value, problem);
            if (ok && !key) {
                ok = false;
                problem = "value outside a key";
                // Under a damaged key line: that line was the fault.
                if (underBadKey) continue;
            }
            // A value name repeated in one key replaces the earlier value, since names are
            // compared after folding.
            if (ok) key->values[foldName(value.name)] = std::move(value);
        } else {
            ok = false;
            problem = "unrecognised line";
        }
        // A bad line is skipped; the rest of the file still counts.
        if (!ok && badLines++ == 0) error = "line " + std::to_string(lineNumber) + ": " + problem;
    }
    if (badLines > 1)
        error += " (and " + std::to_string(badLines - 1) + (badLines == 2 ? " more bad line)" : " more bad lines)");
    return badLines == 0;
}

bool readRegistry(std::istream& in, RegistryTree& tree, std::string& error) {
    // The whole stream is read into memory first. Only a hard error (badbit) resets the tree and
    // fails; reaching the end of the stream is normal.
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) {
        tree = RegistryTree();
        error = "read error";
        return false;
    }
    return parseRegistry(text, tree, error);
}

}  // namespace qv::reg
