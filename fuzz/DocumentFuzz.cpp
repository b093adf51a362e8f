// Any bytes opened as a melody document: loading must either refuse them with
// a message or give a melody that lays out, draws, stores and reloads.

#include "model/MelodyDocument.h"
#include "model/MfcMidiFile.h"
#include "platform/gdi/RecordingDC.h"
#include "platform/messages/MessageBox.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

namespace {

// Plays the main window: told that the words are loaded, it rebuilds the melody.
struct Frame {
    qv::MfcMidiFile& melody;
    explicit Frame(qv::MfcMidiFile& m) : melody(m) {}
    void operator()() const { melody.LoadWords(); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static auto melody = std::make_unique<qv::MfcMidiFile>();
    static bool quiet = [] {
        qv::SetMessagePresenter([](std::string_view, qv::MessageIcon, qv::MessageButtons) {
            return qv::MessageAnswer::Ok;
        });
        return true;
    }();
    (void)quiet;

    qv::MfcMidiFile& m = *melody;
    m.viewWidth = size > 0 ? data[0] * 8 : 800; // narrow and wide views alike
    m.fromDocument = 1;
    Frame frame(m);
    qv::MelodyDocument document;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    if (!document.Load(in, m, frame).empty()) return 0;

    if (m.positions.size() != std::size_t(m.notes.GetCount())) std::abort();
    qv::gdi::RecordingDC dc;
    m.DrawNotation(dc);
    if (!m.notes.IsEmpty()) m.SetNoteDuration(0, 120);

    std::ostringstream out;
    document.Store(out, m);
    const auto stored = m.words;
    std::istringstream again(out.str());
    if (!document.Load(again, m, frame).empty() || m.words != stored) std::abort();
    return 0;
}
