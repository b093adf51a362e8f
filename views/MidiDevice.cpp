/*
 * Fills a single-selection list with the named MIDI output devices, keeping numbers_ parallel to
 * the rows so that each row maps back to its device number. The stored device is preselected. OK
 * or a double-click stores the selection and closes the dialog, unless storing fails.
 */
#include "views/MidiDevice.h"

#include "settings/Settings.h"
#include "platform/messages/MessageBox.h"
#include "platform/midi/MidiDevices.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace qv {

MidiDevice::MidiDevice(QWidget* parent)
    : QDialog(parent), list_(new QListWidget(this)), note_(new QLabel(this)) {
    setWindowTitle(QStringLiteral("MIDI device setting"));

    list_->setObjectName(QStringLiteral("deviceList"));
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A device without a readable name is left out; the others keep their
    // numbers, so the entry chosen is the device that plays.
    for (const midi::MidiDeviceInfo& device : midi::ListOutputDevices()) {
        if (device.name.empty()) continue;
        list_->addItem(QString::fromStdString(device.name));
        numbers_.push_back(device.number);
    }

    const int stored = LoadMidiDevice();
    int row = -1;
    if (stored == kNoMidiDevice) {
        // With no device stored the last row is chosen; on an empty list that is row -1, and the
        // selection is cleared.
        row = list_->count() - 1;
    } else {
        for (std::size_t i = 0; i < numbers_.size(); ++i)
            if (numbers_[i] == stored) row = int(i);
    }
    if (row >= 0) list_->setCurrentRow(row);
    else list_->setCurrentRow(-1, QItemSelectionModel::Clear);

    note_->setObjectName(QStringLiteral("nextStartNote"));
    note_->setText(QStringLiteral("The device chosen here plays from the next start of Quavolo."));
    note_->setWordWrap(true);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &MidiDevice::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &MidiDevice::reject);
    connect(list_, &QListWidget::itemDoubleClicked, this, &MidiDevice::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    layout->addWidget(note_);
    layout->addWidget(buttons);
    resize(420, 240);
}

int MidiDevice::selectedDevice() const {
    const QList<QListWidgetItem*> selected = list_->selectedItems();
    if (selected.isEmpty()) return kNoMidiDevice;
    const int row = list_->row(selected.constFirst());
    // A selected row maps to its device number by position; with nothing selected the result is
    // kNoMidiDevice, which accept then stores.
    return row >= 0 && std::size_t(row) < numbers_.size() ? numbers_[std::size_t(row)] : kNoMidiDevice;
}

void MidiDevice::accept() {
    if (!StoreMidiDevice(selectedDevice())) {
        ShowMessage("The MIDI device could not be stored: the settings file cannot be written.",
                    MessageIcon::Error);
        // When the setting cannot be written, the dialog stays open after the message, so the user
        // can try again or cancel.
        return;
    }
    QDialog::accept();
}

} // namespace qv
