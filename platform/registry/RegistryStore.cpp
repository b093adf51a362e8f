/*
 * Implements the in-memory test store, the default file location and the process-wide store slot.
 * MemoryRegistryStore runs each read and update under one mutex and applies every change to a
 * copy, so a failed change leaves the tree untouched. installStore and currentStore share
 * installedStore under storeMutex, and currentStore fills an empty slot with a FileRegistryStore
 * on the default path.
 */
#include "platform/registry/RegistryStore.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/registry/FileRegistryStore.h"

namespace qv::reg {

int MemoryRegistryStore::read(const Reader& reader) {
    // reader runs with the mutex held, so it must not call read or update on this same store.
    std::lock_guard lock(mutex_);
    return reader(tree_);
}

int MemoryRegistryStore::update(const Change& change) {
    std::lock_guard lock(mutex_);
    RegistryTree changed = tree_;
    if (const int result = change(changed); result != ERROR_SUCCESS) return result;
    // A change that alters nothing succeeds even on a read-only store, because the comparison
    // comes before the writable_ check.
    if (changed == tree_) return ERROR_SUCCESS;
    if (!writable_) return ERROR_ACCESS_DENIED;
    tree_ = std::move(changed);
    return ERROR_SUCCESS;
}

void MemoryRegistryStore::setWritable(bool writable) {
    std::lock_guard lock(mutex_);
    writable_ = writable;
}

RegistryTree MemoryRegistryStore::contents() const {
    std::lock_guard lock(mutex_);
    return tree_;
}

std::string defaultStorePath() {
    const auto variable = [](const char* name) -> std::string {
        const char* value = std::getenv(name);
        return value ? value : "";
    };
    if (std::string path = variable("QUAVOLO_REGISTRY"); !path.empty()) return path;

    // Relative XDG directories are to be ignored.
    std::string configHome = variable("XDG_CONFIG_HOME");
    // An unset or relative XDG_CONFIG_HOME falls back to HOME, then to the password database; if
    // all are empty the path becomes /.config/quavolo/registry.reg.
    if (configHome.empty() || configHome.front() != '/') {
        std::string home = variable("HOME");
        if (home.empty()) {
            if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) home = entry->pw_dir;
        }
        configHome = home + "/.config";
    }
    return configHome + "/quavolo/registry.reg";
}

namespace {

std::mutex storeMutex;
std::shared_ptr<RegistryStore> installedStore;

}  // namespace

std::shared_ptr<RegistryStore> installStore(std::shared_ptr<RegistryStore> store) {
    std::lock_guard lock(storeMutex);
    installedStore.swap(store);
    return store;
}

std::shared_ptr<RegistryStore> currentStore() {
    std::lock_guard lock(storeMutex);
    if (!installedStore) installedStore = std::make_shared<FileRegistryStore>(defaultStorePath());
    return installedStore;
}

}  // namespace qv::reg
