#pragma once
// The pixels of a 3-D rectangle, worked out once for every backend that
// draws one, so the frames of the SVG output and of the screen agree.

#include "platform/gdi/DeviceContext.h"

#include <array>

namespace qv::gdi {

struct FrameEdge {
    Rect rect;    // right and bottom exclusive; may be empty
    bool topLeft; // drawn in the top-left colour, else in the bottom-right one
};

// The edges of a width x height frame at (x, y), in drawing order: top and
// left stop one pixel short of the far corners, which belong to the right and
// bottom edges drawn after them. Only meaningful for width and height > 0;
// a frame one pixel wide or high has empty top-left edges.
constexpr std::array<FrameEdge, 4> ThreeDRectEdges(int x, int y, int width, int height) {
    return {{
        {{x, y, x + width - 1, y + 1}, true},
        {{x, y, x + 1, y + height - 1}, true},
        {{x + width - 1, y, x + width, y + height}, false},
        {{x, y + height - 1, x + width, y + height}, false},
    }};
}

} // namespace qv::gdi
