/*
 * Turns a registrar script into registry changes. The Parser tokenizes the whole text, substitutes
 * %NAME% in quoted tokens and builds a tree of roots and keys. Only then does the Applier walk
 * that tree, so a malformed script writes nothing. Registering creates keys parent first and stops
 * at the first failure. Unregistering walks children in reverse, goes on past failures, and keeps
 * the first message. Type library keys are generated as a script text and run through the same
 * path, and UpdateServerRegistration chains the class script and the type library.
 */
#include "platform/com/Registrar.h"

#include "platform/registry/Registry.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace qv::com {
namespace {

// --- The script as a tree ------------------------------------------------------

struct Value {
    // type picks the field that is written: text for REG_SZ, number for REG_DWORD.
    std::uint32_t type = reg::REG_SZ;
    std::string text;
    std::uint32_t number = 0;
};

struct KeyNode {
    enum class Flag { kPlain, kNoRemove, kForceRemove, kDelete };
    Flag flag = Flag::kPlain;
    std::string name;
    // When absent, the key's unnamed value is left untouched.
    std::optional<Value> defaultValue;
    std::vector<std::pair<std::string, Value>> values;
    std::vector<KeyNode> children;
};

struct RootNode {
    reg::HKEY root;
    std::vector<KeyNode> keys;
};

struct Token {
    std::string text;
    // A quoted token is never read as a keyword or brace, so '{' or 'NoRemove' in quotes is a key
    // name.
    bool quoted = false;
    int line = 0;
};

class Parser {
public:
    Parser(std::string_view script, const Replacements& replacements)
        : script_(script), replacements_(replacements) {}

    // Each root is its name, then "{", then keys up to the matching "}". On failure, roots may
    // hold the roots read so far, and the caller discards them.
    bool Parse(std::vector<RootNode>& roots, std::string& error) {
        if (!Tokenize(error)) return false;
        while (pos_ < tokens_.size()) {
            const Token& rootName = tokens_[pos_++];
            RootNode root{RootOf(rootName.text), {}};
            if (rootName.quoted || !root.root) return Fail(rootName, "unknown root \"" + rootName.text + "\"", error);
            if (!Expect("{", error) || !ParseKeys(root.keys, error)) return false;
            roots.push_back(std::move(root));
        }
        return true;
    }

private:
    static reg::HKEY RootOf(const std::string& name) {
        if (name == "HKCR" || name == "HKEY_CLASSES_ROOT") return reg::HKEY_CLASSES_ROOT;
        if (name == "HKLM" || name == "HKEY_LOCAL_MACHINE") return reg::HKEY_LOCAL_MACHINE;
        return nullptr;
    }

    // Tokens split only on whitespace, so braces and "=" need spaces around them: "Key{" is one
    // token named Key{. A quoted token keeps the line it started on, while line still counts
    // newlines inside it.
    bool Tokenize(std::string& error) {
        int line = 1;
        std::size_t i = 0;
        while (i < script_.size()) {
            const char c = script_[i];
            if (c == '\n') ++line;
            if (std::isspace(static_cast<unsigned char>(c))) {
                ++i;
                continue;
            }
            Token t;
            t.line = line;
            // A doubled quote inside quotes is a literal quote: 'it''s' gives it's.
            if (c == '\'') {
                t.quoted = true;
                ++i;
                std::string raw;
                for (;;) {
                    if (i >= script_.size()) {
                        error = "line " + std::to_string(t.line) + ": a quoted text is not closed";
                        return false;
                    }
                    if (script_[i] == '\'') {
                        if (i + 1 < script_.size() && script_[i + 1] == '\'') {
                            raw += '\'';
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    if (script_[i] == '\n') ++line;
                    raw += script_[i++];
                }
                // Substitution applies to quoted text only; an unquoted %MODULE% stays literal.
                if (!Replace(raw, t.text, t.line, error)) return false;
            } else {
                while (i < script_.size() && !std::isspace(static_cast<unsigned char>(script_[i]))) t.text += script_[i++];
            }
            tokens_.push_back(std::move(t));
        }
        return true;
    }

    // "%%" gives "%", and '%MODULE%' gives the first matching replacement's value. The substituted
    // value is not scanned again, so a % inside it stays as it is. An unknown name fails the whole
    // parse.
    bool Replace(const std::string& raw, std::string& out, int line, std::string& error) const {
        for (std::size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] != '%') {
                out += raw[i];
                continue;
            }
            const std::size_t end = raw.find('%', i + 1);
            if (end == std::string::npos) {
                error = "line " + std::to_string(line) + ": a % without its closing %";
                return false;
            }
            const std::string name = raw.substr(i + 1, end - i - 1);
            if (name.empty()) {
                out += '%';
            } else {
                bool found = false;
                for (const auto& [key, value] : replacements_)
                    if (key == name) {
                        out += value;
                        found = true;
                        break;
                    }
                if (!found) {
                    error = "line " + std::to_string(line) + ": nothing given for %" + name + "%";
                    return false;
                }
            }
            // Skips to the closing %; the loop's ++i then moves past it.
            i = end;
        }
        return true;
    }

