/*
 * Parses a standard MIDI file that is either held in memory or loaded from disk through the capped
 * file reader. MidiReadFile2 picks the source, and ReadChunks checks the MThd header and then
 * walks the chunks after it. For each chunk it fills the caller's MidiReader, calls the callbacks
 * and hands each MTrk body to the track-event reader. MidiLoadError maps file-reading problems to
 * MIDI error numbers. MidiGetErr turns an error number into text, adding the stored system error
 * for kMidiCannotOpen.
 */
#include "platform/midifile/MidiReader.h"

#include "platform/files/ReadFile.h"
#include "platform/midifile/MidiTrackReader.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace qv::midifile {
namespace {

constexpr std::size_t kChunkHeaderSize = 8; // identifier, then a 32-bit big-endian length
constexpr std::uint32_t kMinHeaderLength = 6; // format, track count, division

// The caller must guarantee four readable bytes at p.
std::uint32_t Big32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

std::uint16_t Big16(const std::uint8_t* p) {
    return std::uint16_t(p[0] << 8 | p[1]);
}

// Chunk identifiers are four printable ASCII characters.
bool IsChunkId(const std::uint8_t* p) {
    for (int i = 0; i < 4; ++i)
        if (p[i] < 0x20 || p[i] > 0x7E) return false;
    return true;
}

// Records the current chunk's identifier and length in the record before its callbacks run.
void SetChunk(MidiReader& r, const std::uint8_t* id, std::uint32_t length) {
    std::memcpy(r.chunkId, id, 4);
    r.chunkSize = length;
}

// The file's bytes, read through the capped reader: a FIFO or device is
// refused without waiting on it, and no more than kMaxMidiFileSize is read.
int LoadFile(const char* name, std::string& bytes, int& systemError) {
    return MidiLoadError(files::ReadFileBytes(name, kMaxMidiFileSize, bytes), systemError);
}

int ReadChunks(MidiReader& r, const std::uint8_t* const data, const std::size_t size) {
    // The identifier is checked first, so a 5-byte file starting "MThd" reports truncation while
    // one starting with anything else is not MIDI.
    if (size < 4 || std::memcmp(data, "MThd", 4) != 0) return kMidiNotMidi;
    if (size < kChunkHeaderSize) return kMidiTruncatedChunk;
    const std::uint32_t headerLength = Big32(data + 4);
    if (headerLength < kMinHeaderLength) return kMidiBadHeader;
    // The length is compared with what is left rather than added to a position, so a huge length
    // such as 0xFFFFFFFF cannot overflow; size is at least 8 here.
    if (headerLength > size - kChunkHeaderSize) return kMidiTruncatedChunk;
    const std::uint8_t* const header = data + kChunkHeaderSize;
    const std::uint16_t division = Big16(header + 4);
    if (division == 0) return kMidiBadHeader;

    SetChunk(r, data, headerLength);
    r.format = Big16(header);
    r.trackCount = Big16(header + 2);
    r.division = division;
    // Per-track fields are reset, so onHeader never sees values left over from an earlier read of
    // the same record.
    r.track = 0;
    r.time = 0;
    r.channelNumber = 0;
    if (r.onHeader != nullptr && r.onHeader(&r) != 0) return kMidiStopped;

    // Positions are kept as offsets from data and compared with what is left,
    // so no length from the file can overflow a pointer.
    std::size_t pos = kChunkHeaderSize + headerLength; // the header's extra bytes are skipped
    std::uint32_t tracksRead = 0;
    // The loop runs only while a whole 8-byte chunk header fits, so a shorter tail is ignored
    // without error.
    while (size - pos >= kChunkHeaderSize) {
        const std::uint8_t* const chunk = data + pos;
        const std::uint32_t length = Big32(chunk + 4);
        const bool allTracksRead = tracksRead >= r.trackCount;
        // Until every announced track has been read, any four bytes are taken as a chunk, and a
        // damaged identifier there gets its length checked.
        if (allTracksRead && !IsChunkId(chunk)) break; // trailing bytes, not a chunk
        // This cannot underflow, because the loop condition guarantees size - pos >= 8.
        if (length > size - pos - kChunkHeaderSize) return kMidiTruncatedChunk;

        const std::uint8_t* const body = chunk + kChunkHeaderSize;
        SetChunk(r, chunk, length);
        r.time = 0;
        r.channelNumber = 0;
        if (std::memcmp(chunk, "MTrk", 4) == 0) {
            r.track = std::uint16_t(tracksRead < 0xFFFF ? tracksRead : 0xFFFF);
            ++tracksRead;
            if (r.onTrackStart != nullptr && r.onTrackStart(&r) != 0) return kMidiStopped;
            // The track reader is bounded by body + length, which the check above keeps within the
            // data.
            const int result = detail::ReadTrackEvents(r, body, body + length);
            if (result != kMidiOk) return result;
        } else if (r.onUnknownChunk != nullptr && r.onUnknownChunk(&r) != 0) {
            return kMidiStopped;
        }
        // pos stays at or below size, because length was checked against the bytes that remain.
        pos += kChunkHeaderSize + length;
    }
    return kMidiOk;
}

// strerror_r comes in two shapes (GNU returns the text, POSIX fills buf).
[[maybe_unused]] const char* ErrorText(int result, const char* buffer) {
    return result == 0 ? buffer : "unknown system error";
}
[[maybe_unused]] const char* ErrorText(const char* text, const char*) {
    return text;
}

// Texts of the error numbers, by number; each fits the 80 characters the
// editor gives (with the cause of kMidiCannotOpen it may be cut short).
constexpr const char* kErrorTexts[] = {
    "no error",
    "cannot open or read the MIDI file",
    "the file is too large for a MIDI file (over 256 MB)",
    "not a MIDI file (it does not start with an MThd header)",
    "damaged MIDI file: the header is too short or gives a division of 0",
    "damaged MIDI file: a chunk runs past the end of the file",
    "damaged MIDI file: a variable-length number is longer than 4 bytes",
    "damaged MIDI file: an event runs past the end of its track",
    "damaged MIDI file: data bytes come before any status byte",
    "damaged MIDI file: a status byte that cannot start an event",
    "reading the MIDI file was stopped",
    "no MIDI file given",
    "damaged MIDI file: a data byte of a channel event has its top bit set",
};
constexpr int kErrorCount = int(sizeof kErrorTexts / sizeof kErrorTexts[0]);
// This ties the table's length to the last error number, so a new error without a text fails to
// compile.
static_assert(kErrorCount == kMidiBadDataByte + 1, "every error number has its text");

} // namespace

