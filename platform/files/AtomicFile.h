#pragma once
// Writing a file so that a crash or a full disk never destroys the previous
// copy: the new contents go to a temporary file beside the target, which is
// flushed to disk and then renamed over the target in one step.

#include <functional>
#include <iosfwd>
#include <string>

namespace qv::files {

// Calls write with a stream on a temporary file beside path, then replaces
// path with it. Returns an empty string on success, else a message naming the
// file and the cause; the old file is then left exactly as it was and no
// temporary file remains. A write callback that returns false (or leaves the
// stream failed) aborts the replacement.
std::string WriteAtomically(const std::string& path, const std::function<bool(std::ostream&)>& write);

} // namespace qv::files