    bool AtClose() const { return pos_ < tokens_.size() && !tokens_[pos_].quoted && tokens_[pos_].text == "}"; }

    bool Expect(const char* text, std::string& error) {
        if (pos_ >= tokens_.size()) {
            error = std::string("the script ends where \"") + text + "\" belongs";
            return false;
        }
        const Token& t = tokens_[pos_++];
        if (t.quoted || t.text != text) return Fail(t, std::string("\"") + text + "\" expected", error);
        return true;
    }

    bool Fail(const Token& t, const std::string& what, std::string& error) {
        error = "line " + std::to_string(t.line) + ": " + what;
        return false;
    }

    bool Next(Token& t, std::string& error) {
        if (pos_ >= tokens_.size()) {
            error = "the script ends in the middle of a key";
            return false;
        }
        t = tokens_[pos_++];
        return true;
    }

    // "s 'text'" or "d 'number'", after the "=".
    bool ParseValue(Value& v, std::string& error) {
        Token type, data;
        if (!Next(type, error)) return false;
        if (type.quoted || (type.text != "s" && type.text != "d"))
            return Fail(type, "unsupported value type \"" + type.text + "\"", error);
        if (!Next(data, error)) return false;
        if (type.text == "s") {
            v.type = reg::REG_SZ;
            v.text = data.text;
            return true;
        }
        v.type = reg::REG_DWORD;
        char* end = nullptr;
        // Base 0 accepts hex with 0x, octal with a leading 0, and decimal, so '0x10' and '16' both
        // give 16, and '010' gives 8. *end rejects trailing text, and the range check matters
        // where unsigned long is 64 bits.
        const unsigned long n = std::strtoul(data.text.c_str(), &end, 0);
        if (data.text.empty() || *end || n > 0xFFFFFFFFul) return Fail(data, "not a number: " + data.text, error);
        v.number = std::uint32_t(n);
        return true;
    }

