/*
 * Keeps every key in one ordered map, keyed by a case-folded path whose backslashes are replaced
 * by a low separator. Lookup, subtree walks and the file's section order therefore all follow from
 * map order. find and create share sortKey. children, hasChildren and eraseTree each work on the
 * contiguous range of keys that begin with a path's sort key plus the separator.
 */
#include "platform/registry/RegistryTree.h"

namespace qv::reg {

namespace {

// Map order: the separator sorts below every character allowed in a name, so a
// key's descendants follow it directly and siblings sort by name.
constexpr char kSortSeparator = '\x01';

// HKEY_LOCAL_MACHINE\Soft becomes HKEY_LOCAL_MACHINE\x01SOFT. With keys A, A\B and AB, \x01 sorts
// below B, so A\B falls between A and AB.
std::string sortKey(std::string_view path) {
    std::string key = foldName(path);
    for (char& c : key) {
        if (c == '\\') c = kSortSeparator;
    }
    return key;
}

std::string_view parentPath(std::string_view path) {
    const auto cut = path.rfind('\\');
    return cut == std::string_view::npos ? std::string_view{} : path.substr(0, cut);
}

}  // namespace

std::string foldName(std::string_view name) {
    std::string folded(name);
    for (char& c : folded) {
        // Only ASCII letters change; bytes from 0x80 up stay as they are.
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return folded;
}

bool splitKeyPath(std::string_view path, std::vector<std::string_view>& parts) {
    parts.clear();
    if (path.size() > 1 && path.back() == '\\') path.remove_suffix(1);
    if (path.empty()) return true;
    for (;;) {
        const auto cut = path.find('\\');
        const std::string_view part = path.substr(0, cut);
        if (part.empty()) return false;
        for (const char c : part) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte < 0x20 || byte == 0x7f) return false;
        }
        parts.push_back(part);
        if (cut == std::string_view::npos) return true;
        path.remove_prefix(cut + 1);
    }
}

std::string_view rootName(std::string_view name) {
    const std::string folded = foldName(name);
    if (folded == kClassesRootName) return kClassesRootName;
    if (folded == kLocalMachineName) return kLocalMachineName;
    return {};
}

std::string_view leafName(std::string_view path) {
    const auto cut = path.rfind('\\');
    return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

RegistryTree::RegistryTree() {
    for (const std::string_view root : {kClassesRootName, kLocalMachineName}) {
        keys_.emplace(sortKey(root), RegKeyNode{std::string(root), {}});
    }
}

const RegKeyNode* RegistryTree::find(std::string_view path) const {
    const auto it = keys_.find(sortKey(path));
    return it == keys_.end() ? nullptr : &it->second;
}

RegKeyNode* RegistryTree::find(std::string_view path) {
    const auto it = keys_.find(sortKey(path));
    return it == keys_.end() ? nullptr : &it->second;
}

RegKeyNode& RegistryTree::create(std::string_view path, bool* created) {
    if (created) *created = false;
    if (RegKeyNode* existing = find(path)) return *existing;
    const std::string_view parent = parentPath(path);
    std::string fullPath;
    if (!parent.empty()) {
        // The parent keeps its own spelling; only the new component takes the caller's.
        fullPath = create(parent).path;
        fullPath += '\\';
        fullPath += leafName(path);
    } else {
        fullPath = std::string(path);
    }
    if (created) *created = true;
    return keys_.emplace(sortKey(path), RegKeyNode{std::move(fullPath), {}}).first->second;
}

std::vector<const RegKeyNode*> RegistryTree::children(std::string_view path) const {
    std::vector<const RegKeyNode*> result;
    // All descendants share this prefix and sit together in the map, so the scan starts at
    // lower_bound and stops at the first key outside the prefix.
    const std::string prefix = sortKey(path) + kSortSeparator;
    for (auto it = keys_.lower_bound(prefix); it != keys_.end(); ++it) {
        const std::string& key = it->first;
        if (key.compare(0, prefix.size(), prefix) != 0) break;
        // No further separator after the prefix means a direct child, not a deeper descendant.
        if (key.find(kSortSeparator, prefix.size()) == std::string::npos) {
            result.push_back(&it->second);
        }
    }
    return result;
}

bool RegistryTree::hasChildren(std::string_view path) const {
    const std::string prefix = sortKey(path) + kSortSeparator;
    const auto it = keys_.lower_bound(prefix);
    return it != keys_.end() && it->first.compare(0, prefix.size(), prefix) == 0;
}

void RegistryTree::eraseTree(std::string_view path) {
    const std::string key = sortKey(path);
    const std::string prefix = key + kSortSeparator;
    auto first = keys_.lower_bound(prefix);
    auto last = first;
    while (last != keys_.end() && last->first.compare(0, prefix.size(), prefix) == 0) ++last;
    keys_.erase(first, last);

    const auto self = keys_.find(key);
    if (self == keys_.end()) return;
    // A root, which has no parent, is kept with its values cleared; any other key is removed.
    if (parentPath(path).empty()) {
        self->second.values.clear();
    } else {
        keys_.erase(self);
    }
}

}  // namespace qv::reg
