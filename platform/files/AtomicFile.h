#pragma once
// Writing a file so that a crash or a full disk never destroys the previous
// copy: the new contents go to a temporary file beside the target, which is
// flushed to disk and then renamed over the target in one step.
//
// What the user pointed at is kept: a symbolic link stays a link and the file
// it leads to (at the end of a chain of links) is the one replaced, created
// when the link dangles; a replaced file keeps its permission bits (and its
// group where the writer may set it). The temporary file has a short name of
// its own (".quavolo-" ten letters or digits ".tmp") in the target's folder, so
// any name the folder allows can be saved. A writer killed half-way leaves its
// temporary behind: every save removes such leftovers from the folder it
// writes into once they are a minute old and no process holds them (each
// writer keeps an exclusive flock() on its temporary until it is renamed).

#include <functional>
#include <iosfwd>
#include <string>
#include <sys/types.h>

namespace qv::files {

struct AtomicWriteOptions {
    // Permission bits of a file that does not exist yet, before the umask.
    mode_t newFileMode = 0666;
    // When not null: on failure, the errno of the call that failed (0 when the
    // writer gave up); 0 on success.
    int* systemError = nullptr;
};

// Calls write with a stream on a temporary file beside path, then replaces
// path with it. Returns an empty string on success, else a message naming the
// file and the cause; the old file is then left exactly as it was and no
// temporary file remains. A write callback that returns false (or leaves the
// stream failed) aborts the replacement.
//
// The stream writes through to the file as it goes (memory does not grow with
// the contents) and can seek: a writer may go back and fill in a header.
std::string WriteAtomically(const std::string& path, const std::function<bool(std::ostream&)>& write,
                            const AtomicWriteOptions& options = {});

// Whether name (a file name without folder) has the shape of WriteAtomically's
// temporary files.
bool IsTemporaryName(const std::string& name);

} // namespace qv::files