    // Keys and values up to and including the closing brace.
    bool ParseKeys(std::vector<KeyNode>& keys, std::string& error, KeyNode* owner = nullptr) {
        // Stops at "}", which the Expect at the end consumes. The size check catches a script that
        // ends first.
        while (!AtClose()) {
            if (pos_ >= tokens_.size()) {
                error = "the script ends before a closing \"}\"";
                return false;
            }
            Token t;
            if (!Next(t, error)) return false;
            if (!t.quoted && t.text == "val") {
                // owner is null directly under a root, so a value there has no key to go in.
                if (!owner) return Fail(t, "a value outside any key", error);
                Token name;
                if (!Next(name, error) || !Expect("=", error)) return false;
                Value v;
                if (!ParseValue(v, error)) return false;
                owner->values.emplace_back(name.text, std::move(v));
                continue;
            }
            KeyNode key;
            if (!t.quoted && (t.text == "NoRemove" || t.text == "ForceRemove" || t.text == "Delete")) {
                key.flag = t.text == "NoRemove"      ? KeyNode::Flag::kNoRemove
                           : t.text == "ForceRemove" ? KeyNode::Flag::kForceRemove
                                                     : KeyNode::Flag::kDelete;
                if (!Next(t, error)) return false;
            }
            if (!t.quoted && (t.text == "{" || t.text == "}" || t.text == "=")) return Fail(t, "a key name expected", error);
            // A backslash is refused because Join uses it as the path separator, so 'a\b' would
            // silently create two nested keys.
            if (t.text.empty() || t.text.find('\\') != std::string::npos)
                return Fail(t, "not a key name: \"" + t.text + "\"", error);
            key.name = t.text;
            if (pos_ < tokens_.size() && !tokens_[pos_].quoted && tokens_[pos_].text == "=") {
                ++pos_;
                Value v;
                if (!ParseValue(v, error)) return false;
                key.defaultValue = std::move(v);
            }
            if (pos_ < tokens_.size() && !tokens_[pos_].quoted && tokens_[pos_].text == "{") {
                ++pos_;
                // Values inside these braces attach to this key, which is only pushed once its
                // whole subtree is parsed.
                if (!ParseKeys(key.children, error, &key)) return false;
            }
            keys.push_back(std::move(key));
        }
        return Expect("}", error);
    }

    std::string_view script_;
    const Replacements& replacements_;
    std::vector<Token> tokens_;
    std::size_t pos_ = 0;
};

// --- Applying it ------------------------------------------------------------

int SetValue(reg::HKEY key, const char* name, const Value& v) {
    if (v.type == reg::REG_DWORD) {
        // Stored little-endian whatever the host: 0x12345678 is written as 78 56 34 12.
        std::uint8_t bytes[4] = {std::uint8_t(v.number), std::uint8_t(v.number >> 8), std::uint8_t(v.number >> 16),
                                 std::uint8_t(v.number >> 24)};
        return reg::RegSetValueExA(key, name, reg::REG_DWORD, bytes, 4);
    }
    // The length counts the terminating NUL.
    return reg::RegSetValueExA(key, name, reg::REG_SZ, reinterpret_cast<const std::uint8_t*>(v.text.c_str()),
                               std::uint32_t(v.text.size() + 1));
}

class Applier {
public:
    explicit Applier(std::string* why) : why_(why) {}

    // Keys are created parent first, so a child's path always exists. After the first failed value
    // write, further values are skipped, but the key is still closed before the failure is
    // reported. The first failing child ends the walk.
    bool Register(reg::HKEY root, const std::string& parent, const KeyNode& node) {
        const std::string path = Join(parent, node.name);
        if (node.flag == KeyNode::Flag::kForceRemove || node.flag == KeyNode::Flag::kDelete) {
            const int rc = reg::RegDeleteTreeA(root, path.c_str());
            // A missing key is not an error: there is simply nothing to clear.
            if (rc != reg::ERROR_SUCCESS && rc != reg::ERROR_FILE_NOT_FOUND) return Failed("cannot remove", path, rc);
            if (node.flag == KeyNode::Flag::kDelete) return true;
        }
        reg::HKEY key = nullptr;
        int rc = reg::RegCreateKeyExA(root, path.c_str(), &key);
        if (rc != reg::ERROR_SUCCESS) return Failed("cannot create", path, rc);
        if (node.defaultValue) rc = SetValue(key, nullptr, *node.defaultValue);
        for (const auto& [name, value] : node.values)
            if (rc == reg::ERROR_SUCCESS) rc = SetValue(key, name.c_str(), value);
        reg::RegCloseKey(key);
        if (rc != reg::ERROR_SUCCESS) return Failed("cannot write the values of", path, rc);
        for (const KeyNode& child : node.children)
            if (!Register(root, path, child)) return false;
        return true;
    }

