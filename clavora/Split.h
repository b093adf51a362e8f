#pragma once
// The text splitting behind the control's Split method. Standard C++ only.

#include <string>
#include <string_view>
#include <vector>

namespace qv::clavora {

// Cuts text at every occurrence of separator (compared byte for byte, case
// matters), left to right. Adjacent separators give empty parts; a trailing
// separator adds none; the result always holds at least one part (one empty
// part for empty text). An empty separator occurs nowhere: the result is the
// whole text as its one part.
std::vector<std::string> SplitText(std::string_view text, std::string_view separator);

} // namespace qv::clavora
