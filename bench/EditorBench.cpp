// The note editor answering the user on a 5,000-note melody that mixes every
// note value: each figure is one key or command as the user gives it,
// including the painting of what it changed into the window (the offscreen
// platform's window surface is an image of the window's size), as the event
// loop would paint it.
//
//   CursorRightLeft     one Right or Left key in the middle   (target 1 ms)
//   DigitInTheMiddle    one digit typed on a middle note      (target 4 ms)
//   NoteValueInTheMiddle  Half Note / Quarter Note there, which moves every
//                       later note                            (target 4 ms)
//   UndoRedo            one Undo or Redo of a digit           (target 4 ms)
//   Startup             a new main window to its first painted editor
//                                                             (target 300 ms)
//   TwoHundredRightKeys 200 Right keys, the process's CPU time (target 0.5 s)

#include "app/CMainFrame.h"
#include "app/CSdiMultiApp.h"
#include "app/CSplashWnd.h"
#include "model/MfcMidiFile.h"
#include "views/CommandIds.h"
#include "views/CheckPanel.h"
#include "views/RollView.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace {

using namespace qv;

constexpr int kNotes = MfcMidiFile::kMaxRecords;
constexpr int kMiddle = kNotes / 2;

MfcMidiFile gMelody;
CSdiMultiApp* gApp = nullptr;

// Every note value plain and dotted (whole to thirty-second at 120 ticks a
// quarter), rests, sharps and three octaves, as a loaded document.
void FillMelody(MfcMidiFile& m) {
    m.Reset();
    m.fromDocument = 1;
    const int durations[] = {480, 240, 120, 60, 30, 15, 720, 360, 180, 90, 45, 22, 120, 60};
    for (int i = 0; i < kNotes; ++i) {
        const auto ticks = std::uint32_t(durations[i % 14]);
        const int key = 60 + (i * 5) % 31; // walks C4..F#6, sharps included
        m.events[std::size_t(i)] = i % 9 == 4 ? NoteEvent{0, 0, 0, ticks, 0, 0}
                                              : NoteEvent{0, 0, NoteOnWord(key), ticks, 0, NoteOffWord(key)};
    }
    m.lastIndex = kNotes - 1;
    m.RebuildNotes();
    m.LayoutNotation();
}

// Counts the editor's paints, so a figure can say that it painted.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->parent() && qobject_cast<RollView*>(watched->parent()))
            ++paints;
        return false;
    }
};
PaintCounter* gPaints = nullptr;

// What a key or command invalidated is painted now, as the event loop would.
void Paint() { QCoreApplication::processEvents(); }

