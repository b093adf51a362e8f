// The main window's menus, toolbars and status bar.

#include "app/Artwork.h"
#include "app/CMainFrame.h"
#include "app/CSDIWinApp.h"
#include "app/Commands.h"
#include "phones/PhoneStyles.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/messages/MessageBox.h"
#include "platform/qt/QtDeviceContext.h"
#include "sound/StreamBuffer.h"
#include "views/CheckPanel.h"
#include "views/PianoBar.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionToolButton>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <iostream>
#include <string_view>
#include <utility>
#include <vector>

namespace qv {
namespace {

// The only resource id createMenuBar builds a bar for; any other id gets nullptr.
constexpr int kMainMenu = 101;

// A button with a drop-down arrow whose arrow does what the button does
// (rather than open a menu of its own under the button).
class DropDownButton : public QToolButton {
public:
    // The action supplies the button's face and its click. The menu is attached only so that
    // MenuButtonPopup mode draws the split arrow; pressing the arrow calls pressed instead of
    // opening that menu.
    DropDownButton(QAction* action, QMenu* menu, std::function<void()> pressed, QWidget* parent)
        : QToolButton(parent), pressed_(std::move(pressed)) {
        setDefaultAction(action);
        setMenu(menu);
        setPopupMode(QToolButton::MenuButtonPopup);
    }

protected:
    // Asks the current style where the arrow part lies. A left press inside it is accepted and
    // never reaches QToolButton, so the attached menu cannot open; pressed_ runs only while the
    // button is enabled. Every other press, including one on the face, goes to the base class,
    // which triggers the default action.
    void mousePressEvent(QMouseEvent* event) override {
        QStyleOptionToolButton option;
        initStyleOption(&option);
        const QRect arrow = style()->subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButtonMenu, this);
        if (event->button() == Qt::LeftButton && arrow.contains(event->position().toPoint())) {
            if (isEnabled() && pressed_) pressed_();
            event->accept();
            return;
        }
        QToolButton::mousePressEvent(event);
    }

private:
    std::function<void()> pressed_;
};

QString Text(const std::string& s) { return QString::fromStdString(s); }

// "~/songs/tune.qvo" for a file under the home directory.
QString ShortPath(const QString& path) {
    const QString home = QDir::homePath();
    QString shown = QDir::toNativeSeparators(path);
    // The trailing slash keeps a sibling directory whose name merely starts with the home path
    // from matching. Example: with home "/home/user", the path "/home/user/songs/tune.qvo" keeps
    // everything after the first 10 characters and becomes "~/songs/tune.qvo".
    if (!home.isEmpty() && path.startsWith(home + u'/')) shown = u'~' + shown.mid(home.size());
    return shown;
}

} // namespace

// Each call makes a new action, so one id can own several: the phone pop-up adds a second action
// per style. The action carries its id in data(), takes text, accelerator, tips and icon from the
// command table, and sends triggered to onCommand(id).
QAction* CMainFrame::makeAction(int id) {
    auto* a = new QAction(Text(cmd::MenuText(id)), this);
    a->setData(id);
    if (const std::string keys = cmd::Accelerator(id); !keys.empty()) a->setShortcut(QKeySequence(Text(keys)));
    // Redo gets two shortcuts, the table's accelerator and Ctrl+Shift+Z; this replaces the single
    // shortcut set just above.
    if (id == cmd::kRedo) a->setShortcuts({QKeySequence(Text(cmd::Accelerator(id))), QKeySequence(QStringLiteral("Ctrl+Shift+Z"))});
    // Shown in the menu; the note editor keeps reading the key itself (it
    // acts on the key only while the menu is open).
    if (const std::string_view key = cmd::EditorKeyOf(id); !key.empty()) {
        a->setShortcut(QKeySequence(Text(std::string(key))));
        // The editor key replaces any accelerator set above. The WidgetShortcut context binds it
        // only to the widgets the action is added to, so it never becomes a window-wide shortcut
        // that takes the key from the editor.
        a->setShortcutContext(Qt::WidgetShortcut);
    }
    a->setToolTip(Text(cmd::ToolTip(id)));
    a->setStatusTip(Text(cmd::StatusHelp(id)));
    if (const QIcon icon = art::CommandIcon(id); !icon.isNull()) a->setIcon(icon);
    // Only these commands get check marks; their checked state is not set here.
    const bool checkable = (id >= cmd::kFirstPhoneStyle && id <= cmd::kLastPhoneStyle) ||
                           (id >= cmd::kChannel1 && id <= cmd::kChannel16) || id == cmd::kExportKeyPresses ||
                           id == cmd::kAutoAdvance;
    a->setCheckable(checkable);
    connect(a, &QAction::triggered, this, [this, id] { onCommand(id); });
    actions_[id].append(a);
    return a;
}

