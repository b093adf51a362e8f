/*
 * Implements Win32-style registry calls over the current RegistryStore. A key handle is an integer
 * mapped under handlesMutex to the key's full path, so each call first turns its handle into a
 * path with pathOf and then looks that path up inside a store read or update. Opening confirms the
 * path exists, or creates it, before a handle is handed out. Writes and deletes go through update
 * and lookups through read, and a key deleted while a handle to it is open makes later calls on
 * that handle return ERROR_KEY_DELETED.
 */
#include "platform/registry/Registry.h"

#include <cstring>
#include <iterator>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/registry/RegistryStore.h"
#include "platform/registry/RegistryTree.h"

namespace qv::reg {

namespace {

// Open keys by handle value, each with its full path, spelt as stored when it
// was opened. Handle values count up from 1 (skipping the roots') and are not
// handed out again, so a closed handle cannot name a key opened later.
std::mutex handlesMutex;
// The roots are not in this map; pathOf answers them directly.
std::unordered_map<std::uintptr_t, std::string> openHandles;
std::uintptr_t lastHandle = 0;

bool isRoot(HKEY key) { return key == HKEY_LOCAL_MACHINE || key == HKEY_CLASSES_ROOT; }

// Skips 0, the roots' values and any value still open, so even after the counter wraps around an
// open handle is not issued twice.
HKEY newHandle(std::string path) {
    std::lock_guard lock(handlesMutex);
    std::uintptr_t value = 0;
    do {
        value = ++lastHandle;
    } while (value == 0 || isRoot(reinterpret_cast<HKEY>(value)) || openHandles.contains(value));
    openHandles.emplace(value, std::move(path));
    return reinterpret_cast<HKEY>(value);
}

// The full path of an open key or root; false for anything else.
bool pathOf(HKEY key, std::string& path) {
    if (key == HKEY_LOCAL_MACHINE) {
        path = kLocalMachineName;
        return true;
    }
    if (key == HKEY_CLASSES_ROOT) {
        path = kClassesRootName;
        return true;
    }
    std::lock_guard lock(handlesMutex);
    const auto it = openHandles.find(reinterpret_cast<std::uintptr_t>(key));
    if (it == openHandles.end()) return false;
    path = it->second;
    return true;
}

// Joins root's path and subKey; ERROR_INVALID_HANDLE or ERROR_INVALID_PARAMETER.
int resolve(HKEY root, const char* subKey, std::string& path, bool& isSelf) {
    // root may be a root or an open handle; a closed or unknown one gives ERROR_INVALID_HANDLE.
    if (!pathOf(root, path)) return ERROR_INVALID_HANDLE;
    std::vector<std::string_view> parts;
    // A null subKey means the root itself; whatever splitKeyPath refuses gives
    // ERROR_INVALID_PARAMETER.
    if (!splitKeyPath(subKey ? subKey : "", parts)) return ERROR_INVALID_PARAMETER;
    for (const std::string_view part : parts) {
        // Each part is appended after a backslash: parts A and B under path R give R\A\B.
        path += '\\';
        path += part;
    }
    // isSelf tells callers that subKey named no part, so the handle's own key is meant.
    isSelf = parts.empty();
    return ERROR_SUCCESS;
}

// Value names are looked up after foldName, the same folding RegSetValueExA applies to the map
// key.
std::string valueKey(const char* name) { return foldName(name ? name : ""); }

// The bytes a reader receives for value.
std::vector<uint8_t> valueBytes(const RegValue& value) {
    // DWORDs go out as four little-endian bytes: 258 gives 02 01 00 00.
    if (value.type == REG_DWORD) {
        return {static_cast<uint8_t>(value.number), static_cast<uint8_t>(value.number >> 8),
                static_cast<uint8_t>(value.number >> 16), static_cast<uint8_t>(value.number >> 24)};
    }
    // Text gets a terminating zero: "ab" gives three bytes.
    std::vector<uint8_t> bytes(value.text.begin(), value.text.end());
    bytes.push_back(0);
    return bytes;
}

// Copies value out as RegQueryValueExA does.
int copyValue(const RegValue& value, uint32_t* type, uint8_t* data, uint32_t* size) {
    // data without size cannot be bounded; size alone, without data, asks for the needed length.
    if (data && !size) return ERROR_INVALID_PARAMETER;
    const std::vector<uint8_t> bytes = valueBytes(value);
    const auto needed = static_cast<uint32_t>(bytes.size());
    if (type) *type = value.type;
    int result = ERROR_SUCCESS;
    if (data) {
        // When the buffer is too small, nothing is copied, but type and the needed size are still
        // reported, which CRegistry's reads record.
        if (*size < needed) {
            result = ERROR_MORE_DATA;
        } else {
            std::memcpy(data, bytes.data(), needed);
        }
    }
    if (size) *size = needed;
    return result;
}

int copyName(const std::string& name, char* buffer, uint32_t* size) {
    if (!buffer || !size) return ERROR_INVALID_PARAMETER;
    const auto length = static_cast<uint32_t>(name.size());
    // The buffer must hold the name and its zero: a 3-character name needs *size of at least 4,
    // and on success *size comes back as 3, without the zero.
    if (*size <= length) {
        *size = length + 1;
        return ERROR_MORE_DATA;
    }
    std::memcpy(buffer, name.c_str(), length + 1);
    *size = length;
    return ERROR_SUCCESS;
}

int openOrCreate(HKEY root, const char* subKey, HKEY* out, bool create, uint32_t* disposition) {
    if (!out) return ERROR_INVALID_PARAMETER;
    *out = nullptr;
    std::string path;
    bool isSelf = false;
    if (const int result = resolve(root, subKey, path, isSelf); result != ERROR_SUCCESS) return result;

    // The store is fetched once, so the read and any following update go to the same store.
    const auto store = currentStore();
    std::string storedPath;
    // A read first, so opening an existing key runs no update.
    int result = store->read([&](const RegistryTree& tree) {
        const RegKeyNode* node = tree.find(path);
        if (!node) return ERROR_FILE_NOT_FOUND;
        storedPath = node->path;
        return ERROR_SUCCESS;
    });
    bool created = false;
    // The disposition comes from created as set during the update, not from what the read found.
    if (result == ERROR_FILE_NOT_FOUND && create) {
        result = store->update([&](RegistryTree& tree) {
            storedPath = tree.create(path, &created).path;
            return ERROR_SUCCESS;
        });
    }
    if (result != ERROR_SUCCESS) return result;
    if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    *out = newHandle(std::move(storedPath));
    return ERROR_SUCCESS;
}

}  // namespace

int RegOpenKeyExA(HKEY root, const char* subKey, HKEY* out) {
    return openOrCreate(root, subKey, out, false, nullptr);
}

int RegCreateKeyExA(HKEY root, const char* subKey, HKEY* out, uint32_t* disposition) {
    return openOrCreate(root, subKey, out, true, disposition);
}

int RegCloseKey(HKEY key) {
    // Roots are never in the map, so closing one succeeds and does nothing.
    if (isRoot(key)) return ERROR_SUCCESS;
    std::lock_guard lock(handlesMutex);
    return openHandles.erase(reinterpret_cast<std::uintptr_t>(key)) == 0 ? ERROR_INVALID_HANDLE : ERROR_SUCCESS;
}

int RegSetValueExA(HKEY key, const char* name, uint32_t type, const uint8_t* data, uint32_t size) {
    std::string path;
    if (!pathOf(key, path)) return ERROR_INVALID_HANDLE;
    // Null data is accepted only with size 0.
    if (!data && size > 0) return ERROR_INVALID_PARAMETER;

    RegValue value;
    value.name = name ? name : "";
    value.type = type;
    if (type == REG_DWORD) {
        // A DWORD needs exactly four bytes; any other size is refused.
        if (size != 4) return ERROR_INVALID_PARAMETER;
        value.number = static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8 |
                       static_cast<uint32_t>(data[2]) << 16 | static_cast<uint32_t>(data[3]) << 24;
    } else if (type == REG_SZ) {
        const auto* text = reinterpret_cast<const char*>(data);
        // Text stops at the first zero within size, so the written terminator is dropped, and text
        // without one is read no further than size.
        value.text.assign(text, text ? strnlen(text, size) : 0);
    } else {
        return ERROR_INVALID_PARAMETER;
    }

    return currentStore()->update([&](RegistryTree& tree) {
        RegKeyNode* node = tree.find(path);
        // The key was deleted after its handle was opened.
        if (!node) return ERROR_KEY_DELETED;
        // The map key is the folded name, while value.name keeps the caller's spelling; an
        // existing value of that name is replaced.
        node->values[foldName(value.name)] = value;
        return ERROR_SUCCESS;
    });
}

int RegQueryValueExA(HKEY key, const char* name, uint32_t* type, uint8_t* data, uint32_t* size) {
    std::string path;
    if (!pathOf(key, path)) return ERROR_INVALID_HANDLE;
    return currentStore()->read([&](const RegistryTree& tree) {
        const RegKeyNode* node = tree.find(path);
        if (!node) return ERROR_KEY_DELETED;
        const auto it = node->values.find(valueKey(name));
        if (it == node->values.end()) return ERROR_FILE_NOT_FOUND;
        return copyValue(it->second, type, data, size);
    });
}

int RegDeleteValueA(HKEY key, const char* name) {
    std::string path;
    if (!pathOf(key, path)) return ERROR_INVALID_HANDLE;
    return currentStore()->update([&](RegistryTree& tree) {
        RegKeyNode* node = tree.find(path);
        if (!node) return ERROR_KEY_DELETED;
        return node->values.erase(valueKey(name)) == 0 ? ERROR_FILE_NOT_FOUND : ERROR_SUCCESS;
    });
}

int RegDeleteKeyA(HKEY root, const char* subKey) {
    std::string path;
    bool isSelf = false;
    if (const int result = resolve(root, subKey, path, isSelf); result != ERROR_SUCCESS) return result;
    // Deleting the handle's own key is refused here; RegDeleteTreeA empties it instead.
    if (isSelf) return ERROR_INVALID_PARAMETER;
    return currentStore()->update([&](RegistryTree& tree) {
        if (!tree.find(path)) return ERROR_FILE_NOT_FOUND;
        // Only a key without subkeys is deleted here.
        if (tree.hasChildren(path)) return ERROR_ACCESS_DENIED;
        tree.eraseTree(path);
        return ERROR_SUCCESS;
    });
}

int RegDeleteTreeA(HKEY root, const char* subKey) {
    std::string path;
    bool isSelf = false;
    if (const int result = resolve(root, subKey, path, isSelf); result != ERROR_SUCCESS) return result;
    return currentStore()->update([&](RegistryTree& tree) {
        RegKeyNode* node = tree.find(path);
        // A missing own key means it was deleted under the handle; a missing subkey is simply not
        // found.
        if (!node) return isSelf ? ERROR_KEY_DELETED : ERROR_FILE_NOT_FOUND;
        if (!isSelf) {
            tree.eraseTree(path);
            return ERROR_SUCCESS;
        }
        // The key itself stays, since handles still name it; only its values and subkeys are
        // removed.
        node->values.clear();
        for (const RegKeyNode* child : tree.children(path)) tree.eraseTree(std::string(child->path));
        return ERROR_SUCCESS;
    });
}

int RegEnumKeyExA(HKEY key, uint32_t index, char* name, uint32_t* nameSize) {
    std::string path;
    if (!pathOf(key, path)) return ERROR_INVALID_HANDLE;
    return currentStore()->read([&](const RegistryTree& tree) {
        if (!tree.find(path)) return ERROR_KEY_DELETED;
        const std::vector<const RegKeyNode*> children = tree.children(path);
        // Indexes count over the children as they are at each call, so a change between calls can
        // shift them.
        if (index >= children.size()) return ERROR_NO_MORE_ITEMS;
        return copyName(std::string(leafName(children[index]->path)), name, nameSize);
    });
}

int RegEnumValueA(HKEY key, uint32_t index, char* name, uint32_t* nameSize, uint32_t* type,
                  uint8_t* data, uint32_t* dataSize) {
    std::string path;
    if (!pathOf(key, path)) return ERROR_INVALID_HANDLE;
    return currentStore()->read([&](const RegistryTree& tree) {
        const RegKeyNode* node = tree.find(path);
        if (!node) return ERROR_KEY_DELETED;
        // Values are numbered in the values map's iteration order.
        if (index >= node->values.size()) return ERROR_NO_MORE_ITEMS;
        const RegValue& value = std::next(node->values.begin(), index)->second;
        // The name is copied first; a name buffer that is too small returns ERROR_MORE_DATA before
        // any data is copied.
        if (const int result = copyName(value.name, name, nameSize); result != ERROR_SUCCESS) return result;
        return copyValue(value, type, data, dataSize);
    });
}

}  // namespace qv::reg
