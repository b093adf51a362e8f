/*
 * Runs the registrar against an in-memory registry store. It covers registering and unregistering
 * a script's keys, reports for malformed scripts and failed writes, and the keys a type library
 * adds and removes. Each test builds a fresh MemoryRegistryStore, and ScopedStore makes it the
 * store the reg:: calls reach for the test's life. Results are compared as formatRegistry text, so
 * the expected key order and value formats follow that formatter.
 */
#include "platform/com/Registrar.h"

#include "platform/registry/Registry.h"
#include "platform/registry/RegistryFormat.h"
#include "registry/RegistryTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace qv::com {
namespace {

class RegistrarTest : public ::testing::Test {
protected:
    // The store as registry text, without the header line.
    std::string Contents() const {
        const std::string text = reg::formatRegistry(store_->contents());
        // Drops the header line through its newline. With no newline, npos + 1 wraps to 0 and the
        // whole text is kept.
        return text.substr(text.find('\n') + 1);
    }
    void Write(const char* path, const char* name, const char* text) {
        reg::HKEY key = nullptr;
        ASSERT_EQ(reg::RegCreateKeyExA(reg::HKEY_CLASSES_ROOT, path, &key), reg::ERROR_SUCCESS);
        reg::RegSetValueExA(key, name, reg::REG_SZ, reinterpret_cast<const std::uint8_t*>(text),
                            std::uint32_t(std::strlen(text) + 1));
        reg::RegCloseKey(key);
    }

    // Declared before scoped_ because members are built in declaration order, and ScopedStore is
    // built from this pointer.
    std::shared_ptr<reg::MemoryRegistryStore> store_ = std::make_shared<reg::MemoryRegistryStore>();
    reg::test::ScopedStore scoped_{store_};
};

// NoRemove keeps a key when unregistering, and ForceRemove deletes a key with all its subkeys
// before writing it again. val sets a named value, and s and d give text and number. %MODULE%
// comes from the substitution map, and '' gives a quote and %% a percent.
constexpr const char* kScript = R"(
HKCR
{
	Test.Thing.1 = s 'Thing Class'
	{
		CLSID = s '{11111111-2222-3333-4444-555555555555}'
	}
	NoRemove CLSID
	{
		ForceRemove {11111111-2222-3333-4444-555555555555} = s 'Thing Class'
		{
			ForceRemove 'Programmable'
			InprocServer32 = s '%MODULE%'
			{
				val ThreadingModel = s 'Apartment'
				val Count = d '10'
			}
			'TypeLib' = s 'It''s 100%% done'
		}
	}
}
)";

TEST_F(RegistrarTest, RegistersTheScriptsKeysAndValues) {
    // Another class's key must survive registering. The stale subkey under this class's key must
    // go through ForceRemove.
    Write("CLSID\\{99999999-0000-0000-0000-000000000000}", nullptr, "Someone else");
    Write("CLSID\\{11111111-2222-3333-4444-555555555555}\\Stale", nullptr, "left from an old version");
    // The third argument picks registering (true) or unregistering (false).
    ASSERT_EQ(UpdateRegistryFromScript(kScript, {{"MODULE", "/opt/q/libthing.so"}}, true), S_OK);
    EXPECT_EQ(Contents(), R"(
[HKEY_CLASSES_ROOT\CLSID]

[HKEY_CLASSES_ROOT\CLSID\{11111111-2222-3333-4444-555555555555}]
@="Thing Class"

[HKEY_CLASSES_ROOT\CLSID\{11111111-2222-3333-4444-555555555555}\InprocServer32]
@="/opt/q/libthing.so"
"Count"=dword:0000000a
"ThreadingModel"="Apartment"

[HKEY_CLASSES_ROOT\CLSID\{11111111-2222-3333-4444-555555555555}\Programmable]

[HKEY_CLASSES_ROOT\CLSID\{11111111-2222-3333-4444-555555555555}\TypeLib]
@="It's 100% done"

[HKEY_CLASSES_ROOT\CLSID\{99999999-0000-0000-0000-000000000000}]
@="Someone else"

[HKEY_CLASSES_ROOT\Test.Thing.1]
@="Thing Class"

[HKEY_CLASSES_ROOT\Test.Thing.1\CLSID]
@="{11111111-2222-3333-4444-555555555555}"
)");
}

TEST_F(RegistrarTest, UnregisteringRemovesWhatTheScriptNamesAndKeepsTheRest) {
    Write("CLSID\\{99999999-0000-0000-0000-000000000000}", nullptr, "Someone else");
    ASSERT_EQ(UpdateRegistryFromScript(kScript, {{"MODULE", "/opt/q/libthing.so"}}, true), S_OK);
    // A key the script does not name keeps its parent.
    Write("Test.Thing.1\\Extra", nullptr, "added by hand");
    ASSERT_EQ(UpdateRegistryFromScript(kScript, {{"MODULE", "/opt/q/libthing.so"}}, false), S_OK);
    // The class key goes with all it holds, and CLSID stays as NoRemove asks. Test.Thing.1 loses
    // only its CLSID subkey and keeps its default value beside the hand-made key.
    EXPECT_EQ(Contents(), R"(
[HKEY_CLASSES_ROOT\CLSID]

[HKEY_CLASSES_ROOT\CLSID\{99999999-0000-0000-0000-000000000000}]
@="Someone else"

[HKEY_CLASSES_ROOT\Test.Thing.1]
@="Thing Class"

[HKEY_CLASSES_ROOT\Test.Thing.1\Extra]
@="added by hand"
)");
    // Unregistering what is not there is no failure.
    EXPECT_EQ(UpdateRegistryFromScript(kScript, {{"MODULE", "x"}}, false), S_OK);
}

