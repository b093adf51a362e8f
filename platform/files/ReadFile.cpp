#include "platform/files/ReadFile.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <istream>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace qv::files {
namespace {

constexpr std::size_t kBlock = 16384; // bytes asked for per read

ReadProblem Failed(ReadProblem::Kind kind, int systemError = 0, std::size_t limit = 0) {
    ReadProblem problem;
    problem.kind = kind;
    problem.systemError = systemError;
    problem.limit = limit;
    return problem;
}

// How much to ask for next: never more than one byte past the cap, which
// tells a file of exactly maxBytes from a longer one.
std::size_t NextRead(std::size_t have, std::size_t maxBytes) {
    const std::size_t left = maxBytes - have; // have <= maxBytes
    return left >= kBlock ? kBlock : left + 1;
}

} // namespace

std::string ReadProblem::Cause() const {
    switch (kind) {
    case kNone: return {};
    case kCannotOpen:
    case kCannotRead: return std::strerror(systemError ? systemError : EIO);
    case kDirectory: return std::strerror(EISDIR);
    case kNotRegular: return "not a regular file (a FIFO, device or socket)";
    case kTooLarge: return "more than " + std::to_string(limit) + " bytes";
    }
    return {};
}

std::string ReadProblem::Message(const std::string& path) const {
    switch (kind) {
    case kNone: return {};
    case kCannotOpen: return path + ": cannot open: " + Cause();
    case kCannotRead: return path + ": cannot read: " + Cause();
    case kDirectory: return path + ": is a directory";
    case kNotRegular: return path + ": is " + Cause();
    case kTooLarge: return path + ": is too large: " + Cause();
    }
    return {};
}

ReadProblem ReadFileBytes(const std::string& path, std::size_t maxBytes, std::string& out) {
    out.clear();
    // Non-blocking, so that opening a FIFO does not wait for a writer; reads
    // of a regular file are not affected by it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return Failed(ReadProblem::kCannotOpen, errno);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};

    struct stat info {};
    if (::fstat(fd, &info) != 0) return Failed(ReadProblem::kCannotRead, errno);
    if (S_ISDIR(info.st_mode)) return Failed(ReadProblem::kDirectory);
    // Pipes, devices and sockets have no size to go by, and may never end.
    if (!S_ISREG(info.st_mode)) return Failed(ReadProblem::kNotRegular);
    if (std::uint64_t(info.st_size) > maxBytes) return Failed(ReadProblem::kTooLarge, 0, maxBytes);

    try {
        out.reserve(std::size_t(info.st_size));
        char block[kBlock];
        for (;;) {
            const ssize_t n = ::read(fd, block, NextRead(out.size(), maxBytes));
            if (n < 0) {
                if (errno == EINTR) continue;
                const int error = errno;
                out.clear();
                return Failed(ReadProblem::kCannotRead, error);
            }
            if (n == 0) return {};
            out.append(block, std::size_t(n));
            if (out.size() > maxBytes) { // it grew while being read
                std::string().swap(out);
                return Failed(ReadProblem::kTooLarge, 0, maxBytes);
            }
        }
    } catch (const std::bad_alloc&) {
        std::string().swap(out);
        return Failed(ReadProblem::kCannotRead, ENOMEM);
    }
}

std::string ReadFileCapped(const std::string& path, std::size_t maxBytes, std::string& out) {
    return ReadFileBytes(path, maxBytes, out).Message(path);
}

ReadProblem ReadStreamCapped(std::istream& in, std::size_t maxBytes, std::string& out) {
    out.clear();
    char block[kBlock];
    while (in) {
        in.read(block, std::streamsize(NextRead(out.size(), maxBytes)));
        out.append(block, std::size_t(in.gcount()));
        if (out.size() > maxBytes) {
            out.clear();
            return Failed(ReadProblem::kTooLarge, 0, maxBytes);
        }
    }
    if (in.bad()) {
        out.clear();
        return Failed(ReadProblem::kCannotRead, EIO);
    }
    return {};
}

} // namespace qv::files
