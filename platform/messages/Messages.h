#pragma once
// Window messages exchanged between the parts of Quavolo, and between the
// piano control and the editor. Numbers are relative to kWmUser, as the
// piano control and any other sender rely on them.

#include <cstdint>

namespace qv::msg {

constexpr std::uint32_t kWmUser = 0x400;

// a dialog bar to itself once it exists: run its data exchange.
constexpr std::uint32_t kInitDialogBar = kWmUser + 1;     // 0x401
// main window -> note editor. wParam 1: new melody, 0: rebuilt elsewhere.
constexpr std::uint32_t kReload = kWmUser + 100;          // 0x464
// document after loading, channel commands -> main window. wParam range start, lParam range end.
constexpr std::uint32_t kRange = kWmUser + 101;           // 0x465
// main window -> sheet view: convert and redraw the instruction sheet.
constexpr std::uint32_t kRefreshSheet = kWmUser + 105;    // 0x469
// to the editor: a piano key went down; to the main window: reset.
constexpr std::uint32_t kPianoKeyDown = kWmUser + 111;    // 0x46F
constexpr std::uint32_t kResetMelody = kPianoKeyDown;
// main window -> note editor. wParam piano key code, lParam note-value code.
constexpr std::uint32_t kPianoNote = kWmUser + 112;       // 0x470
// note editor -> main window: the melody changed, refresh the note count.
constexpr std::uint32_t kMelodyChanged = kWmUser + 120;   // 0x478
// Play command, stream callback -> main window. wParam 0 started, 1 ended.
constexpr std::uint32_t kPlayState = kWmUser + 125;       // 0x47D
// any part -> main window: start a new melody, as the New command does.
constexpr std::uint32_t kNewMelody = kWmUser + 140;       // 0x48C
// main window -> note editor. wParam number of the sounding note.
constexpr std::uint32_t kPlaybackFocus = kWmUser + 180;   // 0x4B4
// stream callback -> main window. wParam number of the sounding note.
constexpr std::uint32_t kPlaybackPosition = kWmUser + 201; // 0x4C9
// piano control -> every top-level window titled "...Quavolo...".
constexpr std::uint32_t kPianoKey = kWmUser + 300;        // 0x52C
// main window -> note editor: playback ended.
constexpr std::uint32_t kPlaybackEnded = kWmUser + 302;   // 0x52E

} // namespace qv::msg
