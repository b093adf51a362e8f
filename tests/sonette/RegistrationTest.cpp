// What libsonette.so writes into the registry and takes out again, and
// creating its class by ProgID.

#include "SonetteFixture.h"

namespace qv::sonette::test {
namespace {

using RegistrationTest = SonetteTest;

// SetUp has already registered the library, so beforeRegistration_ and registered_ bracket one
// registration. The expected map lists every key that Added finds new or changed. An empty Values
// map marks a key that exists but holds no values, such as Programmable and the TypeLib root. The
// library's canonical path appears verbatim in InprocServer32 and in the linux type library entry,
// and HELPDIR holds its parent directory.
TEST_F(RegistrationTest, WritesTheClassAndTypeLibraryKeys) {
    const std::string path = LibraryPath();
    const std::string dir = std::filesystem::path(path).parent_path().string();
    const Keys expected = {
        {"Sonette.PlayNote.1", {{"", "PlayNote Class"}}},
        {"Sonette.PlayNote.1\\CLSID", {{"", "{266D1FEF-A701-11D6-B33E-D2E58C8D5D2E}"}}},
        {"Sonette.PlayNote", {{"", "PlayNote Class"}}},
        {"Sonette.PlayNote\\CLSID", {{"", "{266D1FEF-A701-11D6-B33E-D2E58C8D5D2E}"}}},
        {"Sonette.PlayNote\\CurVer", {{"", "Sonette.PlayNote.1"}}},
        {"CLSID\\{266D1FEF-A701-11D6-B33E-D2E58C8D5D2E}", {{"", "PlayNote Class"}}},
        {"CLSID\\{266D1FEF-A701-11D6-B33E-D2E58C8D5D2E}\\ProgID", {{"", "Sonette.PlayNote.1"}}},
        {"CLSID\\{266D1FEF-A701-11D6-B33E-D2E58C8D5D2E}\\VersionIndependentProgID", {{"", "Sonette.PlayNote"}}},
        {"CLSID\\{266D1FEF-A701-11D6-B33E-D2E58C8D5D2E}\\Programmable", {}},
        {"CLSID\\{266D1FEF-A701-11D6-B33E-D2E58C8D5D2E}\\InprocServer32",
         {{"", path}, {"ThreadingModel", "Apartment"}}},
        {"CLSID\\{266D1FEF-A701-11D6-B33E-D2E58C8D5D2E}\\TypeLib", {{"", "{266D1FE1-A701-11D6-B33E-D2E58C8D5D2E}"}}},
        {"TypeLib\\{266D1FE1-A701-11D6-B33E-D2E58C8D5D2E}", {}},
        {"TypeLib\\{266D1FE1-A701-11D6-B33E-D2E58C8D5D2E}\\1.0", {{"", "Sonette 1.0 Type Library"}}},
        {"TypeLib\\{266D1FE1-A701-11D6-B33E-D2E58C8D5D2E}\\1.0\\0", {}},
        {"TypeLib\\{266D1FE1-A701-11D6-B33E-D2E58C8D5D2E}\\1.0\\0\\linux", {{"", path}}},
        {"TypeLib\\{266D1FE1-A701-11D6-B33E-D2E58C8D5D2E}\\1.0\\FLAGS", {{"", "0"}}},
        {"TypeLib\\{266D1FE1-A701-11D6-B33E-D2E58C8D5D2E}\\1.0\\HELPDIR", {{"", dir}}},
        {"Interface\\{266D1FEE-A701-11D6-B33E-D2E58C8D5D2E}", {{"", "IPlayNote"}}},
        {"Interface\\{266D1FEE-A701-11D6-B33E-D2E58C8D5D2E}\\ProxyStubClsid32",
         {{"", "{00020424-0000-0000-C000-000000000046}"}}},
        {"Interface\\{266D1FEE-A701-11D6-B33E-D2E58C8D5D2E}\\TypeLib",
         {{"", "{266D1FE1-A701-11D6-B33E-D2E58C8D5D2E}"}, {"Version", "1.0"}}},
    };
    EXPECT_EQ(Added(beforeRegistration_, registered_), expected);
    // Swapping the arguments lists the keys of the earlier snapshot that registration removed or
    // changed, so an empty result shows that the other component's keys came through untouched.
    EXPECT_EQ(Added(registered_, beforeRegistration_), Keys{}) << "registration changed no other key";
}

TEST_F(RegistrationTest, UnregistrationRemovesAllButTheSharedRoots) {
    std::string why;
    // Passing true makes RegisterServer unregister. Comparing with the snapshot taken before SetUp
    // registered checks that it removes exactly what registration added.
    ASSERT_EQ(com::RegisterServer(LibraryPath(), true, &why), com::S_OK) << why;
    EXPECT_EQ(Dump(), beforeRegistration_) << "another class's keys stay, and CLSID, TypeLib and Interface";

    // Alone in the registry, the roots stay all the same, empty.
    ASSERT_EQ(reg::RegDeleteTreeA(reg::HKEY_CLASSES_ROOT, nullptr), reg::ERROR_SUCCESS);
    // HKEY_CLASSES_ROOT was emptied just above, so this register and unregister pair runs with no
    // other component present. Any roots left afterwards are therefore ones the unregistration
    // itself keeps, as empty keys.
    ASSERT_EQ(com::RegisterServer(LibraryPath(), false, &why), com::S_OK) << why;
    ASSERT_EQ(com::RegisterServer(LibraryPath(), true, &why), com::S_OK) << why;
    EXPECT_EQ(Dump(), (Keys{{"CLSID", {}}, {"Interface", {}}, {"TypeLib", {}}}));
}

// These plant stale entries under the class key: a LocalServer32 the library never writes, a
// subkey below Programmable, and an InprocServer32 pointing elsewhere. Registering again must give
// exactly SetUp's state, so the class key is rewritten whole rather than merged with what was
// there.
TEST_F(RegistrationTest, RegisteringAgainRewritesTheClassKey) {
    WriteDefault("CLSID\\{266D1FEF-A701-11D6-B33E-D2E58C8D5D2E}\\LocalServer32", "/usr/bin/stale");
    WriteDefault("CLSID\\{266D1FEF-A701-11D6-B33E-D2E58C8D5D2E}\\Programmable\\Stale", "left over");
    WriteDefault("CLSID\\{266D1FEF-A701-11D6-B33E-D2E58C8D5D2E}\\InprocServer32", "/old/place/libsonette.so");
    std::string why;
    ASSERT_EQ(com::RegisterServer(LibraryPath(), false, &why), com::S_OK) << why;
    EXPECT_EQ(Dump(), registered_);
}

TEST_F(RegistrationTest, AStoreThatCannotBeWrittenFailsAndChangesNothing) {
    // From here on the memory store refuses writes. Both calls below must fail with
    // SELFREG_E_CLASS, name the failing export in their reason, and leave the dump equal to
    // registered_.
    store_->setWritable(false);
    struct Case {
        bool unregister;
        const char* call;
    };
    for (const Case c : {Case{false, "DllRegisterServer"}, Case{true, "DllUnregisterServer"}}) {
        std::string why;
        EXPECT_EQ(com::RegisterServer(LibraryPath(), c.unregister, &why), com::SELFREG_E_CLASS) << c.call;
        EXPECT_NE(why.find(c.call), std::string::npos) << why;
        EXPECT_EQ(Dump(), registered_) << c.call;
    }
}

TEST_F(RegistrationTest, ProgIdsMakePlayNoteObjects) {
    for (const char* progId : {"Sonette.PlayNote", "Sonette.PlayNote.1"}) {
        com::CLSID clsid;
        // Both ProgIDs must resolve to the same class through the keys registered in SetUp, and
        // creating that class through the registry must give a non-null IPlayNote.
        ASSERT_EQ(com::CLSIDFromProgID(progId, &clsid), com::S_OK) << progId;
        EXPECT_EQ(clsid, CLSID_PlayNote) << progId;
        com::ComPtr<IPlayNote> note;
        std::string why;
        EXPECT_EQ(com::CreateInstance(clsid, nullptr, IID_IPlayNote, note.put(), &why), com::S_OK) << why;
        EXPECT_TRUE(note) << progId;
    }
}

TEST_F(RegistrationTest, TheVersionIndependentProgIdFollowsCurVer) {
    // Without its own CLSID subkey the version-independent ProgID still leads
    // to the class, through the version its CurVer names.
    ASSERT_EQ(reg::RegDeleteKeyA(reg::HKEY_CLASSES_ROOT, "Sonette.PlayNote\\CLSID"), reg::ERROR_SUCCESS);
    com::CLSID clsid;
    ASSERT_EQ(com::CLSIDFromProgID(kPlayNoteProgId, &clsid), com::S_OK);
    EXPECT_EQ(clsid, CLSID_PlayNote);
}

} // namespace
} // namespace qv::sonette::test