TEST_F(RegistrarTest, AMalformedScriptChangesNothingAndSaysWhere) {
    struct Case {
        const char* script;
        const char* why;
    };
    // Each reason names the line and the problem, except a script ending early, which has no line.
    // %HOME% fails because only the given map is used for substitution.
    const Case cases[] = {
        {"HKCR\n{\n A = s 'x'\n", "the script ends before a closing \"}\""},
        {"HKCR\n{\n A =\n}\n", "line 4: unsupported value type \"}\""},
        {"HKCU\n{\n}\n", "line 1: unknown root \"HKCU\""},
        {"HKCR\n{\n A = s 'unclosed\n}\n", "line 3: a quoted text is not closed"},
        {"HKCR\n{\n A = x 'y'\n}\n", "line 3: unsupported value type \"x\""},
        {"HKCR\n{\n A = d 'ten'\n}\n", "line 3: not a number: ten"},
        {"HKCR\n{\n A = s '%HOME%'\n}\n", "line 3: nothing given for %HOME%"},
        {"HKCR\n{\n val A = s 'b'\n}\n", "line 3: a value outside any key"},
        {"HKCR\n{\n 'A\\B'\n}\n", "line 3: not a key name: \"A\\B\""},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_EQ(UpdateRegistryFromScript(c.script, {}, true, &why), E_INVALIDARG) << c.script;
        EXPECT_EQ(why, std::string("malformed registration script: ") + c.why) << c.script;
    }
    // Checked after all cases: no case wrote anything, not even one whose error comes after a
    // valid key line, so the whole script is checked before any key is written.
    EXPECT_EQ(Contents(), "");
}

TEST_F(RegistrarTest, AStoreThatCannotBeWrittenIsAFailure) {
    // With the store read-only, the reason names the first key the script creates and the
    // registry's error number.
    store_->setWritable(false);
    std::string why;
    EXPECT_EQ(UpdateRegistryFromScript(kScript, {{"MODULE", "m"}}, true, &why), REGDB_E_WRITEREGDB);
    EXPECT_EQ(why, "cannot create Test.Thing.1 (registry error 5)");
}

constexpr MemberInfo kMembers[] = {{"Go", 1, DISPATCH_METHOD, 0, 0}};
constexpr InterfaceInfo kInterfaces[] = {
    {"IThing", MakeGuid("{11111111-2222-3333-4444-000000000001}"), "IThing Interface", kMembers},
};
// Version 1, 0 becomes the 1.0 key and the Version value. The interface key takes the interface's
// name, not its help string.
constexpr TypeLibraryInfo kLibrary{"THINGLib", MakeGuid("{11111111-2222-3333-4444-0000000000AA}"), 1, 0,
                                   "Thing 1.0 Type Library", kInterfaces, {}};

TEST_F(RegistrarTest, TypeLibraryKeysComeAndGo) {
    // The given path goes under 0\linux, and its folder becomes HELPDIR.
    ASSERT_EQ(RegisterTypeLibrary(kLibrary, "/opt/q/libthing.so"), S_OK);
    EXPECT_EQ(Contents(), R"(
[HKEY_CLASSES_ROOT\Interface]

[HKEY_CLASSES_ROOT\Interface\{11111111-2222-3333-4444-000000000001}]
@="IThing"

[HKEY_CLASSES_ROOT\Interface\{11111111-2222-3333-4444-000000000001}\ProxyStubClsid32]
@="{00020424-0000-0000-C000-000000000046}"

[HKEY_CLASSES_ROOT\Interface\{11111111-2222-3333-4444-000000000001}\TypeLib]
@="{11111111-2222-3333-4444-0000000000AA}"
"Version"="1.0"

[HKEY_CLASSES_ROOT\TypeLib]

[HKEY_CLASSES_ROOT\TypeLib\{11111111-2222-3333-4444-0000000000AA}]

[HKEY_CLASSES_ROOT\TypeLib\{11111111-2222-3333-4444-0000000000AA}\1.0]
@="Thing 1.0 Type Library"

[HKEY_CLASSES_ROOT\TypeLib\{11111111-2222-3333-4444-0000000000AA}\1.0\0]

[HKEY_CLASSES_ROOT\TypeLib\{11111111-2222-3333-4444-0000000000AA}\1.0\0\linux]
@="/opt/q/libthing.so"

[HKEY_CLASSES_ROOT\TypeLib\{11111111-2222-3333-4444-0000000000AA}\1.0\FLAGS]
@="0"

[HKEY_CLASSES_ROOT\TypeLib\{11111111-2222-3333-4444-0000000000AA}\1.0\HELPDIR]
@="/opt/q"
)");
    // Removes the library's and the interface's own keys but leaves the Interface and TypeLib
    // parents in place.
    ASSERT_EQ(UnregisterTypeLibrary(kLibrary), S_OK);
    EXPECT_EQ(Contents(), R"(
[HKEY_CLASSES_ROOT\Interface]

[HKEY_CLASSES_ROOT\TypeLib]
)");
}

} // namespace
} // namespace qv::com
