#pragma once
// Reading standard MIDI files (formats 0, 1 and 2) by callbacks.
//
// The caller fills a MidiReader record (what to read, which callbacks) and
// calls MidiReadFile2, which walks the file in order and, for every item of
// interest, fills the record's fields and calls the matching callback with the
// record. A callback returns 0 to go on; anything else stops the reading,
// which then returns kMidiStopped.
//
// Every length in the file is treated as hostile: nothing is read past the
// data, nothing is allocated beyond the file's own size (itself capped), and
// each kind of damage has its own error number (MidiGetErr gives its text).

#include <cstddef>
#include <cstdint>

namespace qv::files {
struct ReadProblem;
}

namespace qv::midifile {

struct MidiReader;
using MidiCallback = int (*)(MidiReader* reader);

// Error numbers of MidiReadFile2.
enum MidiError : int {
    kMidiOk = 0,
    kMidiCannotOpen = 1,       // the file cannot be opened or read
    kMidiTooLarge = 2,         // larger than kMaxMidiFileSize
    kMidiNotMidi = 3,          // no "MThd" header chunk at the start
    kMidiBadHeader = 4,        // header chunk too short, or division of 0
    kMidiTruncatedChunk = 5,   // a chunk's length runs past the end of the file
    kMidiBadLength = 6,        // a variable-length number longer than 4 bytes
    kMidiTruncatedEvent = 7,   // an event runs past the end of its track
    kMidiNoRunningStatus = 8,  // data bytes before any status byte
    kMidiBadStatus = 9,        // a status byte that cannot start an event (0xF1..0xF6, 0xF8..0xFE)
    kMidiStopped = 10,         // a callback asked to stop
    kMidiNoFile = 11,          // neither a file name nor data given
    kMidiBadDataByte = 12,     // a channel event's data byte has its top bit set
};

constexpr std::size_t kMaxMidiFileSize = std::size_t(256) << 20;

struct MidiReader {
    // --- Filled by the caller ------------------------------------------------
    const char* fileName = nullptr;     // file to read (zero-terminated path)
    const std::uint8_t* data = nullptr; // or the file's bytes in memory (used when not null)
    std::size_t size = 0;               // bytes at data
    void* user = nullptr;               // the caller's own, for its callbacks

    // --- Filled by the reader before each callback ---------------------------
    char chunkId[4] = {};               // identifier of the current chunk (header, track or unknown)
    std::uint32_t chunkSize = 0;        // and its length in bytes
    std::uint16_t format = 0;           // header: 0, 1 or 2
    std::uint16_t trackCount = 0;       // header: tracks announced
    std::uint16_t division = 0;         // header: ticks per quarter note (raw; SMPTE divisions have bit 15 set)
    std::uint16_t track = 0;            // number of the current track chunk, from 0
    std::uint32_t time = 0;             // time of the current event, ticks from the start of its track
    std::uint8_t channelNumber = 0;     // channel event: its channel 1..16 (so at most 16); 0 otherwise
    std::uint8_t status = 0;            // channel event: status byte (type high nibble, channel 0..15 low);
                                        // 0xF0 or 0xF7 for sysex, 0xFF for meta events
    std::uint8_t data1 = 0;             // channel event: first data byte (the key of note events)
    std::uint8_t data2 = 0;             // channel event: second data byte (the velocity of note events), 0 if none
    std::uint32_t tempo = 0;            // set-tempo meta: microseconds per quarter note
    std::int8_t keySharps = 0;          // key-signature meta: sharps (positive) or flats (negative), -7..7
                                        // (a value outside is clamped into that range)
    std::uint8_t keyMinor = 0;          // key-signature meta: 0 major, non-zero minor
    std::uint8_t metaType = 0;          // meta event: its type
    const std::uint8_t* metaData = nullptr; // meta or sysex event: the bytes after its length (for sysex,
                                        // the status excluded), valid during the callback only
    std::uint32_t metaLength = 0;       // and their number
    std::uint8_t channelPrefix = 0;     // channel-prefix meta: channel 0..15
    int systemError = 0;                // kMidiCannotOpen: errno of the failed call, or -1 when the
                                        // name is not a regular file; 0 otherwise (MidiGetErr tells it;
                                        // errno is left at the same value when positive)

    // --- Callbacks, in this order; any may be null ---------------------------
    MidiCallback onHeader = nullptr;        // the header chunk was read
    MidiCallback onTrackStart = nullptr;    // a track chunk begins
    MidiCallback onUnknownChunk = nullptr;  // a chunk that is neither header nor track (skipped)
    MidiCallback onSysEx = nullptr;         // a system-exclusive event (F0 or F7)
    MidiCallback onSequenceNumber = nullptr;// meta 0x00
    MidiCallback onChannelEvent = nullptr;  // note off/on, aftertouch, controller, program, pressure, pitch bend
    MidiCallback onText = nullptr;          // meta 0x01..0x0F (text, name, lyric, marker, ...)
    MidiCallback onTimeSignature = nullptr; // meta 0x58
    MidiCallback onKeySignature = nullptr;  // meta 0x59
    MidiCallback onTempo = nullptr;         // meta 0x51
    MidiCallback onSmpteOffset = nullptr;   // meta 0x54
    MidiCallback onTrackEnd = nullptr;      // meta 0x2F, or the end of a track chunk without one
    MidiCallback onOtherMeta = nullptr;     // any other meta event (sequencer-specific, unknown)
    MidiCallback onChannelPrefix = nullptr; // meta 0x20
};

// Reads the whole file named (or given) in the record, calling the callbacks
// in file order. Returns kMidiOk or an error number; callbacks already made
// stay made.
//
// What is read, and how damage is met:
// - Every track chunk present is read, whatever count the header announces;
//   `track` numbers them from 0 (stuck at 65535 past that). Formats above 2
//   are passed on as they are and their tracks read the same way.
// - Running status is reset at each track; meta and sysex events cancel it.
// - Every onTrackStart is followed by exactly one onTrackEnd, unless a
//   callback stops the reading: at meta 0x2F (what follows it in the chunk is
//   ignored), at the end of a chunk without one, and also before an error
//   found inside the track is returned, so the events delivered are closed.
//   Its `time` is that of the 0x2F event, or else of the last whole event.
// - A chunk whose length runs past the end stops the reading with
//   kMidiTruncatedChunk before anything of that chunk is delivered.
// - After the last chunk, fewer than 8 bytes are ignored, and so is anything
//   that does not start with a four-character chunk identifier once every
//   announced track has been read (padding, garbage appended by transfers).
// - Meta events shorter than their type needs (tempo under 3 bytes, key
//   signature under 2, ...), and channel prefixes above 15, go to onOtherMeta.
//   A key signature's sharps are clamped into -7..7.
// - `time` adds up the deltas and stays at 0xFFFFFFFF rather than wrapping.
//
// Not thread-safe per record; distinct records may be read at once.
int MidiReadFile2(MidiReader* reader);

// The error number MidiReadFile2 gives for a file that could not be read as
// problem says: kMidiTooLarge, or kMidiCannotOpen with its cause stored in
// systemError as the record keeps it; kMidiOk when there is no problem.
int MidiLoadError(const files::ReadProblem& problem, int& systemError);

// Writes the English text of error into text (at most size bytes, zero-
// terminated, cut short to fit) and returns the number of characters written
// before the zero. A size of 0 or less writes nothing. reader may be null; when
// given, kMidiCannotOpen's text includes the cause kept in systemError.
// Unknown numbers read "unknown error N".
int MidiGetErr(MidiReader* reader, char* text, int size, int error);

} // namespace qv::midifile
