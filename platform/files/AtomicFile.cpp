#include "platform/files/AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string_view>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv::files {
namespace {

constexpr std::string_view kTemporaryPrefix = ".quavolo-";
constexpr std::string_view kTemporarySuffix = ".tmp";
constexpr std::size_t kTemporaryLetters = 10;
constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// A leftover younger than this is never removed, whatever its lock says: it
// covers the moment between creating a temporary and locking it.
constexpr std::time_t kStaleAfterSeconds = 60;
// As the kernel does: longer chains of links are loops.
constexpr int kMaxLinkHops = 40;

std::string DirectoryOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string Failure(const std::string& path, const char* what, int error, int* systemError) {
    if (systemError) *systemError = error;
    return path + ": " + what + ": " + std::strerror(error);
}

// The file a save of path replaces: path itself, or the end of its chain of
// symbolic links, which need not exist yet. Returns 0 or an errno.
int FinalTarget(const std::string& path, std::string& target) {
    target = path;
    for (int hops = 0;; ++hops) {
        struct stat info {};
        if (::lstat(target.c_str(), &info) != 0) return errno == ENOENT ? 0 : errno;
        if (!S_ISLNK(info.st_mode)) return 0;
        if (hops == kMaxLinkHops) return ELOOP;
        char link[PATH_MAX];
        const ssize_t n = ::readlink(target.c_str(), link, sizeof link);
        if (n < 0) return errno;
        if (std::size_t(n) == sizeof link) return ENAMETOOLONG;
        const std::string next(link, std::size_t(n));
        target = next.front() == '/' ? next : DirectoryOf(target) + "/" + next;
    }
}

std::string TemporaryName() {
    unsigned char random[kTemporaryLetters];
    if (::getrandom(random, sizeof random, GRND_NONBLOCK) != ssize_t(sizeof random)) {
        // No entropy yet (early boot): the clock, the process and a count differ enough.
        static std::atomic<unsigned> count{0};
        auto mix = std::uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                   std::uint64_t(::getpid()) << 32 ^ count++ * 0x9E3779B97F4A7C15ull;
        for (unsigned char& r : random) {
            mix = mix * 6364136223846793005ull + 1442695040888963407ull;
            r = static_cast<unsigned char>(mix >> 56);
        }
    }
    std::string name(kTemporaryPrefix);
    for (const unsigned char r : random) name += kLetters[r % kLetters.size()];
    name += kTemporarySuffix;
    return name;
}

// Removes the temporaries in directory that a killed writer left: ours by
// name, owner and kind, untouched for a while, and locked by no one.
void RemoveLeftovers(const std::string& directory) {
    DIR* dir = ::opendir(directory.c_str());
    if (dir == nullptr) return;
    const int dirFd = ::dirfd(dir);
    const std::time_t now = std::time(nullptr);
    while (const dirent* entry = ::readdir(dir)) {
        if (!IsTemporaryName(entry->d_name)) continue;
        struct stat seen {};
        if (::fstatat(dirFd, entry->d_name, &seen, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(seen.st_mode) || seen.st_uid != ::geteuid() || now - seen.st_mtime < kStaleAfterSeconds) continue;
        constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
        int fd = ::openat(dirFd, entry->d_name, O_RDONLY | kFlags);
        if (fd < 0 && errno == EACCES) fd = ::openat(dirFd, entry->d_name, O_WRONLY | kFlags);
        if (fd < 0) continue;
        struct stat opened {};
        // Names are made with O_EXCL and never reused while they exist, so
        // the name still holds the file whose lock was just taken.
        if (::fstat(fd, &opened) == 0 && opened.st_dev == seen.st_dev && opened.st_ino == seen.st_ino &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(dirFd, entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

// The temporary file: removed unless it was renamed into place.
struct Temporary {
    std::string path;
    int fd = -1;
    bool renamed = false;
    ~Temporary() {
        if (fd < 0) return;
        if (!renamed) ::unlink(path.c_str());
        ::close(fd); // releases the lock, after the name is gone or taken
    }
};

int CreateTemporary(const std::string& directory, mode_t mode, Temporary& temporary) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string path = directory + "/" + TemporaryName();
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, mode);
        if (fd >= 0) {
            temporary.path = std::move(path);
            temporary.fd = fd;
            // Says "in use" to the leftover sweep of every other save. Where
            // the file system has no locks, the age test alone protects it.
            ::flock(fd, LOCK_EX);
            return 0;
        }
        if (errno != EEXIST) return errno;
    }
    return EEXIST;
}

// Writes through to a file descriptor, keeping the first error.
class FileStreamBuf : public std::streambuf {
public:
    explicit FileStreamBuf(int fd) : fd_(fd), buffer_(new char[kBufferSize]) {
        setp(buffer_.get(), buffer_.get() + kBufferSize);
    }
    int error() const { return error_; }

protected:
    int_type overflow(int_type c) override {
        if (!Drain()) return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }
    int sync() override { return Drain() ? 0 : -1; }
    pos_type seekoff(off_type offset, std::ios_base::seekdir dir, std::ios_base::openmode which) override {
        if (!(which & std::ios_base::out) || !Drain()) return pos_type(off_type(-1));
        const int whence = dir == std::ios_base::beg ? SEEK_SET : dir == std::ios_base::cur ? SEEK_CUR : SEEK_END;
        const off_t at = ::lseek(fd_, off_t(offset), whence);
        if (at < 0) return pos_type(off_type(-1));
        return pos_type(off_type(at));
    }
    pos_type seekpos(pos_type position, std::ios_base::openmode which) override {
        return seekoff(off_type(position), std::ios_base::beg, which);
    }

private:
    static constexpr std::size_t kBufferSize = 65536;

    bool Drain() {
        const char* data = pbase();
        std::size_t left = std::size_t(pptr() - pbase());
        setp(buffer_.get(), buffer_.get() + kBufferSize);
        while (error_ == 0 && left > 0) {
            const ssize_t n = ::write(fd_, data, left);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) error_ = n < 0 ? errno : EIO;
            else {
                data += n;
                left -= std::size_t(n);
            }
        }
        return error_ == 0;
    }

    int fd_;
    std::unique_ptr<char[]> buffer_;
    int error_ = 0;
};

} // namespace

bool IsTemporaryName(const std::string& name) {
    if (name.size() != kTemporaryPrefix.size() + kTemporaryLetters + kTemporarySuffix.size()) return false;
    if (!name.starts_with(kTemporaryPrefix) || !name.ends_with(kTemporarySuffix)) return false;
    const std::string_view letters(name.data() + kTemporaryPrefix.size(), kTemporaryLetters);
    return letters.find_first_not_of(kLetters) == std::string_view::npos;
}

std::string WriteAtomically(const std::string& path, const std::function<bool(std::ostream&)>& write,
                            const AtomicWriteOptions& options) {
    if (options.systemError) *options.systemError = 0;
    std::string target;
    if (const int error = FinalTarget(path, target); error != 0)
        return Failure(path, "cannot follow the link", error, options.systemError);
    const std::string directory = DirectoryOf(target);
    RemoveLeftovers(directory);

    Temporary temporary;
    if (const int error = CreateTemporary(directory, options.newFileMode, temporary); error != 0)
        return Failure(path, "cannot create a file beside it", error, options.systemError);
    // Keep the group and permissions of the file being replaced; a new file
    // has the requested ones less the umask, which open applied.
    if (struct stat old {}; ::stat(target.c_str(), &old) == 0) {
        (void)::fchown(temporary.fd, uid_t(-1), old.st_gid);
        ::fchmod(temporary.fd, old.st_mode & 07777);
    }

    FileStreamBuf buffer(temporary.fd);
    std::ostream out(&buffer);
    const bool written = write(out);
    out.flush();
    if (buffer.error() != 0) return Failure(path, "cannot write", buffer.error(), options.systemError);
    if (!written || !out) return path + ": nothing written";
    if (::fsync(temporary.fd) != 0) return Failure(path, "cannot write", errno, options.systemError);
    // Renamed while still locked, so no sweep can take it for a leftover.
    if (::rename(temporary.path.c_str(), target.c_str()) != 0)
        return Failure(path, "cannot replace", errno, options.systemError);
    temporary.renamed = true;
    // Make the rename itself durable.
    const int dir = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return {};
}

} // namespace qv::files
