#pragma once
// Channels › Tracks…: the parts of the imported MIDI file (a track's notes on
// one channel) in a table, with the suggested melody selected. Listen plays
// the first kListenSeconds of the selected part's melody, as the import
// would build it, on the editor's output device and voice; Listen again,
// another selection or closing the dialog stops it. The chord rule says which
// of the notes struck together the import keeps. OK hands the choice to the
// caller, who imports it. User-interface thread only.

#include "formats/MidiImport.h"

#include <QDialog>

#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace qv {

class MfcMidiFile;

namespace sound {
class MelodyPlayer;
}

class TracksDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr double kListenSeconds = 8.0;

    // import and melody must outlive the dialog; the melody only lends its
    // output device, voice and view width to Listen.
    TracksDialog(const formats::MidiImport& import, const MfcMidiFile& melody, QWidget* parent = nullptr);
    ~TracksDialog() override;

    // The selected part with the chosen chord rule; nullopt when no row is selected.
    std::optional<formats::PartChoice> choice() const;
    // Whether Listen is sounding now.
    bool listening() const;

    // Stops Listen, then closes as QDialog::done does.
    void done(int result) override;

    QTableWidget* table() const { return table_; }
    QComboBox* chordCombo() const { return chord_; }
    QPushButton* listenButton() const { return listen_; }
    QLabel* suggestionLabel() const { return suggestion_; }

private:
    void fillTable();
    void onListen();
    void stopListening();

    const formats::MidiImport& import_;
    const MfcMidiFile& melody_;
    QTableWidget* table_;
    QComboBox* chord_;
    QPushButton* listen_;
    QPushButton* ok_ = nullptr;
    QLabel* suggestion_;
    // What Listen plays, and its player (which reports to nobody).
    std::unique_ptr<MfcMidiFile> sample_;
    std::unique_ptr<sound::MelodyPlayer> player_;
};

} // namespace qv
