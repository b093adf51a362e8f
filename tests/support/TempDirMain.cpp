// main() of every GoogleTest program: the tests write their files into a
// folder of this run's own (what ::testing::TempDir() and the programs they
// start see as TEST_TMPDIR), which is removed when the run ends, whether the
// tests passed or failed.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/quavolo-test-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("quavolo tests: cannot make a temporary folder");
        return 1;
    }
    ::setenv("TEST_TMPDIR", pattern.c_str(), 1);
    const int result = RUN_ALL_TESTS();
    std::error_code ignored;
    std::filesystem::remove_all(pattern, ignored);
    return result;
}
