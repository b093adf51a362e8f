#pragma once

// The contents of a registry store: every key by its full path
// ("HKEY_LOCAL_MACHINE\SOFTWARE\qv"), each with its values. Parents always exist
// before their children; the two roots always exist. Plain data, no locking.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/Registry.h"

namespace qv::reg {

struct RegValue {
    std::string name;          // as created; "" is the key's default value
    uint32_t type = REG_SZ;    // REG_SZ or REG_DWORD
    uint32_t number = 0;       // the REG_DWORD value
    std::string text;          // the REG_SZ value, without terminating zero, no zero inside

    bool operator==(const RegValue&) const = default;
};

struct RegKeyNode {
    std::string path;                          // full path, case as created
    std::map<std::string, RegValue> values;    // by foldName(value name): default value first

    bool operator==(const RegKeyNode&) const = default;
};

inline constexpr std::string_view kClassesRootName = "HKEY_CLASSES_ROOT";
inline constexpr std::string_view kLocalMachineName = "HKEY_LOCAL_MACHINE";

// ASCII upper case: names match the way the registry matches them.
std::string foldName(std::string_view name);

// Splits a key path into its components. One trailing backslash after a name is
// allowed; an empty path gives no components. Returns false for an empty
// component (a leading or doubled backslash, or "\\" alone) or a control
// character.
bool splitKeyPath(std::string_view path, std::vector<std::string_view>& parts);

// The root name ("HKEY_LOCAL_MACHINE") spelt as stored, or "" when name is no root.
std::string_view rootName(std::string_view name);

class RegistryTree {
public:
    RegistryTree();

    // path is a full path: a root name and zero or more components, already split
    // and checked (see splitKeyPath).
    const RegKeyNode* find(std::string_view path) const;
    RegKeyNode* find(std::string_view path);

    // Creates path and every missing parent. The first component must be a root.
    RegKeyNode& create(std::string_view path, bool* created = nullptr);

    // Direct subkeys of path, ordered by name ignoring case.
    std::vector<const RegKeyNode*> children(std::string_view path) const;
    bool hasChildren(std::string_view path) const;

    // Removes path and everything below it. A root is never removed: erasing a root
    // empties it.
    void eraseTree(std::string_view path);

    // Every key, parents before children, siblings by name ignoring case.
    const std::map<std::string, RegKeyNode>& keys() const { return keys_; }

    bool operator==(const RegistryTree&) const = default;

private:
    std::map<std::string, RegKeyNode> keys_;   // by sortKey(path)
};

// The last component of a full path.
std::string_view leafName(std::string_view path);

}  // namespace qv::reg
