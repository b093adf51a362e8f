#pragma once
// The melody document's file image: the melody's words, written and read as
// little-endian 32-bit words (ticks per quarter, tempo, then six words per
// record). There is no magic number, count or checksum: the record count
// follows from the length.

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace qv {

class MfcMidiFile;

class MelodyDocument {
public:
    // The words last loaded or stored; empty after New.
    std::vector<std::uint32_t> docWords;

    void DeleteContents() { docWords.clear(); }

    // Reads words until the end of the stream (the bytes of an incomplete
    // last word are dropped) into image and checks that they form a melody
    // (MfcMidiFile::CheckWords). Returns an empty string, or what is wrong.
    static std::string Read(std::istream& in, std::vector<std::uint32_t>& image);
    // The same for a file; errors name the file.
    static std::string ReadFile(const std::string& path, std::vector<std::uint32_t>& image);
    // Called once a loaded image is in the melody's words: rebuilds the
    // melody from them (the editor's frame, or formats::RebuildFromSource).
    using Loaded = std::function<void()>;

    // Takes an image that Read accepted: copies it into docWords and the
    // melody's words, then calls loaded (when given).
    void Apply(std::vector<std::uint32_t> image, MfcMidiFile& melody, const Loaded& loaded);

    // Read, then Apply. On failure the melody and its words are untouched and
    // loaded is not called.
    std::string Load(std::istream& in, MfcMidiFile& melody, const Loaded& loaded);
    // StoreWords, keep a copy, then write every word. Returns an error text or "".
    std::string Store(std::ostream& out, MfcMidiFile& melody);

    // The same for a file: errors name the file. StoreFile replaces the file
    // atomically, so a failed save leaves the previous copy whole.
    std::string LoadFile(const std::string& path, MfcMidiFile& melody, const Loaded& loaded);
    std::string StoreFile(const std::string& path, MfcMidiFile& melody);
};

} // namespace qv
