#pragma once
// Reading a whole file into memory without trusting what is at its name: a
// FIFO, a device, a socket or a directory is refused at once (opening never
// waits for a writer), and a regular file is read only up to a cap that is
// checked on the bytes actually read, so a file that grows while it is read,
// or /dev/zero behind a symbolic link, never takes more than the cap.

#include <cstddef>
#include <iosfwd>
#include <string>

namespace qv::files {

// Why a file could not be read; kind kNone when it was.
struct ReadProblem {
    enum Kind { kNone, kCannotOpen, kDirectory, kNotRegular, kTooLarge, kCannotRead };
    Kind kind = kNone;
    int systemError = 0;   // kCannotOpen, kCannotRead: errno of the call that failed
    std::size_t limit = 0; // kTooLarge: the cap in bytes

    explicit operator bool() const { return kind != kNone; }
    // What is wrong, without the file's name: "No such file or directory",
    // "not a regular file (a FIFO, device or socket)", "more than 1048576 bytes".
    std::string Cause() const;
    // The same naming the file: "tune.rtttl: cannot open: No such file or
    // directory", "tune.rtttl: is a directory", "tune.rtttl: is too large:
    // more than 1048576 bytes". Empty for kNone.
    std::string Message(const std::string& path) const;
};

// Replaces out with the bytes of the regular file at path (symbolic links
// followed), at most maxBytes of them: a file whose size, or whose bytes read,
// pass maxBytes is refused with kTooLarge, and out is then empty. Memory taken
// never exceeds the file's size and the cap, whichever is smaller (plus a read
// block). Never blocks on a FIFO.
ReadProblem ReadFileBytes(const std::string& path, std::size_t maxBytes, std::string& out);

// The same, answering "" or ReadProblem::Message(path).
std::string ReadFileCapped(const std::string& path, std::size_t maxBytes, std::string& out);

// Replaces out with what in gives until its end (standard input, say),
// refusing with kTooLarge once more than maxBytes arrive (nothing beyond the
// cap and a read block is read), or kCannotRead when the stream fails.
ReadProblem ReadStreamCapped(std::istream& in, std::size_t maxBytes, std::string& out);

} // namespace qv::files
