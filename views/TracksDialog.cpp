/*
 * Builds the Tracks dialog over a MidiImport's track table and lets the user pick one part and a
 * chord rule, which choice() returns as a PartChoice. fillTable draws one row per part in the
 * table's order, so a row number is also an index into parts; the suggested-row selection and
 * choice() both rely on this. Listen builds a private MfcMidiFile from the chosen part, cuts it to
 * its opening seconds with KeepOpening and plays it through a MelodyPlayer the dialog owns.
 * Selection changes, a second press and done() stop it.
 */
#include "views/TracksDialog.h"

#include "model/MfcMidiFile.h"
#include "sound/MelodyPlayer.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

namespace qv {
namespace {

// The chord rules in the combo's order.
constexpr std::pair<formats::ChordRule, const char*> kChordChoices[] = {
    {formats::ChordRule::kHighest, "Highest note"},
    {formats::ChordRule::kLowest, "Lowest note"},
    {formats::ChordRule::kLatest, "Latest note"},
};

// The order must match the cells array in fillTable, where columns 2 and 3 (Name, Instrument) are
// the left-aligned ones.
const QStringList kColumns = {QStringLiteral("Track"),  QStringLiteral("Channel"), QStringLiteral("Name"),
                              QStringLiteral("Instrument"), QStringLiteral("Notes"), QStringLiteral("At once"),
                              QStringLiteral("Keys"),   QStringLiteral("Time")};

// "1:02.5": minutes and seconds to a tenth.
QString Clock(double seconds) {
    // Rounds to the nearest tenth before splitting: 62.46 seconds gives 625 tenths, that is 1
    // minute, 02 seconds and 5 tenths, "1:02.5".
    const int tenths = int(seconds * 10 + 0.5);
    return QStringLiteral("%1:%2.%3").arg(tenths / 600).arg(tenths / 10 % 60, 2, 10, QChar(u'0')).arg(tenths % 10);
}

QString Text(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

// What a part is called in a sentence: its track's name, else its instrument.
QString PartName(const formats::TrackPart& part) {
    return part.name.empty() ? Text(formats::InstrumentOf(part)) : Text(part.name);
}

// Keeps the records that start within the first seconds of the melody.
void KeepOpening(MfcMidiFile& melody, double seconds) {
    const float tempo = melody.Tempo();
    // A zero or negative tempo leaves the melody whole rather than dividing by it.
    if (tempo <= 0) return;
    // Tempo is taken as microseconds per quarter note: at 500000 with 480 ticks per quarter, 8
    // seconds is 16 quarters, 7680 ticks.
    const double ticks = seconds * 1e6 / tempo * melody.ticksPerQuarter;
    double elapsed = 0;
    // Records run 1..lastIndex while events is indexed from 0. The first record whose end reaches
    // the limit is dropped along with all later ones, so only records ending before the limit
    // remain; if the total never reaches it, nothing is cut.
    for (int r = 1; r <= melody.lastIndex; ++r) {
        elapsed += melody.events[std::size_t(r - 1)].duration;
        if (elapsed >= ticks) {
            melody.lastIndex = r - 1;
            return;
        }
    }
}

} // namespace

TracksDialog::TracksDialog(const formats::MidiImport& import, const MfcMidiFile& melody, QWidget* parent)
    : QDialog(parent), import_(import), melody_(melody), table_(new QTableWidget(this)), chord_(new QComboBox(this)),
      listen_(new QPushButton(QStringLiteral("&Listen"), this)), suggestion_(new QLabel(this)) {
    setWindowTitle(QStringLiteral("Tracks"));

    table_->setObjectName(QStringLiteral("tracksTable"));
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->hide();
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
    // The rows must exist before selectRow below can select the suggested one.
    fillTable();

    suggestion_->setObjectName(QStringLiteral("suggestionLabel"));
    suggestion_->setWordWrap(true);
    const formats::TrackTable& tracks = import_.Tracks();
    // suggested is a row index into parts and is negative when there is none; it selects the
    // matching table row because fillTable keeps the parts' order.
    if (tracks.suggested >= 0) {
        const formats::TrackPart& part = tracks.parts[std::size_t(tracks.suggested)];
        suggestion_->setText(QStringLiteral("Suggested melody: track %1, channel %2, %3")
                                 .arg(part.track)
                                 .arg(part.channel)
                                 .arg(PartName(part)));
        table_->selectRow(tracks.suggested);
    } else {
        suggestion_->setText(tracks.parts.empty() ? QStringLiteral("The file holds no notes.")
                                                  : QStringLiteral("No part to suggest: the file holds only drums."));
    }

    chord_->setObjectName(QStringLiteral("chordCombo"));
    // Items follow kChordChoices' order, so choice() maps the combo index straight back to its
    // rule.
    for (const auto& [rule, label] : kChordChoices) chord_->addItem(QString::fromLatin1(label));
    auto* chordLabel = new QLabel(QStringLiteral("Of notes struck together keep the"), this);
    chordLabel->setBuddy(chord_);
    listen_->setObjectName(QStringLiteral("listenButton"));
    listen_->setToolTip(QStringLiteral("Play the first seconds of the selected part; press again to stop"));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    ok_ = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &TracksDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TracksDialog::reject);
    connect(listen_, &QPushButton::clicked, this, &TracksDialog::onListen);
    connect(table_, &QTableWidget::cellDoubleClicked, this, [this] { accept(); });
    // Any change of selection silences Listen, because the sample belongs to the row that was
    // selected; OK and Listen are enabled only while a row is selected.
    connect(table_, &QTableWidget::itemSelectionChanged, this, [this] {
        stopListening();
        const bool selected = choice().has_value();
        ok_->setEnabled(selected);
        listen_->setEnabled(selected);
    });
    // Set here as well, because selectRow above ran before the selection signal was connected.
    ok_->setEnabled(choice().has_value());
    listen_->setEnabled(choice().has_value());

