/*
 * Checks the automation helpers: GUIDs to and from braced text, HRESULT descriptions, and
 * member-id lookup by name in a constant interface table. It also resolves an Invoke call against
 * that table and coerces Variant arguments. kMembers and kInterface are shared by both Dispatch
 * tests, so changing an entry's id, kind or counts changes what both expect.
 */
#include "platform/com/Dispatch.h"

#include <gtest/gtest.h>

#include <array>

namespace qv::com {
namespace {

// MakeGuid runs in a constexpr, so it must parse at compile time. GuidText prints upper-case hex,
// so the round trip compares the parsed value, not the lower-case source text.
TEST(Guid, TextRoundTripsAndMalformedTextIsRefused) {
    constexpr GUID clavora = MakeGuid("{1ec30c2d-74c5-4888-baab-1efa02988740}");
    EXPECT_EQ(clavora.data1, 0x1EC30C2Du);
    EXPECT_EQ(clavora.data2, 0x74C5);
    EXPECT_EQ(clavora.data3, 0x4888);
    EXPECT_EQ(clavora.data4[0], 0xBA);
    EXPECT_EQ(clavora.data4[7], 0x40);
    EXPECT_EQ(GuidText(clavora), "{1EC30C2D-74C5-4888-BAAB-1EFA02988740}");
    EXPECT_EQ(ParseGuid(GuidText(clavora)), clavora);

    // Each bad text breaks one rule: empty, no braces, one digit short, a wrong separator, a
    // non-hex digit, a leading space. ParseGuid trims nothing and takes no partial match.
    for (const char* bad : {"", "1EC30C2D-74C5-4888-BAAB-1EFA02988740", "{1EC30C2D-74C5-4888-BAAB-1EFA0298874}",
                            "{1EC30C2D-74C5-4888-BAAB_1EFA02988740}", "{1EC30C2D-74C5-4888-BAAB-1EFA0298874G}",
                            " {1EC30C2D-74C5-4888-BAAB-1EFA02988740}"})
        EXPECT_FALSE(ParseGuid(bad)) << bad;
}

TEST(HResultText, GivesTheCodeAndItsMeaning) {
    // A known code gets its meaning in parentheses after the eight-digit hex; an unknown one,
    // built with Code, gives the hex alone.
    EXPECT_EQ(HResultText(REGDB_E_CLASSNOTREG), "0x80040154 (the class is not registered)");
    EXPECT_EQ(HResultText(Code(0x8123ABCD)), "0x8123ABCD");
}

// The last two fields are a member's argument count and how many of those are optional: Split
// takes 2 with 1 optional, so 1 or 2 pass and 0 or 3 fail. AddStyle appears twice with one id, so
// resolution must choose by kind, not by id alone.
constexpr MemberInfo kMembers[] = {
    {"Split", 0x60030004, DISPATCH_METHOD, 2, 1},
    {"AddStyle", 0x68030001, DISPATCH_PROPERTYGET, 0, 0},
    {"AddStyle", 0x68030001, DISPATCH_PROPERTYPUT, 1, 0},
};
constexpr InterfaceInfo kInterface{"_Test", MakeGuid("{4A33FF23-46B7-11D7-B33E-444553540000}"), "", kMembers};

TEST(Dispatch, NamesAreFoundRegardlessOfCase) {
    const std::array<std::string, 3> names{"split", "ADDSTYLE", "Nothing"};
    DISPID ids[3];
    // One unknown name makes the whole call return DISP_E_UNKNOWNNAME. The ids still come back for
    // the names found, matched regardless of case, and DISPID_UNKNOWN for the rest.
    EXPECT_EQ(IdsOfNames(kInterface, names, ids), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(ids[0], 0x60030004);
    EXPECT_EQ(ids[1], 0x68030001);
    EXPECT_EQ(ids[2], DISPID_UNKNOWN);
}

TEST(Dispatch, InvokeChecksKindAndArgumentCount) {
    struct Case {
        const char* what;
        DISPID id;
        std::uint16_t flags;
        std::size_t args;
        HRESULT error;
        std::uint16_t kind;  // of the member resolved
        // The argument count after ResolveInvoke has padded any optional arguments left out.
        std::size_t argsAfter;
    };
    const Case cases[] = {
        {"method with its optional argument left out", 0x60030004, DISPATCH_METHOD, 1, S_OK, DISPATCH_METHOD, 2},
        {"method with both", 0x60030004, DISPATCH_METHOD, 2, S_OK, DISPATCH_METHOD, 2},
        {"method without its required argument", 0x60030004, DISPATCH_METHOD, 0, DISP_E_BADPARAMCOUNT, 0, 0},
        {"method with one too many", 0x60030004, DISPATCH_METHOD, 3, DISP_E_BADPARAMCOUNT, 0, 3},
        {"property get", 0x68030001, DISPATCH_PROPERTYGET, 0, S_OK, DISPATCH_PROPERTYGET, 0},
        {"property get asked as a method", 0x68030001, DISPATCH_METHOD, 0, S_OK, DISPATCH_PROPERTYGET, 0},
        {"property put", 0x68030001, DISPATCH_PROPERTYPUT, 1, S_OK, DISPATCH_PROPERTYPUT, 1},
        {"property put without its value", 0x68030001, DISPATCH_PROPERTYPUT, 0, DISP_E_BADPARAMCOUNT, 0, 0},
        {"put on a method", 0x60030004, DISPATCH_PROPERTYPUT, 1, DISP_E_MEMBERNOTFOUND, 0, 1},
        {"unknown id", 7, DISPATCH_METHOD, 0, DISP_E_MEMBERNOTFOUND, 0, 0},
    };
    for (const Case& c : cases) {
        // Each case starts with c.args text arguments. error starts as E_FAIL, so a call that
        // never sets it fails the check.
        DispParams params{std::vector<Variant>(c.args, Variant::Text("a b"))};
        HRESULT error = E_FAIL;
        const MemberInfo* m = ResolveInvoke(kInterface, c.id, c.flags, params, &error);
        EXPECT_EQ(error, c.error) << c.what;
        // A failed resolution returns null, read here as kind 0. The property-get-as-method case
        // shows DISPATCH_METHOD may resolve to a property get.
        EXPECT_EQ(m ? m->kind : 0, c.kind) << c.what;
        EXPECT_EQ(params.args.size(), c.argsAfter) << c.what;
        // Padding happens only when fewer arguments came than the member takes, and each added one
        // is a Missing variant.
        if (m && c.args < c.argsAfter) {
            EXPECT_TRUE(params.args.back().isMissing()) << c.what;
        }
    }
}

// -1 converts to true, while text such as "true" is not read as a bool. An integer becomes its
// decimal text, and a Missing variant converts to nothing.
TEST(Variant, ArgumentsCoerceAsAutomationDoes) {
    bool b = false;
    EXPECT_EQ(ToBool(Variant::Int(-1), b), S_OK);
    EXPECT_TRUE(b);
    EXPECT_EQ(ToBool(Variant::Bool(false), b), S_OK);
    EXPECT_FALSE(b);
    EXPECT_EQ(ToBool(Variant::Text("true"), b), DISP_E_TYPEMISMATCH);
    std::string text;
    EXPECT_EQ(ToText(Variant::Int(42), text), S_OK);
    EXPECT_EQ(text, "42");
    EXPECT_EQ(ToText(Variant::Missing(), text), DISP_E_TYPEMISMATCH);
}

} // namespace
} // namespace qv::com
