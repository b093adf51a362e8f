/*
 * Cuts text into the parts between separator matches, scanning left to right.
 */
#include "clavora/Split.h"

namespace qv::clavora {

std::vector<std::string> SplitText(std::string_view text, std::string_view separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    if (!separator.empty()) {
        for (std::size_t found; (found = text.find(separator, start)) != std::string_view::npos;) {
            parts.emplace_back(text.substr(start, found - start));
            start = found + separator.size();
        }
    }
    // The tail is added unless the text ended with a separator, and parts.empty() keeps one part
    // for empty text; for example, "a," gives just "a".
    if (start < text.size() || parts.empty()) parts.emplace_back(text.substr(start));
    return parts;
}

} // namespace qv::clavora
