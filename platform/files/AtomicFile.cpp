#include "platform/files/AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace qv::files {
namespace {

std::string DirectoryOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string Failure(const std::string& path, const char* what, int error) {
    return path + ": " + what + ": " + std::strerror(error);
}

} // namespace

std::string WriteAtomically(const std::string& path, const std::function<bool(std::ostream&)>& write) {
    std::string temp = path + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return Failure(path, "cannot create a file beside it", errno);

    // Keep the permissions of the file being replaced; a new file gets the
    // usual ones (0666 less the umask) rather than mkstemp's 0600.
    struct stat old {};
    mode_t mode;
    if (::stat(path.c_str(), &old) == 0) {
        mode = old.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::fchmod(fd, mode);

    // The contents are built in memory first (our files are small), so a
    // failing writer never leaves half a file behind even in the temporary.
    std::ostringstream contents(std::ios::out | std::ios::binary);
    std::string error;
    if (!write(contents) || !contents) error = path + ": nothing written";
    const std::string bytes = error.empty() ? contents.str() : std::string();
    for (std::size_t done = 0; error.empty() && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) error = Failure(path, "cannot write", n < 0 ? errno : EIO);
        else done += std::size_t(n);
    }
    if (error.empty() && ::fsync(fd) != 0) error = Failure(path, "cannot write", errno);
    if (::close(fd) != 0 && error.empty()) error = Failure(path, "cannot write", errno);
    if (error.empty() && ::rename(temp.c_str(), path.c_str()) != 0) error = Failure(path, "cannot replace", errno);
    if (!error.empty()) {
        ::unlink(temp.c_str());
        return error;
    }
    // Make the rename itself durable.
    const int dir = ::open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return {};
}

} // namespace qv::files
