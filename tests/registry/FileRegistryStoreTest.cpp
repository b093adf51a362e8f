/*
 * Tests FileRegistryStore, the store that keeps the registry tree in a text file beside a lock
 * file. Stores are built on a temporary directory with a callback that collects reported problems
 * into reports. setNumber and number go through the store's update and read callbacks, while other
 * tests use the Win32-style calls on an installed store. The tests cover the file format, several
 * stores and processes sharing one file, damaged files being reported once and copied aside before
 * they are replaced, writes through symlinks, unusable paths, and how the default path follows the
 * environment.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/registry/FileRegistryStore.h"
#include "platform/registry/Registry.h"
#include "platform/registry/RegistryFormat.h"
#include "registry/RegistryTestSupport.h"

namespace qv::reg {
namespace {

namespace fs = std::filesystem;

class FileStoreTest : public ::testing::Test {
protected:
    // Each call builds a separate store on the same path, the way separate programs would share
    // one file; all of them report into reports.
    std::shared_ptr<FileRegistryStore> makeStore(const std::string& path) {
        return std::make_shared<FileRegistryStore>(path, [this](const std::string& line) { reports.push_back(line); });
    }

    // The value is keyed by its folded name but keeps the name as given. The update's result is
    // the callback's 0, which the tests compare with ERROR_SUCCESS.
    static int setNumber(RegistryStore& store, const std::string& keyPath, const std::string& name, uint32_t value) {
        return store.update([&](RegistryTree& tree) {
            tree.create(keyPath).values[foldName(name)] = RegValue{name, REG_DWORD, value, {}};
            return 0;
        });
    }
    // Returns nullopt when the key or the value is missing, so a failed read and an absent setting
    // look the same.
    static std::optional<uint32_t> number(RegistryStore& store, const std::string& keyPath, const std::string& name) {
        std::optional<uint32_t> result;
        store.read([&](const RegistryTree& tree) {
            const RegKeyNode* key = tree.find(keyPath);
            if (key && key->values.contains(foldName(name))) result = key->values.at(foldName(name)).number;
            return 0;
        });
        return result;
    }
    // Sorting makes positions stable: "registry.reg" sorts before "registry.reg.corrupt-..." and
    // that before "registry.reg.lock", so the copy of a damaged file is always at index 1.
    std::vector<std::string> filesIn(const std::string& directory) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(directory)) names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }

    test::TempDir dir;
    std::vector<std::string> reports;
};

TEST_F(FileStoreTest, FirstWriteCreatesTheDirectoryAndAReadableFile) {
    // Neither of the nested directories exists yet.
    const std::string path = dir.file("config/quavolo/registry.reg");
    test::ScopedStore scoped(makeStore(path));
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\qv\\", &key), ERROR_SUCCESS);
    // Little-endian bytes for 10, written to the file as dword:0000000a.
    const uint8_t style[4] = {10, 0, 0, 0};
    ASSERT_EQ(RegSetValueExA(key, "PhoneStyle", REG_DWORD, style, 4), ERROR_SUCCESS);
    // Six bytes include the terminator; the empty value name is written as @, and the inner quotes
    // are escaped.
    ASSERT_EQ(RegSetValueExA(key, "", REG_SZ, reinterpret_cast<const uint8_t*>("a \"b\""), 6), ERROR_SUCCESS);
    RegCloseKey(key);

    // The file starts with a header line, and the parent SOFTWARE key gets a section of its own
    // even though it holds no values. The trailing backslash given to RegCreateKeyExA does not
    // appear in the section name.
    EXPECT_EQ(test::readFile(path),
              "Quavolo Registry 1\n"
              "\n[HKEY_LOCAL_MACHINE\\SOFTWARE]\n"
              "\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\qv]\n"
              "@=\"a \\\"b\\\"\"\n"
              "\"PhoneStyle\"=dword:0000000a\n");
    // The lock file is created beside the registry file, in the directory the first write created.
    EXPECT_EQ(filesIn(dir.file("config/quavolo")), (std::vector<std::string>{"registry.reg", "registry.reg.lock"}));
    // A fresh store parses the file back to the same value.
    EXPECT_EQ(number(*makeStore(path), "HKEY_LOCAL_MACHINE\\SOFTWARE\\qv", "PhoneStyle"), 10u);
    EXPECT_TRUE(reports.empty());
}

TEST_F(FileStoreTest, WritersKeepEachOthersChangesAndReadersSeeThem) {
    const std::string path = dir.file("registry.reg");
    auto editor = makeStore(path);
    auto tool = makeStore(path);
    ASSERT_EQ(setNumber(*editor, "HKEY_LOCAL_MACHINE\\SOFTWARE\\qv", "PhoneStyle", 1), ERROR_SUCCESS);
    EXPECT_EQ(number(*editor, "HKEY_LOCAL_MACHINE\\SOFTWARE\\qv", "PhoneStyle"), 1u);

    // A file of the same size written by the other store is still noticed.
    ASSERT_EQ(setNumber(*tool, "HKEY_LOCAL_MACHINE\\SOFTWARE\\qv", "PhoneStyle", 2), ERROR_SUCCESS);
    // The editor rereads the file before reading, so it sees the tool's write even though the file
    // size did not change.
    EXPECT_EQ(number(*editor, "HKEY_LOCAL_MACHINE\\SOFTWARE\\qv", "PhoneStyle"), 2u);

    // Interleaved writes to different keys: each store merges the current file, so no store
    // overwrites the other's change with a stale copy.
    ASSERT_EQ(setNumber(*tool, "HKEY_CLASSES_ROOT\\CLSID\\{1}", "x", 3), ERROR_SUCCESS);
    ASSERT_EQ(setNumber(*editor, "HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvane", "MidiDevice", 4), ERROR_SUCCESS);
    auto fresh = makeStore(path);
    EXPECT_EQ(number(*fresh, "HKEY_LOCAL_MACHINE\\SOFTWARE\\qv", "PhoneStyle"), 2u);
    EXPECT_EQ(number(*fresh, "HKEY_CLASSES_ROOT\\CLSID\\{1}", "x"), 3u);
    EXPECT_EQ(number(*fresh, "HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvane", "MidiDevice"), 4u);
}

TEST_F(FileStoreTest, TwoProcessesWritingAtOnceLoseNothing) {
    const std::string path = dir.file("registry.reg");
    constexpr int kWrites = 50;
    // The pipe is a start gate, so both children begin writing at about the same time.
    int start[2];
    ASSERT_EQ(pipe(start), 0);
    pid_t children[2];
    for (int child = 0; child < 2; ++child) {
        children[child] = fork();
        ASSERT_GE(children[child], 0);
        if (children[child] == 0) {
            // Each child closes its inherited write end; otherwise its own read below could never
            // see end-of-file.
            close(start[1]);
            char go;
            if (read(start[0], &go, 1) != 0) _exit(2);   // released when the parent closes the pipe
            // Each child installs its own store after the fork, so nothing in the store is shared
            // between processes except the file and its lock.
            installStore(std::make_shared<FileRegistryStore>(path));
            for (int i = 0; i < kWrites; ++i) {
                const std::string subKey = "SOFTWARE\\process" + std::to_string(child) + "\\key" + std::to_string(i);
                HKEY key = nullptr;
                const uint8_t value[4] = {uint8_t(i), 0, 0, 0};
                if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, subKey.c_str(), &key) != ERROR_SUCCESS ||
                    RegSetValueExA(key, "Index", REG_DWORD, value, 4) != ERROR_SUCCESS) {
                    // _exit leaves at once, without running the test framework's exit handlers in
                    // the child.
                    _exit(1);
                }
                RegCloseKey(key);
            }
            _exit(0);
        }
    }
    // Closing both ends here releases both children: once no process holds a write end open, their
    // reads return 0.
    close(start[0]);
    close(start[1]);
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }

    // Every one of the 2 × 50 keys must hold its own index, so no write by either process was
    // lost.
    auto store = makeStore(path);
    for (int child = 0; child < 2; ++child) {
        for (int i = 0; i < kWrites; ++i) {
            const std::string keyPath =
                "HKEY_LOCAL_MACHINE\\SOFTWARE\\process" + std::to_string(child) + "\\key" + std::to_string(i);
            EXPECT_EQ(number(*store, keyPath, "Index"), uint32_t(i)) << keyPath;
        }
    }
    EXPECT_TRUE(reports.empty());
}

TEST_F(FileStoreTest, DamagedFileIsReportedOnceReadAsEmptyAndKeptBeforeItIsReplaced) {
    const std::string path = dir.file("registry.reg");
    const std::string damaged = "Quavolo Registry 1\n[HKEY_NOWHERE\\x]\n\"PhoneStyle\"=dword:3\n";
    test::writeFile(path, damaged);
    auto store = makeStore(path);

    // Told once, with where the damaged file is kept, as soon as it is read.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(number(*store, "HKEY_NOWHERE\\x", "PhoneStyle"), std::nullopt);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_NE(reports[0].find(path), std::string::npos) << reports[0];
    EXPECT_NE(reports[0].find("line 2: unknown root \"HKEY_NOWHERE\"; using an empty registry"), std::string::npos)
        << reports[0];
    EXPECT_NE(reports[1].find("kept the damaged file as " + path + ".corrupt-"), std::string::npos) << reports[1];

    // The write succeeds, adds no report, and leaves exactly the file, the copy of the damaged
    // bytes and the lock.
    ASSERT_EQ(setNumber(*store, "HKEY_LOCAL_MACHINE\\SOFTWARE\\qv", "PhoneStyle", 1), ERROR_SUCCESS);
    ASSERT_EQ(reports.size(), 2u);
    const std::vector<std::string> files = filesIn(dir.path());
    ASSERT_EQ(files.size(), 3u);   // the store, its copy, the lock
    EXPECT_EQ(files[1].rfind("registry.reg.corrupt-", 0), 0u) << files[1];
    EXPECT_EQ(test::readFile(dir.file(files[1])), damaged);

    // The file is whole again; a second write keeps no further copy.
    ASSERT_EQ(setNumber(*store, "HKEY_LOCAL_MACHINE\\SOFTWARE\\qv", "PhoneStyle", 2), ERROR_SUCCESS);
    EXPECT_EQ(filesIn(dir.path()).size(), 3u);
    EXPECT_EQ(reports.size(), 2u);
    EXPECT_EQ(number(*makeStore(path), "HKEY_LOCAL_MACHINE\\SOFTWARE\\qv", "PhoneStyle"), 2u);
}

// One bad line must not cost the settings around it, now or after the next write.
TEST_F(FileStoreTest, TheGoodKeysOfADamagedFileAreKept) {
    const std::string path = dir.file("registry.reg");
    test::writeFile(path, "Quavolo Registry 1\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\qv]\n\"PhoneStyle\"=dword:0000000a\n"
                          "\"Broken\"=dword:xyz\n\"MidiDevice\"=dword:00000002\n");
    auto store = makeStore(path);
    EXPECT_EQ(number(*store, "HKEY_LOCAL_MACHINE\\SOFTWARE\\qv", "PhoneStyle"), 10u);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_NE(reports[0].find("line 4: a dword needs"), std::string::npos) << reports[0];
    EXPECT_NE(reports[0].find("using the settings that could be read"), std::string::npos) << reports[0];

    // This write rewrites the file from what could be read, so the fresh store finds both
    // surviving values and adds no further report.
    ASSERT_EQ(setNumber(*store, "HKEY_CLASSES_ROOT\\CLSID\\{1}", "x", 3), ERROR_SUCCESS);
    auto fresh = makeStore(path);
    EXPECT_EQ(number(*fresh, "HKEY_LOCAL_MACHINE\\SOFTWARE\\qv", "PhoneStyle"), 10u);
    EXPECT_EQ(number(*fresh, "HKEY_LOCAL_MACHINE\\SOFTWARE\\qv", "MidiDevice"), 2u);
    EXPECT_EQ(number(*fresh, "HKEY_CLASSES_ROOT\\CLSID\\{1}", "x"), 3u);
    EXPECT_EQ(reports.size(), 2u); // the file is whole again
}

TEST_F(FileStoreTest, AFileReachedThroughALinkIsWrittenWhereTheLinkLeadsAndKeepsItsBits) {
    // Settings kept with the user's other dotfiles, linked into the usual place.
    fs::create_directories(dir.file("dotfiles"));
    fs::create_directories(dir.file("config"));
    const std::string real = dir.file("dotfiles/registry.reg");
    const std::string link = dir.file("config/registry.reg");
    const std::string damaged = "not a registry\n";
    test::writeFile(real, damaged);
    // A mode other than the usual default, so the check below shows the write kept the target's
    // permission bits.
    ASSERT_EQ(::chmod(real.c_str(), 0600), 0);
    // A relative link, so the test can check that the link itself still reads the same after the
    // writes.
    ASSERT_EQ(::symlink("../dotfiles/registry.reg", link.c_str()), 0);
    auto store = makeStore(link);

    // The first write replaces the damaged content; the second checks that a store keeps writing
    // through the link afterwards.
    ASSERT_EQ(setNumber(*store, "HKEY_LOCAL_MACHINE\\SOFTWARE\\qv", "PhoneStyle", 7), ERROR_SUCCESS);
    ASSERT_EQ(setNumber(*store, "HKEY_LOCAL_MACHINE\\SOFTWARE\\qv", "PhoneStyle", 8), ERROR_SUCCESS);

    ASSERT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), "../dotfiles/registry.reg");
    EXPECT_NE(test::readFile(real).find("\"PhoneStyle\"=dword:00000008"), std::string::npos) << test::readFile(real);
    struct stat info {};
    ASSERT_EQ(::stat(real.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    // The link's target directory gets no lock, copy or temporary file; those live beside the
    // link.
    EXPECT_EQ(filesIn(dir.file("dotfiles")), std::vector<std::string>{"registry.reg"});
    // The damaged bytes are kept as they were, not as a second name for what replaced them.
    const std::vector<std::string> beside = filesIn(dir.file("config"));
    // The config directory holds the link, the copy of the damaged file and the lock, with the
    // copy at index 1.
    ASSERT_EQ(beside.size(), 3u);
    const std::string kept = dir.file("config/" + beside[1]);
    EXPECT_EQ(beside[1].rfind("registry.reg.corrupt-", 0), 0u) << beside[1];
    // The copy is a regular file holding the old bytes, not a link to the file that replaced them.
    EXPECT_FALSE(fs::is_symlink(kept));
    EXPECT_EQ(test::readFile(kept), damaged);
    EXPECT_EQ(number(*makeStore(link), "HKEY_LOCAL_MACHINE\\SOFTWARE\\qv", "PhoneStyle"), 8u);
}

TEST_F(FileStoreTest, FailedChangeLeavesADamagedFileAlone) {
    const std::string path = dir.file("registry.reg");
    test::writeFile(path, "garbage\n");
    test::ScopedStore scoped(makeStore(path));
    HKEY key = nullptr;
    // The damaged file reads as empty, so the key is not found and there is nothing to delete or
    // open.
    EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\qv"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE", &key), ERROR_FILE_NOT_FOUND);
    // Read, the file is kept aside at once; the failed changes write nothing.
    const std::vector<std::string> files = filesIn(dir.path());
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files[1].rfind("registry.reg.corrupt-", 0), 0u) << files[1];
    // Failed changes write nothing, so the damaged bytes stay in place while a copy already sits
    // aside.
    EXPECT_EQ(test::readFile(path), "garbage\n");
    EXPECT_EQ(reports.size(), 2u);
}

TEST_F(FileStoreTest, UnusableLocationsDenyWrites) {
    // A plain file where a directory is needed, and a directory where the registry file is
    // expected.
    test::writeFile(dir.file("plain"), "x");
    fs::create_directory(dir.file("directory.reg"));
    const struct {
        std::string path;
        std::string problem;
    } cases[] = {
        {dir.file("plain/quavolo/registry.reg"), "cannot create its directory"},
        {dir.file("directory.reg"), "cannot keep a copy of the damaged file"},
    };
    for (const auto& c : cases) {
        // Cleared so that each case's reports are checked on their own.
        reports.clear();
        test::ScopedStore scoped(makeStore(c.path));
        HKEY key = nullptr;
        // Creation is denied, the key stays null, and nothing is found afterwards; a report must
        // name both the path and the problem.
        EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\qv", &key), ERROR_ACCESS_DENIED) << c.path;
        EXPECT_EQ(key, nullptr);
        EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\qv", &key), ERROR_FILE_NOT_FOUND) << c.path;
        const bool named = std::any_of(reports.begin(), reports.end(), [&](const std::string& line) {
            return line.find(c.path) != std::string::npos && line.find(c.problem) != std::string::npos;
        });
        EXPECT_TRUE(named) << c.path << ": " << ::testing::PrintToString(reports);
    }
    // Neither obstacle was changed by the failed attempts.
    EXPECT_EQ(test::readFile(dir.file("plain")), "x");
    EXPECT_TRUE(fs::is_directory(dir.file("directory.reg")));
}

// Precedence shown by the cases: a non-empty first variable gives the path as is; when it is empty
// or unset, an absolute XDG_CONFIG_HOME is used; when that is relative or unset, HOME/.config is
// used.
TEST(DefaultStorePath, FollowsTheEnvironment) {
    const struct {
        const char* registry;
        const char* configHome;
        const char* home;
        std::string expected;
    } cases[] = {
        {"/tmp/r.reg", "/cfg", "/home/u", "/tmp/r.reg"},
        {nullptr, "/cfg", "/home/u", "/cfg/quavolo/registry.reg"},
        {"", "/cfg", "/home/u", "/cfg/quavolo/registry.reg"},
        {nullptr, nullptr, "/home/u", "/home/u/.config/quavolo/registry.reg"},
        {nullptr, "relative", "/home/u", "/home/u/.config/quavolo/registry.reg"},
    };
    const char* names[] = {"QUAVOLO_REGISTRY", "XDG_CONFIG_HOME", "HOME"};
    // The three variables are saved first and restored at the end, so later tests see the
    // environment they started with.
    std::optional<std::string> saved[3];
    for (int i = 0; i < 3; ++i) {
        if (const char* value = getenv(names[i])) saved[i] = value;
    }
    for (const auto& c : cases) {
        const char* values[] = {c.registry, c.configHome, c.home};
        for (int i = 0; i < 3; ++i) {
            if (values[i]) setenv(names[i], values[i], 1);
            else unsetenv(names[i]);
        }
        EXPECT_EQ(defaultStorePath(), c.expected);
    }
    for (int i = 0; i < 3; ++i) {
        if (saved[i]) setenv(names[i], saved[i]->c_str(), 1);
        else unsetenv(names[i]);
    }
}

}  // namespace
}  // namespace qv::reg