int MidiLoadError(const files::ReadProblem& problem, int& systemError) {
    switch (problem.kind) {
    case files::ReadProblem::kNone: return kMidiOk;
    case files::ReadProblem::kTooLarge: return kMidiTooLarge;
    // A directory, a non-regular file and an open or read failure all give kMidiCannotOpen; only
    // systemError tells them apart.
    case files::ReadProblem::kDirectory: systemError = EISDIR; break;
    case files::ReadProblem::kNotRegular: systemError = -1; break;
    case files::ReadProblem::kCannotOpen:
    case files::ReadProblem::kCannotRead: systemError = problem.systemError; break;
    }
    return kMidiCannotOpen;
}

int MidiReadFile2(MidiReader* reader) {
    if (reader == nullptr) return kMidiNoFile;
    MidiReader& r = *reader;
    // systemError is cleared on every call, so a cause from an earlier failed read is not reported
    // again.
    r.systemError = 0;
    // In-memory data takes precedence over fileName and is held to the same size cap as a loaded
    // file.
    if (r.data != nullptr) {
        if (r.size > kMaxMidiFileSize) return kMidiTooLarge;
        return ReadChunks(r, r.data, r.size);
    }
    if (r.fileName == nullptr) return kMidiNoFile;
    std::string file;
    if (const int error = LoadFile(r.fileName, file, r.systemError); error != kMidiOk) {
        if (r.systemError > 0) errno = r.systemError; // for callers that look there
        return error;
    }
    return ReadChunks(r, reinterpret_cast<const std::uint8_t*>(file.data()), file.size());
}

int MidiGetErr(MidiReader* reader, char* text, int size, int error) {
    if (text == nullptr || size <= 0) return 0;
    char unknown[32];
    const char* message = kErrorTexts[0];
    // Numbers outside the table are formatted into a local buffer, which message points to only
    // while this call runs.
    if (error >= 0 && error < kErrorCount) {
        message = kErrorTexts[error];
    } else {
        std::snprintf(unknown, sizeof unknown, "unknown error %d", error);
        message = unknown;
    }
    const char* cause = "";
    char causeBuffer[128] = "";
    // The cause is added only for kMidiCannotOpen when a reader is given and has a system error
    // recorded.
    if (error == kMidiCannotOpen && reader != nullptr && reader->systemError != 0) {
        cause = reader->systemError < 0
                    ? "not a regular file"
                    : ErrorText(strerror_r(reader->systemError, causeBuffer, sizeof causeBuffer), causeBuffer);
    }
    const int length = std::snprintf(text, std::size_t(size), "%s%s%s", message, *cause ? ": " : "", cause);
    if (length < 0) {
        text[0] = '\0';
        return 0;
    }
    // snprintf returns the untruncated length, so this clamps it: with size 10 and a 40-character
    // message, 9 characters were written.
    return length < size ? length : size - 1;
}

} // namespace qv::midifile
