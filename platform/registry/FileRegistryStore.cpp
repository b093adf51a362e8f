/*
 * Keeps the registry tree in one text file and serves reads from a cached parse while the file's
 * identity (device, inode, size, modification and change times) matches that of the descriptor
 * held open since the last load. load opens the file and classifies it as missing, good or
 * damaged. adopt makes a fresh load the cache and reports damage or keeps a copy of the damaged
 * file. update serialises writers across processes with flock on the lock file, reloads without
 * the cache, applies the change and writes through WriteAtomically. mutex_ guards the cache, the
 * kept descriptor and the report state within one process, and both public calls take it first.
 */
#include "platform/registry/FileRegistryStore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <utility>

#include "platform/files/AtomicFile.h"
#include "platform/registry/RegistryFormat.h"

namespace qv::reg {

namespace {

// The file holds a handful of settings and component registrations; anything
// this large is not ours.
constexpr off_t kMaxFileSize = 16 * 1024 * 1024;
// Used for the lock file and for a file that does not exist yet; load replaces it with an existing
// file's own mode.
constexpr mode_t kNewFileMode = 0644;

// Owns one descriptor and closes it on destruction or reset; a moved-from object holds -1, so only
// one owner closes it.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) reset(std::exchange(other.fd_, -1));
        return *this;
    }
    ~UniqueFd() { reset(); }

    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }
    void reset(int fd = -1) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }
    explicit operator bool() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

std::string errorText(int error) { return std::strerror(error); }

// Loops because write may take fewer bytes than asked; EINTR retries, and any other error stops
// with errno set.
bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// Reads fd from its current offset to the end; fails with EFBIG past limit bytes.
bool readAll(int fd, std::string& text, off_t limit) {
    text.clear();
    char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (got == 0) return true;
        text.append(buffer, static_cast<std::size_t>(got));
        // Checked after each append, so up to one buffer past the limit is read before EFBIG; a
        // file of exactly limit bytes passes.
        if (static_cast<off_t>(text.size()) > limit) {
            errno = EFBIG;
            return false;
        }
    }
}

bool copyFile(const std::string& from, const std::string& to) {
    // O_NONBLOCK keeps a fifo from blocking the open; the S_ISREG check below then refuses it.
    UniqueFd source(::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!source) return false;
    struct stat info {};
    if (::fstat(source.get(), &info) != 0) return false;
    if (!S_ISREG(info.st_mode)) {
        errno = EINVAL;
        return false;
    }
    std::string text;
    if (!readAll(source.get(), text, kMaxFileSize)) return false;
    // O_EXCL refuses a name that already exists and leaves errno EEXIST, which the caller answers
    // by trying the next name; mode 0600 makes the copy readable only by its owner.
    UniqueFd target(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!target) return false;
    if (!writeAll(target.get(), text.data(), text.size()) || ::fsync(target.get()) != 0) {
        // errno is saved because unlink may change it, and the caller reports the write's error.
        const int error = errno;
        ::unlink(to.c_str());
        errno = error;
        return false;
    }
    return true;
}

std::string directoryOf(const std::string& path) {
    std::string directory = std::filesystem::path(path).parent_path().string();
    // A bare file name has an empty parent; "." names the working directory instead.
    return directory.empty() ? "." : directory;
}

void reportToStandardError(const std::string& line) {
    std::fprintf(stderr, "quavolo: %s\n", line.c_str());
    std::fflush(stderr);
}

}  // namespace

// One look at the file: its state, open descriptor, identity and mode, plus either the parsed tree
// and text or the reason it is damaged.
struct FileRegistryStore::Loaded {
    enum class State { Missing, Good, Damaged };
    State state = State::Missing;
    bool fromCache = false;      // the cached contents are still current
    bool regular = false;        // the name holds a regular file (whose bytes can be kept)
    RegistryTree tree;           // what could be read: all of it when Good
    std::string text;            // the file's bytes when Good
    std::string problem;         // why the file is Damaged
    UniqueFd fd;
    FileIdentity identity;
    mode_t mode = kNewFileMode;
};

// Compares all five fields, both times to the nanosecond; load treats equality as the file being
// unchanged since it was cached.
bool FileRegistryStore::FileIdentity::operator==(const FileIdentity& other) const {
    return device == other.device && inode == other.inode && size == other.size &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec &&
           changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
}

// An empty reporter is replaced by one that prints to standard error, so report can always call
// reporter_.
FileRegistryStore::FileRegistryStore(std::string path, Reporter reporter)
    : path_(std::move(path)), lockPath_(path_ + ".lock"),
      reporter_(reporter ? std::move(reporter) : Reporter(reportToStandardError)) {}

FileRegistryStore::~FileRegistryStore() {
    if (cacheFd_ >= 0) ::close(cacheFd_);
}

