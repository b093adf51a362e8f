/*
 * Exercises the Win32-style registry calls (create, open, set, query, enumerate, delete and close)
 * against an in-memory store. Each test gets a fresh MemoryRegistryStore, and ScopedStore makes it
 * the process-wide store while the fixture lives, so every call below reads and writes only that
 * store and the previous store comes back afterwards. Small helpers do four jobs: encode a DWORD
 * low byte first, write text with its terminator, read text back with its exact byte count, and
 * collect subkey names by enumerating until the first non-success result. The tests check
 * case-insensitive lookup with preserved spelling, size reporting, deletion rules, handle
 * validity, ordering and read-only behaviour.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/registry/Registry.h"
#include "registry/RegistryTestSupport.h"

namespace qv::reg {
namespace {

class RegistryApi : public ::testing::Test {
protected:
    // Declared before scoped because members are initialised in declaration order, and scoped
    // needs this store to exist already.
    std::shared_ptr<MemoryRegistryStore> store = std::make_shared<MemoryRegistryStore>();
    // Installs store for the test and restores the previous store when the fixture is destroyed,
    // so keys made in one test never reach the next.
    test::ScopedStore scoped{store};

    // Opens or creates path under root. A failed create is reported with the path, but the test
    // goes on with whatever handle value the call left in key.
    HKEY create(const char* path, HKEY root = HKEY_LOCAL_MACHINE) {
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyExA(root, path, &key), ERROR_SUCCESS) << path;
        return key;
    }
    static int setNumber(HKEY key, const char* name, uint32_t value) {
        // Low byte first: 10 becomes {0x0A, 0, 0, 0}, which is why a later query compares bytes[0]
        // with 10.
        const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
        return RegSetValueExA(key, name, REG_DWORD, bytes, 4);
    }
    static int setText(HKEY key, const char* name, const std::string& text) {
        // Passes size() + 1 so the stored bytes include the terminating zero; "first" is written
        // as 6 bytes.
        return RegSetValueExA(key, name, REG_SZ, reinterpret_cast<const uint8_t*>(text.c_str()),
                              uint32_t(text.size() + 1));
    }
    static std::string queryText(HKEY key, const char* name) {
        char buffer[256] = {};
        uint32_t size = sizeof buffer;
        uint32_t type = 0;
        const int result = RegQueryValueExA(key, name, &type, reinterpret_cast<uint8_t*>(buffer), &size);
        // A failure or a non-text type becomes a marker holding the result code, so a mismatch
        // shows up readably in the assertion message.
        if (result != ERROR_SUCCESS || type != REG_SZ) return "<error " + std::to_string(result) + ">";
        // Keeps exactly size bytes, terminator included, which is why expected strings are built
        // with an explicit length such as ("default", 8).
        return std::string(buffer, size);
    }
    static std::vector<std::string> subKeys(HKEY key) {
        std::vector<std::string> names;
        char name[64];
        // Counts up from index 0 and stops at the first non-success result, which covers both the
        // end of the list and any error. size is reset each round because the call overwrites it.
        for (uint32_t i = 0;; ++i) {
            uint32_t size = sizeof name;
            if (RegEnumKeyExA(key, i, name, &size) != ERROR_SUCCESS) break;
            // On success size is the name length without a terminator, as written back by the
            // call.
            names.emplace_back(name, size);
        }
        return names;
    }
};

// Writes through one spelling and reads through another. The trailing separator in the create path
// is accepted, "Name" and "NAME" are one value, and a null name and an empty name both address the
// default value.
TEST_F(RegistryApi, CreatedKeysAndValuesAreFoundIgnoringCase) {
    uint32_t disposition = 0;
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Qv\\", &key, &disposition), ERROR_SUCCESS);
    // The key did not exist before, so the disposition reports a new key.
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    EXPECT_EQ(setNumber(key, "PhoneStyle", 10), ERROR_SUCCESS);
    EXPECT_EQ(setText(key, nullptr, "default"), ERROR_SUCCESS);
    EXPECT_EQ(setText(key, "Name", "first"), ERROR_SUCCESS);
    EXPECT_EQ(setText(key, "NAME", "second"), ERROR_SUCCESS);   // the same value
    RegCloseKey(key);

    HKEY again = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "software\\QV", &again), ERROR_SUCCESS);
    uint32_t type = 0;
    uint8_t bytes[4] = {};
    uint32_t size = sizeof bytes;
    EXPECT_EQ(RegQueryValueExA(again, "phonestyle", &type, bytes, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(bytes[0], 10);
    // The empty name reads the default value that was written with a null name; the 8 bytes are
    // "default" plus its terminator.
    EXPECT_EQ(queryText(again, ""), std::string("default", 8));
    // The second write replaced the first under the same folded name: "second" is 6 characters
    // plus the terminator.
    EXPECT_EQ(queryText(again, "name"), std::string("second", 7));
    RegCloseKey(again);

    // Creating an existing key opens it; the first spelling stays.
    HKEY existing = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\QV", &existing, &disposition), ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    RegCloseKey(existing);
    HKEY software = create("SOFTWARE");
    // The child keeps the spelling of its first create, "Qv", not the "QV" used later.
    EXPECT_EQ(subKeys(software), std::vector<std::string>{"Qv"});
    RegCloseKey(software);
}

TEST_F(RegistryApi, KeysOpenBelowAnOpenKey) {
    HKEY clsid = create("CLSID", HKEY_CLASSES_ROOT);
    // A relative path of two components resolves below clsid, creating both levels.
    HKEY server = create("{1}\\InprocServer32", clsid);
    EXPECT_EQ(setText(server, "", "/lib/x.so"), ERROR_SUCCESS);

    HKEY same = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, "clsid\\{1}\\inprocserver32", &same), ERROR_SUCCESS);
    // 10 bytes: the 9 characters of the path plus the terminator.
    EXPECT_EQ(queryText(same, nullptr), std::string("/lib/x.so", 10));
    // An empty path is the key itself.
    HKEY self = nullptr;
    ASSERT_EQ(RegOpenKeyExA(same, "", &self), ERROR_SUCCESS);
    EXPECT_EQ(queryText(self, nullptr), std::string("/lib/x.so", 10));
    for (HKEY key : {clsid, server, same, self}) EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    // The two roots stay apart.
    HKEY other = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "CLSID", &other), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryApi, MissingKeysAndValuesAreNotFound) {
    // Seeded with a non-null value so the check below proves that a failed open clears the output
    // handle.
    HKEY key = reinterpret_cast<HKEY>(1);
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\qv", &key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key, nullptr);
    EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\qv"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteTreeA(HKEY_LOCAL_MACHINE, "SOFTWARE\\qv"), ERROR_FILE_NOT_FOUND);

    key = create("SOFTWARE\\qv");
    uint32_t size = 0;
    // Neither the named value nor the default value exists yet, so even a size-only query reports
    // not found.
    EXPECT_EQ(RegQueryValueExA(key, "PhoneStyle", nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegQueryValueExA(key, nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteValueA(key, "PhoneStyle"), ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);
}

TEST_F(RegistryApi, KeyWithSubkeysIsDeletedOnlyAsATree) {
    // Builds qv with two subkeys, a (which has its own child b) and c, plus one value, so qv
    // cannot be deleted as a single key.
    RegCloseKey(create("SOFTWARE\\qv\\a\\b"));
    RegCloseKey(create("SOFTWARE\\qv\\c"));
    HKEY qv = create("SOFTWARE\\qv");
    setNumber(qv, "PhoneStyle", 1);

    // A plain delete refuses a key that has subkeys and leaves it as it was, as the next
    // enumeration shows.
    EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\qv"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(subKeys(qv), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(RegDeleteKeyA(qv, "c"), ERROR_SUCCESS);
    EXPECT_EQ(subKeys(qv), std::vector<std::string>{"a"});
    // For delete, an empty subkey path does not mean the key itself, unlike for open.
    EXPECT_EQ(RegDeleteKeyA(qv, ""), ERROR_INVALID_PARAMETER);

    // Without a path the tree helper empties the key but keeps it.
    EXPECT_EQ(RegDeleteTreeA(qv, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(subKeys(qv), std::vector<std::string>{});
    // The value went as well, not only the subkeys.
    EXPECT_EQ(RegQueryValueExA(qv, "PhoneStyle", nullptr, nullptr, nullptr), ERROR_FILE_NOT_FOUND);
    RegCloseKey(create("SOFTWARE\\qv\\d\\e"));
    // The trailing separator and the different case still name qv, and the whole tree goes,
    // including d and e.
    EXPECT_EQ(RegDeleteTreeA(HKEY_LOCAL_MACHINE, "SOFTWARE\\QV\\"), ERROR_SUCCESS);
    HKEY gone = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\qv\\d", &gone), ERROR_FILE_NOT_FOUND);

    // The handle outlives its key; using it says so and brings nothing back.
    EXPECT_EQ(setNumber(qv, "PhoneStyle", 2), ERROR_KEY_DELETED);
    EXPECT_EQ(RegQueryValueExA(qv, "PhoneStyle", nullptr, nullptr, nullptr), ERROR_KEY_DELETED);
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\qv", &gone), ERROR_FILE_NOT_FOUND);
    // Closing a handle whose key is gone still succeeds, because the handle itself is still a
    // valid one.
    EXPECT_EQ(RegCloseKey(qv), ERROR_SUCCESS);
}

TEST_F(RegistryApi, QueryReportsTheSizeNeededWhenTheBufferIsTooSmall) {
    HKEY key = create("SOFTWARE\\qv");
    ASSERT_EQ(setText(key, "Name", "twelve bytes"), ERROR_SUCCESS);   // 13 with its zero
    ASSERT_EQ(setNumber(key, "Count", 0x01020304), ERROR_SUCCESS);

    const struct {
        const char* name;
        uint32_t bufferSize;
        int result;
        uint32_t type;
        uint32_t size;
    } cases[] = {
        {"Name", 12, ERROR_MORE_DATA, REG_SZ, 13},
        {"Name", 0, ERROR_MORE_DATA, REG_SZ, 13},
        {"Name", 13, ERROR_SUCCESS, REG_SZ, 13},
        {"Name", 40, ERROR_SUCCESS, REG_SZ, 13},
        {"Count", 3, ERROR_MORE_DATA, REG_DWORD, 4},
        {"Count", 4, ERROR_SUCCESS, REG_DWORD, 4},
    };
    // Each case starts from a buffer filled with 0xAA so an untouched buffer can be recognised.
    // size carries the capacity in and the value's size out.
    for (const auto& c : cases) {
        uint8_t buffer[40];
        std::memset(buffer, 0xAA, sizeof buffer);
        uint32_t type = 0;
        uint32_t size = c.bufferSize;
        // A capacity of 12 for the 13-byte text gives ERROR_MORE_DATA with size set to 13. A
        // capacity of 40 succeeds and also reports 13, the value's size rather than the capacity.
        EXPECT_EQ(RegQueryValueExA(key, c.name, &type, buffer, &size), c.result) << c.name << " " << c.bufferSize;
        // The type is reported even when the data does not fit.
        EXPECT_EQ(type, c.type) << c.name;
        EXPECT_EQ(size, c.size) << c.name << " " << c.bufferSize;
        if (c.result == ERROR_MORE_DATA) {
            EXPECT_EQ(buffer[0], 0xAA) << "the buffer is left alone";
        }
    }

    // Without a buffer the call only reports the size.
    uint32_t size = 0;
    EXPECT_EQ(RegQueryValueExA(key, "Name", nullptr, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 13u);
    uint8_t buffer[4];
    // A buffer without a size pointer cannot be bounded, so the call refuses it.
    EXPECT_EQ(RegQueryValueExA(key, "Count", nullptr, buffer, nullptr), ERROR_INVALID_PARAMETER);
    RegCloseKey(key);
}

// The text length follows the first zero, not the byte count given. Unterminated input gains one
// terminator, embedded zeros cut the value off, and null data with zero length stores an empty
// string.
TEST_F(RegistryApi, TextIsStoredUpToItsFirstZeroWithOneTerminator) {
    HKEY key = create("SOFTWARE\\qv");
    const uint8_t unterminated[] = {'a', 'b', 'c'};
    const uint8_t embedded[] = {'a', 0, 'b', 0};
    ASSERT_EQ(RegSetValueExA(key, "Unterminated", REG_SZ, unterminated, 3), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, "Embedded", REG_SZ, embedded, 4), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, "Empty", REG_SZ, nullptr, 0), ERROR_SUCCESS);
    // 3 bytes go in and 4 come out: "abc" plus the added terminator.
    EXPECT_EQ(queryText(key, "Unterminated"), std::string("abc", 4));
    // The value stops at the first zero, so it is 'a' plus the terminator and the trailing 'b' is
    // dropped.
    EXPECT_EQ(queryText(key, "Embedded"), std::string("a", 2));
    // The empty value is only its terminator.
    EXPECT_EQ(queryText(key, "Empty"), std::string("", 1));
    RegCloseKey(key);
}

TEST_F(RegistryApi, MalformedCallsAreRefusedAndChangeNothing) {
    HKEY key = create("SOFTWARE\\qv");
    const uint8_t bytes[8] = {};
    HKEY out = nullptr;
    // A leading separator, a doubled separator, a doubled trailing separator, a lone separator and
    // a control character are each malformed for both create and open.
    for (const char* path : {"\\SOFTWARE", "SOFTWARE\\\\qv", "SOFTWARE\\qv\\\\", "\\", "bad\x01name"}) {
        EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, path, &out), ERROR_INVALID_PARAMETER) << path;
        EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, &out), ERROR_INVALID_PARAMETER) << path;
    }
    // There is nowhere to return the handle.
    EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "x", nullptr), ERROR_INVALID_PARAMETER);
    // A DWORD must be exactly 4 bytes, so 8 bytes are refused, as is null data claiming 4.
    EXPECT_EQ(RegSetValueExA(key, "x", REG_DWORD, bytes, 8), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegSetValueExA(key, "x", REG_DWORD, nullptr, 4), ERROR_INVALID_PARAMETER);
    // A type other than the two used in these tests is refused even with data.
    EXPECT_EQ(RegSetValueExA(key, "x", 3 /* binary */, bytes, 8), ERROR_INVALID_PARAMETER);
    RegCloseKey(key);
    // After all the refused calls the store holds only the key created at the start, with no
    // values.
    EXPECT_EQ(store->contents(), [] {
        RegistryTree expected;
        expected.create("HKEY_LOCAL_MACHINE\\SOFTWARE\\qv");
        return expected;
    }());
}

