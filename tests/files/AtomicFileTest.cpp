// Replacing files atomically: what the user pointed at stays (links, modes,
// long names), failures keep the old file, and the temporaries of killed
// saves are swept by a later save, never those of a save still running.

#include "platform/files/AtomicFile.h"

#include "files/FilesTestDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <ostream>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace qv::files {
namespace {

namespace fs = std::filesystem;

// Adds helpers for saving, listing leftovers, reading permission bits and ageing files to the
// test-folder fixture.
class AtomicFile : public test::FilesTestDir {
protected:
    static std::string Save(const std::string& path, const std::string& bytes) {
        // WriteAtomically returns "" on success and a message otherwise. The writer's bool tells
        // it whether its bytes went out.
        return WriteAtomically(path, [&](std::ostream& out) { return bool(out << bytes); });
    }
    // Names of the temporaries in folder, as the sweep would see them.
    static std::vector<std::string> Temporaries(const fs::path& folder) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            if (IsTemporaryName(entry.path().filename())) names.push_back(entry.path().filename());
        return names;
    }
    static mode_t Mode(const std::string& path) {
        struct stat info {};
        // Masks off the file-type bits to keep only the permission bits. A failed stat gives all
        // ones, which equals none of the tested modes.
        return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : mode_t(-1);
    }
    // Sets the file's times back by seconds, without following a link.
    static void Age(const std::string& path, int seconds) {
        // Access and modification times are set alike. AT_SYMLINK_NOFOLLOW ages a link itself, as
        // the kLink leftover needs.
        const timespec times[2] = {{std::time(nullptr) - seconds, 0}, {std::time(nullptr) - seconds, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
    }
};

TEST_F(AtomicFile, SavingThroughALinkReplacesWhatItLeadsTo) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> links; // (name, where it points), first is saved through
        std::string target;                                     // relative to the test folder
        bool existed;
    };
    // Relative targets resolve from the link's own folder, so the chain needs both a relative and
    // an absolute hop followed. A dangling link makes the save create the file it names.
    const Case cases[] = {
        {"a link beside its file", {{"tune.qvo", "real.qvo"}}, "real.qvo", true},
        {"a link into another folder", {{"tune.qvo", "sub/real.qvo"}}, "sub/real.qvo", true},
        {"a chain, relative then absolute",
         {{"tune.qvo", "sub/mid.qvo"}, {"sub/mid.qvo", Path("sub/deep/real.qvo")}},
         "sub/deep/real.qvo",
         true},
        {"a dangling link", {{"tune.qvo", "sub/new.qvo"}}, "sub/new.qvo", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case rebuilds the folder, since the previous case left links and files in it.
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "sub/deep");
        if (c.existed) Write(c.target, "old");
        for (const auto& [name, to] : c.links) ASSERT_EQ(::symlink(to.c_str(), Path(name).c_str()), 0);

        // Saves through the first link. Afterwards every link is still a link with its text
        // unchanged, and no temporary is left beside the link or the real file.
        EXPECT_EQ(Save(Path(c.links[0].first), "new"), "");

        EXPECT_EQ(Read(Path(c.target)), "new");
        for (const auto& [name, to] : c.links) {
            EXPECT_TRUE(fs::is_symlink(Path(name))) << name;
            EXPECT_EQ(fs::read_symlink(Path(name)), to);
        }
        EXPECT_TRUE(Temporaries(dir_).empty());
        EXPECT_TRUE(Temporaries(fs::path(Path(c.target)).parent_path()).empty());
    }
}

TEST_F(AtomicFile, AReplacedFileKeepsItsPermissionBits) {
    // 0444 shows a read-only file can still be replaced, because renaming over it needs write
    // access to the folder, not to the file.
    for (const mode_t mode : {0600, 0640, 0755, 0444}) {
        SCOPED_TRACE(mode);
        const std::string file = Write("tune.qvo", "old");
        ASSERT_EQ(::chmod(file.c_str(), mode), 0);
        EXPECT_EQ(Save(file, "new"), "");
        EXPECT_EQ(Mode(file), mode);
        EXPECT_EQ(Read(file), "new");
        // And through a link, whose own bits say nothing.
        fs::remove(Path("link.qvo"));
        ASSERT_EQ(::symlink("tune.qvo", Path("link.qvo").c_str()), 0);
        EXPECT_EQ(Save(Path("link.qvo"), "newer"), "");
        EXPECT_EQ(Mode(file), mode);
    }
    // A new file gets the usual bits less the umask.
    const mode_t oldMask = ::umask(027);
    const std::string made = Save(Path("made.qvo"), "x");
    ::umask(oldMask);
    EXPECT_EQ(made, "");
    EXPECT_EQ(Mode(Path("made.qvo")), mode_t(0640));
}

