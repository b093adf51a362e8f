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
    while ((at = text.find("\"tracks\"", at)) != std::string_view::npos) {
        at += 8;
        skipBlanks();
        if (at >= text.size() || text[at] != ':') continue;
        ++at;
        skipBlanks();
        if (at >= text.size() || text[at] != '[') continue;
        ++at;
        for (;;) {
            skipBlanks();
            if (at >= text.size() || text[at] != '"') break;
            tracks.push_back(ReadJsonString(text, at));
            skipBlanks();
            if (at < text.size() && text[at] == ',') ++at;
        }
    }
    return tracks;
}

std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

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
    if (parts.size() != 3) return false;
    std::array<bool, 3> seen{};
    for (const std::string_view entry : Split(parts[1], ',')) {
        const std::string_view e = Trimmed(entry);
        if (e.size() < 3 || e[1] != '=' || !AllDigits(e.substr(2))) return false;
        const auto which = std::string_view("dob").find(char(std::tolower(static_cast<unsigned char>(e[0]))));
        if (which == std::string_view::npos || seen[which]) return false;
        if (which == 0 && !IsDuration(e.substr(2))) return false;
        if (which == 1 && e.size() != 3) return false;
        if (which == 2 && std::stol(std::string(e.substr(2))) < 1) return false;
        seen[which] = true;
    }
    if (!seen[0] || !seen[1] || !seen[2]) return false;

    auto tokens = Split(parts[2], ',');
    if (tokens.size() > 1 && Trimmed(tokens.back()).empty()) tokens.pop_back();
    for (const std::string_view token : tokens) {
        std::string_view t = Trimmed(token);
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
    const std::filesystem::path folder = std::filesystem::path(QUAVOLO_CORPUS_DIR) / "rtttl";
    if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << "no RTTTL collections at " << folder;

    std::array<int, 4> byResult{};
    int wellFormed = 0;
    int wellFormedRead = 0;
    auto m = test::NewMelody();
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream json;
        json << in.rdbuf();
        for (const std::string& tone : TracksOf(json.str())) {
            std::string problem;
            const RtttlResult result = ParseRtttl(*m, tone, &problem);
            ++byResult[std::size_t(result)];
            if (result == RtttlResult::Ok) {
                ASSERT_GE(m->lastIndex, 0) << tone;
                ASSERT_LT(m->lastIndex, MfcMidiFile::kMaxRecords) << tone;
                ASSERT_EQ(m->notes.GetCount(), m->lastIndex + 1) << tone;
            } else {
                ASSERT_FALSE(problem.empty()) << tone;
            }
            if (IsWellFormed(tone)) {
                ++wellFormed;
                if (result == RtttlResult::Ok) ++wellFormedRead;
                else ADD_FAILURE() << problem << "\n" << tone;
            }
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

} // namespace
} // namespace qv::formats
