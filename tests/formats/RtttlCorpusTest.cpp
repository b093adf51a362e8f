// Ring tones as people wrote them: every tone of the shared RTTTL collections
// is read, and the well-formed ones must all make melodies.

#include "formats/Rtttl.h"
#include "model/MelodyTestUtil.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace qv::formats {
namespace {

// The JSON string starting at text[at] (its opening quote); at ends after the
// closing quote. Handles the escapes JSON has; \u gives UTF-8.
std::string ReadJsonString(std::string_view text, std::size_t& at) {
    std::string out;
    // Steps over the opening quote; the loop then runs to the closing quote or, in an unterminated
    // string, to the end of the text.
    ++at;
    while (at < text.size() && text[at] != '"') {
        char c = text[at++];
        if (c != '\\' || at >= text.size()) {
            out += c;
            continue;
        }
        c = text[at++];
        switch (c) {
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'u': {
            const unsigned code = unsigned(std::stoul(std::string(text.substr(at, 4)), nullptr, 16));
            at += 4;
            if (code < 0x80) {
                out += char(code);
            } else if (code < 0x800) {
                out += char(0xC0 | (code >> 6));
                out += char(0x80 | (code & 0x3F));
            } else {
                out += char(0xE0 | (code >> 12));
                out += char(0x80 | ((code >> 6) & 0x3F));
                out += char(0x80 | (code & 0x3F));
            }
            break;
        }
        default: out += c; // \" \\ \/
        }
    }
    ++at;
    return out;
}

// Every string in the "tracks" lists of a collection file.
std::vector<std::string> TracksOf(const std::string& json) {
    std::vector<std::string> tracks;
    const std::string_view text(json);
    std::size_t at = 0;
    const auto skipBlanks = [&] {
        while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    };
    // A plain text search, not a JSON parse: any "tracks" followed by ':' and '[' counts, wherever
    // it sits in the file.
    while ((at = text.find("\"tracks\"", at)) != std::string_view::npos) {
        at += 8;
        skipBlanks();
        // continue searches again from here, so an occurrence without ':' and '[' after it is
        // passed over.
        if (at >= text.size() || text[at] != ':') continue;
        ++at;
        skipBlanks();
        if (at >= text.size() || text[at] != '[') continue;
        ++at;
        for (;;) {
            skipBlanks();
            // The list ends at the first element that is not a string, normally the closing ']';
            // the comma after a string is optional.
            if (at >= text.size() || text[at] != '"') break;
            tracks.push_back(ReadJsonString(text, at));
            skipBlanks();
            if (at < text.size() && text[at] == ',') ++at;
        }
    }
    return tracks;
}

// Every tone of the collection files (*.json) in folder.
std::vector<std::string> TonesIn(const std::filesystem::path& folder) {
    std::vector<std::string> tones;
    // Only the folder itself is searched, not its subfolders, and the tones come in directory
    // iteration order, which is unspecified.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream json;
        json << in.rdbuf();
        for (std::string& tone : TracksOf(json.str())) tones.push_back(std::move(tone));
    }
    return tones;
}

// Strips spaces only; tabs and line breaks stay.
std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// Always returns at least one part and keeps empty ones: Split("x::y", ':') gives "x", "", "y",
// and a trailing separator adds an empty last part.
std::vector<std::string_view> Split(std::string_view s, char at) {
    std::vector<std::string_view> parts;
    for (;;) {
        const auto cut = s.find(at);
        parts.push_back(s.substr(0, cut));
        if (cut == std::string_view::npos) return parts;
        s.remove_prefix(cut + 1);
    }
}