void Key(QWidget* to, Qt::Key key, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(to, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(to, &release);
}

bool ShowFrame() {
    if (!gApp->createMainFrame()) return false;
    CMainFrame* frame = gApp->mainFrame();
    frame->resize(900, 600);
    frame->show();
    for (int i = 0; i < 1000 && !(frame->windowHandle() && frame->windowHandle()->isExposed()); ++i) Paint();
    Paint();
    return true;
}

// A main window showing the long melody with the cursor on its middle note.
class Editor {
public:
    explicit Editor(benchmark::State& state) {
        if (!ShowFrame()) {
            state.SkipWithError("the main window cannot be made");
            return;
        }
        FillMelody(gMelody);
        editor()->reload(false);
        editor()->showRestored(kMiddle);
        Paint();
        countPaintsFromNow();
    }
    ~Editor() { gApp->destroyMainFrame(); }
    Editor(const Editor&) = delete;
    Editor& operator=(const Editor&) = delete;

    CMainFrame* frame() const { return gApp->mainFrame(); }
    RollView* editor() const { return frame()->editorView(); }
    bool ok() const { return frame() != nullptr; }
    void countPaintsFromNow() { paintsBefore_ = gPaints->paints; }
    // Paints per iteration, for the counters.
    double paintsPer(benchmark::State& state) const {
        return double(gPaints->paints - paintsBefore_) / double(std::max<benchmark::IterationCount>(1, state.iterations()));
    }

private:
    int paintsBefore_ = 0;
};

// Gives one key or command per iteration, first with `first` true, then
// false, and so on, painting after each; prepare runs once before.
void RunAlternately(benchmark::State& state, const std::function<void(Editor&, bool first)>& act,
                    const std::function<void(Editor&)>& prepare = {}) {
    Editor e(state);
    if (!e.ok()) return;
    if (prepare) {
        prepare(e);
        Paint();
        e.countPaintsFromNow();
    }
    bool first = true;
    for (auto _ : state) {
        act(e, first);
        Paint();
        first = !first;
    }
    state.counters["paints"] = e.paintsPer(state);
}

void BM_CursorRightLeft(benchmark::State& state) {
    RunAlternately(state, [](Editor& e, bool right) { Key(e.editor(), right ? Qt::Key_Right : Qt::Key_Left); });
}
BENCHMARK(BM_CursorRightLeft)->Unit(benchmark::kMillisecond);

void BM_DigitInTheMiddle(benchmark::State& state) {
    RunAlternately(state, [](Editor& e, bool three) {
        Key(e.editor(), three ? Qt::Key_3 : Qt::Key_5, three ? QStringLiteral("3") : QStringLiteral("5"));
    });
}
BENCHMARK(BM_DigitInTheMiddle)->Unit(benchmark::kMillisecond);

// The same with the Check panel shown: each edit checks the whole melody
// again (for the Style menu's phone) and lists its problems.
void BM_DigitWithTheCheckPanel(benchmark::State& state) {
    RunAlternately(
        state,
        [](Editor& e, bool three) {
            Key(e.editor(), three ? Qt::Key_3 : Qt::Key_5, three ? QStringLiteral("3") : QStringLiteral("5"));
        },
        [](Editor& e) { e.frame()->checkPanel()->show(); });
}
BENCHMARK(BM_DigitWithTheCheckPanel)->Unit(benchmark::kMillisecond);

void BM_NoteValueInTheMiddle(benchmark::State& state) {
    RunAlternately(state, [](Editor& e, bool half) { e.frame()->onCommand(half ? cmd::kHalfNote : cmd::kQuarterNote); });
}
BENCHMARK(BM_NoteValueInTheMiddle)->Unit(benchmark::kMillisecond);

void BM_UndoRedo(benchmark::State& state) {
    RunAlternately(
        state, [](Editor& e, bool undo) { e.frame()->onCommand(undo ? cmd::kUndo : cmd::kRedo); },
        [](Editor& e) { Key(e.editor(), Qt::Key_3, QStringLiteral("3")); });
}
BENCHMARK(BM_UndoRedo)->Unit(benchmark::kMillisecond);

void BM_Startup(benchmark::State& state) {
    for (auto _ : state) {
        const int paints = gPaints->paints;
        if (!ShowFrame()) {
            state.SkipWithError("the main window cannot be made");
            return;
        }
        for (int i = 0; i < 1000 && gPaints->paints == paints; ++i) Paint();
        state.PauseTiming();
        gApp->destroyMainFrame();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Startup)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_TwoHundredRightKeys(benchmark::State& state) {
    Editor e(state);
    if (!e.ok()) return;
    for (auto _ : state) {
        for (int k = 0; k < 200; ++k) {
            Key(e.editor(), Qt::Key_Right);
            Paint();
        }
        state.PauseTiming();
        e.editor()->showRestored(kMiddle);
        Paint();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TwoHundredRightKeys)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    // A window of its own on the offscreen platform, and settings of its own.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    char folder[] = "/tmp/quavolo-editor-bench-XXXXXX";
    if (!mkdtemp(folder)) return 1;
    setenv("QUAVOLO_REGISTRY", (std::string(folder) + "/registry.reg").c_str(), 1);
    setenv("XDG_CONFIG_HOME", folder, 1);

    benchmark::Initialize(&argc, argv);
    CSdiMultiApp app(argc, argv, gMelody);
    gApp = &app;
    app.initProfile();
    app.registerTemplates();
    app.registerComponents();
    CSplashWnd::enableSplashScreen(false);
    PaintCounter paints;
    gPaints = &paints;
    app.installEventFilter(&paints);

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return 0;
}
