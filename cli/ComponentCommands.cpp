// Registering the editor's components by hand, as an installer or a user
// repairing an installation does.

#include "settings/Components.h"
#include "cli/Commands.h"
#include "platform/com/Creation.h"

#include <filesystem>
#include <iostream>
#include <system_error>

namespace qv::cli {
namespace {

// LIBRARY as given; a bare file name that is not in the working directory is
// looked for among the components installed beside this program.
std::filesystem::path FindLibrary(const std::string& given) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path path(given);
    if (fs::exists(path, ec) || path.has_parent_path()) return fs::absolute(path, ec);
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const fs::path installed = ComponentDirectory(self.parent_path()) / path;
        if (fs::exists(installed, ec)) return installed;
    }
    return fs::absolute(path, ec);
}

} // namespace

int RunRegsvr(Args& args) {
    const bool unregister = args.TakeFlag("-u");
    const std::string given = args.TakePositional("LIBRARY");
    args.Finish();
    const std::string library = FindLibrary(given).string();
    std::string why;
    if (com::FAILED(com::RegisterServer(library, unregister, &why))) throw Failure(why);
    std::cout << (unregister ? "DllUnregisterServer" : "DllRegisterServer") << " in " << library << " succeeded.\n";
    return kExitOk;
}

} // namespace qv::cli