    auto* controls = new QHBoxLayout;
    controls->addWidget(chordLabel);
    controls->addWidget(chord_);
    controls->addStretch(1);
    controls->addWidget(listen_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table_);
    layout->addWidget(suggestion_);
    layout->addLayout(controls);
    layout->addWidget(buttons);
    resize(720, 420);
}

TracksDialog::~TracksDialog() = default;

void TracksDialog::fillTable() {
    const formats::TrackTable& tracks = import_.Tracks();
    table_->setColumnCount(int(kColumns.size()));
    table_->setHorizontalHeaderLabels(kColumns);
    table_->setRowCount(int(tracks.parts.size()));
    for (std::size_t row = 0; row < tracks.parts.size(); ++row) {
        const formats::TrackPart& p = tracks.parts[row];
        const QString cells[] = {
            QString::number(p.track),
            QString::number(p.channel),
            Text(p.name),
            Text(formats::InstrumentOf(p)),
            QString::number(p.notes),
            QString::number(p.polyphony),
            QStringLiteral("%1–%2").arg(p.low).arg(p.high),
            QStringLiteral("%1–%2").arg(Clock(tracks.Seconds(p.first)), Clock(tracks.Seconds(p.last))),
        };
        for (int column = 0; column < int(std::size(cells)); ++column) {
            auto* item = new QTableWidgetItem(cells[column]);
            // Name and Instrument stay left-aligned; counts, keys and times align right.
            if (column != 2 && column != 3) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The suggested part's row is bold in every column.
            if (p.suggested) {
                QFont bold = item->font();
                bold.setBold(true);
                item->setFont(bold);
            }
            table_->setItem(int(row), column, item);
        }
    }
    table_->resizeColumnsToContents();
    table_->horizontalHeader()->setStretchLastSection(true);
}

std::optional<formats::PartChoice> TracksDialog::choice() const {
    const QList<QTableWidgetSelectionRange> ranges = table_->selectedRanges();
    if (ranges.isEmpty()) return std::nullopt;
    // Selection is single and by whole rows, so the first range's top row is the chosen part.
    const int row = ranges.constFirst().topRow();
    const auto& parts = import_.Tracks().parts;
    if (row < 0 || std::size_t(row) >= parts.size()) return std::nullopt;
    // currentIndex is -1 when the combo has no current item; clamping it to 0 falls back to the
    // first rule.
    const int rule = std::max(chord_->currentIndex(), 0);
    return formats::PartChoice{parts[std::size_t(row)].track, parts[std::size_t(row)].channel,
                               kChordChoices[rule].first};
}

// sample_ is dereferenced only once player_ exists, and onListen creates it first. isPlaying is
// read with load() because the player's worker can change it.
bool TracksDialog::listening() const { return player_ && sample_->isPlaying.load() != 0; }

void TracksDialog::onListen() {
    if (listening()) {
        stopListening();
        return;
    }
    const std::optional<formats::PartChoice> part = choice();
    if (!part) return;
    // The last sample's worker ends before its melody goes.
    player_.reset();
    sample_ = std::make_unique<MfcMidiFile>();
    sample_->viewWidth = melody_.viewWidth;
    sample_->Reset();
    import_.BuildPartInto(*sample_, *part);
    KeepOpening(*sample_, kListenSeconds);
    // The sample sounds on the editor's device and voice, copied from melody_, which is not
    // otherwise touched.
    sample_->midiDevice = melody_.midiDevice;
    sample_->voice = melody_.voice;
    // stopListening only stops this player; it and its sample live on until the next Listen
    // replaces them or the dialog is destroyed.
    player_ = std::make_unique<sound::MelodyPlayer>(*sample_, nullptr);
    player_->Play();
}

void TracksDialog::stopListening() {
    if (player_) player_->Stop();
}

// accept(), reject() and the double-click all end up in done(), so every way of closing silences
// Listen.
void TracksDialog::done(int result) {
    stopListening();
    QDialog::done(result);
}

} // namespace qv
