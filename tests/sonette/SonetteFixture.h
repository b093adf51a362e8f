#pragma once
// libsonette.so registered in a registry of the test's own, playing to the
// recording MIDI outputs. The library is loaded as a host loads it (dlopen by
// the registered path); its exports are also reached directly.

#include "platform/com/Creation.h"
#include "platform/com/Unknown.h"
#include "platform/midi/RecordingMidi.h"
#include "platform/registry/Registry.h"
#include "platform/registry/RegistryStore.h"
#include "sonette/IPlayNote.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace qv::sonette::test {

using Words = std::vector<std::uint32_t>;

// Stands in Sent() for one or more resets in a row: "all notes off" on every
// one of the sixteen channels.
inline constexpr std::uint32_t kAllNotesOff = 0xFFFFFFFF;

// A key's values by name ("" is the default value); a number reads "dword:N".
using Values = std::map<std::string, std::string>;
// Every key below HKEY_CLASSES_ROOT by its path, with its values.
using Keys = std::map<std::string, Values>;

// Another component's registration, there before ours and there after it.
inline constexpr const char* kOtherClassKey = "CLSID\\{0B5E0D1C-0000-4000-8000-0000000000AA}\\InprocServer32";
inline constexpr const char* kOtherTypeLibKey = "TypeLib\\{0B5E0D1C-0000-4000-8000-0000000000BB}\\1.0";
inline constexpr const char* kOtherInterfaceKey = "Interface\\{0B5E0D1C-0000-4000-8000-0000000000CC}";

class SonetteTest : public ::testing::Test {
protected:
    using GetClassObjectFn = com::HRESULT (*)(const com::CLSID&, const com::IID&, void**);
    using PlainFn = com::HRESULT (*)();

    static std::string LibraryPath() {
        return std::filesystem::canonical(QUAVOLO_LIB_DIR "/libsonette.so").string();
    }

    void SetUp() override {
        previous_ = reg::installStore(store_);
        WriteDefault(kOtherClassKey, "/usr/lib/other/libother.so");
        WriteDefault(kOtherTypeLibKey, "Other 1.0 Type Library");
        WriteDefault(kOtherInterfaceKey, "IOther");
        // Two outputs: the default one must be device 0.
        midi::recording::Options options;
        options.devices = {"Default output", "Second output"};
        midi::recording::Install(options);

        beforeRegistration_ = Dump();
        std::string why;
        ASSERT_EQ(com::RegisterServer(LibraryPath(), false, &why), com::S_OK) << why;
        registered_ = Dump();

        library_ = ::dlopen(LibraryPath().c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library_, nullptr) << ::dlerror();
        getClassObject_ = reinterpret_cast<GetClassObjectFn>(::dlsym(library_, "DllGetClassObject"));
        canUnloadNow_ = reinterpret_cast<PlainFn>(::dlsym(library_, "DllCanUnloadNow"));
        ASSERT_NE(getClassObject_, nullptr);
        ASSERT_NE(canUnloadNow_, nullptr);
    }

    void TearDown() override {
        if (library_) ::dlclose(library_);
        reg::installStore(previous_);
    }

    static void WriteDefault(const std::string& path, const std::string& text) {
        reg::HKEY key = nullptr;
        ASSERT_EQ(reg::RegCreateKeyExA(reg::HKEY_CLASSES_ROOT, path.c_str(), &key), reg::ERROR_SUCCESS) << path;
        reg::RegSetValueExA(key, nullptr, reg::REG_SZ, reinterpret_cast<const std::uint8_t*>(text.c_str()),
                            std::uint32_t(text.size() + 1));
        reg::RegCloseKey(key);
    }

    Keys Dump() const {
        constexpr std::string_view kRoot = "HKEY_CLASSES_ROOT\\";
        Keys keys;
        const reg::RegistryTree tree = store_->contents();
        for (const auto& [sortKey, node] : tree.keys()) {
            if (node.path.rfind(kRoot, 0) != 0) continue;
            Values& values = keys[node.path.substr(kRoot.size())];
            for (const auto& [folded, v] : node.values)
                values[v.name] = v.type == reg::REG_DWORD ? "dword:" + std::to_string(v.number) : v.text;
        }
        return keys;
    }

    // The keys of `after` that `before` lacks or holds with other values.
    static Keys Added(const Keys& before, const Keys& after) {
        Keys added;
        for (const auto& [path, values] : after)
            if (auto it = before.find(path); it == before.end() || it->second != values) added[path] = values;
        return added;
    }

    // The short messages sent since the round began, as words (status in bits
    // 0..7), with each run of resets as kAllNotesOff. All must go to device 0.
    static Words Sent() {
        Words words;
        std::set<int> resetChannels;
        auto endRun = [&](Words& out) {
            if (resetChannels.size() == 16) out.push_back(kAllNotesOff);
            else
                for (int channel : resetChannels) out.push_back(0x7BB0u | std::uint32_t(channel));
            resetChannels.clear();
        };
        for (const midi::recording::Message& m : midi::recording::Messages()) {
            EXPECT_EQ(m.device, 0) << "every message goes to the default output";
            std::uint32_t word = 0;
            for (std::size_t i = 0; i < m.bytes.size(); ++i) word |= std::uint32_t(m.bytes[i]) << (8 * i);
            if ((word & 0xFFFFF0) == 0x7BB0) {
                resetChannels.insert(int(word & 0x0F));
                continue;
            }
            endRun(words);
            words.push_back(word);
        }
        endRun(words);
        return words;
    }

    static com::ComPtr<IPlayNote> Create() {
        com::ComPtr<IPlayNote> note;
        std::string why;
        EXPECT_EQ(com::CreateInstance(CLSID_PlayNote, nullptr, IID_IPlayNote, note.put(), &why), com::S_OK) << why;
        return note;
    }

    com::ComPtr<com::IClassFactory> Factory() {
        com::ComPtr<com::IClassFactory> factory;
        EXPECT_EQ(getClassObject_(CLSID_PlayNote, com::IID_IClassFactory, factory.put()), com::S_OK);
        return factory;
    }

    std::shared_ptr<reg::MemoryRegistryStore> store_ = std::make_shared<reg::MemoryRegistryStore>();
    std::shared_ptr<reg::RegistryStore> previous_;
    Keys beforeRegistration_;
    Keys registered_;
    void* library_ = nullptr;
    GetClassObjectFn getClassObject_ = nullptr;
    PlainFn canUnloadNow_ = nullptr;
};

} // namespace qv::sonette::test
