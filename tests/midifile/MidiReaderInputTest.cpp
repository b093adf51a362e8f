// Where the bytes come from (a file or memory), the failures of getting them,
// and the texts of the error numbers.

#include "midifile/ReaderLog.h"
#include "midifile/SmfBytes.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace qv::test {
namespace {

using namespace midifile;
namespace fs = std::filesystem;

// Fills an 80-byte buffer with the error's text. Passing the reader lets the text add the cause
// kept in it, while passing nullptr gives the bare text.
std::string ErrorText(MidiReader* reader, int error) {
    char text[80];
    MidiGetErr(reader, text, int(sizeof text), error);
    return text;
}

// Each test gets its own temporary directory, named by process id and test name so runs and tests
// share no files. TearDown removes it with everything made in it, the FIFO and the link included.
class MidiReaderFiles : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("quavolo-midifile-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // The ofstream is a temporary that is closed at the end of its statement, so the file is
    // complete before its path is returned.
    std::string Write(const std::string& name, const Bytes& bytes) {
        const fs::path path = dir_ / name;
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    std::streamsize(bytes.size()));
        return path.string();
    }

    fs::path dir_;
};

// The same bytes read through fileName and through memory must give the same 11 calls: header,
// chunk XFIH, start 0, tempo, key, end 0, start 1, note-on, note-on with velocity 0, sysex and end
// 1.
TEST_F(MidiReaderFiles, AFileGivesTheSameCallsAsItsBytesInMemory) {
    const Bytes file = Join({Header(1, 2, 96), Chunk("XFIH", {1, 2}),
                             Track(Join({{0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20},
                                         {0x00, 0xFF, 0x59, 0x02, 0xFE, 0x01}, kEndOfTrack})),
                             Track(Join({{0x00, 0x90, 0x3C, 0x64, 0x60, 0x3C, 0x00, 0x00, 0xF0, 0x01, 0xF7},
                                         kEndOfTrack}))});
    const std::string path = Write("song.mid", file);

    // log collects the calls of the reading by file name, and ReadLogged below gives the calls for
    // the same bytes in memory.
    ReaderLog log;
    MidiReader r;
    Record(r, log);
    r.fileName = path.c_str();
    EXPECT_EQ(MidiReadFile2(&r), kMidiOk);
    const ReadResult memory = ReadLogged(file);
    EXPECT_EQ(memory.error, kMidiOk);
    EXPECT_EQ(log.lines, memory.lines);
    EXPECT_EQ(log.lines.size(), 11u);
}

// Each path fails in its own way. For kMidiCannotOpen the text ends with the cause after a colon:
// either the system's message or "not a regular file". Non-regular files are refused, including a
// link whose target is a device; the huge file gives kMidiTooLarge, and the empty one reads as
// having no MThd header.
TEST_F(MidiReaderFiles, FilesThatCannotBeReadSayWhy) {
    const std::string missing = (dir_ / "missing.mid").string();
    const std::string empty = Write("empty.mid", {});
    const std::string huge = Write("huge.mid", {});
    fs::resize_file(huge, kMaxMidiFileSize + 1); // sparse: costs no disk, and must cost no memory
    const std::string cutShort = Write("cut.mid", Bytes{'M', 'T', 'h', 'd', 0, 0, 0, 6});
    const std::string directory = dir_.string();
    const std::string fifo = (dir_ / "pipe.mid").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string zero = (dir_ / "zero.mid").string();
    // A symbolic link to a device, so the check must look at what the link points to.
    ASSERT_EQ(::symlink("/dev/zero", zero.c_str()), 0);

    const struct {
        const char* name;
        std::string path;
        int error;
        const char* text;
    } cases[] = {
        {"missing", missing, kMidiCannotOpen, "cannot open or read the MIDI file: No such file or directory"},
        {"a directory", directory, kMidiCannotOpen, "cannot open or read the MIDI file: Is a directory"},
        {"a device", "/dev/zero", kMidiCannotOpen, "cannot open or read the MIDI file: not a regular file"},
        // Refused at once, not waited on until a writer comes.
        {"a FIFO", fifo, kMidiCannotOpen, "cannot open or read the MIDI file: not a regular file"},
        {"a link to a device", zero, kMidiCannotOpen, "cannot open or read the MIDI file: not a regular file"},
        {"too large", huge, kMidiTooLarge, "the file is too large for a MIDI file (over 256 MB)"},
        {"empty", empty, kMidiNotMidi, "not a MIDI file (it does not start with an MThd header)"},
        {"cut short", cutShort, kMidiTruncatedChunk, "damaged MIDI file: a chunk runs past the end of the file"},
    };
    // Each case uses a fresh reader, and ErrorText gets &r so the cause recorded by this reading
    // appears in the text.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MidiReader r;
        r.fileName = c.path.c_str();
        const int error = MidiReadFile2(&r);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(ErrorText(&r, error), c.text);
    }
}

