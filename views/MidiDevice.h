#pragma once
// The MIDI device dialog: lists the MIDI output devices in device-number order
// and stores the one chosen as the "MidiDevice" setting. Playback reads that
// setting when the main window is created, so a new choice is used from the
// next start of the program; the dialog says so.

#include <QDialog>

#include <vector>

class QLabel;
class QListWidget;

namespace qv {

class MidiDevice : public QDialog {
    Q_OBJECT
public:
    // Lists the devices and selects the stored one: the entry of that device
    // number, the last entry for the stored "none chosen" (-1), no entry when
    // no listed device has the number.
    explicit MidiDevice(QWidget* parent = nullptr);

    // OK: stores the selected entry's device number, or -1 when no entry is
    // selected, and closes. When the setting cannot be written the user is
    // told and the dialog stays open. Cancel (reject) writes nothing.
    void accept() override;

    // The device number the selected entry stands for, or -1 for none.
    int selectedDevice() const;

    QListWidget* deviceList() const { return list_; }

private:
    QListWidget* list_;
    QLabel* note_;
    std::vector<int> numbers_; // the device number of each list entry
};

} // namespace qv
