/*
 * Holds the command table as a constexpr array. Each entry gives an id range (first equals last
 * for a single command), a menu text with an optional accelerator after a tab, a tool tip, a
 * status-bar help text, the handler and the enabling rule. FindCommand maps an id to the entry
 * whose range holds it. MenuText, Accelerator, ToolTip and StatusHelp derive their texts from that
 * entry and number the members of a run, so a run of channels, recent files, degrees or phone
 * styles needs only one entry. A second table lists the note editor's keys for display.
 */
#include "app/Commands.h"

#include "phones/PhoneStyles.h"

#include <algorithm>

namespace qv::cmd {
namespace {

using H = Handler;
using R = Rule;

// FindCommand returns the first entry whose inclusive range contains an id, so an id inside two
// ranges gets the earlier entry. Runs with an empty menu text get their labels elsewhere: degrees
// from their number, phone styles from the phone style list.
constexpr Command kCommands[] = {
    // File
    {kNew, kNew, "&New\tCtrl+N", "New", "Start a new, empty melody", H::kFrame, R::kNotInSheet},
    {kOpen, kOpen, "&Open...\tCtrl+O", "Open", "Open a melody document", H::kApp, R::kNotInSheet},
    {kSave, kSave, "&Save\tCtrl+S", "Save", "Save the melody as a document", H::kDocument, R::kNotInSheet},
    {kSaveAs, kSaveAs, "Save &As...", "Save As",
     "Write the melody as a MIDI file, or its key presses as a text file", H::kFrame, R::kAlways},
    {kImportMidi, kImportMidi, "Import MIDI", "Import MIDI", "Take the melody from a channel of a MIDI file",
     H::kFrame, R::kNotInSheet},
    {kImportRtttl, kImportRtttl, "Import RTTTL", "Import RTTTL", "Read a ring tone pasted as RTTTL text",
     H::kFrame, R::kNotInSheet},
    {kPrint, kPrint, "&Print...\tCtrl+P", "Print", "Print the instruction sheet", H::kFrame, R::kAlways},
    {kPrintDirect, kPrintDirect, "Print", "Print", "Print the instruction sheet without asking", H::kFrame,
     R::kAlways},
    {kPrintPreview, kPrintPreview, "Print Pre&view", "Print Preview", "Show the printed pages", H::kFrame,
     R::kAlways},
    {kPrintSetup, kPrintSetup, "P&rint Setup...", "Print Setup", "Choose a printer and its options", H::kFrame,
     R::kAlways},
    {kRecentFile, kRecentFile + kRecentFileCount - 1, "Recent File", "Open", "Open this document", H::kApp,
     R::kRecentFileListed},
    {kExit, kExit, "E&xit", "Exit", "Quit Quavolo (you are asked to save changes)", H::kApp, R::kAlways},

    // Edit
    {kUndo, kUndo, "&Undo\tCtrl+Z", "Undo", "Take back the last change of the melody", H::kFrame, R::kCanUndo},
    {kRedo, kRedo, "&Redo\tCtrl+Y", "Redo", "Make the change taken back again", H::kFrame, R::kCanRedo},
    {kTranspose, kTranspose, "Transpose…", "Transpose", "Move every note of the melody up or down by semitones",
     H::kFrame, R::kMelodyEditable},
    {kFitToTarget, kFitToTarget, "Fit to target", "Fit to target",
     "Transpose the melody so that every note lies within reach of the Check panel's phone or player", H::kFrame,
     R::kMelodyEditable},

    // The note editor's commands
    {kInsertNote, kInsertNote, "Insert Note", "Insert", "Insert a rest after the cursor note", H::kEditor,
     R::kEditorActive},
    {kDeleteNote, kDeleteNote, "Delete Note", "Delete", "Delete the cursor note", H::kEditor, R::kEditorActive},
    {kWholeNote, kWholeNote, "Whole Note", "Whole note", "Give the notes you enter a whole-note value",
     H::kEditor, R::kEditorActive},
    {kHalfNote, kHalfNote, "Half Note", "Half note", "Give the notes you enter a half-note value", H::kEditor,
     R::kEditorActive},
    {kQuarterNote, kQuarterNote, "Quarter Note", "Quarter note", "Give the notes you enter a quarter-note value",
     H::kEditor, R::kEditorActive},
    {kEighthNote, kEighthNote, "Eighth Note", "Eighth note", "Give the notes you enter an eighth-note value",
     H::kEditor, R::kEditorActive},
    {kSixteenthNote, kSixteenthNote, "Sixteenth Note", "Sixteenth note",
     "Give the notes you enter a sixteenth-note value", H::kEditor, R::kEditorActive},
    {kThirtySecondNote, kThirtySecondNote, "Thirty-second Note", "Thirty-second note",
     "Give the notes you enter a thirty-second-note value", H::kEditor, R::kEditorActive},
    {kDottedNote, kDottedNote, "Dotted Note", "Dotted note", "Make the note value half as long again",
     H::kEditor, R::kEditorActive},
    {kOctaveUp, kOctaveUp, "raise up an octave", "Octave up", "Put the notes you enter an octave higher",
     H::kEditor, R::kEditorActive},
    {kOctaveDown, kOctaveDown, "low down an octave", "Octave down", "Put the notes you enter an octave lower",
     H::kEditor, R::kEditorActive},
    {kOctaveDefault, kOctaveDefault, "Default octave", "Default octave",
     "Put the notes you enter back in the melody's own octave", H::kEditor, R::kEditorActive},
    {kDegree0, kDegree7, "", "Degree ", "Make the cursor note this degree of the scale (0 is a rest)",
     H::kEditor, R::kEditorActive},
    {kSharp, kSharp, "#", "Sharp", "Raise the cursor note a semitone", H::kEditor, R::kEditorActive},
    {kFlat, kFlat, "b", "Remove the sharp", "Take the sharp away from the cursor note", H::kEditor, R::kEditorActive},

    // Channels
    {kChannel1, kChannel16, "Channel ", "Channel ", "Take the melody from this channel of the imported MIDI file",
     H::kFrame, R::kChannelHasNotes},
    {kTracks, kTracks, "Tracks…", "Tracks",
     "Choose the track and channel of the imported MIDI file that hold the melody, listening to each", H::kFrame,
     R::kMidiFileHeld},

    // Export
    {kPhoneStyleButton, kPhoneStyleButton, "Mobile phone style", "Mobile phone style",
     "Choose the phone model the key presses are for", H::kFrame, R::kNotInSheet},
    {kFirstPhoneStyle, kLastPhoneStyle, "", "", "Show the key presses for this phone model", H::kFrame,
     R::kAlways},
    {kExportKeyPresses, kExportKeyPresses, "Export key-press sequence", "Export key-press sequence",
     "Show the key presses for the chosen phone, or go back to the notes", H::kFrame, R::kAlways},
    {kExportRtttl, kExportRtttl, "Export RTTTL", "Export RTTTL", "Show the melody as RTTTL text to copy",
     H::kFrame, R::kNotInSheet},
    {kExportAudio, kExportAudio, "Audio ring tone…", "Audio ring tone",
     "Save the melody as it plays as an audio file for a phone: WAV, FLAC, Ogg Vorbis, Opus or MP3", H::kFrame,
     R::kAlways},

    // Tempo, voice and player
    {kSpeedCombo, kSpeedCombo, "", "Speed", "Play an imported melody at half speed or at its own speed",
     H::kFrame, R::kImportedSpeed},
    {kVoiceCombo, kVoiceCombo, "", "Voice", "Choose the instrument the melody is played with", H::kFrame,
     R::kAlways},
    {kPlay, kPlay, "Play", "Play", "Play the melody", H::kFrame, R::kAlways},
    {kStop, kStop, "Stop", "Stop", "Stop playing", H::kFrame, R::kAlways},
    {kMidiDevice, kMidiDevice, "MIDI device setting", "MIDI device setting",
     "Choose the MIDI output device the melody is played on", H::kFrame, R::kAlways},
    {kAutoAdvance, kAutoAdvance, "Move to the next note after typing", "Move to the next note after typing",
     "After each digit typed, move the cursor on to the next note, so a tune can be typed as a run of digits",
     H::kFrame, R::kAlways},

    // Help
    {kHelp, kHelp, "help F1\tF1", "Help", "Show help", H::kApp, R::kAlways},
    {kAbout, kAbout, "&About Quavolo", "About", "Show the program's name and version", H::kApp, R::kAlways},
};

// Entries with command 0 are keys without a command of their own. They are listed by EditorKeys
// but never returned by EditorKeyOf.
constexpr EditorKey kEditorKeys[] = {
    {kInsertNote, "Ins", ""},
    {kDeleteNote, "Del", ""},
    {0, "0..7", "Change the cursor note (0 is a rest)"},
    {0, "Left", "Previous note"},
    {0, "Right", "Next note, or room for a new one"},
};

// Cuts at the first tab. With no tab, find gives npos and substr keeps the whole text.
std::string_view BeforeTab(std::string_view text) { return text.substr(0, text.find('\t')); }

} // namespace

std::span<const Command> AllCommands() { return kCommands; }

std::span<const EditorKey> EditorKeys() { return kEditorKeys; }

std::string_view EditorKeyOf(int id) {
    for (const EditorKey& key : kEditorKeys)
        if (key.command != 0 && key.command == id) return key.keys;
    return {};
}

const Command* FindCommand(int id) {
    const auto it =
        std::find_if(std::begin(kCommands), std::end(kCommands), [id](const Command& c) { return id >= c.first && id <= c.last; });
    return it == std::end(kCommands) ? nullptr : &*it;
}

int NumberInRun(const Command& command, int id) {
    const int offset = id - command.first;
    // Channels and recent files count from 1 for the user. Other runs count from 0, matching
    // degree 0 being a rest. Example: kChannel1 + 2 gives 3, while kDegree0 + 2 gives 2.
    switch (command.first) {
    case kChannel1:
    case kRecentFile:
        return offset + 1;
    default:
        return offset;
    }
}

std::string MenuText(int id) {
    const Command* command = FindCommand(id);
    if (!command) return {};
    // Phone-style labels come from the phone style list, indexed from kFirstPhoneStyle, because
    // the table's menu text for that run is empty.
    if (id >= kFirstPhoneStyle && id <= kLastPhoneStyle)
        return std::string(phones::AllPhoneStyles()[std::size_t(id - kFirstPhoneStyle)].menuLabel);
    // A degree's menu text is just its number, e.g. "5" for kDegree0 + 5.
    if (command->first == kDegree0) return std::to_string(id - kDegree0);
    std::string text(BeforeTab(command->menuText));
    // Example: kChannel1 + 9 gives "Channel 10". The accelerator is already dropped by BeforeTab,
    // and recent files keep the plain "Recent File".
    if (command->first == kChannel1) text += std::to_string(NumberInRun(*command, id));
    return text;
}

std::string Accelerator(int id) {
    const Command* command = FindCommand(id);
    if (!command) return {};
    const auto tab = command->menuText.find('\t');
    // Example: "&Open...\tCtrl+O" gives "Ctrl+O". Entries without a tab, and unknown ids, give an
    // empty string.
    return tab == std::string_view::npos ? std::string() : std::string(command->menuText.substr(tab + 1));
}

std::string ToolTip(int id) {
    const Command* command = FindCommand(id);
    if (!command) return {};
    if (id >= kFirstPhoneStyle && id <= kLastPhoneStyle)
        return std::string(phones::AllPhoneStyles()[std::size_t(id - kFirstPhoneStyle)].popupLabel);
    std::string tip(command->toolTip);
    // Example: kDegree0 + 3 gives "Degree 3" and kChannel1 gives "Channel 1". Recent files keep
    // the plain "Open".
    if (command->first == kChannel1 || command->first == kDegree0) tip += std::to_string(NumberInRun(*command, id));
    return tip;
}

std::string StatusHelp(int id) {
    const Command* command = FindCommand(id);
    // Unknown ids give an empty string, and every member of a run shares one status text.
    return command ? std::string(command->statusHelp) : std::string();
}

} // namespace qv::cmd