// Must run before createMenuBar and createToolBars: both look actions up by id, and the toolbar's
// drop-down button uses phonePopup_, which is made here.
void CMainFrame::createActions() {
    for (const cmd::Command& command : cmd::AllCommands()) {
        // Recent-file actions are rebuilt by updateRecentFileMenu each time the File menu opens.
        // Phone styles come from the style list below, and the speed and voice commands become
        // combo boxes.
        if (command.first == cmd::kRecentFile) continue; // made from the list itself
        if (command.first >= cmd::kFirstPhoneStyle && command.first <= cmd::kLastPhoneStyle) continue;
        if (command.first == cmd::kSpeedCombo || command.first == cmd::kVoiceCombo) continue; // combos
        for (int id = command.first; id <= command.last; ++id) makeAction(id);
    }
    // The phone models' main-menu actions; the pop-up makes its own.
    for (const phones::PhoneStyle& style : phones::AllPhoneStyles())
        if (!style.menuLabel.empty()) makeAction(style.commandId);

    // With popupLabels true, the pop-up makes a second action for every style, including the
    // styles the main menu leaves out. Its enabling is refreshed just before it appears.
    phonePopup_ = createPhoneMenu(this, true);
    phonePopup_->setObjectName(QStringLiteral("phonePopup"));
    connect(phonePopup_, &QMenu::aboutToShow, this, &CMainFrame::updateCommandUi);
}

// The phone models in menu order, grouped into their makers' sub-menus,
// labelled as the main menu (popupLabels false) or the pop-up menu 112 spells
// them. The pop-up also lists the models the main menu leaves out.
QMenu* CMainFrame::createPhoneMenu(QWidget* parent, bool popupLabels) {
    // Each maker's sub-menu is made when its first model comes up and is looked up by name after
    // that, so all of a maker's models share one sub-menu whatever the order. Models with no maker
    // go straight into the top menu.
    auto* menu = new QMenu(QStringLiteral("Mobile phone style"), parent);
    QHash<QString, QMenu*> makers;
    for (const int index : phones::PhoneMenuOrder()) {
        const phones::PhoneStyle& style = phones::AllPhoneStyles()[std::size_t(index)];
        QMenu* into = menu;
        if (!style.submenu.empty()) {
            const QString maker = QString::fromUtf8(style.submenu.data(), qsizetype(style.submenu.size()));
            into = makers.value(maker);
            if (!into) into = makers[maker] = menu->addMenu(maker);
        }
        // The pop-up gets fresh actions relabelled with the pop-up text. The main menu reuses the
        // actions made in createActions and skips models that have no main-menu label.
        if (popupLabels) {
            QAction* a = makeAction(style.commandId);
            a->setText(QString::fromUtf8(style.popupLabel.data(), qsizetype(style.popupLabel.size())));
            into->addAction(a);
        } else if (!style.menuLabel.empty()) {
            into->addAction(action(style.commandId));
        }
    }
    return menu;
}

