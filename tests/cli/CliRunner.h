#pragma once
// Runs the built quavolo-cli as a user would and collects what it says.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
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

} // namespace qv::test