    // Removal goes on past a failure, so as much as possible is gone; the
    // first failure is what is reported.
    bool Unregister(reg::HKEY root, const std::string& parent, const KeyNode& node) {
        const std::string path = Join(parent, node.name);
        bool ok = true;
        switch (node.flag) {
        // Nothing to undo, since registering only deleted this key.
        case KeyNode::Flag::kDelete:
            return true;
        case KeyNode::Flag::kForceRemove: {
            const int rc = reg::RegDeleteTreeA(root, path.c_str());
            // Failed returns false, so the result is true only on success or when the key is
            // already gone.
            return rc == reg::ERROR_SUCCESS || rc == reg::ERROR_FILE_NOT_FOUND || Failed("cannot remove", path, rc);
        }
        case KeyNode::Flag::kPlain:
        case KeyNode::Flag::kNoRemove:
            break;
        }
        reg::HKEY key = nullptr;
        // An absent key means it is already gone, which counts as success.
        if (reg::RegOpenKeyExA(root, path.c_str(), &key) != reg::ERROR_SUCCESS) return true; // nothing left
        // The call comes before && ok, so every child is visited even after an earlier failure.
        for (auto it = node.children.rbegin(); it != node.children.rend(); ++it) ok = Unregister(root, path, *it) && ok;
        for (const auto& value : node.values) reg::RegDeleteValueA(key, value.first.c_str());
        std::uint32_t size = 1;
        char probe[1];
        // Only asks whether subkey 0 exists: any answer other than ERROR_NO_MORE_ITEMS, a
        // buffer-size error included, counts as having subkeys.
        const bool hasSubkeys = reg::RegEnumKeyExA(key, 0, probe, &size) != reg::ERROR_NO_MORE_ITEMS;
        reg::RegCloseKey(key);
        // A plain key goes only when nothing is left below it, including keys the script never
        // named. A NoRemove key always stays.
        if (node.flag == KeyNode::Flag::kPlain && !hasSubkeys) {
            const int rc = reg::RegDeleteKeyA(root, path.c_str());
            if (rc != reg::ERROR_SUCCESS && rc != reg::ERROR_FILE_NOT_FOUND) ok = Failed("cannot remove", path, rc) && ok;
        }
        return ok;
    }

private:
    static std::string Join(const std::string& parent, const std::string& name) {
        return parent.empty() ? name : parent + "\\" + name;
    }

    bool Failed(const char* what, const std::string& path, int rc) {
        // Only the first failure is kept, because later calls find *why already filled.
        if (why_ && why_->empty()) *why_ = std::string(what) + " " + path + " (registry error " + std::to_string(rc) + ")";
        return false;
    }

    std::string* why_;
};

} // namespace

HRESULT UpdateRegistryFromScript(std::string_view script, const Replacements& replacements, bool registering,
                                 std::string* why) {
    std::vector<RootNode> roots;
    std::string error;
    // Parsing runs to the end before any write, so a syntax error leaves the store untouched.
    if (!Parser(script, replacements).Parse(roots, error)) {
        if (why) *why = "malformed registration script: " + error;
        return E_INVALIDARG;
    }
    std::string failure;
    Applier applier(&failure);
    bool ok = true;
    for (const RootNode& root : roots) {
        if (registering) {
            for (const KeyNode& key : root.keys)
                if (ok) ok = applier.Register(root.root, "", key);
        } else {
            // Unregistration goes in reverse key order and evaluates each call before && ok, so it
            // continues past failures.
            for (auto it = root.keys.rbegin(); it != root.keys.rend(); ++it) ok = applier.Unregister(root.root, "", *it) && ok;
        }
    }
    if (ok) return S_OK;
    if (why) *why = failure;
    return REGDB_E_WRITEREGDB;
}

namespace {

constexpr std::string_view kAutomationProxy = "{00020424-0000-0000-C000-000000000046}";

std::string VersionText(const TypeLibraryInfo& library) {
    char text[16];
    // Both parts are printed in hex: major 1, minor 10 gives "1.a".
    std::snprintf(text, sizeof text, "%x.%x", unsigned(library.major), unsigned(library.minor));
    return text;
}

// Doubling quotes and percents makes Tokenize and Replace give the text back unchanged: it's 5%
// becomes 'it''s 5%%'.
std::string Quoted(std::string_view text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'') out += '\'';
        if (c == '%') out += '%';
        out += c;
    }
    return out + "'";
}

