// Real MIDI files from other programs: every one reads to the end, with sane
// fields, and where an independent reader listed a file's notes we find the
// same notes.

#include "platform/midifile/MidiReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace qv::test {
namespace {

using namespace midifile;
namespace fs = std::filesystem;

const fs::path kMidiCorpus = fs::path(QUAVOLO_CORPUS_DIR) / "midi";

struct TrackNotes {
    int notes = 0;      // note-ons with a velocity above 0
    int zeroLength = 0; // of which ended on the tick they started
};

// Notes per track, and any field outside the range the reader promises.
struct Census {
    std::vector<TrackNotes> tracks;
    std::map<int, std::deque<std::uint32_t>> sounding; // channel * 128 + key -> start times, oldest first
    int trackEnds = 0;
    std::string fault;

    int Notes(std::size_t firstTracks) const {
        int n = 0;
        for (std::size_t t = 0; t < std::min(firstTracks, tracks.size()); ++t) n += tracks[t].notes;
        return n;
    }
};

int OnTrackStart(MidiReader* r) {
    auto& c = *static_cast<Census*>(r->user);
    if (r->track != c.tracks.size()) c.fault = "track numbers out of order";
    c.tracks.emplace_back();
    c.sounding.clear();
    return 0;
}

int OnTrackEnd(MidiReader* r) {
    auto& c = *static_cast<Census*>(r->user);
    if (++c.trackEnds != int(c.tracks.size())) c.fault = "track ends and starts do not pair";
    return 0;
}

int OnChannelEvent(MidiReader* r) {
    auto& c = *static_cast<Census*>(r->user);
    if (r->channelNumber != (r->status & 0x0F) + 1 || r->status < 0x80 || r->status > 0xEF || r->data1 > 127 ||
        r->data2 > 127 || c.tracks.empty())
        c.fault = "channel event fields out of range";
    if (c.tracks.empty()) return 1;
    const int type = r->status & 0xF0;
    if (type != 0x80 && type != 0x90) return 0;
    auto& starts = c.sounding[(r->status & 0x0F) * 128 + r->data1];
    if (type == 0x90 && r->data2 > 0) {
        ++c.tracks.back().notes;
        starts.push_back(r->time);
    } else if (!starts.empty()) {
        if (starts.front() == r->time) ++c.tracks.back().zeroLength;
        starts.pop_front();
    }
    return 0;
}

int OnKeySignature(MidiReader* r) {
    if (r->keySharps < -7 || r->keySharps > 7) static_cast<Census*>(r->user)->fault = "key signature out of range";
    return 0;
}

int ReadCensus(const fs::path& path, Census& census) {
    MidiReader r;
    r.fileName = path.c_str();
    r.user = &census;
    r.onTrackStart = OnTrackStart;
    r.onTrackEnd = OnTrackEnd;
    r.onChannelEvent = OnChannelEvent;
    r.onKeySignature = OnKeySignature;
    return MidiReadFile2(&r);
}

std::vector<fs::path> FilesEndingWith(const fs::path& dir, const std::string& suffix) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && name.size() > suffix.size() &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string ErrorText(int error) {
    char text[80];
    MidiGetErr(nullptr, text, int(sizeof text), error);
    return text;
}

TEST(MidiReaderCorpus, EveryFileReadsToTheEndWithSaneFields) {
    if (!fs::is_directory(kMidiCorpus)) GTEST_SKIP() << "no MIDI corpus at " << kMidiCorpus;
    std::vector<fs::path> files = FilesEndingWith(kMidiCorpus / "midilib", ".MID");
    const std::vector<fs::path> tonejs = FilesEndingWith(kMidiCorpus / "tonejs", ".mid");
    files.insert(files.end(), tonejs.begin(), tonejs.end());
    ASSERT_GT(files.size(), 250u);
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.string());
        Census census;
        const int error = ReadCensus(file, census);
        EXPECT_EQ(error, kMidiOk) << ErrorText(error);
        EXPECT_EQ(census.fault, "");
        EXPECT_FALSE(census.tracks.empty());
        EXPECT_EQ(census.trackEnds, int(census.tracks.size()));
    }
}

// Each X.mid.txt lists X.mid's notes as another reader read them: "track NAME"
// lines, then one line per note, "key<TAB>start<TAB>end" (seconds).
int ListedNotes(const fs::path& listing) {
    std::ifstream in(listing, std::ios::binary);
    int notes = 0;
    for (std::string line; std::getline(in, line);)
        if (std::count(line.begin(), line.end(), '\t') == 2) ++notes;
    return notes;
}

TEST(MidiReaderCorpus, NotesMatchTheIndependentListings) {
    const fs::path dir = kMidiCorpus / "tonejs";
    if (!fs::is_directory(dir)) GTEST_SKIP() << "no MIDI corpus at " << dir;

    // The one listing that does not hold every note of its file: it stops
    // after the first 7 of the 36 tracks, and it leaves out the notes that end
    // on the tick they start (that file has many: a note-on, its note-off and
    // the same note again, all on one tick), as the reader that wrote it does.
    const struct {
        const char* file;
        std::size_t tracksListed;
    } partial[] = {{"bartok/concerto_for_orchestra_1.mid", 7}};

    const std::vector<fs::path> listings = FilesEndingWith(dir, ".mid.txt");
    ASSERT_GE(listings.size(), 17u);
    for (const fs::path& listing : listings) {
        const fs::path file = fs::path(listing).replace_extension(); // X.mid.txt -> X.mid
        SCOPED_TRACE(file.string());
        Census census;
        ASSERT_EQ(ReadCensus(file, census), kMidiOk);
        const std::string relative = fs::relative(file, dir).generic_string();
        const auto* exception = std::find_if(std::begin(partial), std::end(partial),
                                             [&](const auto& p) { return relative == p.file; });
        if (exception == std::end(partial)) {
            EXPECT_EQ(census.Notes(census.tracks.size()), ListedNotes(listing));
            continue;
        }
        int lasting = 0;
        for (std::size_t t = 0; t < exception->tracksListed; ++t)
            lasting += census.tracks[t].notes - census.tracks[t].zeroLength;
        EXPECT_EQ(lasting, ListedNotes(listing));
        EXPECT_GT(census.Notes(exception->tracksListed), lasting); // the exception is needed at all
    }
}

} // namespace
} // namespace qv::test
