// The melody's word image and the document file that carries it.

#include "MelodyTestUtil.h"
#include "model/MelodyDocument.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace qv {
namespace {

using test::NewMelody;
using test::Record;
using test::SetRecords;

// Lays out each word low byte first, four bytes a word, as the document file stores them:
// Bytes({120}) is 78 00 00 00, and two words make 8 bytes.
std::string Bytes(std::initializer_list<std::uint32_t> words) {
    std::string bytes;
    for (const std::uint32_t w : words)
        for (int i = 0; i < 4; ++i) bytes.push_back(char((w >> (8 * i)) & 0xFF));
    return bytes;
}

// Plays the main window: told that the words are loaded, it rebuilds the
// melody from them.
struct Frame {
    MfcMidiFile& melody;
    int loadedCalls = 0; // times it was told
    explicit Frame(MfcMidiFile& m) : melody(m) {}
    // Counts each call and rebuilds the melody from its words, so after a load the test sees the
    // records the image holds; a refused load must leave the count at 0.
    void operator()() {
        ++loadedCalls;
        melody.LoadWords();
    }
};

// Loads with load on a two-note melody: it must be refused with error and
// leave the melody, its words and the window alone.
void ExpectRefused(const std::function<std::string(MelodyDocument&, MfcMidiFile&, Frame&)>& load,
                   const std::string& error) {
    // Two records and their stored image make the state a refused load must leave untouched:
    // lastIndex 1 and exactly these words.
    auto m = NewMelody();
    SetRecords(*m, {{72, 120}, {74, 120}});
    m->StoreWords();
    const auto words = m->words;
    Frame frame(*m);
    MelodyDocument document;
    // The error text is compared whole, so the load must report this exact problem.
    EXPECT_EQ(load(document, *m, frame), error);
    EXPECT_EQ(frame.loadedCalls, 0);
    EXPECT_EQ(m->words, words);
    EXPECT_EQ(m->lastIndex, 1);
}

// The image as checked here is two header words (time base, then tempo) and six words per record,
// so three records give 2 + 3 × 6 = 20 words, with record 0 in words 2 to 7.
TEST(Words, StoreAndLoadRoundTrip) {
    auto m = NewMelody();
    SetRecords(*m, {{72, 120}, {-1, 60}, {79, 240}});
    m->SetTempo(428571.75f);
    m->StoreWords();
    ASSERT_EQ(m->words.size(), 20u);
    EXPECT_EQ(m->words[0], 120u);
    EXPECT_EQ(m->words[1], 428571u) << "the tempo keeps only its integer part";
    // The note-on word holds status 0x90 in its low byte, key 72 (0x48) above it and velocity 0x7F
    // on top; word 5 is the duration and word 7 the note-off, the same word with velocity 0.
    EXPECT_EQ(m->words[4], 0x007F4890u);
    EXPECT_EQ(m->words[5], 120u);
    EXPECT_EQ(m->words[7], 0x00004890u);

    auto loaded = NewMelody();
    loaded->words = m->words;
    // Loading rebuilds more than the records: the notes and their positions come back with one
    // entry per record.
    ASSERT_TRUE(loaded->LoadWords());
    EXPECT_EQ(loaded->lastIndex, 2);
    EXPECT_EQ(loaded->Tempo(), 428571.0f);
    EXPECT_EQ(loaded->events[2], Record(79, 240));
    EXPECT_EQ(loaded->notes.GetCount(), 3);
    EXPECT_EQ(loaded->positions.size(), 3u);
}

TEST(Words, LoadRefusesWhatIsNotAMelodyAndKeepsTheOldOne) {
    // One record more than fits: 2 header words plus 6 words for each of kMaxRecords + 1 records.
    const std::size_t tooMany = 2 + 6 * (MfcMidiFile::kMaxRecords + 1);
    // Sizes 0 and 1 cannot even hold the two header words.
    for (const std::size_t size : {std::size_t(0), std::size_t(1), tooMany}) {
        SCOPED_TRACE(size);
        auto m = NewMelody();
        SetRecords(*m, {{72, 120}, {74, 120}});
        m->words.assign(size, 120);
        EXPECT_FALSE(MfcMidiFile::CheckWords(m->words).empty());
        // A refused image leaves the two old records, their notes and lastIndex as they were.
        EXPECT_FALSE(m->LoadWords());
        EXPECT_EQ(m->lastIndex, 1);
        EXPECT_EQ(m->events[1], Record(74, 120));
        EXPECT_EQ(m->notes.GetCount(), 2);
    }
}

TEST(Words, LoadTakesAFullMelodyAndAHeaderOnlyImage) {
    auto m = NewMelody();
    // Exactly kMaxRecords records of zero words are still taken, giving lastIndex kMaxRecords - 1.
    m->words.assign(2 + 6 * MfcMidiFile::kMaxRecords, 0);
    m->words[0] = 96;
    m->words[1] = 500000;
    ASSERT_TRUE(m->LoadWords());
    EXPECT_EQ(m->lastIndex, MfcMidiFile::kMaxRecords - 1);

    // Only the two header words: no records, lastIndex -1, and storing writes back just those two
    // words.
    m->words = {120, 500000};
    ASSERT_TRUE(m->LoadWords());
    EXPECT_EQ(m->lastIndex, -1);
    EXPECT_TRUE(m->notes.IsEmpty());
    m->StoreWords();
    EXPECT_EQ(m->words, (std::vector<std::uint32_t>{120, 500000}));
}

TEST(Document, LoadReadsWholeWordsAndRecords) {
    struct Case {
        const char* what;
        std::string bytes;
        int lastIndex;
        std::size_t words;
    };
    // Eight words are the header and one record; all zeros read as a rest of length 0.
    const std::string fresh = Bytes({120, 500000, 0, 0, 0, 0, 0, 0});
    const std::string oneNote = Bytes({120, 500000, 0, 0, 0x7F4890, 120, 0, 0x4890});
    // Bytes past the last whole word are dropped (10 bytes give 8 words), and words past the last
    // whole record stay in docWords but add no record, so lastIndex stays 0.
    const Case cases[] = {
        {"a fresh melody: one rest of length 0", fresh, 0, 8},
        {"a length that is not a multiple of 4", oneNote + "\x01\x02", 0, 8},
        {"two words past the last record", oneNote + Bytes({7, 8}), 0, 10},
        {"three more words make no record either", oneNote + Bytes({7, 8, 9}), 0, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto m = NewMelody();
        m->fromDocument = 1;
        Frame frame(*m);
        MelodyDocument document;
        std::istringstream in(c.bytes);
        // std::ref hands Load this frame rather than a copy, so loadedCalls counts the calls Load
        // makes.
        EXPECT_EQ(document.Load(in, *m, std::ref(frame)), "");
        EXPECT_EQ(frame.loadedCalls, 1);
        EXPECT_EQ(document.docWords.size(), c.words);
        EXPECT_EQ(m->lastIndex, c.lastIndex);
        EXPECT_EQ(m->ticksPerQuarter, 120);
        EXPECT_EQ(m->Tempo(), 500000.0f);
    }
}

TEST(Document, LoadRefusesShortAndOversizedFiles) {
    struct Case {
        const char* what;
        std::string bytes;
        const char* error;
    };
    // A melody needs 8 bytes, its two header words, so 0 and 6 bytes are refused; 8 + 24 × 5001
    // bytes is one 24-byte record more than the 5000 a melody holds.
    const Case cases[] = {
        {"empty", "", "not a Quavolo melody file: it is too short (a melody needs at least 8 bytes)"},
        {"one word and a half", Bytes({120}) + "\x01\x02",
         "not a Quavolo melody file: it is too short (a melody needs at least 8 bytes)"},
        {"5001 records", std::string(8 + 24 * 5001, '\0'), "it holds more than 5000 notes; a melody holds at most 5000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectRefused(
            [&](MelodyDocument& document, MfcMidiFile& m, Frame& frame) {
                std::istringstream in(c.bytes);
                return document.Load(in, m, std::ref(frame));
            },
            c.error);
    }
}

// What this program writes always reads back; anything else is refused.
TEST(Words, CheckTakesEveryImageThisProgramWritesAndRefusesOthers) {
    struct Case {
        const char* what;
        std::vector<std::uint32_t> words;
        const char* problem; // "" when the image is a melody
    };
    // The note and its note-off word from the round trip, reused by the cases below.
    const std::uint32_t note = 0x7F4890, off = 0x4890;
    // Time bases from 1 to 60000000 are taken and a tempo of 0 is refused; a record word with a
    // status such as 0xF0, a velocity byte above 127 or any bit in its top byte is named as note
    // 1, counting records from 1. A word without a status byte and a status on channel 16 are both
    // accepted.
    const Case cases[] = {
        {"a fresh melody", {120, 500000, 0, 0, 0, 0, 0, 0}, ""},
        {"a note and an inserted rest", {120, 500000, 0, 0, note, 120, 0, off, 0, 0, 0x7F0000, 120, 0, 0}, ""},
        {"a note without status, as an octave change of a rest-like note leaves it",
         {120, 500000, 0, 0, 0x4800, 120, 0, 0x4800}, ""},
        {"a note on channel 16", {120, 500000, 0, 0, 0x7F489F, 120, 0, 0x489F}, ""},
        {"a time base from an RTTTL b of 60,000,000", {60000000, 1, 0, 0, note, 120, 0, off}, ""},
        {"a time base above that", {60000001, 1, 0, 0, 0, 0, 0, 0},
         "not a Quavolo melody file: its time base 60000001 is not 1 to 60000000 ticks per quarter note"},
        {"tempo 0", {120, 0}, "not a Quavolo melody file: its tempo is 0"},
        {"a system message", {120, 500000, 0, 0, 0x7F48F0, 120, 0, off},
         "not a Quavolo melody file: note 1 holds 0x007F48F0, which is no note message"},
        {"a velocity above 127", {120, 500000, 0, 0, 0x804890, 120, 0, off},
         "not a Quavolo melody file: note 1 holds 0x00804890, which is no note message"},
        {"a long-message type byte", {120, 500000, 0, 0, note, 120, 0, 0x80004890},
         "not a Quavolo melody file: note 1 holds 0x80004890, which is no note message"},
        {"ASCII text", {0x6C6C6568, 0x6F77206F, 0x21646C72, 0, 0, 0, 0, 0},
         "not a Quavolo melody file: its time base 1819043176 is not 1 to 60000000 ticks per quarter note"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // CheckWords returns the problem as text, empty when the image is a melody.
        EXPECT_EQ(MfcMidiFile::CheckWords(c.words), c.problem);
    }
}

// A tempo word near 2^32 comes back as a float that rounds up; storing it
// again must not wrap it round to a tempo of 0, which would not read back.
TEST(Words, AHugeTempoStoresAsTheLargestWord) {
    auto m = NewMelody();
    m->words = {120, 0xFFFFFFF0, 0, 0, 0, 0, 0, 0};
    ASSERT_TRUE(m->LoadWords());
    m->StoreWords();
    EXPECT_EQ(m->words[1], 0xFFFFFFFFu);
    // CheckWords of the stored image confirms that it would read back.
    EXPECT_EQ(MfcMidiFile::CheckWords(m->words), "");
}

TEST(Document, StoreWritesTheWordImage) {
    auto m = NewMelody();
    SetRecords(*m, {{72, 120}});
    MelodyDocument document;
    std::ostringstream out;
    // Store refreshes the melody's words and keeps a copy in docWords; the bytes written are those
    // words, low byte first.
    EXPECT_EQ(document.Store(out, *m), "");
    EXPECT_EQ(out.str(), Bytes({120, 500000, 0, 0, 0x007F4890, 120, 0, 0x00004890}));
    EXPECT_EQ(document.docWords, m->words);

    auto fresh = NewMelody();
    std::ostringstream freshOut;
    // A fresh melody still writes 32 bytes: the two header words and its one record.
    document.Store(freshOut, *fresh);
    EXPECT_EQ(freshOut.str().size(), 32u);
}

TEST(Document, AFailedSaveKeepsThePreviousFile) {
    const std::string dir = ::testing::TempDir();
    const std::string path = dir + "/keep.qvo";
    auto m = NewMelody();
    SetRecords(*m, {{72, 120}});
    MelodyDocument document;
    // A save that succeeds, so that after the failed save below this file can be loaded again.
    ASSERT_EQ(document.StoreFile(path, *m), "");

    // Saving into a folder that does not exist fails and says where.
    const std::string problem = document.StoreFile(dir + "/no-such-folder/x.qvo", *m);
    EXPECT_NE(problem.find("no-such-folder/x.qvo"), std::string::npos) << problem;

    // The saved file still loads with its one record after the failed save.
    auto reread = NewMelody();
    reread->fromDocument = 1;
    Frame frame(*reread);
    EXPECT_EQ(document.LoadFile(path, *reread, std::ref(frame)), "");
    EXPECT_EQ(reread->events[0], Record(72, 120));
    // A missing file is reported with its name and the words cannot open.
    EXPECT_NE(document.LoadFile(dir + "/missing.qvo", *reread, std::ref(frame)).find("missing.qvo: cannot open"),
              std::string::npos);
}

TEST(Document, LoadFileRefusesWhatIsNoDocumentWithoutWaitingOrReadingOn) {
    // A folder of its own, gone when the test ends however it ends.
    struct Folder {
        // The process id in the name keeps concurrent runs from sharing a folder; the destructor
        // removes it even when an assertion returns from the test early.
        std::filesystem::path path = std::filesystem::path(::testing::TempDir()) /
                                     ("quavolo-document-" + std::to_string(::getpid()));
        Folder() { std::filesystem::create_directories(path); }
        ~Folder() { std::filesystem::remove_all(path); }
        std::string operator/(const char* name) const { return (path / name).string(); }
    } dir;
    // Opening a FIFO for reading blocks until a writer opens it, so LoadFile has to refuse it by
    // its type.
    ASSERT_EQ(::mkfifo((dir / "pipe.qvo").c_str(), 0600), 0);
    // A link to /dev/zero, a device whose reads never end; it is refused as not a regular file, so
    // the link is followed.
    ASSERT_EQ(::symlink("/dev/zero", (dir / "zero.qvo").c_str()), 0);
    std::filesystem::create_directory(dir / "folder.qvo");
    // Far longer than any melody, but sparse: it must not be read to be refused.
    std::ofstream(dir / "huge.qvo").put('x');
    // 2^32 bytes, far more than 8 + 24 × 5000, with only one byte written, so the size alone must
    // be enough to refuse it.
    std::filesystem::resize_file(dir / "huge.qvo", std::uintmax_t(1) << 32);

    const struct {
        const char* file;
        const char* problem;
    } cases[] = {
        {"pipe.qvo", "is not a regular file (a FIFO, device or socket)"},
        {"zero.qvo", "is not a regular file (a FIFO, device or socket)"},
        {"folder.qvo", "is a directory"},
        {"huge.qvo", "it holds more than 5000 notes; a melody holds at most 5000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Each problem is reported as the path, a colon and a space, then the text.
        ExpectRefused([&](MelodyDocument& document, MfcMidiFile& m,
                          Frame& frame) { return document.LoadFile(dir / c.file, m, std::ref(frame)); },
                      dir / c.file + ": " + c.problem);
    }
}

} // namespace
} // namespace qv
