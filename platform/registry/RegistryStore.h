#pragma once

// Where the registry's contents are kept. One store serves the whole process; the
// Reg* functions reach it through currentStore(). Tests install their own.

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/registry/RegistryTree.h"

namespace qv::reg {

class RegistryStore {
public:
    using Reader = std::function<int(const RegistryTree&)>;
    using Change = std::function<int(RegistryTree&)>;

    virtual ~RegistryStore() = default;

    // Calls reader with the current contents and returns its result. A store that
    // cannot be read reads as empty.
    virtual int read(const Reader& reader) = 0;

    // Calls change on the current contents. When change returns 0 the changed
    // contents are kept and the result is 0, or ERROR_ACCESS_DENIED when they could
    // not be kept (nothing changed then). Any other result of change is returned
    // as it is and nothing changes.
    virtual int update(const Change& change) = 0;
};

// A store held in memory only, for tests. A read-only one refuses every update
// with ERROR_ACCESS_DENIED, as a store without write access does.
class MemoryRegistryStore final : public RegistryStore {
public:
    MemoryRegistryStore() = default;
    explicit MemoryRegistryStore(RegistryTree tree) : tree_(std::move(tree)) {}

    int read(const Reader& reader) override;
    int update(const Change& change) override;

    void setWritable(bool writable);
    RegistryTree contents() const;

private:
    mutable std::mutex mutex_;
    RegistryTree tree_;
    bool writable_ = true;
};

// The file the default store keeps: $QUAVOLO_REGISTRY when set, else
// $XDG_CONFIG_HOME/quavolo/registry.reg, else ~/.config/quavolo/registry.reg.
std::string defaultStorePath();

// Makes store the process-wide store and returns the one it replaces (null when
// none was in use yet). Installing null goes back to the default store, created
// afresh from defaultStorePath() at the next use.
std::shared_ptr<RegistryStore> installStore(std::shared_ptr<RegistryStore> store);

// The process-wide store; never null.
std::shared_ptr<RegistryStore> currentStore();

}  // namespace qv::reg
