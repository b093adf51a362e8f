#pragma once
// Anything that can receive a window message: the main window, the views, or
// a stand-in in the command-line tool and the tests.

#include <cstdint>

namespace qv {

class MessageTarget {
public:
    virtual ~MessageTarget() = default;
    // Handles the message synchronously on the caller's thread and returns the
    // handler's result (0 when the message is not handled).
    virtual std::intptr_t handleMessage(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam) = 0;
};

// Sends to target, or does nothing and returns 0 when there is no target.
inline std::intptr_t SendMessage(MessageTarget* target, std::uint32_t msg, std::uintptr_t wParam = 0,
                                 std::intptr_t lParam = 0) {
    return target ? target->handleMessage(msg, wParam, lParam) : 0;
}

} // namespace qv
