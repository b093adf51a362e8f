#pragma once
// Telling the user about trouble with the settings file. Its store reports each
// problem as one line (a damaged file, where its copy was kept, a file that
// cannot be written); in a desktop session standard error is out of sight, so
// the editor also shows the lines in a message box, each at most once a run.
//
// The box comes after the registry call that found the problem has returned,
// from the event loop: it runs an event loop of its own, and the store must
// not be entered again from inside one of its calls.

#include <memory>
#include <string>

namespace qv {

namespace reg {
class RegistryStore;
}

// Makes a store of the settings file at path, reporting as above, the
// process-wide store (for the editor and the components it loads). Call on the
// user-interface thread, with the application object made; reports may come
// from any thread. Returns the store it replaces.
std::shared_ptr<reg::RegistryStore> InstallSettingsStore(const std::string& path);

} // namespace qv
