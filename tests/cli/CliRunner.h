#pragma once
// Runs the built quavolo-cli as a user would and collects what it says.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <initializer_list>
#include <optional>
#include <vector>
#include <string>
#include <utility>
#include <sys/wait.h>
#include <unistd.h>

namespace qv::test {

struct CliResult {
    int status = -1;
    std::string out;
    std::string err;
};

inline std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Unique to this test process: CTest runs test programs side by side.
inline std::string TempPath(const std::string& name) {
    return ::testing::TempDir() + "/quavolo-" + std::to_string(::getpid()) + "-" + name;
}

// arguments are passed to the shell as written; quote paths with blanks.
inline CliResult RunCli(const std::string& arguments, const std::string& input = {}) {
    const std::string outPath = TempPath("cli.out");
    const std::string errPath = TempPath("cli.err");
    std::string command = std::string(QUAVOLO_BIN_DIR) + "/quavolo-cli " + arguments + " >" + outPath + " 2>" + errPath;
    if (!input.empty()) {
        const std::string inPath = TempPath("cli.in");
        WriteAll(inPath, input);
        command += " <" + inPath;
    }
    const int raw = std::system(command.c_str());
    CliResult r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = ReadAll(outPath);
    r.err = ReadAll(errPath);
    return r;
}

// A melody document's bytes: ticks per quarter, tempo, then one record per
// (key, ticks) pair, key -1 a rest.
inline std::string DocumentBytes(const std::vector<std::pair<int, int>>& records, std::uint32_t ticksPerQuarter = 120,
                                 std::uint32_t tempo = 500000) {
    std::string bytes;
    const auto word = [&](std::uint32_t w) {
        for (int i = 0; i < 4; ++i) bytes.push_back(char((w >> (8 * i)) & 0xFF));
    };
    word(ticksPerQuarter);
    word(tempo);
    for (const auto& [key, ticks] : records) {
        const std::uint32_t on = key < 0 ? 0 : std::uint32_t(key) * 256 + 0x7F0090;
        const std::uint32_t off = key < 0 ? 0 : std::uint32_t(key) * 256 + 0x90;
        for (const std::uint32_t w : {0u, 0u, on, std::uint32_t(ticks), 0u, off}) word(w);
    }
    return bytes;
}

// Sets environment variables for the programs this test starts, and puts them back.
class ScopedEnv {
public:
    ScopedEnv(std::initializer_list<std::pair<const char*, std::string>> values) {
        for (const auto& [name, value] : values) {
            const char* old = std::getenv(name);
            saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
            ::setenv(name, value.c_str(), 1);
        }
    }
    ~ScopedEnv() {
        for (const auto& [name, old] : saved_) {
            if (old) ::setenv(name, old->c_str(), 1);
            else ::unsetenv(name);
        }
    }

private:
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

// A folder of the test's own under the temporary directory, removed with all
// it holds when it goes, however the test ends.
class ScopedFolder {
public:
    explicit ScopedFolder(const std::string& name) : path_(TempPath(name)) {
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~ScopedFolder() { std::filesystem::remove_all(path_); }
    ScopedFolder(const ScopedFolder&) = delete;
    ScopedFolder& operator=(const ScopedFolder&) = delete;

    std::string operator/(const std::string& name) const { return path_ + "/" + name; }
    // The names in the folder, sorted.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(path_)) names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::string path_;
};

// A command line that is wrong: exit status 2 and message on standard error.
struct UsageCase {
    std::string arguments;
    std::string message;
};

inline void ExpectUsageErrors(std::initializer_list<UsageCase> cases) {
    for (const UsageCase& c : cases) {
        SCOPED_TRACE(c.arguments);
        const auto r = RunCli(c.arguments);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

} // namespace qv::test
