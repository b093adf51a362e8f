/*
 * Checks the text form of a registry tree: formatRegistry writes it, and parseRegistry and
 * readRegistry read it back into a RegistryTree. The number and text helpers build values. put
 * files a value under its folded name in a key created on demand, the way the reader keys them, so
 * trees built here compare equal to parsed ones. The tests cover exact output order and escaping,
 * byte-for-byte round trips, tolerance of hand edits, empty input, and line-numbered errors where
 * a bad line costs only itself.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "platform/registry/RegistryFormat.h"

namespace qv::reg {
namespace {

RegValue number(std::string name, uint32_t value) { return {std::move(name), REG_DWORD, value, {}}; }
RegValue text(std::string name, std::string value) { return {std::move(name), REG_SZ, 0, std::move(value)}; }

void put(RegistryTree& tree, const std::string& path, RegValue value) {
    // Values are keyed by foldName of their name, so "PhoneStyle" and "phonestyle" share one slot.
    // create also makes the missing parents, which then appear in the output.
    tree.create(path).values[foldName(value.name)] = std::move(value);
}

TEST(RegistryFormat, WritesKeysInOrderWithEscapedTextAndReadsThemBack) {
    RegistryTree tree;
    put(tree, "HKEY_LOCAL_MACHINE\\SOFTWARE\\qv", number("PhoneStyle", 10));
    put(tree, "HKEY_LOCAL_MACHINE\\SOFTWARE\\qv", text("", "default"));
    put(tree, "HKEY_LOCAL_MACHINE\\SOFTWARE\\qv", text("Name", "say \"hi\" in C:\\music"));
    put(tree, "HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvane", number("MidiDevice", 0xffffffff));
    put(tree, "HKEY_CLASSES_ROOT\\CLSID\\{1}\\InprocServer32", text("", "/usr/lib/quavolo/libsonette.so"));
    tree.create("HKEY_LOCAL_MACHINE\\SOFTWARE\\Empty");

    // Keys come out sorted, each parent before its children, and even parents without values get a
    // header. Within a key the default value @ comes first, DWORDs are written as eight hex
    // digits, and quotes and backslashes in text are escaped.
    const std::string expected =
        "Quavolo Registry 1\n"
        "\n[HKEY_CLASSES_ROOT\\CLSID]\n"
        "\n[HKEY_CLASSES_ROOT\\CLSID\\{1}]\n"
        "\n[HKEY_CLASSES_ROOT\\CLSID\\{1}\\InprocServer32]\n"
        "@=\"/usr/lib/quavolo/libsonette.so\"\n"
        "\n[HKEY_LOCAL_MACHINE\\SOFTWARE]\n"
        "\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Empty]\n"
        "\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvane]\n"
        "\"MidiDevice\"=dword:ffffffff\n"
        "\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\qv]\n"
        "@=\"default\"\n"
        "\"Name\"=\"say \\\"hi\\\" in C:\\\\music\"\n"
        "\"PhoneStyle\"=dword:0000000a\n";
    EXPECT_EQ(formatRegistry(tree), expected);

    RegistryTree read;
    std::string error;
    std::istringstream in(expected);
    ASSERT_TRUE(readRegistry(in, read, error)) << error;
    // Reading the written text gives back the same tree, parents included.
    EXPECT_EQ(read, tree);
}

TEST(RegistryFormat, EveryByteOfNamesAndTextSurvivesARoundTrip) {
    std::string everyByte;
    // Holds bytes 1 to 255. Zero is left out because text ends at its first zero.
    for (int c = 1; c < 256; ++c) everyByte += static_cast<char>(c);
    RegistryTree tree;
    // The key name holds brackets, quotes and a two-byte UTF-8 sequence, while the value name and
    // its text hold every byte.
    put(tree, "HKEY_LOCAL_MACHINE\\odd ]key[ \"x\"\\caf\xc3\xa9", text(everyByte, everyByte));
    // A name made of a backslash and a quote, and text ending in a backslash, check that escapes
    // never swallow the closing quote.
    put(tree, "HKEY_LOCAL_MACHINE\\odd ]key[ \"x\"", text("\\\"", "trailing backslash\\"));

    const std::string written = formatRegistry(tree);
    RegistryTree read;
    std::string error;
    ASSERT_TRUE(parseRegistry(written, read, error)) << error;
    EXPECT_EQ(read, tree);
    // Control characters never reach the file raw: one line per key or value.
    const auto raw = std::find_if(written.begin(), written.end(),
                                  [](char c) { return c != '\n' && static_cast<unsigned char>(c) < 0x20; });
    EXPECT_EQ(raw, written.end()) << "raw control character " << int(*raw);
}

TEST(RegistryFormat, ReaderAcceptsHandEditedFiles) {
    // The reader accepts a byte order mark, CRLF line ends, a comment line, blank lines, padded
    // brackets, a lowercase root, spaces around '=', an uppercase DWORD tag and unpadded hex.
    const std::string edited =
        "\xEF\xBB\xBFQuavolo Registry 1\r\n"
        "; settings of the editor\r\n"
        "\r\n"
        "  [hkey_local_machine\\SOFTWARE\\qv]  \r\n"
        "\"PhoneStyle\" = dword:A\r\n"
        "\"phonestyle\"=DWORD:3\r\n"
        "@ = \"x\"\r\n";
    RegistryTree tree;
    std::string error;
    ASSERT_TRUE(parseRegistry(edited, tree, error)) << error;

    // The root takes its stored spelling, missing parents are created, and the
    // later of two values differing only in case wins.
    ASSERT_NE(tree.find("HKEY_LOCAL_MACHINE\\software"), nullptr);
    const RegKeyNode* key = tree.find("HKEY_LOCAL_MACHINE\\SOFTWARE\\QV");
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->path, "HKEY_LOCAL_MACHINE\\SOFTWARE\\qv");
    ASSERT_EQ(key->values.size(), 2u);
    // The lookup uses the folded name, here all upper case. The stored name takes the later
    // spelling, and 3 replaced the earlier A.
    EXPECT_EQ(key->values.at("PHONESTYLE"), number("phonestyle", 3));
    // The default value is stored under the empty name.
    EXPECT_EQ(key->values.at(""), text("", "x"));
}

TEST(RegistryFormat, EmptyInputIsAnEmptyRegistry) {
    RegistryTree tree;
    put(tree, "HKEY_LOCAL_MACHINE\\stale", number("x", 1));
    std::string error;
    // Parsing replaces the tree rather than merging into it, so the stale key is gone.
    ASSERT_TRUE(parseRegistry("", tree, error));
    EXPECT_EQ(tree, RegistryTree());
}

TEST(RegistryFormat, DamagedInputIsRejectedWithItsLine) {
    const std::string header = "Quavolo Registry 1\n";
    const struct {
        std::string input;
        std::string error;
    } cases[] = {
        {"REGEDIT4\n[HKEY_LOCAL_MACHINE\\a]\n", "line 1: not a \"Quavolo Registry 1\" file"},
        {"Quavolo Registry 2\n", "line 1: not a"},
        {header + "\"a\"=dword:1\n", "line 2: value outside a key"},
        {header + "[HKEY_CURRENT_USER\\a]\n", "line 2: unknown root \"HKEY_CURRENT_USER\""},
        {header + "[HKEY_LOCAL_MACHINE\\a\\\\b]\n", "line 2: malformed key path"},
        {header + "[HKEY_LOCAL_MACHINE\\a\\]\n", "line 2: malformed key path"},
        {header + "[]\n", "line 2: malformed key path"},
        {header + "[HKEY_LOCAL_MACHINE\\a\n", "line 2: expected ']'"},
        {header + "\n[HKEY_LOCAL_MACHINE\\a]\n\"x\"=\"open\n", "line 4: unterminated string"},
        {header + "[HKEY_LOCAL_MACHINE\\a]\n\"x\"=\"\\q\"\n", "line 3: unknown escape \\q"},
        {header + "[HKEY_LOCAL_MACHINE\\a]\n\"x\"=\"\\x00\"\n", "line 3: bad \\x escape"},
        {header + "[HKEY_LOCAL_MACHINE\\a]\n\"x\"=\"\\x4\"\n", "line 3: bad \\x escape"},
        {header + "[HKEY_LOCAL_MACHINE\\a]\n\"x\"=dword:123456789\n", "line 3: a dword needs"},
        {header + "[HKEY_LOCAL_MACHINE\\a]\n\"x\"=dword:\n", "line 3: a dword needs"},
        {header + "[HKEY_LOCAL_MACHINE\\a]\n\"x\"=dword:12g4\n", "line 3: a dword needs"},
        {header + "[HKEY_LOCAL_MACHINE\\a]\n\"x\"=hex:01,02\n", "line 3: unknown value type"},
        {header + "[HKEY_LOCAL_MACHINE\\a]\n\"x\"=\"a\" junk\n", "line 3: unexpected text"},
        {header + "[HKEY_LOCAL_MACHINE\\a]\n\"x\"\n", "line 3: expected '='"},
        {header + "[HKEY_LOCAL_MACHINE\\a]\nx=1\n", "line 3: unrecognised line"},
    };
    // Each case is parsed into a fresh tree. The error only has to start with the expected text
    // (rfind at position 0), so longer messages still match. Nine hex digits, no digits and a
    // non-hex digit are each refused as a DWORD.
    for (const auto& c : cases) {
        RegistryTree tree;
        std::string error;
        EXPECT_FALSE(parseRegistry(c.input, tree, error)) << c.input;
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.input << "\ngave: " << error;
        // Whatever keys were made before the failure, none of them may hold a value.
        for (const auto& [sortKey, key] : tree.keys()) EXPECT_TRUE(key.values.empty()) << c.input;
    }
}

// A bad line costs only itself (and the values under a key line that cannot
// be read); everything else in the file is still read.
TEST(RegistryFormat, DamagedLinesCostOnlyThemselves) {
    const std::string text = "Quavolo Registry 1\n"
                             "[HKEY_LOCAL_MACHINE\\SOFTWARE\\qv]\n"
                             "\"PhoneStyle\"=dword:0000000a\n"
                             "\"Broken\"=\"\\q\"\n"
                             "\"MidiDevice\"=dword:00000002\n"
                             "[HKEY_NOWHERE\\x]\n"
                             "\"Lost\"=dword:1\n"
                             "[HKEY_CLASSES_ROOT\\Piano.Clavora]\n"
                             "@=\"Clavora\"\n";
    RegistryTree tree;
    std::string error;
    EXPECT_FALSE(parseRegistry(text, tree, error));
    // The first bad line is named and the others are counted; the value lost under the unknown
    // root does not count as a bad line of its own.
    EXPECT_EQ(error, "line 4: unknown escape \\q (and 1 more bad line)");
    const RegKeyNode* qv = tree.find("HKEY_LOCAL_MACHINE\\SOFTWARE\\qv");
    ASSERT_NE(qv, nullptr);
    // Broken is absent, and the two good values around it remain.
    EXPECT_EQ(qv->values.size(), 2u);
    EXPECT_EQ(qv->values.at(foldName("PhoneStyle")).number, 10u);
    EXPECT_EQ(qv->values.at(foldName("MidiDevice")).number, 2u);
    const RegKeyNode* clavora = tree.find("HKEY_CLASSES_ROOT\\Piano.Clavora");
    ASSERT_NE(clavora, nullptr);
    EXPECT_EQ(clavora->values.size(), 1u);
}

}  // namespace
}  // namespace qv::reg
