#pragma once

// The registry file: plain text in the style of a registry export.
//
//   Quavolo Registry 1
//
//   [HKEY_LOCAL_MACHINE\SOFTWARE]
//
//   [HKEY_LOCAL_MACHINE\SOFTWARE\qv]
//   @="default text"
//   "PhoneStyle"=dword:0000000a
//   "Name"="say \"hi\" in C:\\music"
//
// The first line names the format and its version. Every key is a section, parents
// before children, siblings by name ignoring case, with a blank line before each.
// In quoted text, backslash escapes \\ \" \n \r \t and \xHH (HH two hex digits,
// not 00); the writer escapes every other control character as \xHH. The reader
// also accepts CRLF line ends, a UTF-8 byte order mark, blank lines, lines
// starting with ';', white space around lines and around '=', and dword values of
// one to eight hex digits. Anything else is an error.

#include <iosfwd>
#include <string>

#include "platform/registry/RegistryTree.h"

namespace qv::reg {

inline constexpr std::string_view kRegistryFileHeader = "Quavolo Registry 1";

void writeRegistry(std::ostream& out, const RegistryTree& tree);
std::string formatRegistry(const RegistryTree& tree);

// Reads a whole file into tree (replacing its contents). An empty input is an empty
// registry. A line that cannot be read is skipped (with the values under a key
// line that cannot be read), so one damaged line never costs the others. Then
// returns false, with tree holding every key and value that could be read and
// error a short description of the first bad line that starts with its number
// ("line 4: ..."), followed by " (and N more bad lines)" when there are more.
bool readRegistry(std::istream& in, RegistryTree& tree, std::string& error);
bool parseRegistry(std::string_view text, RegistryTree& tree, std::string& error);

}  // namespace qv::reg