// Data and size are set, so the bytes in memory are read and the file name, which names no file,
// is not opened. The "missing" case above shows that opening such a name gives kMidiCannotOpen.
TEST(MidiReaderInput, DataInMemoryComesBeforeTheFileName) {
    const Bytes file = Smf(0, 96, {kEndOfTrack});
    MidiReader r;
    r.fileName = "/nonexistent/file.mid";
    r.data = file.data();
    r.size = file.size();
    EXPECT_EQ(MidiReadFile2(&r), kMidiOk);
}

// Null data counts as no input even with a size, and a null reader also gives kMidiNoFile. A size
// over kMaxMidiFileSize is refused with kMidiTooLarge, and the one byte behind data is never read
// past.
TEST(MidiReaderInput, RefusesWhatIsNoInputAtAll) {
    const std::uint8_t byte = 'M';
    const struct {
        const char* name;
        const std::uint8_t* data;
        std::size_t size;
        int error;
    } cases[] = {
        {"neither name nor data", nullptr, 0, kMidiNoFile},
        {"a size without data", nullptr, 14, kMidiNoFile},
        {"more bytes than a MIDI file may have", &byte, kMaxMidiFileSize + 1, kMidiTooLarge}, // not read
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MidiReader r;
        r.data = c.data;
        r.size = c.size;
        EXPECT_EQ(MidiReadFile2(&r), c.error);
    }
    EXPECT_EQ(MidiReadFile2(nullptr), kMidiNoFile);
}

// For every error number, the returned length equals strlen and stays under 80, so the text fits
// the 80-byte buffers. Each text also holds a word checked for no other error. Numbers outside the
// list give "unknown error N": kMidiBadDataByte + 1 is 13, and INT_MIN is printed in full.
TEST(MidiErrorText, EveryNumberHasItsOwnTextThatFitsTheEditorsBuffer) {
    // A word of each text that tells its error apart from the others.
    const struct {
        int error;
        const char* word;
    } cases[] = {
        {kMidiOk, "no error"},
        {kMidiCannotOpen, "cannot open"},
        {kMidiTooLarge, "too large"},
        {kMidiNotMidi, "not a MIDI file"},
        {kMidiBadHeader, "header"},
        {kMidiTruncatedChunk, "chunk runs past"},
        {kMidiBadLength, "variable-length"},
        {kMidiTruncatedEvent, "event runs past"},
        {kMidiNoRunningStatus, "before any status"},
        {kMidiBadStatus, "status byte that cannot"},
        {kMidiStopped, "stopped"},
        {kMidiNoFile, "no MIDI file given"},
        {kMidiBadDataByte, "data byte"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        char text[200];
        const int length = MidiGetErr(nullptr, text, int(sizeof text), c.error);
        EXPECT_EQ(length, int(std::strlen(text)));
        EXPECT_LT(length, 80);
        EXPECT_NE(std::string(text).find(c.word), std::string::npos) << text;
    }
    EXPECT_EQ(ErrorText(nullptr, kMidiBadDataByte + 1), "unknown error 13");
    EXPECT_EQ(ErrorText(nullptr, -1), "unknown error -1");
    EXPECT_EQ(ErrorText(nullptr, INT_MIN), "unknown error -2147483648");

    // systemError is added only to the kMidiCannotOpen text, and with no reader that text has no
    // cause.
    MidiReader r; // a cause is told only for the error it belongs to
    r.systemError = ENOENT;
    EXPECT_EQ(ErrorText(&r, kMidiNotMidi), "not a MIDI file (it does not start with an MThd header)");
    EXPECT_EQ(ErrorText(nullptr, kMidiCannotOpen), "cannot open or read the MIDI file");
}

// size counts the terminating NUL, and the return value is the length written. Size 19 holds all
// 18 characters, 18 loses the last one, and 1 writes only the NUL. Size 0 or below writes nothing
// and returns 0.
TEST(MidiErrorText, IsCutToTheBufferGiven) {
    const struct {
        int size;
        const char* text; // what the buffer holds afterwards
        int length;
    } cases[] = {
        {100, "no MIDI file given", 18},
        {19, "no MIDI file given", 18},
        {18, "no MIDI file give", 17},
        {3, "no", 2},
        {1, "", 0},
        {0, "########", 0},  // nothing written
        {-5, "########", 0}, // nothing written
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        char buffer[101];
        std::memset(buffer, '#', sizeof buffer);
        // The NUL at index 8 makes an untouched buffer read "########". The '#' at index 100 shows
        // nothing was written past size, even for size 100.
        buffer[8] = '\0';
        EXPECT_EQ(MidiGetErr(nullptr, buffer, c.size, kMidiNoFile), c.length);
        EXPECT_STREQ(buffer, c.text);
        EXPECT_EQ(buffer[100], '#'); // nothing past the size either
    }
    // A null buffer gets nothing written and the call returns 0.
    EXPECT_EQ(MidiGetErr(nullptr, nullptr, 80, kMidiOk), 0);
}

} // namespace
} // namespace qv::test
