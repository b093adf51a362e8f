#pragma once
// The editor's commands: for every command id of the menus, toolbars and
// pop-up menus, its menu text (with its mnemonic and, after a tab, its
// accelerator), its tool tip, its status-bar help line, the window that
// handles it and the rule that enables it. Menus, toolbars, the enabling pass
// and the tests all read this one table.

#include "views/CommandIds.h"

#include <span>
#include <string>
#include <string_view>

namespace qv::cmd {

// Who carries out a command once it is chosen. A command whose handler is
// kNone is listed (menus and toolbars show it) but stays disabled.
enum class Handler : unsigned char {
    kNone,     // nothing in the program carries it out yet
    kEditor,   // the note editor, when it is the active view
    kFrame,    // the main window
    kApp,      // the application object (framework commands)
    kDocument, // the document (Save)
};

// When a handled command is enabled.
enum class Rule : unsigned char {
    kAlways,
    kNotInSheet,     // not while the instruction sheet is shown
    kEditorActive,   // the note editor is the active view
    kChannelHasNotes, // not in sheet mode, and the channel's note count is not 0
    kImportedSpeed,  // the melody came from a MIDI file, and not in sheet mode
    kRecentFileListed, // the recent-file entry exists
    kCanUndo,        // a step to undo, not in sheet mode, not while playing
    kCanRedo,        // a step to redo, not in sheet mode, not while playing
    kMidiFileHeld,   // an imported MIDI file is held, not in sheet mode, not while playing
    kMelodyEditable, // not in sheet mode, not while playing
};

// One command, or a run of commands that differ only in a number
// (channels 1..16, note degrees, recent files, phone models).
struct Command {
    int first;
    int last;                   // == first for a single command
    std::string_view menuText;  // "&New\tCtrl+N"; for a run, the number is appended
    std::string_view toolTip;   // for a run, the number is appended
    std::string_view statusHelp;
    Handler handler;
    Rule rule;
};

// Said when a melody is too short for key presses, RTTTL or printing.
inline constexpr std::string_view kTooFewNotesText = "Too few notes! At least 4 notes are needed.";

// The command with this id, or nullptr.
const Command* FindCommand(int id);
std::span<const Command> AllCommands();

// A run's member number: for channels 1..16, for degrees 0..7, for recent
// files 1..4, for phone models the style index 0..19.
int NumberInRun(const Command& command, int id);

// The menu text without its accelerator ("&New"), the accelerator ("Ctrl+N",
// or "" for none), and the tool tip, with a run's number appended.
std::string MenuText(int id);
std::string Accelerator(int id);
std::string ToolTip(int id);
std::string StatusHelp(int id);

// The keys the note editor reads itself as they are typed (they are no
// shortcuts of the window). The Edit menu shows them: beside the command a
// key runs, or, for keys that run no command, as an entry that only informs.
struct EditorKey {
    int command;           // the command the key runs, or 0
    std::string_view keys; // as a menu shows them: "Ins", "0..7"
    std::string_view what; // the informing entry's text when command is 0
};
std::span<const EditorKey> EditorKeys();
// The key that runs this command in the note editor ("Ins"), or "".
std::string_view EditorKeyOf(int id);

constexpr int kRecentFileCount = 4;

} // namespace qv::cmd