QMenuBar* CMainFrame::createMenuBar(int resourceId) {
    if (resourceId != kMainMenu) return nullptr;
    auto* bar = new QMenuBar(this);
    auto add = [this](QMenu* menu, std::initializer_list<int> ids) {
        for (const int id : ids) {
            if (id == 0) menu->addSeparator();
            else menu->addAction(action(id));
        }
    };
    using namespace cmd;

    fileMenu_ = bar->addMenu(QStringLiteral("&File"));
    add(fileMenu_, {kNew, kOpen, kSave, kSaveAs, 0, kImportMidi, kImportRtttl, 0, kPrint, kPrintPreview, kPrintSetup, 0});
    // This separator anchors the recent-file entries: updateRecentFileMenu inserts them before it,
    // between the print group and Exit.
    recentAnchor_ = fileMenu_->addSeparator();
    add(fileMenu_, {kExit});
    recentActions_.clear();
    updateRecentFileMenu();
    connect(fileMenu_, &QMenu::aboutToShow, this, &CMainFrame::updateRecentFileMenu);

    QMenu* edit = bar->addMenu(QStringLiteral("&Edit"));
    add(edit, {kUndo, kRedo, 0, kTranspose, kFitToTarget, 0, kInsertNote, kDeleteNote, 0, kWholeNote, kHalfNote, kQuarterNote, kEighthNote, kSixteenthNote,
               kThirtySecondNote, kDottedNote, 0, kOctaveUp, kOctaveDown, kOctaveDefault, 0});
    // Editor keys that run a command appear beside that command through makeAction. Keys with no
    // command get a disabled entry that only informs, as "text<Tab>keys".
    for (const EditorKey& key : EditorKeys()) {
        if (key.command != 0) continue;
        QAction* info = edit->addAction(Text(std::string(key.what)) + u'\t' + Text(std::string(key.keys)));
        info->setEnabled(false);
    }

    QMenu* channels = bar->addMenu(QStringLiteral("&Channels"));
    for (int id = kChannel1; id <= kChannel16; ++id) channels->addAction(action(id));
    add(channels, {0, kTracks});

    QMenu* exportMenu = bar->addMenu(QStringLiteral("E&xport"));
    exportMenu->addMenu(createPhoneMenu(exportMenu, false));
    add(exportMenu, {0, kExportKeyPresses, kExportRtttl, kExportAudio});

    QMenu* settings = bar->addMenu(QStringLiteral("&Setting"));
    add(settings, {kMidiDevice, kAutoAdvance});
    // The toggle appears only if the check panel already exists, so createCheckPanel has to run
    // before this.
    if (checkPanel_) {
        settings->addSeparator();
        settings->addAction(checkPanel_->toggleViewAction());
    }

    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    add(help, {kHelp, 0, kAbout});

    // findChildren searches recursively, so the phone menu and its makers' sub-menus refresh their
    // enabling before they appear, as well as the top menus.
    for (QMenu* menu : bar->findChildren<QMenu*>())
        connect(menu, &QMenu::aboutToShow, this, &CMainFrame::updateCommandUi);
    return bar;
}

// Rebuilds the recent-file entries from the application's list, capped at kRecentFileCount.
// Example: with six files, only the first four appear, as "&1".."&4" with ids
// kRecentFile..kRecentFile+3. An empty list gives a single disabled placeholder that has the
// table's text and no handler.
void CMainFrame::updateRecentFileMenu() {
    if (!fileMenu_ || !recentAnchor_) return;
    for (QAction* a : std::as_const(recentActions_)) {
        fileMenu_->removeAction(a);
        // deleteLater defers the deletion to the event loop, because this runs from inside the
        // File menu's aboutToShow.
        a->deleteLater();
    }
    recentActions_.clear();
    const QStringList files = app().recentFiles();
    if (files.isEmpty()) {
        auto* placeholder = new QAction(Text(cmd::MenuText(cmd::kRecentFile)), this);
        placeholder->setData(cmd::kRecentFile);
        placeholder->setEnabled(false);
        recentActions_.append(placeholder);
    }
    for (int i = 0; i < files.size() && i < cmd::kRecentFileCount; ++i) {
        const int id = cmd::kRecentFile + i;
        auto* a = new QAction(QStringLiteral("&%1 %2").arg(i + 1).arg(ShortPath(files[i])), this);
        a->setData(id);
        // The entry's text shows the shortened path; the status line shows the full one.
        a->setStatusTip(Text(cmd::StatusHelp(id)) + QStringLiteral(": ") + files[i]);
        connect(a, &QAction::triggered, this, [this, id] { onCommand(id); });
        recentActions_.append(a);
    }
    fileMenu_->insertActions(recentAnchor_, recentActions_);
    // Enabling goes through the same isCommandEnabled check as every other command, placeholder
    // included.
    for (QAction* a : std::as_const(recentActions_)) a->setEnabled(isCommandEnabled(a->data().toInt()));
}