bool AllDigits(std::string_view s) {
    if (s.empty()) return false;
    for (const char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

bool IsDuration(std::string_view s) {
    return s == "1" || s == "2" || s == "4" || s == "8" || s == "16" || s == "32" || s == "64";
}

// name:d=N,o=N,b=N:notes with each header value once (any order, b > 0) and
// every token [duration]letter[#][.][octave][.] — the shape every phone reads.
bool IsWellFormed(std::string_view tone) {
    const auto parts = Split(tone, ':');
    // Exactly name, header and notes: a name holding ':' or a missing section fails.
    if (parts.size() != 3) return false;
    std::array<bool, 3> seen{};
    for (const std::string_view entry : Split(parts[1], ',')) {
        const std::string_view e = Trimmed(entry);
        // An entry must be one letter, '=' and digits with no inner spaces, as in "b=120"; "b =
        // 120" fails.
        if (e.size() < 3 || e[1] != '=' || !AllDigits(e.substr(2))) return false;
        const auto which = std::string_view("dob").find(char(std::tolower(static_cast<unsigned char>(e[0]))));
        // A repeated key fails here, while the importer reads the later value.
        if (which == std::string_view::npos || seen[which]) return false;
        if (which == 0 && !IsDuration(e.substr(2))) return false;
        // The octave must be a single digit: "o=6" is three characters.
        if (which == 1 && e.size() != 3) return false;
        if (which == 2 && std::stol(std::string(e.substr(2))) < 1) return false;
        seen[which] = true;
    }
    if (!seen[0] || !seen[1] || !seen[2]) return false;

    auto tokens = Split(parts[2], ',');
    // One trailing comma is tolerated by dropping the empty last token; a tune with an empty notes
    // part keeps its single empty token, which fails the letter check below.
    if (tokens.size() > 1 && Trimmed(tokens.back()).empty()) tokens.pop_back();
    for (const std::string_view token : tokens) {
        std::string_view t = Trimmed(token);
        // A token is optional duration digits, a letter, an optional '#', an optional dot, an
        // optional single octave digit and another optional dot, so both "8F#.7" and "C.6." pass.
        std::size_t digits = 0;
        while (digits < t.size() && std::isdigit(static_cast<unsigned char>(t[digits]))) ++digits;
        if (digits > 0 && !IsDuration(t.substr(0, digits))) return false;
        t.remove_prefix(digits);
        if (t.empty() || std::string_view("abcdefgpABCDEFGP").find(t[0]) == std::string_view::npos) return false;
        t.remove_prefix(1);
        if (!t.empty() && t[0] == '#') t.remove_prefix(1);
        if (!t.empty() && t[0] == '.') t.remove_prefix(1);
        if (!t.empty() && std::isdigit(static_cast<unsigned char>(t[0]))) t.remove_prefix(1);
        if (!t.empty() && t[0] == '.') t.remove_prefix(1);
        if (!t.empty()) return false;
    }
    return true;
}

TEST(RtttlCorpus, EveryToneReadsAndWellFormedOnesMakeMelodies) {
    // QUAVOLO_CORPUS_DIR must be defined at build time; the test skips rather than fails when the
    // folder is absent.
    const std::filesystem::path folder = std::filesystem::path(QUAVOLO_CORPUS_DIR) / "rtttl";
    if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << "no RTTTL collections at " << folder;

    // Counts per result, indexed by the enum's underlying value; the printout below labels 0 to 3
    // as read, bad header, bad letter and too long.
    std::array<int, 4> byResult{};
    int wellFormed = 0;
    int wellFormedRead = 0;
    // One melody is reused for every tone, so each parse runs on whatever the previous one left.
    auto m = test::NewMelody();
    for (const std::string& tone : TonesIn(folder)) {
        std::string problem;
        const RtttlResult result = ParseRtttl(*m, tone, &problem);
        ++byResult[std::size_t(result)];
        if (result == RtttlResult::Ok) {
            // A successful parse must leave between 1 and kMaxRecords records and a note list with
            // one entry per record.
            ASSERT_GE(m->lastIndex, 0) << tone;
            ASSERT_LT(m->lastIndex, MfcMidiFile::kMaxRecords) << tone;
            ASSERT_EQ(m->notes.GetCount(), m->lastIndex + 1) << tone;
        } else {
            ASSERT_FALSE(problem.empty()) << tone;
        }
        // Only well-formed tones must be read; the others may be read or refused and are just
        // counted.
        if (IsWellFormed(tone)) {
            ++wellFormed;
            if (result == RtttlResult::Ok) ++wellFormedRead;
            else ADD_FAILURE() << problem << "\n" << tone;
        }
    }
    const int total = byResult[0] + byResult[1] + byResult[2] + byResult[3];
    std::cout << "RTTTL corpus: " << total << " tones, " << byResult[0] << " read, " << byResult[1]
              << " bad header, " << byResult[2] << " bad letter, " << byResult[3] << " too long; "
              << wellFormedRead << " of " << wellFormed << " well-formed tones read\n";
    ASSERT_GT(total, 0);
    // Many tones write sharps as "_" or the like; still, most are standard.
    EXPECT_GT(wellFormed * 2, total) << "the well-formed check refuses standard tones";
    EXPECT_EQ(wellFormedRead, wellFormed);
}

// A note as the common convention reads it: key (-1 a rest) and length in
// 128ths of a whole note (a dotted thirty-second is 6).
struct Sounded {
    int key;
    int length;
    friend bool operator==(const Sounded&, const Sounded&) = default;
};

// An independent reader of the common convention: name:d=N,o=N,b=N:notes,
// header keys in any order, tokens [1|2|4|8|16|32]letter[#][.][octave][.]
// in either case, octaves minOctave..maxOctave. Returns false for anything else.
bool ReadConvention(std::string_view tone, int minOctave, int maxOctave, std::vector<Sounded>& out) {
    // Cleared first; on false it may still hold the notes read before the token that failed.
    out.clear();
    const auto parts = Split(tone, ':');
    if (parts.size() != 3) return false;
    // -1 marks a value not given, and each such value then fails below: lengthOf(-1) is 0, -1 is
    // under any minOctave the callers pass, and b must be at least 1.
    int d = -1, o = -1, b = -1;
    for (const std::string_view entry : Split(parts[1], ',')) {
        const std::string_view e = Trimmed(entry);
        if (e.size() < 3 || e[1] != '=' || !AllDigits(e.substr(2))) return false;
        // At most seven digits are converted, so std::stoi cannot overflow; "b=123456789" reads
        // 1234567, and a repeated key keeps its last value.
        const int value = std::stoi(std::string(e.substr(2, 7)));
        switch (std::tolower(static_cast<unsigned char>(e[0]))) {
        case 'd': d = value; break;
        case 'o': o = value; break;
        case 'b': b = value; break;
        default: return false;
        }
    }
    // Length in 128ths of a whole note: 1 gives 128, 4 gives 32 and 32 gives 4; anything else, 64
    // included, gives 0 and is refused.
    const auto lengthOf = [](int n) { return n == 1 || n == 2 || n == 4 || n == 8 || n == 16 || n == 32 ? 128 / n : 0; };
    if (lengthOf(d) == 0 || o < minOctave || o > maxOctave || b < 1) return false;
    auto tokens = Split(parts[2], ',');
    if (tokens.size() > 1 && Trimmed(tokens.back()).empty()) tokens.pop_back();
    constexpr std::string_view kLetters = "cdefgab";
    constexpr int kSemitones[] = {0, 2, 4, 5, 7, 9, 11};
    for (const std::string_view token : tokens) {
        std::string_view t = Trimmed(token);
        std::size_t digits = 0;
        while (digits < t.size() && std::isdigit(static_cast<unsigned char>(t[digits]))) ++digits;
        // No digits means the header's d; more than two digits are refused before std::stoi, so
        // "128c" fails rather than reading 12.
        const int length = digits == 0 ? lengthOf(d) : digits > 2 ? 0 : lengthOf(std::stoi(std::string(t.substr(0, digits))));
        if (length == 0) return false;
        t.remove_prefix(digits);
        if (t.empty()) return false;
        const char letter = char(std::tolower(static_cast<unsigned char>(t[0])));
        t.remove_prefix(1);
        const bool sharp = !t.empty() && t[0] == '#';
        if (sharp) t.remove_prefix(1);
        // One dot is allowed, before or after the octave digit; in "c.6." the second dot is left
        // over and the token fails at the check below.
        bool dotted = !t.empty() && t[0] == '.';
        if (dotted) t.remove_prefix(1);
        int octave = o;
        if (!t.empty() && std::isdigit(static_cast<unsigned char>(t[0]))) {
            octave = t[0] - '0';
            t.remove_prefix(1);
        }
        if (!t.empty() && t[0] == '.' && !dotted) {
            dotted = true;
            t.remove_prefix(1);
        }
        if (!t.empty()) return false;
        // Every length is even, so the dotted one is exact: a dotted quarter is 32 × 3 / 2 = 48.
        const int full = dotted ? length * 3 / 2 : length;
        // A rest keeps neither sharp nor octave and is not checked against the octave range, so
        // "p9" reads as a rest.
        if (letter == 'p') {
            out.push_back({-1, full});
            continue;
        }
        const auto at = kLetters.find(letter);
        if (at == std::string_view::npos || octave < minOctave || octave > maxOctave) return false;
        // The key is 12 per octave plus the letter's semitone: "d#7" gives 84 + 2 + 1 = 87, and
        // "c" at o=6 gives 72.
        out.push_back({12 * octave + kSemitones[at] + (sharp ? 1 : 0), full});
    }
    return !out.empty();
}

// The melody's records as the convention's notes.
std::vector<Sounded> SoundedOf(const MfcMidiFile& m) {
    std::vector<Sounded> out;
    // A quarter is 32 128ths; at 480 ticks per quarter that is 15 ticks, so a 360-tick dotted
    // eighth becomes 24, and integer division drops any ticks short of a whole 128th.
    constexpr int kTicksPer128th = kRtttlTicksPerQuarter / 32;
    for (int i = 0; i <= m.lastIndex; ++i) {
        const NoteEvent& r = m.events[std::size_t(i)];
        out.push_back({r.isRest() ? -1 : r.key(), int(r.duration) / kTicksPer128th});
    }
    return out;
}

TEST(RtttlCorpus, ConventionalTonesSurviveTheStandardExport) {
    const std::filesystem::path folder = std::filesystem::path(QUAVOLO_CORPUS_DIR) / "rtttl";
    if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << "no RTTTL collections at " << folder;

    int total = 0;
    int conventional = 0;
    int roundTrips = 0;
    auto m = test::NewMelody();
    auto again = test::NewMelody();
    for (const std::string& tone : TonesIn(folder)) {
        ++total;
        std::vector<Sounded> expected;
        // Only tones in the convention, with octaves 4 to 7, that fit in a melody are checked; the
        // rest count only toward the total.
        if (!ReadConvention(tone, 4, 7, expected) || expected.size() > std::size_t(MfcMidiFile::kMaxRecords))
            continue;
        ++conventional;
        std::string problem;
        ASSERT_EQ(ParseRtttl(*m, tone, &problem), RtttlResult::Ok) << problem << "\n" << tone;
        ASSERT_EQ(SoundedOf(*m), expected) << "the import differs from the convention:\n" << tone;

        const std::string text = BuildRtttlText(*m, "x", RtttlDialect::Standard).text;
        std::vector<Sounded> exported;
        // The export is read with octaves 0 to 9, so an octave written outside 4 to 7 is not
        // refused.
        ASSERT_TRUE(ReadConvention(text, 0, 9, exported)) << text;
        EXPECT_EQ(exported, expected) << "the export differs from the tune:\n" << tone << "\n" << text;
        // The exported text is imported into a second melody, which must give the same notes
        // again; only when both match does the tone count as a round trip.
        ASSERT_EQ(ParseRtttl(*again, text, &problem), RtttlResult::Ok) << problem << "\n" << text;
        EXPECT_EQ(SoundedOf(*again), expected) << "the import of the export differs:\n" << text;
        if (exported == expected && SoundedOf(*again) == expected) ++roundTrips;
    }
    std::cout << "RTTTL round trip: " << total << " tones, " << conventional
              << " in the common convention (durations 1-32, octaves 4-7), " << roundTrips << " round-trip\n";
    ASSERT_GT(conventional, 0);
    EXPECT_EQ(roundTrips, conventional);
}

} // namespace
} // namespace qv::formats
