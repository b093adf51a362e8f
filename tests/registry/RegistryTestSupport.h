#pragma once

#include <memory>
#include <string>

#include "platform/registry/RegistryStore.h"

namespace qv::reg::test {

// A fresh directory under $TMPDIR (or /tmp), removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Makes store the process-wide store while it lives.
class ScopedStore {
public:
    explicit ScopedStore(std::shared_ptr<RegistryStore> store) : previous_(installStore(std::move(store))) {}
    ~ScopedStore() { installStore(std::move(previous_)); }
    ScopedStore(const ScopedStore&) = delete;
    ScopedStore& operator=(const ScopedStore&) = delete;

private:
    std::shared_ptr<RegistryStore> previous_;
};

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& text);

}  // namespace qv::reg::test