// No file gives Missing with an empty tree; an open error, a non-regular file, a read error or a
// parse error gives Damaged; otherwise the result is Good, with text filled unless the cache was
// reused.
FileRegistryStore::Loaded FileRegistryStore::load(bool reuseCache) {
    Loaded loaded;
    // Non-blocking, so that a fifo in the file's place cannot hang the program.
    loaded.fd.reset(::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!loaded.fd) {
        if (errno != ENOENT) {
            loaded.state = Loaded::State::Damaged;
            loaded.problem = "cannot read it (" + errorText(errno) + ")";
        }
        return loaded;
    }

    // Damaged from here until a step succeeds, so each early return below only sets problem.
    loaded.state = Loaded::State::Damaged;
    struct stat info {};
    if (::fstat(loaded.fd.get(), &info) != 0) {
        loaded.problem = "cannot read it (" + errorText(errno) + ")";
        return loaded;
    }
    if (!S_ISREG(info.st_mode)) {
        loaded.problem = "not a regular file";
        return loaded;
    }
    loaded.regular = true;
    // The permission bits, including setuid, setgid and sticky, are passed to writeFile so that a
    // rewrite keeps them.
    loaded.mode = info.st_mode & 07777;
    loaded.identity = FileIdentity{info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim};

    // The identity comes from the descriptor just opened; cacheFd_ keeps the old inode open so its
    // number cannot be given to another file meanwhile.
    if (reuseCache && cacheFd_ >= 0 && loaded.identity == cacheIdentity_) {
        loaded.state = Loaded::State::Good;
        loaded.fromCache = true;
        return loaded;
    }
    // On failure the partial text is dropped and tree stays empty.
    if (!readAll(loaded.fd.get(), loaded.text, kMaxFileSize)) {
        loaded.problem = errno == EFBIG ? "larger than any registry file"
                                        : "cannot read it (" + errorText(errno) + ")";
        loaded.text.clear();
        return loaded;
    }
    // A damaged file still gives the keys that could be read.
    if (!parseRegistry(loaded.text, loaded.tree, loaded.problem)) {
        // A damaged file's text is cleared, while the partial tree stays for use.
        loaded.text.clear();
        return loaded;
    }
    loaded.state = Loaded::State::Good;
    return loaded;
}

// Makes loaded the cache unless it came from the cache, taking its descriptor, identity and tree.
// Damage is reported once and a copy is kept; a good load clears the remembered report, so a later
// problem is told again.
void FileRegistryStore::adopt(Loaded& loaded) {
    if (loaded.fromCache) return;
    if (cacheFd_ >= 0) ::close(cacheFd_);
    cacheFd_ = loaded.fd.release();
    cacheIdentity_ = loaded.identity;
    cache_ = std::move(loaded.tree);
    if (loaded.state == Loaded::State::Damaged) {
        // A copy of this same file was already kept, and the report went out at that time.
        if (keptCopyOf(loaded)) return; // told already, with where its copy is
        report("registry file " + path_ + ": " + loaded.problem +
               (cache_ == RegistryTree() ? "; using an empty registry" : "; using the settings that could be read"));
        // Kept at once, so the user can be told where it is before anything
        // writes over the file.
        if (loaded.regular && !keptCopyOf(loaded)) keepCopyOf(loaded);
    } else {
        forgetReport();
    }
}

void FileRegistryStore::report(const std::string& problem) {
    // Repeats of the same line are dropped until forgetReport clears it, so repeated reads of a
    // damaged file report it once.
    if (problem == lastReport_) return;
    lastReport_ = problem;
    reporter_(problem);
}

bool FileRegistryStore::keptCopyOf(const Loaded& loaded) const {
    const FileIdentity& a = keptIdentity_;
    const FileIdentity& b = loaded.identity;
    // The copy's link changes the file's ctime, not its contents.
    return hasKeptCopy_ && a.device == b.device && a.inode == b.inode && a.size == b.size &&
           a.modified.tv_sec == b.modified.tv_sec && a.modified.tv_nsec == b.modified.tv_nsec;
}

bool FileRegistryStore::keepCopyOf(const Loaded& loaded) {
    if (!keepDamagedCopy()) return false;
    hasKeptCopy_ = true;
    keptIdentity_ = loaded.identity;
    // The new link touched the file's ctime: the cache still holds its contents.
    struct stat info {};
    // The identity is refreshed to the new ctime only when the cache was read from this same file;
    // otherwise the next read would reparse unchanged bytes.
    if (cacheFd_ >= 0 && ::fstat(cacheFd_, &info) == 0 && cacheIdentity_ == loaded.identity)
        cacheIdentity_ = FileIdentity{info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim};
    return true;
}