// The type library's keys, written as a script so both directions follow the
// same rules.
std::string TypeLibraryScript(const TypeLibraryInfo& library, const std::string& modulePath) {
    const std::string libid = GuidText(library.libid);
    const std::string version = VersionText(library);
    // Everything before the last '/': "/usr/lib/x.so" gives "/usr/lib". A path with no slash, or
    // the empty path used when unregistering, gives "".
    const std::string dir = modulePath.substr(0, modulePath.rfind('/') == std::string::npos ? 0 : modulePath.rfind('/'));
    // TypeLib, the libid key and Interface are NoRemove, while the version and each interface are
    // ForceRemove. Unregistering therefore deletes those whole subtrees but leaves
    // TypeLib\{libid}, which UnregisterTypeLibrary handles itself.
    std::string s = "HKCR\n{\n NoRemove TypeLib\n {\n  NoRemove " + libid + "\n  {\n   ForceRemove " + version +
                    " = s " + Quoted(library.help) + "\n   {\n    0\n    {\n     linux = s " + Quoted(modulePath) +
                    "\n    }\n    FLAGS = s '0'\n    HELPDIR = s " + Quoted(dir) + "\n   }\n  }\n }\n NoRemove Interface\n {\n";
    for (const InterfaceInfo& i : library.interfaces) {
        s += "  ForceRemove " + GuidText(i.iid) + " = s " + Quoted(i.name) + "\n  {\n   ProxyStubClsid32 = s '" +
             std::string(kAutomationProxy) + "'\n   TypeLib = s '" + libid + "'\n   {\n    val Version = s '" +
             version + "'\n   }\n  }\n";
    }
    return s + " }\n}\n";
}

} // namespace

HRESULT RegisterTypeLibrary(const TypeLibraryInfo& library, const std::string& modulePath) {
    const HRESULT hr = UpdateRegistryFromScript(TypeLibraryScript(library, modulePath), {}, true);
    return FAILED(hr) ? SELFREG_E_TYPELIB : S_OK;
}

HRESULT UnregisterTypeLibrary(const TypeLibraryInfo& library) {
    // The empty path is harmless here: ForceRemove keys are deleted whole, without their values
    // being read.
    HRESULT hr = UpdateRegistryFromScript(TypeLibraryScript(library, ""), {}, false);
    // The library's own key goes when no version of it is left.
    const std::string libKey = "TypeLib\\" + GuidText(library.libid);
    reg::HKEY key = nullptr;
    if (reg::RegOpenKeyExA(reg::HKEY_CLASSES_ROOT, libKey.c_str(), &key) == reg::ERROR_SUCCESS) {
        std::uint32_t size = 1;
        char probe[1];
        const bool empty = reg::RegEnumKeyExA(key, 0, probe, &size) == reg::ERROR_NO_MORE_ITEMS;
        reg::RegCloseKey(key);
        // The library key is deleted only when no version is left below it. A failed check of that
        // key changes nothing, and a script failure already in hr still counts.
        if (empty && reg::RegDeleteKeyA(reg::HKEY_CLASSES_ROOT, libKey.c_str()) != reg::ERROR_SUCCESS) hr = E_FAIL;
    }
    return FAILED(hr) ? SELFREG_E_TYPELIB : S_OK;
}

HRESULT UpdateServerRegistration(const std::string& modulePath, std::string_view script,
                                 const TypeLibraryInfo& library, bool registering) {
    const Replacements module{{"MODULE", modulePath}};
    if (registering) {
        // An empty path fails before anything is written. The type library is registered only
        // after the class keys succeed.
        if (modulePath.empty() || FAILED(UpdateRegistryFromScript(script, module, true))) return SELFREG_E_CLASS;
        return RegisterTypeLibrary(library, modulePath);
    }
    // Both removals run whatever the other gives back. A class failure is reported ahead of the
    // type library's result.
    const HRESULT classes = UpdateRegistryFromScript(script, module, false);
    const HRESULT typeLibrary = UnregisterTypeLibrary(library);
    return FAILED(classes) ? SELFREG_E_CLASS : typeLibrary;
}

} // namespace qv::com
