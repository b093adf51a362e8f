/*
 * Converts melody documents between byte streams or files and the melody's word image. Reading
 * decodes little-endian 32-bit words and stops early once the word cap is passed.
 * MfcMidiFile::CheckWords then judges the image. Loading copies an accepted image into docWords
 * and the melody's words, then calls the loaded callback. Storing has the melody refresh its
 * words, keeps a copy in docWords and writes each word back in the same byte order, with StoreFile
 * going through an atomic file write.
 */
#include "model/MelodyDocument.h"

#include "model/MfcMidiFile.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/ReadFile.h"

#include <istream>
#include <ostream>
#include <sstream>

namespace qv {
namespace {

// The longest image worth reading: a full melody plus the words of one
// incomplete record. Anything longer is refused without reading it all.
constexpr std::size_t kMaxImageWords = 2 + std::size_t(MfcMidiFile::kMaxRecords) * NoteEvent::kWords + 5;
// The longest file worth reading: those words and the dropped bytes of an
// incomplete last one.
constexpr std::size_t kMaxImageBytes = kMaxImageWords * 4 + 3;

std::string TooManyNotes() {
    return "it holds more than " + std::to_string(MfcMidiFile::kMaxRecords) + " notes; a melody holds at most " +
           std::to_string(MfcMidiFile::kMaxRecords);
}

} // namespace

std::string MelodyDocument::Read(std::istream& in, std::vector<std::uint32_t>& image) {
    image.clear();
    unsigned char bytes[4];
    while (in.read(reinterpret_cast<char*>(bytes), 4)) {
        // The check comes before the push, so a stream of exactly kMaxImageWords words is read
        // whole and only one more full word is refused.
        if (image.size() == kMaxImageWords) return TooManyNotes();
        // Bytes 78 00 00 00 give the word 0x00000078, that is 120.
        image.push_back(std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16 |
                        std::uint32_t(bytes[3]) << 24);
    }
    // The loop always ends with failbit set, at a clean end or on a short last word, which is
    // normal; only badbit means the stream itself failed.
    if (in.bad()) return "it cannot be read";
    return MfcMidiFile::CheckWords(image);
}

std::string MelodyDocument::ReadFile(const std::string& path, std::vector<std::uint32_t>& image) {
    std::string bytes;
    if (const files::ReadProblem read = files::ReadFileBytes(path, kMaxImageBytes, bytes)) {
        // A file too long to be read is refused as one read whole would be.
        return read.kind == files::ReadProblem::kTooLarge ? path + ": " + TooManyNotes() : read.Message(path);
    }
    std::istringstream in(std::move(bytes));
    std::string problem = Read(in, image);
    // Only a problem gets the path prefix, so an accepted file still returns an empty string.
    return problem.empty() ? problem : path + ": " + problem;
}

void MelodyDocument::Apply(std::vector<std::uint32_t> image, MfcMidiFile& melody, const Loaded& loaded) {
    // docWords takes its copy before the image is moved into the melody; in the other order
    // docWords would receive a moved-from vector.
    docWords = image;
    melody.words = std::move(image);
    if (loaded) loaded();
}

std::string MelodyDocument::Load(std::istream& in, MfcMidiFile& melody, const Loaded& loaded) {
    std::vector<std::uint32_t> image;
    if (std::string problem = Read(in, image); !problem.empty()) return problem;
    Apply(std::move(image), melody, loaded);
    return {};
}

std::string MelodyDocument::Store(std::ostream& out, MfcMidiFile& melody) {
    // Rebuilds melody.words from the records and timing, so what is written matches the current
    // edits.
    melody.StoreWords();
    docWords = melody.words;
    for (const std::uint32_t w : docWords) {
        const char bytes[4] = {char(w & 0xFF), char((w >> 8) & 0xFF), char((w >> 16) & 0xFF), char(w >> 24)};
        out.write(bytes, 4);
    }
    // Write errors are only seen here through the stream state, and docWords already holds the new
    // words even when writing failed.
    return out ? std::string() : std::string("it cannot be written");
}

std::string MelodyDocument::LoadFile(const std::string& path, MfcMidiFile& melody, const Loaded& loaded) {
    std::vector<std::uint32_t> image;
    if (std::string problem = ReadFile(path, image); !problem.empty()) return problem;
    Apply(std::move(image), melody, loaded);
    return {};
}

std::string MelodyDocument::StoreFile(const std::string& path, MfcMidiFile& melody) {
    // The lambda reduces Store's error text to a bool, so the returned text is whatever
    // WriteAtomically produces.
    return files::WriteAtomically(path, [&](std::ostream& out) { return Store(out, melody).empty(); });
}

} // namespace qv