// Names the copy after the local time and appends "-2" up to "-99" while names are taken; a hard
// link is tried first, and a byte copy only when linking fails for a reason other than a taken
// name.
bool FileRegistryStore::keepDamagedCopy() {
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = path_ + ".corrupt-" + stamp;

    for (int attempt = 1; attempt < 100; ++attempt) {
        const std::string name = attempt == 1 ? base : base + "-" + std::to_string(attempt);
        // A second name for the same inode keeps the bytes without reading them.
        bool kept = ::linkat(AT_FDCWD, path_.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
        if (!kept && errno == ENOENT) return true;   // gone meanwhile: nothing to keep
        // When linking fails for another reason than an existing name, copyFile writes the bytes
        // to that same name instead.
        if (!kept && errno != EEXIST) kept = copyFile(path_, name);
        if (kept) {
            report("registry file " + path_ + ": kept the damaged file as " + name);
            return true;
        }
        // EEXIST from the link or the copy moves on to the next name; any other error ends the
        // attempt and leaves the file unwritten.
        if (errno != EEXIST) {
            report("registry file " + path_ + ": cannot keep a copy of the damaged file (" +
                   errorText(errno) + "); not writing over it");
            return false;
        }
    }
    // Reached when all 99 names were taken.
    report("registry file " + path_ + ": too many copies of damaged files; not writing over it");
    return false;
}

// Returns false with problem set to the system error's text, EIO's when WriteAtomically gives
// none; on success fdOut gets a descriptor on the new file, or -1 if that open fails.
bool FileRegistryStore::writeFile(const std::string& text, mode_t mode, int& fdOut, std::string& problem) {
    int error = 0;
    const std::string failed = files::WriteAtomically(
        path_,
        [&](std::ostream& out) {
            out.write(text.data(), static_cast<std::streamsize>(text.size()));
            return true;
        },
        {.newFileMode = mode, .systemError = &error});
    if (!failed.empty()) {
        problem = errorText(error ? error : EIO);
        return false;
    }
    // The file just written (through any links), for the cache; no other
    // writer can have replaced it while the lock is held.
    fdOut = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    return true;
}

// Reuses the cache when the file is unchanged and reparses it otherwise; reader runs under mutex_,
// and its result is returned as is.
int FileRegistryStore::read(const Reader& reader) {
    std::lock_guard guard(mutex_);
    Loaded loaded = load(true);
    adopt(loaded);
    return reader(cache_);
}

int FileRegistryStore::update(const Change& change) {
    std::lock_guard guard(mutex_);

    std::error_code error;
    // Done before locking because the lock file lives in the same directory.
    std::filesystem::create_directories(directoryOf(path_), error);
    if (error) {
        report("registry file " + path_ + ": cannot create its directory (" + error.message() + ")");
        return ERROR_ACCESS_DENIED;
    }
    // The lock file is created when missing and is not removed here; the flock on it is what
    // serialises writers.
    UniqueFd lock(::open(lockPath_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, kNewFileMode));
    int locked = -1;
    if (lock) {
        // flock waits until other processes release the lock; an interrupted wait is retried.
        do {
            locked = ::flock(lock.get(), LOCK_EX);
        } while (locked != 0 && errno == EINTR);
    }
    if (locked != 0) {
        report("registry file " + path_ + ": cannot lock " + lockPath_ + " (" + errorText(errno) + ")");
        return ERROR_ACCESS_DENIED;
    }

    // Another process may have written since we last looked: start from the file.
    Loaded current = load(false);
    // The change works on a copy, so a failed change leaves current.tree intact for adopt.
    RegistryTree tree = current.tree;
    const int result = change(tree);
    const std::string text = result == ERROR_SUCCESS ? formatRegistry(tree) : std::string();
    // Nothing to write when the change failed or produced the bytes already on disk; the fresh
    // load still becomes the cache.
    if (result != ERROR_SUCCESS || (current.state == Loaded::State::Good && text == current.text)) {
        adopt(current);
        return result;
    }
    // A damaged file is replaced only after a copy of it exists; without one the update fails and
    // the file stays as it was.
    if (current.state == Loaded::State::Damaged) {
        adopt(current);   // says what is wrong, and keeps a copy once
        if (!keptCopyOf(current) && !keepCopyOf(current)) return ERROR_ACCESS_DENIED;
    }

    Loaded written;
    int fd = -1;
    std::string problem;
    if (!writeFile(text, current.mode, fd, problem)) {
        report("registry file " + path_ + ": cannot write it (" + problem + ")");
        return ERROR_ACCESS_DENIED;
    }
    // The new descriptor and identity become the cache, so the next read reuses tree without
    // parsing the file just written.
    written.fd.reset(fd);
    struct stat info {};
    if (::fstat(fd, &info) == 0) {
        written.identity = FileIdentity{info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim};
    }
    written.state = Loaded::State::Good;
    written.tree = std::move(tree);
    adopt(written);
    return ERROR_SUCCESS;
}

}  // namespace qv::reg