TEST_F(RegistryApi, ClosedAndUnknownHandlesAreInvalid) {
    HKEY key = create("SOFTWARE\\qv");
    ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    int unrelated = 0;
    // Each of these is rejected by every call: a handle already closed, a null handle, and the
    // address of an unrelated int.
    for (HKEY bad : {key, HKEY{}, reinterpret_cast<HKEY>(&unrelated)}) {
        HKEY out = nullptr;
        EXPECT_EQ(RegCloseKey(bad), ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegOpenKeyExA(bad, "", &out), ERROR_INVALID_HANDLE);
        EXPECT_EQ(setNumber(bad, "x", 1), ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegQueryValueExA(bad, "x", nullptr, nullptr, nullptr), ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegDeleteValueA(bad, "x"), ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegDeleteKeyA(bad, "x"), ERROR_INVALID_HANDLE);
    }
    EXPECT_EQ(RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
}

TEST_F(RegistryApi, AClosedHandleNeverNamesAKeyOpenedLater) {
    // Keys opened and closed one after another, as every user of a setting
    // does: no open may hand out a handle that was closed before.
    std::vector<HKEY> closed;
    // Sixteen rounds alternate between two paths, and each new handle is compared with every
    // handle closed before it.
    for (int round = 0; round < 16; ++round) {
        HKEY key = create(round % 2 ? "SOFTWARE\\qv" : "SOFTWARE\\Orvane");
        // A reused handle value would let a stale holder write into a key opened by someone else,
        // so each open must yield a value not seen before.
        for (HKEY stale : closed) ASSERT_NE(key, stale) << "round " << round;
        ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);
        closed.push_back(key);
    }
    HKEY later = create("SOFTWARE\\qv");
    for (HKEY stale : closed) {
        // Each stale handle stays invalid even though a key at the same path is open again, and
        // writing through it must not reach that key.
        EXPECT_EQ(setNumber(stale, "Stale", 1), ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegCloseKey(stale), ERROR_INVALID_HANDLE);
    }
    EXPECT_EQ(RegQueryValueExA(later, "Stale", nullptr, nullptr, nullptr), ERROR_FILE_NOT_FOUND) << "untouched";
    EXPECT_EQ(RegCloseKey(later), ERROR_SUCCESS) << "still open";
}

