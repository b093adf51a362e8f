// quavolo-cli regsvr: registering and removing a component library by hand,
// in a registry file of the test's own.

#include "CliRunner.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace qv {
namespace {

using test::ReadAll;
using test::RunCli;
using test::ScopedEnv;
using test::TempPath;

TEST(CliComponents, RegsvrRegistersAndRemovesALibrary) {
    // The file is deleted first, so the key checks below only see what this run writes. ScopedEnv
    // points the tool at it through QUAVOLO_REGISTRY and restores the variable when the test ends.
    const std::string registry = TempPath("registry.reg");
    ::unlink(registry.c_str());
    ScopedEnv env{{"QUAVOLO_REGISTRY", registry}};
    const std::string library = std::string(QUAVOLO_LIB_DIR) + "/libsonette.so";
    const std::string classKey = "[HKEY_CLASSES_ROOT\\CLSID\\{266D1FEF-A701-11D6-B33E-D2E58C8D5D2E}]";

    // A bare file name is found among the components installed beside the tool.
    auto r = RunCli("regsvr libsonette.so");
    // The command named only the file, so the success line proves the tool found the full path in
    // QUAVOLO_LIB_DIR.
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "DllRegisterServer in " + library + " succeeded.\n");
    std::string text = ReadAll(registry);
    EXPECT_NE(text.find(classKey), std::string::npos) << text;
    // The class key's default value must hold that full path, not the bare name given on the
    // command line.
    EXPECT_NE(text.find("@=\"" + library + "\""), std::string::npos) << text;

    // The removal must drop both the class key and every line that mentions the name, so a partial
    // removal fails.
    r = RunCli("regsvr -u " + library);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "DllUnregisterServer in " + library + " succeeded.\n");
    text = ReadAll(registry);
    EXPECT_EQ(text.find(classKey), std::string::npos) << text;
    EXPECT_EQ(text.find("Sonette"), std::string::npos) << text;
}

TEST(CliComponents, RegsvrFailures) {
    ScopedEnv env{{"QUAVOLO_REGISTRY", TempPath("registry.reg")}};
    // This is a real library of the project that has no DllRegisterServer, so the failure comes
    // from the missing entry point and not from loading.
    const std::string notAComponent = std::string(QUAVOLO_LIB_DIR) + "/libquavolo_registry.so";
    auto r = RunCli("regsvr " + notAComponent);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(notAComponent + " has no DllRegisterServer"), std::string::npos) << r.err;
    r = RunCli("regsvr /nonexistent/libx.so");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("no such file: /nonexistent/libx.so"), std::string::npos) << r.err;
    // A second library argument is refused by naming it, with exit status 2 like a missing
    // LIBRARY.
    test::ExpectUsageErrors({{"regsvr", "LIBRARY"}, {"regsvr -u", "LIBRARY"}, {"regsvr a b", "b"}});
}

} // namespace
} // namespace qv