void CMainFrame::createToolBars() {
    using namespace cmd;
    // Each bar is recorded in bars_ under its Bar value; toolBar() looks it up there, as
    // popUpPhoneMenu does for the style bar.
    auto makeBar = [this](Bar which, const QString& title, const QString& name) {
        auto* bar = new QToolBar(title, this);
        bar->setObjectName(name);
        bar->setMovable(true);
        bar->setFloatable(true);
        bar->setAllowedAreas(Qt::AllToolBarAreas);
        bar->setIconSize(art::kButtonSize);
        bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
        bars_[int(which)] = bar;
        return bar;
    };
    auto add = [this](QToolBar* bar, std::initializer_list<int> ids) {
        for (const int id : ids) {
            if (id == 0) bar->addSeparator();
            else bar->addAction(action(id));
        }
    };

    // Row one: File, Channels, Style and export.
    QToolBar* file = makeBar(Bar::kFile, QStringLiteral("File"), QStringLiteral("fileBar"));
    add(file, {kNew, kOpen, kImportMidi, kImportRtttl, kSave, 0, kPrint, kAbout});
    addToolBar(Qt::TopToolBarArea, file);

    QToolBar* channels = makeBar(Bar::kChannels, QStringLiteral("Channels"), QStringLiteral("channelBar"));
    for (int id = kChannel1; id <= kChannel16; ++id) channels->addAction(action(id));
    addToolBar(Qt::TopToolBarArea, channels);

    QToolBar* style = makeBar(Bar::kStyle, QStringLiteral("Style and export"), QStringLiteral("styleBar"));
    style->setIconSize(art::kWideButton);
    // Pressing the arrow runs the kPhoneStyleButton command through onCommand; it does not show
    // phonePopup_ directly.
    auto* dropDown = new DropDownButton(action(kPhoneStyleButton), phonePopup_,
                                        [this] { onCommand(kPhoneStyleButton); }, style);
    dropDown->setObjectName(QStringLiteral("phoneStyleButton"));
    dropDown->setIconSize(art::kWideButton);
    style->addWidget(dropDown);
    add(style, {0, kExportKeyPresses, 0, kExportRtttl});
    addToolBar(Qt::TopToolBarArea, style);

    // Row two: Edit, Tempo and voice, Player.
    addToolBarBreak(Qt::TopToolBarArea);
    QToolBar* edit = makeBar(Bar::kEdit, QStringLiteral("Edit"), QStringLiteral("editBar"));
    add(edit, {kUndo, kRedo, 0, kWholeNote, kHalfNote, kQuarterNote, kEighthNote, kSixteenthNote, kThirtySecondNote,
               kDottedNote, kOctaveUp, kOctaveDown, kOctaveDefault, kSharp, kFlat, kInsertNote, kDeleteNote});
    addToolBar(Qt::TopToolBarArea, edit);

    QToolBar* tempo = makeBar(Bar::kTempo, QStringLiteral("Tempo and voice"), QStringLiteral("tempoBar"));
    speedCombo_ = new QComboBox(tempo);
    speedCombo_->setObjectName(QStringLiteral("speedCombo"));
    speedCombo_->addItems({QStringLiteral("x0.5"), QStringLiteral("x1")});
    // Starts on "x1". activated fires only on the user's choice, never on setCurrentIndex, so
    // setting the index in code does not call onSpeedSelected.
    speedCombo_->setCurrentIndex(1);
    speedCombo_->setToolTip(Text(ToolTip(kSpeedCombo)));
    speedCombo_->setStatusTip(Text(StatusHelp(kSpeedCombo)));
    speedCombo_->setMinimumWidth(64);
    connect(speedCombo_, &QComboBox::activated, this, [this](int index) { onSpeedSelected(index); });
    tempo->addWidget(speedCombo_);

    auto* voiceLabel = new QLabel(QStringLiteral("voice:"), tempo);
    voiceLabel->setObjectName(QStringLiteral("voiceLabel"));
    voiceLabel->setAlignment(Qt::AlignCenter);
    voiceLabel->setMinimumWidth(58);
    tempo->addWidget(voiceLabel);

    voiceCombo_ = new QComboBox(tempo);
    voiceCombo_->setObjectName(QStringLiteral("voiceCombo"));
    for (const sound::VoiceProgram& voice : sound::kVoicePrograms)
        voiceCombo_->addItem(QString::fromUtf8(voice.name.data(), qsizetype(voice.name.size())));
    voiceCombo_->setCurrentIndex(2);
    voiceCombo_->setToolTip(Text(ToolTip(kVoiceCombo)));
    voiceCombo_->setStatusTip(Text(StatusHelp(kVoiceCombo)));
    voiceCombo_->setMinimumWidth(80);
    // Like the speed combo, it reports only choices the user makes.
    connect(voiceCombo_, &QComboBox::activated, this, [this](int index) { onVoiceSelected(index); });
    tempo->addWidget(voiceCombo_);
    addToolBar(Qt::TopToolBarArea, tempo);

    QToolBar* player = makeBar(Bar::kPlayer, QStringLiteral("Player"), QStringLiteral("playerBar"));
    add(player, {kPlay, kStop});
    addToolBar(Qt::TopToolBarArea, player);
}

