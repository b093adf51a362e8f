/*
 * Tests the setting functions for PhoneStyle, MidiDevice and AutoAdvance, each held as a DWORD
 * value in a fixed key. kSettings pairs each setting with its key path, value name and load and
 * store functions, so most tests run the same steps over all three. The fixture installs a fresh
 * in-memory store, and stored() takes a snapshot of its contents to inspect the raw value. A last
 * test points a file store at a path that cannot be created, to check that failure is reported and
 * nothing already on disk is lost.
 */
#include <gtest/gtest.h>

#include <functional>

#include "settings/Settings.h"
#include "platform/registry/FileRegistryStore.h"
#include "platform/registry/RegistryStore.h"
#include "registry/RegistryTestSupport.h"

namespace qv {
namespace {

using reg::MemoryRegistryStore;
using reg::RegKeyNode;
using reg::RegValue;

struct Setting {
    const char* name;
    const char* keyPath;     // full path as stored
    const char* valueName;
    std::function<int()> load;
    std::function<bool(int)> store;
};

const Setting kSettings[] = {
    {"PhoneStyle", "HKEY_LOCAL_MACHINE\\SOFTWARE\\qv", "PhoneStyle", LoadPhoneStyle, StorePhoneStyle},
    {"MidiDevice", "HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvane", "MidiDevice", LoadMidiDevice, StoreMidiDevice},
    {"AutoAdvance", "HKEY_LOCAL_MACHINE\\SOFTWARE\\qv\\Editor", "MoveToNextNote", LoadAutoAdvance,
     StoreAutoAdvance},
};

class SettingsTest : public ::testing::Test {
protected:
    const RegValue* stored(const Setting& setting) {
        // Copies the store contents into the member, so the pointer returned stays valid until the
        // next call to stored.
        contents = store->contents();
        const RegKeyNode* key = contents.find(setting.keyPath);
        if (!key) return nullptr;
        const auto it = key->values.find(reg::foldName(setting.valueName));
        return it == key->values.end() ? nullptr : &it->second;
    }

    std::shared_ptr<MemoryRegistryStore> store = std::make_shared<MemoryRegistryStore>();
    reg::test::ScopedStore scoped{store};
    reg::RegistryTree contents;
};

TEST_F(SettingsTest, FirstReadCreatesTheKeyWithTheDefault) {
    for (const Setting& setting : kSettings) {
        // A first load on an empty store returns 0 and writes 0 as a DWORD under the value name's
        // stored spelling.
        EXPECT_EQ(setting.load(), 0) << setting.name;
        const RegValue* value = stored(setting);
        ASSERT_NE(value, nullptr) << setting.name;
        EXPECT_EQ(*value, (RegValue{setting.valueName, reg::REG_DWORD, 0, {}}));
    }
}

TEST_F(SettingsTest, StoredValuesAreReadBackEvenWhenTheKeyWasMissing) {
    for (const Setting& setting : kSettings) {
        ASSERT_TRUE(setting.store(3)) << setting.name;
        EXPECT_EQ(setting.load(), 3) << setting.name;
        // Negative values pass through the 32-bit DWORD and come back as -2.
        ASSERT_TRUE(setting.store(-2)) << setting.name;
        EXPECT_EQ(setting.load(), -2) << setting.name;
    }
}

TEST_F(SettingsTest, NoMidiDeviceChosenStartsOnDeviceZero) {
    ASSERT_TRUE(StoreMidiDevice(kNoMidiDevice));
    EXPECT_EQ(LoadMidiDevice(), kNoMidiDevice);
    // kNoMidiDevice is read back as stored, but startup falls back to device 0; -2 falls back the
    // same way, while 2 is used as it is.
    EXPECT_EQ(StartupMidiDevice(), 0);
    ASSERT_TRUE(StoreMidiDevice(-2));   // no device number either
    EXPECT_EQ(StartupMidiDevice(), 0);
    ASSERT_TRUE(StoreMidiDevice(2));
    EXPECT_EQ(StartupMidiDevice(), 2);
}

TEST_F(SettingsTest, AValueThatCannotBeReadGivesTheDefault) {
    for (const Setting& setting : kSettings) {
        // A key without the value: nothing is written, the default is returned.
        store->update([&](reg::RegistryTree& tree) {
            tree.create(setting.keyPath);
            return 0;
        });
        EXPECT_EQ(setting.load(), 0) << setting.name;
        // A key that exists without the value gets no default written, unlike the first-read case.
        EXPECT_EQ(stored(setting), nullptr) << setting.name;

        // Text where a number belongs.
        store->update([&](reg::RegistryTree& tree) {
            tree.create(setting.keyPath).values[reg::foldName(setting.valueName)] =
                RegValue{setting.valueName, reg::REG_SZ, 0, "7"};
            return 0;
        });
        // A REG_SZ where a DWORD belongs reads as the default, even though its text is a number.
        EXPECT_EQ(setting.load(), 0) << setting.name;
    }
}

TEST_F(SettingsTest, WithoutWriteAccessWritersFailAndReadersGiveTheDefault) {
    ASSERT_TRUE(StorePhoneStyle(4));
    store->setWritable(false);
    EXPECT_FALSE(StorePhoneStyle(5));
    EXPECT_EQ(LoadPhoneStyle(), 4) << "what was stored is still read";
    EXPECT_FALSE(StoreMidiDevice(1));
    EXPECT_EQ(LoadMidiDevice(), 0);
    EXPECT_EQ(StartupMidiDevice(), 0);
}

TEST(SettingsFile, AStoreThatCannotBeCreatedLosesNothingButReportsFailure) {
    reg::test::TempDir dir;
    // A plain file stands where a directory is needed, so plain/quavolo can never be created.
    reg::test::writeFile(dir.file("plain"), "a file, not a directory\n");
    std::vector<std::string> reports;
    reg::test::ScopedStore scoped(std::make_shared<reg::FileRegistryStore>(
        dir.file("plain/quavolo/registry.reg"), [&](const std::string& line) { reports.push_back(line); }));

    EXPECT_EQ(LoadPhoneStyle(), 0);
    EXPECT_FALSE(StorePhoneStyle(3));
    EXPECT_EQ(LoadPhoneStyle(), 0);
    // The obstructing file is left unchanged, and the failure reaches the report callback at least
    // once.
    EXPECT_EQ(reg::test::readFile(dir.file("plain")), "a file, not a directory\n");
    EXPECT_FALSE(reports.empty());
}

}  // namespace
}  // namespace qv
