#pragma once
// Command ids of the menus, toolbars and pop-up menus. They are kept as the
// ids of the editor's actions so routing, enabling and check marks follow
// them; the piano control, the views and the frame all name commands by them.

namespace qv::cmd {

// Framework commands.
constexpr int kNew = 57600;
constexpr int kOpen = 57601;
constexpr int kSave = 57603;
constexpr int kPrint = 57607;
constexpr int kPrintDirect = 57608;
constexpr int kPrintPreview = 57609;
constexpr int kPrintSetup = 57606;
constexpr int kRecentFile = 57616; // first of the recent-file entries
constexpr int kExit = 57665;
constexpr int kUndo = 57643;
constexpr int kRedo = 57644;
constexpr int kAbout = 57664;
constexpr int kHelp = 57667;

// Channels 1..16: kChannel1 + channel - 1.
constexpr int kChannel1 = 32779;
constexpr int kChannel16 = 32794;

constexpr int kPhoneStyleButton = 32795; // "Mobile phone style" drop-down (toolbar only)

// Note values and octaves (the note editor).
constexpr int kWholeNote = 32796;
constexpr int kHalfNote = 32797;
constexpr int kQuarterNote = 32798;
constexpr int kEighthNote = 32799;
constexpr int kSixteenthNote = 32800;
constexpr int kThirtySecondNote = 32801;
constexpr int kDottedNote = 32802;
constexpr int kOctaveUp = 32803;
constexpr int kOctaveDown = 32804;
constexpr int kOctaveDefault = 32805;
// Degrees 0..7: kDegree0 + degree.
constexpr int kDegree0 = 32806;
constexpr int kDegree7 = 32813;
constexpr int kSharp = 32814;
constexpr int kFlat = 32815;
constexpr int kInsertNote = 32816;
constexpr int kDeleteNote = 32817;

constexpr int kExportKeyPresses = 32830;
// Phone styles 0..19: kFirstPhoneStyle + style.
constexpr int kFirstPhoneStyle = 32855;
constexpr int kLastPhoneStyle = 32874;

constexpr int kSpeedCombo = 32877;
constexpr int kExportRtttl = 32917;
constexpr int kSaveAs = 32921;
constexpr int kImportRtttl = 32936;
constexpr int kMidiDevice = 32940;
constexpr int kImportMidi = 32943;
constexpr int kVoiceLabel = 32945;
constexpr int kVoiceCombo = 32946;
constexpr int kPlay = 32948;
constexpr int kStop = 32949;

// Commands of our own, numbered clear of the ones above.
constexpr int kExportAudio = 32960; // Export › Audio ring tone…
constexpr int kTracks = 32961;      // Channels › Tracks…
constexpr int kTranspose = 32962;   // Edit › Transpose…
constexpr int kFitToTarget = 32963; // Edit › Fit to target
constexpr int kAutoAdvance = 32964; // Setting › Move to the next note after typing

} // namespace qv::cmd