void CMainFrame::createStatusBar() {
    QStatusBar* bar = statusBar();
    auto* ready = new QLabel(QStringLiteral("Ready"), bar);
    // Stretch factor 1 lets the "Ready" label fill the free space. Permanent widgets stack at the
    // right in the order they are added: the label, the note count, then NUM.
    bar->addWidget(ready, 1);

    auto* label = new QLabel(QStringLiteral("Note Number       "), bar);
    label->setObjectName(QStringLiteral("noteNumberLabel"));
    bar->addPermanentWidget(label);

    // The count pane's font is described as a device-context LogFont and turned into a QFont by
    // ToQFont; 700 is the bold weight on that scale.
    gdi::LogFont font;
    font.height = 15;
    font.weight = 700;
    font.faceName = "Times New Roma";
    noteCountPane_ = new QLabel(QStringLiteral("0"), bar);
    noteCountPane_->setObjectName(QStringLiteral("noteCountPane"));
    noteCountPane_->setFont(qt::QtDeviceContext::ToQFont(font));
    // Sized for five digits in that font, so the pane keeps its width for counts up to 99999.
    noteCountPane_->setMinimumWidth(noteCountPane_->fontMetrics().horizontalAdvance(QStringLiteral("00000")));
    noteCountPane_->setAlignment(Qt::AlignCenter);
    bar->addPermanentWidget(noteCountPane_);

    numLockPane_ = new QLabel(bar);
    numLockPane_->setObjectName(QStringLiteral("numLockPane"));
    // Created empty and sized for "NUM" plus 8 pixels; its text is set elsewhere.
    numLockPane_->setMinimumWidth(numLockPane_->fontMetrics().horizontalAdvance(QStringLiteral("NUM")) + 8);
    numLockPane_->setAlignment(Qt::AlignCenter);
    bar->addPermanentWidget(numLockPane_);
}

// Each part's channel, 1..16, indexes the 16 slots. A channel's tip is its table tip followed by
// one line per instrument, in the order first seen, with the notes summed. Example: two "Piano"
// parts on channel 3 with 10 and 5 notes give the single line "Piano: 15 notes".
void CMainFrame::showChannelTips() {
    // Each channel's instruments in the order the file's parts name them,
    // with the notes each plays on it.
    std::vector<std::pair<std::string_view, int>> instruments[16];
    for (const formats::TrackPart& part : import_.Tracks().parts) {
        auto& onChannel = instruments[part.channel - 1];
        const std::string_view name = formats::InstrumentOf(part);
        const auto known = std::find_if(onChannel.begin(), onChannel.end(), [&](const auto& i) { return i.first == name; });
        if (known == onChannel.end()) onChannel.emplace_back(name, part.notes);
        else known->second += part.notes;
    }
    for (int id = cmd::kChannel1; id <= cmd::kChannel16; ++id) {
        QString tip = Text(cmd::ToolTip(id));
        for (const auto& [name, notes] : instruments[id - cmd::kChannel1])
            tip += QStringLiteral("\n%1: %2 %3")
                       .arg(QString::fromUtf8(name.data(), qsizetype(name.size())))
                       .arg(notes)
                       .arg(notes == 1 ? QStringLiteral("note") : QStringLiteral("notes"));
        // Sets the tip on every action registered for the channel's id.
        for (QAction* a : actions(id)) a->setToolTip(tip);
    }
}

void CMainFrame::popUpPhoneMenu() {
    QToolBar* bar = toolBar(Bar::kStyle);
    if (!bar || !phonePopup_) return;
    // Opens at the style bar's bottom-left corner, mapped to screen coordinates.
    phonePopup_->popup(bar->mapToGlobal(QPoint(0, bar->height())));
}

bool CMainFrame::createPianoBar() {
    auto* bar = new PianoBar(this);
    std::string why;
    // On failure the bar is deleted, the reason goes to stderr and to an error box, and false
    // tells the caller the program cannot start. pianoBar_ is set only on success.
    if (!bar->Create(this, kPianoBar, Qt::BottomDockWidgetArea, kPianoBarTemplate, &why)) {
        delete bar;
        const std::string text = "The piano keyboard cannot be created, so Quavolo cannot start.\n\n" + why +
                                 "\n\nInstalling Quavolo again, or running \"quavolo-cli regsvr\" on the library, may "
                                 "repair its registration.";
        std::cerr << "quavolo: the piano keyboard cannot be created: " << why << '\n';
        ShowMessage(text, MessageIcon::Error);
        return false;
    }
    pianoBar_ = bar;
    return true;
}

} // namespace qv
