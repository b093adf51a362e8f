/*
 * Keeps a fixed table of the editor's components and re-registers each one whose class id has no
 * registered library file, using the library in libraryDir. The table order is the registration
 * order, so the note player is registered before the piano control that plays through it. A
 * failure does not stop the loop, so every failing component is reported.
 */
#include "settings/Components.h"

#include "clavora/ClavoraIds.h"
#include "platform/com/Creation.h"
#include "sonette/IPlayNote.h"

#include <ostream>
#include <system_error>

namespace qv {
namespace {

constexpr Component kComponents[] = {
    // The note player first: the piano control plays through it.
    {"note player", sonette::CLSID_PlayNote, "libsonette.so"},
    {"piano keyboard", clavora::CLSID_Clavora, "libclavora.so"},
};

} // namespace

std::span<const Component> EditorComponents() { return kComponents; }

std::filesystem::path ComponentDirectory(const std::filesystem::path& programDir) {
    return (programDir / ".." / QUAVOLO_COMPONENT_DIR).lexically_normal();
}

bool RegisterMissingComponents(const std::filesystem::path& libraryDir, std::ostream& err) {
    bool ok = true;
    for (const Component& c : kComponents) {
        const std::string registered = com::InprocServerPath(c.clsid);
        std::error_code ec;
        // An empty path, a path that no longer exists, or one whose existence cannot be checked
        // (ec set, exists false) all fall through to registration.
        if (!registered.empty() && std::filesystem::exists(registered, ec)) continue;
        const std::string library = (libraryDir / c.library).string();
        std::string why;
        if (com::FAILED(com::RegisterServer(library, false, &why))) {
            err << "quavolo: cannot register the " << c.name << " " << library << " (class "
                << com::GuidText(c.clsid) << "): " << why << '\n';
            ok = false;
        }
    }
    return ok;
}

} // namespace qv