TEST_F(RegistryApi, EnumerationIsOrderedAndEnds) {
    HKEY key = create("SOFTWARE\\qv");
    // The subkeys are created out of order and in mixed case; enumeration returns them sorted by
    // name, not in creation order.
    for (const char* name : {"beta", "Alpha", "gamma"}) RegCloseKey(create(name, key));
    setNumber(key, "zeta", 26);
    setText(key, "", "default");
    setText(key, "Eta", "7");

    EXPECT_EQ(subKeys(key), (std::vector<std::string>{"Alpha", "beta", "gamma"}));
    char small[4];
    uint32_t smallSize = sizeof small;
    // Index 2 is "gamma". Its 5 characters need 6 bytes with the terminator, more than the 4
    // offered, so the call reports 6.
    EXPECT_EQ(RegEnumKeyExA(key, 2, small, &smallSize), ERROR_MORE_DATA);
    EXPECT_EQ(smallSize, 6u);

    std::vector<std::pair<std::string, uint32_t>> values;
    for (uint32_t i = 0;; ++i) {
        char name[16];
        uint32_t nameSize = sizeof name;
        uint32_t type = 0;
        // Null data and size pointers ask for the name and type only.
        const int result = RegEnumValueA(key, i, name, &nameSize, &type, nullptr, nullptr);
        if (result == ERROR_NO_MORE_ITEMS) break;
        ASSERT_EQ(result, ERROR_SUCCESS);
        values.emplace_back(std::string(name, nameSize), type);
    }
    // The default value, with its empty name, sorts first.
    EXPECT_EQ(values, (std::vector<std::pair<std::string, uint32_t>>{{"", REG_SZ}, {"Eta", REG_SZ}, {"zeta", REG_DWORD}}));
    RegCloseKey(key);
}

TEST_F(RegistryApi, AReadOnlyStoreDeniesWritesButStillOpensKeys) {
    RegCloseKey(create("SOFTWARE\\qv"));
    // From here on the store refuses changes, but existing keys can still be opened.
    store->setWritable(false);
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\new", &key), ERROR_ACCESS_DENIED);
    // A refused create leaves the output handle null.
    EXPECT_EQ(key, nullptr);
    // Creating an existing key is only an open, so it succeeds even now.
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\qv", &key), ERROR_SUCCESS);
    EXPECT_EQ(setNumber(key, "PhoneStyle", 1), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\qv"), ERROR_ACCESS_DENIED);
    RegCloseKey(key);
}

}  // namespace
}  // namespace qv::reg
