#include "cli/MelodyInput.h"

#include "cli/CliArgs.h"
#include "model/MelodyDocument.h"
#include "model/MfcMidiFile.h"
#include "platform/files/AtomicFile.h"
#include "platform/messages/MessageTarget.h"
#include "platform/messages/Messages.h"

#include <ostream>

namespace qv::cli {
namespace {

// Stands in for the editor's main window while a document loads: the range
// message (0, 0) rebuilds the melody from the words just read.
class LoadingFrame : public MessageTarget {
public:
    explicit LoadingFrame(MfcMidiFile& melody) : melody_(melody) {}

    std::intptr_t handleMessage(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam) override {
        if (msg != msg::kRange || wParam + std::uintptr_t(lParam) != 0) return 0;
        if (melody_.fromDocument) {
            melody_.LoadWords();
        } else if (melody_.lastIndex > 1) {
            melody_.RebuildNotes();
            melody_.LayoutNotation();
        }
        return 0;
    }

private:
    MfcMidiFile& melody_;
};

void StartNewMelody(MfcMidiFile& melody, int viewWidth) {
    melody.viewWidth = viewWidth;
    melody.fromDocument = 0;
    melody.Reset();
}

} // namespace

void LoadMelodyInput(const std::string& input, MfcMidiFile& melody, int viewWidth) {
    StartNewMelody(melody, viewWidth);
    melody.fromDocument = 1;
    LoadingFrame frame(melody);
    MelodyDocument document;
    if (std::string problem = document.LoadFile(input, melody, &frame); !problem.empty()) {
        StartNewMelody(melody, viewWidth);
        throw Failure(problem);
    }
}

void WriteOutputFile(const std::string& path, const std::string& bytes) {
    const std::string problem = files::WriteAtomically(path, [&](std::ostream& out) {
        out << bytes;
        return true;
    });
    if (!problem.empty()) throw Failure(problem);
}

} // namespace qv::cli
