#pragma once
// The components the editor loads by class id (the note player and the piano
// control) and their registration, as an installer would do it: whatever is
// missing or points at a library that is gone is registered again from the
// libraries installed beside the program. Qt-free.

#include "platform/com/Guid.h"

#include <filesystem>
#include <iosfwd>
#include <span>
#include <string_view>

namespace qv {

struct Component {
    std::string_view name;    // for messages
    com::CLSID clsid;
    std::string_view library; // file name in the library directory
};

std::span<const Component> EditorComponents();

// Where the components are installed for the program at programDir (its bin/):
// programDir/../lib/quavolo, in the build tree and when installed alike.
std::filesystem::path ComponentDirectory(const std::filesystem::path& programDir);

// Registers each component whose class id has no library, or one that no
// longer exists, from libraryDir. Failures go to err, one line each, naming
// the library and the class id. Returns false when any failed.
bool RegisterMissingComponents(const std::filesystem::path& libraryDir, std::ostream& err);

} // namespace qv