TEST_F(AtomicFile, TheLongestNameAFolderAllowsCanBeSaved) {
    // 255 bytes is the common name limit, so no longer name exists. The one entry left after two
    // saves shows no temporary remained.
    const std::string name(255, 'n');
    EXPECT_EQ(Save(Path(name), "old"), "");
    EXPECT_EQ(Save(Path(name), "new"), "");
    EXPECT_EQ(Read(Path(name)), "new");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(AtomicFile, FailuresKeepTheOldFileAndLeaveNoTemporary) {
    const std::string file = Write("tune.qvo", "old");
    // Two links naming each other make following either one fail.
    ASSERT_EQ(::symlink("loop-b", Path("loop-a").c_str()), 0);
    ASSERT_EQ(::symlink("loop-a", Path("loop-b").c_str()), 0);
    // With the file-size limit at 0, the write fails with EFBIG instead of SIGXFSZ killing the
    // process. Both settings are restored and the writer still returns true, so WriteAtomically
    // must find the failure itself.
    const auto fullDisk = [&](std::ostream& out) {
        rlimit old{};
        ::getrlimit(RLIMIT_FSIZE, &old);
        const rlimit none{0, old.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &none);
        const auto handler = std::signal(SIGXFSZ, SIG_IGN);
        out << std::string(100000, 'x') << std::flush;
        ::setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, handler);
        return true;
    };
    struct Case {
        const char* name;
        std::string path;
        std::function<bool(std::ostream&)> write;
        std::string message;
    };
    const Case cases[] = {
        {"the writer gives up", file, [](std::ostream& out) { return !(out << "half"); },
         file + ": nothing written"},
        {"the disk is full", file, fullDisk, file + ": cannot write: File too large"},
        {"links in a loop", Path("loop-a"), [](std::ostream&) { return true; },
         Path("loop-a") + ": cannot follow the link: Too many levels of symbolic links"},
        {"no such folder", Path("gone/tune.qvo"), [](std::ostream&) { return true; },
         Path("gone/tune.qvo") + ": cannot create a file beside it: No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int error = -1;
        // systemError receives the failure's errno, or 0 when only the writer gave up.
        EXPECT_EQ(WriteAtomically(c.path, c.write, {.systemError = &error}), c.message);
        EXPECT_EQ(error == 0, c.message.ends_with("nothing written")) << error;
        // Every case checks the original file, including the cases aimed at other paths.
        EXPECT_EQ(Read(file), "old");
        EXPECT_TRUE(Temporaries(dir_).empty());
    }
}

TEST_F(AtomicFile, TheStreamWritesThroughAndCanGoBackToAHeader) {
    const std::string file = Path("song.wav");
    const std::string body(200000, 'b'); // more than the stream holds at once
    EXPECT_EQ(WriteAtomically(file,
                              [&](std::ostream& out) {
                                  out << "????" << body;
                                  out.seekp(0);
                                  out << "RIFF";
                                  out.seekp(0, std::ios::end);
                                  out << "end";
                                  return bool(out);
                              }),
              "");
    EXPECT_EQ(Read(file), "RIFF" + body + "end");
}

TEST_F(AtomicFile, ASaveSweepsOnlyLeftoversThatNoOneHolds) {
    struct Leftover {
        const char* name;
        enum { kFile, kHeld, kFolder, kLink } kind;
        int age; // seconds
        bool swept;
    };
    // Only a leftover with the save's name pattern, a regular file, old and unlocked, is swept. An
    // hour old and two minutes old both count as old, while a fresh file does not.
    const Leftover leftovers[] = {
        {".quavolo-AAAAAAAAAA.tmp", Leftover::kFile, 3600, true},
        {".quavolo-BBBBBBBBBB.tmp", Leftover::kHeld, 3600, false}, // a save still writing it
        {".quavolo-CCCCCCCCCC.tmp", Leftover::kFile, 0, false},    // just made: maybe not locked yet
        {".quavolo-DDDDDDDDDD.tmp", Leftover::kFolder, 3600, false},
        {".quavolo-EEEEEEEEEE.tmp", Leftover::kLink, 3600, false},
        {".quavolo-notes.tmp", Leftover::kFile, 3600, false}, // not a name we make
        {"tune.qvo.XXXXXX", Leftover::kFile, 3600, false},
    };
    int held = -1;
    for (const Leftover& l : leftovers) {
        const std::string path = Path(l.name);
        switch (l.kind) {
        case Leftover::kFile: Write(l.name, "leftover"); break;
        case Leftover::kHeld:
            // An exclusive flock held on an open descriptor stands for a save in progress, and the
            // sweep must leave such a temporary.
            held = ::open(Write(l.name, "leftover").c_str(), O_RDONLY | O_CLOEXEC);
            ASSERT_EQ(::flock(held, LOCK_EX), 0);
            break;
        case Leftover::kFolder: fs::create_directory(path); break;
        case Leftover::kLink: ASSERT_EQ(::symlink("tune.qvo", path.c_str()), 0); break;
        }
        Age(path, l.age);
    }

    EXPECT_EQ(Save(Path("tune.qvo"), "new"), "");

    // symlink_status checks the entry itself, so a link is judged as a link, not by what it points
    // to.
    for (const Leftover& l : leftovers) EXPECT_EQ(fs::exists(fs::symlink_status(Path(l.name))), !l.swept) << l.name;
    EXPECT_EQ(Read(Path("tune.qvo")), "new");
    ::close(held);
}

TEST_F(AtomicFile, ASaveKilledHalfWayLeavesTheOldFileAndALeftoverTheNextSaveSweeps) {
    const std::string file = Write("tune.qvo", "old");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // SIGKILL ends the child mid-save with no cleanup run. _exit only covers a kill that somehow
    // does not happen.
    if (child == 0) {
        WriteAtomically(file, [](std::ostream& out) {
            out << std::string(100000, 'x') << std::flush;
            ::kill(::getpid(), SIGKILL);
            return true;
        });
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_EQ(Read(file), "old");
    const std::vector<std::string> left = Temporaries(dir_);
    ASSERT_EQ(left.size(), 1u);
    // The flushed bytes reached the temporary, but the rename over the target never happened.
    EXPECT_EQ(fs::file_size(dir_ / left[0]), 100000u);

    // Aged 120 seconds so the next save takes it as abandoned; a fresh one would be kept.
    Age(Path(left[0]), 120);
    EXPECT_EQ(Save(file, "new"), "");
    EXPECT_EQ(Read(file), "new");
    EXPECT_TRUE(Temporaries(dir_).empty());
}

} // namespace
} // namespace qv::files
