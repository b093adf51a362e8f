#pragma once

// The registry kept in one text file (RegistryFormat.h), shared by every process
// of the program: the editor, the command-line tool and the components they load.
//
// Reads look at the file as it is now; the parsed contents are kept and reused
// while the file stays the same one (same inode, size and times; the store keeps
// that file open, so its inode cannot be reused by a later file).
//
// Every update takes an exclusive flock() on "<file>.lock", reads the file afresh,
// applies its change and replaces the file atomically (WriteAtomically: through
// symbolic links, keeping its permissions), so concurrent writers in any process
// never lose each other's keys. The first update creates the file's directory
// when it is missing.
//
// A damaged or unreadable file is reported once, on one line; the keys of a
// damaged file that can be read are used (a bad line costs only itself), an
// unreadable file reads as empty. When it is first seen, a damaged file is
// kept as "<file>.corrupt-YYYYmmdd-HHMMSS" (and that is reported too), so an
// update may replace it; when that copy cannot be made the update fails with
// ERROR_ACCESS_DENIED and the file is left alone. An update that cannot
// write the file fails with ERROR_ACCESS_DENIED and is reported once.

#include <sys/types.h>

#include <ctime>
#include <functional>
#include <mutex>
#include <string>

#include "platform/registry/RegistryStore.h"

namespace qv::reg {

class FileRegistryStore final : public RegistryStore {
public:
    // Receives each problem as one line of text without a line end. The default
    // writes it to standard error.
    using Reporter = std::function<void(const std::string& line)>;

    explicit FileRegistryStore(std::string path, Reporter reporter = {});
    ~FileRegistryStore() override;
    FileRegistryStore(const FileRegistryStore&) = delete;
    FileRegistryStore& operator=(const FileRegistryStore&) = delete;

    int read(const Reader& reader) override;
    int update(const Change& change) override;

    const std::string& path() const { return path_; }

private:
    struct FileIdentity {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = -1;
        timespec modified{};
        timespec changed{};
        bool operator==(const FileIdentity& other) const;
    };
    struct Loaded;

    Loaded load(bool reuseCache);
    void adopt(Loaded& loaded);
    bool keepDamagedCopy();
    // Whether a copy of this damaged file was kept already; keeping one.
    bool keptCopyOf(const Loaded& loaded) const;
    bool keepCopyOf(const Loaded& loaded);
    bool writeFile(const std::string& text, mode_t mode, int& fdOut, std::string& problem);
    void report(const std::string& problem);
    void forgetReport() { lastReport_.clear(); }

    std::string path_;
    std::string lockPath_;
    Reporter reporter_;

    std::mutex mutex_;
    RegistryTree cache_;
    int cacheFd_ = -1;            // the file cache_ was read from, kept open
    FileIdentity cacheIdentity_;
    bool hasKeptCopy_ = false;
    FileIdentity keptIdentity_;   // the damaged file a copy was last kept of
    std::string lastReport_;
};

}  // namespace qv::reg
