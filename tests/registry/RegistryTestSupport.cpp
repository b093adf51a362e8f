#include "registry/RegistryTestSupport.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace qv::reg::test {

TempDir::TempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/quavolo-registry-XXXXXX";
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create " + pattern);
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

namespace {

// A test that reaches the default store by mistake must not touch the real
// configuration: point the default at a scratch file for the whole run.
class ScratchDefaultStore : public ::testing::Environment {
public:
    void SetUp() override {
        dir_ = std::make_unique<TempDir>();
        setenv("QUAVOLO_REGISTRY", dir_->file("default.reg").c_str(), 1);
        installStore(nullptr);
    }
    void TearDown() override {
        installStore(nullptr);
        dir_.reset();
    }

private:
    std::unique_ptr<TempDir> dir_;
};

[[maybe_unused]] ::testing::Environment* const scratchDefaultStore =
    ::testing::AddGlobalTestEnvironment(new ScratchDefaultStore);

}  // namespace

}  // namespace qv::reg::test
