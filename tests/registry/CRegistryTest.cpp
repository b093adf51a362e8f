/*
 * Tests CRegistry, a wrapper over the Win32-style registry calls, against an in-memory store
 * installed for each test. SetUp writes a key with a number and texts of chosen sizes. The tests
 * then check results, LastResult, LastType and LastSize after reads and writes, and check that
 * failed reads leave their outputs unchanged. They also check that calls made without an open key
 * are refused and that the wrapper closes its handle when it reopens or is destroyed.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/registry/CRegistry.h"
#include "registry/RegistryTestSupport.h"

namespace qv::reg {
namespace {

class CRegistryTest : public ::testing::Test {
protected:
    // SetUp runs after the members are built, so these writes go into the memory store that scoped
    // has installed. A result of 1 means success.
    void SetUp() override {
        CRegistry registry;
        ASSERT_EQ(registry.Create("SOFTWARE\\qv"), 1);
        ASSERT_EQ(registry.WriteNumber("Number", int32_t{-7}), 1);
        ASSERT_EQ(registry.WriteText("Short", "abc"), 1);                    // 4 bytes
        // Fits and TooLong sit on either side of ReadText's limit: 199 bytes including the
        // terminator read back, while 200 bytes fail with ERROR_MORE_DATA.
        ASSERT_EQ(registry.WriteText("Fits", std::string(198, 'f')), 1);     // 199 bytes
        ASSERT_EQ(registry.WriteText("TooLong", std::string(199, 't')), 1);  // 200 bytes
    }

    // Declared before scoped so it exists when scoped installs it; members are destroyed in
    // reverse order, so scoped removes the store before the pointer is released.
    std::shared_ptr<MemoryRegistryStore> store = std::make_shared<MemoryRegistryStore>();
    test::ScopedStore scoped{store};
};

TEST_F(CRegistryTest, WritesAndReadsKeepResultTypeAndSize) {
    // A registry built with HKEY_LOCAL_MACHINE reaches the key that SetUp created with a
    // default-constructed one.
    CRegistry registry(HKEY_LOCAL_MACHINE);
    ASSERT_EQ(registry.OpenAndRemember("SOFTWARE\\qv\\"), 1);
    // The path is remembered exactly as given, trailing backslash included.
    EXPECT_EQ(registry.KeyPath(), "SOFTWARE\\qv\\");

    // The high bit is set on purpose: reading it back into an int32_t below gives the same bits as
    // a negative value.
    EXPECT_EQ(registry.WriteNumber("Style", uint32_t{0x8000000a}), 1);
    EXPECT_EQ(registry.LastType(), int(REG_DWORD));
    EXPECT_EQ(registry.LastSize(), 4);
    EXPECT_EQ(registry.WriteText("Title", "Ring"), 1);
    EXPECT_EQ(registry.LastType(), int(REG_SZ));
    // Size 5 is the four characters of "Ring" plus the terminator.
    EXPECT_EQ(registry.LastSize(), 5);

    int32_t number = 0;
    EXPECT_EQ(registry.ReadNumber("Number", number), 1);
    EXPECT_EQ(number, -7);
    // "style" finds the value written as "Style", so value names are matched without regard to
    // case.
    EXPECT_EQ(registry.ReadNumber("style", number), 1);
    EXPECT_EQ(number, int32_t(0x8000000a));
    std::string text;
    EXPECT_EQ(registry.ReadText("Fits", text), 1);
    EXPECT_EQ(text, std::string(198, 'f'));
    // LastSize counts the terminator: 198 characters give 199.
    EXPECT_EQ(registry.LastSize(), 199);
    EXPECT_EQ(registry.LastResult(), ERROR_SUCCESS);
}

TEST_F(CRegistryTest, FailedReadsLeaveTheirOutputAlone) {
    const struct {
        const char* name;
        bool asText;
        int result;
        // Cases with -1 come from missing values, where no size is checked.
        int size;   // reported size, -1 when none is reported
    } cases[] = {
        {"Missing", false, ERROR_FILE_NOT_FOUND, -1},
        {"Short", false, ERROR_INVALID_DATA, 4},    // text of four bytes is no number
        {"Fits", false, ERROR_MORE_DATA, 199},
        {"Missing", true, ERROR_FILE_NOT_FOUND, -1},
        {"Number", true, ERROR_INVALID_DATA, 4},
        {"TooLong", true, ERROR_MORE_DATA, 200},
    };
    // Each case uses a new CRegistry, so LastResult and LastSize cannot carry over from the case
    // before.
    for (const auto& c : cases) {
        CRegistry registry;
        ASSERT_EQ(registry.OpenAndRemember("SOFTWARE\\qv"), 1);
        int32_t number = 42;
        std::string text = "kept";
        // A result of 0 is failure; number and text start as 42 and "kept" to prove that a failed
        // read writes neither.
        const int ok = c.asText ? registry.ReadText(c.name, text) : registry.ReadNumber(c.name, number);
        EXPECT_EQ(ok, 0) << c.name;
        EXPECT_EQ(registry.LastResult(), c.result) << c.name;
        if (c.size >= 0) {
            EXPECT_EQ(registry.LastSize(), c.size) << c.name;
        }
        EXPECT_EQ(number, 42) << c.name;
        EXPECT_EQ(text, "kept") << c.name;
    }
}

TEST_F(CRegistryTest, CallsWithoutAnOpenKeyFail) {
    CRegistry registry;
    // Open on a missing key fails and leaves Key null, so the reads and writes below have no
    // handle and report ERROR_INVALID_HANDLE.
    EXPECT_EQ(registry.Open("SOFTWARE\\none"), 0);
    EXPECT_EQ(registry.LastResult(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(registry.Key(), nullptr);

    int32_t number = 42;
    EXPECT_EQ(registry.ReadNumber("Number", number), 0);
    EXPECT_EQ(registry.LastResult(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(number, 42);
    EXPECT_EQ(registry.WriteNumber("Number", 1), 0);
    EXPECT_EQ(registry.LastResult(), ERROR_INVALID_HANDLE);
    registry.Close();   // nothing open: does nothing
}

// A closed handle is detected by closing it again: RegCloseKey then returns ERROR_INVALID_HANDLE.
TEST_F(CRegistryTest, ReopeningAndDestructionCloseTheKey) {
    HKEY first = nullptr;
    HKEY second = nullptr;
    {
        CRegistry registry;
        ASSERT_EQ(registry.Open("SOFTWARE\\qv"), 1);
        first = registry.Key();
        // Create on a registry that already holds a key replaces the handle, and the first one
        // must have been closed.
        ASSERT_EQ(registry.Create("SOFTWARE\\qv\\sub"), 1);
        second = registry.Key();
        EXPECT_EQ(RegCloseKey(first), ERROR_INVALID_HANDLE) << "closed when the next key opened";
    }
    EXPECT_EQ(RegCloseKey(second), ERROR_INVALID_HANDLE) << "closed by the destructor";
}

}  // namespace
}  // namespace qv::reg
