// Creation by class id and ProgID when something is missing or wrong. Making
// real objects is shown by the components' own tests.
#include "platform/com/Creation.h"

#include "platform/registry/Registry.h"
#include "registry/RegistryTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace qv::com {
namespace {

// kClassKey is where the class's registration lives under HKEY_CLASSES_ROOT.
constexpr CLSID kClass = MakeGuid("{11111111-2222-3333-4444-555555555555}");
const std::string kClassKey = "CLSID\\{11111111-2222-3333-4444-555555555555}";
// A shared library of ours that is not a component server.
const std::string kNotAServer = std::string(QUAVOLO_LIB_DIR) + "/libquavolo_registry.so";

class CreationTest : public ::testing::Test {
protected:
    // Sets the key's default (unnamed) value to text as REG_SZ, counting the terminating NUL in
    // its size. A failed ASSERT returns only from this helper.
    void Write(const std::string& path, const char* text) {
        reg::HKEY key = nullptr;
        ASSERT_EQ(reg::RegCreateKeyExA(reg::HKEY_CLASSES_ROOT, path.c_str(), &key), reg::ERROR_SUCCESS);
        reg::RegSetValueExA(key, nullptr, reg::REG_SZ, reinterpret_cast<const std::uint8_t*>(text),
                            std::uint32_t(std::strlen(text) + 1));
        reg::RegCloseKey(key);
    }

    // Each test gets a new MemoryRegistryStore, so keys written here never carry over to other
    // tests.
    reg::test::ScopedStore scoped_{std::make_shared<reg::MemoryRegistryStore>()};
};

TEST_F(CreationTest, ProgIdsLeadToTheirClassThroughCurVer) {
    Write("Test.Thing.1\\CLSID", "{11111111-2222-3333-4444-555555555555}");
    Write("Test.Thing\\CurVer", "Test.Thing.1");
    Write("Loop.A\\CurVer", "Loop.B");
    Write("Loop.B\\CurVer", "Loop.A");
    Write("Broken\\CLSID", "not a class id");

    struct Case {
        const char* progId;
        HRESULT result;
        CLSID clsid;
    };
    const Case cases[] = {
        {"Test.Thing.1", S_OK, kClass},
        {"test.thing", S_OK, kClass},
        {"Test.Other", CO_E_CLASSSTRING, GUID_NULL},
        {"Loop.A", CO_E_CLASSSTRING, GUID_NULL},
        {"Broken", CO_E_CLASSSTRING, GUID_NULL},
        {"", CO_E_CLASSSTRING, GUID_NULL},
    };
    for (const Case& c : cases) {
        // The output starts as a non-null GUID, so failing cases prove it is reset to GUID_NULL.
        CLSID clsid = MakeGuid("{FFFFFFFF-0000-0000-0000-000000000000}");
        EXPECT_EQ(CLSIDFromProgID(c.progId, &clsid), c.result) << c.progId;
        EXPECT_EQ(clsid, c.clsid) << c.progId;
    }
}

TEST_F(CreationTest, FailuresSayWhichClassAndLibrary) {
    struct Case {
        const char* what;
        std::string library; // empty: not registered
        HRESULT result;
        std::string why;
    };
    const Case cases[] = {
        {"not registered", "", REGDB_E_CLASSNOTREG,
         "the class {11111111-2222-3333-4444-555555555555} is not registered"},
        {"library gone", "/nonexistent/libgone.so", CO_E_DLLNOTFOUND, "cannot load /nonexistent/libgone.so: "},
        {"not a server", kNotAServer, CO_E_ERRORINDLL, kNotAServer + " has no DllGetClassObject"},
    };
    for (const Case& c : cases) {
        // Each case rewrites InprocServer32 over the one before. The first case, written before
        // any, finds the class unregistered.
        if (!c.library.empty()) Write(kClassKey + "\\InprocServer32", c.library.c_str());
        // The output pointer starts non-null, so the check shows failure sets it to nullptr.
        void* object = reinterpret_cast<void*>(1);
        std::string why;
        EXPECT_EQ(CreateInstance(kClass, nullptr, IID_IUnknown, &object, &why), c.result) << c.what;
        EXPECT_EQ(object, nullptr) << c.what;
        // Only the start of the reason is compared; for the missing library it goes on with the
        // loader's message.
        EXPECT_EQ(why.substr(0, c.why.size()), c.why) << c.what;
    }
}

TEST_F(CreationTest, SelfRegistrationNeedsAComponent) {
    std::string why;
    EXPECT_EQ(RegisterServer("/nonexistent/libgone.so", false, &why), CO_E_DLLNOTFOUND);
    EXPECT_EQ(why, "no such file: /nonexistent/libgone.so");
    // With true, the call looks for DllUnregisterServer, as its message shows, and a library
    // without it is not treated as a component.
    EXPECT_EQ(RegisterServer(kNotAServer, true, &why), CO_E_ERRORINDLL);
    EXPECT_EQ(why, kNotAServer + " has no DllUnregisterServer: it is not a self-registering component");
}

} // namespace
} // namespace qv::com
