// Reading whole files under a cap: what is not a regular file is refused at
// once (a FIFO is never waited on), and the cap holds for the bytes read.

#include "platform/files/ReadFile.h"

#include "files/FilesTestDir.h"

#include <gtest/gtest.h>

#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace qv::files {
namespace {

using ReadFile = test::FilesTestDir;

TEST_F(ReadFile, ReadsRegularFilesUpToTheCapAndRefusesEverythingElse) {
    Write("exact.txt", "12345");
    Write("over.txt", "123456");
    Write("empty.txt", "");
    ASSERT_EQ(::mkfifo(Path("pipe.mid").c_str(), 0600), 0);
    ASSERT_EQ(::symlink("/dev/zero", Path("zero.rtttl").c_str()), 0);
    std::filesystem::create_directory(Path("folder.rtttl"));
    Write("sparse.qvo", "");
    std::filesystem::resize_file(Path("sparse.qvo"), std::uintmax_t(1) << 32); // costs no disk: must cost no memory

    struct Case {
        const char* name;
        std::string path;
        std::size_t cap;
        std::string bytes;   // on success
        std::string message; // else, "" for success
    };
    const Case cases[] = {
        {"at the cap", Path("exact.txt"), 5, "12345", ""},
        {"empty", Path("empty.txt"), 5, "", ""},
        {"a byte over the cap", Path("over.txt"), 5, "", Path("over.txt") + ": is too large: more than 5 bytes"},
        {"a size far over the cap", Path("sparse.qvo"), 1 << 20, "",
         Path("sparse.qvo") + ": is too large: more than 1048576 bytes"},
        // Files of /proc say they hold 0 bytes: only the bytes read tell.
        {"more read than its size said", "/proc/self/maps", 16, "", "/proc/self/maps: is too large: more than 16 bytes"},
        {"missing", Path("gone.txt"), 5, "", Path("gone.txt") + ": cannot open: No such file or directory"},
        {"a directory", Path("folder.rtttl"), 5, "", Path("folder.rtttl") + ": is a directory"},
        {"a FIFO", Path("pipe.mid"), 5, "",
         Path("pipe.mid") + ": is not a regular file (a FIFO, device or socket)"},
        {"a link to /dev/zero", Path("zero.rtttl"), 5, "",
         Path("zero.rtttl") + ": is not a regular file (a FIFO, device or socket)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string out = "left from before";
        EXPECT_EQ(ReadFileCapped(c.path, c.cap, out), c.message);
        EXPECT_EQ(out, c.bytes);
    }
}

TEST(ReadStream, StopsOnceMoreThanTheCapArrives) {
    struct Case {
        std::string input;
        std::size_t cap;
        ReadProblem::Kind kind;
    };
    const std::string block(40000, 'x'); // longer than one read
    const Case cases[] = {
        {"", 4, ReadProblem::kNone},
        {"abcd", 4, ReadProblem::kNone},
        {"abcde", 4, ReadProblem::kTooLarge},
        {block, block.size(), ReadProblem::kNone},
        {block + "y", block.size(), ReadProblem::kTooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input.size());
        std::istringstream in(c.input);
        std::string out;
        const ReadProblem problem = ReadStreamCapped(in, c.cap, out);
        EXPECT_EQ(problem.kind, c.kind);
        EXPECT_EQ(out, c.kind == ReadProblem::kNone ? c.input : "");
    }
    std::istringstream in("abcde");
    std::string out;
    EXPECT_EQ(ReadStreamCapped(in, 4, out).Message("standard input"), "standard input: is too large: more than 4 bytes");
}

} // namespace
} // namespace qv::files
