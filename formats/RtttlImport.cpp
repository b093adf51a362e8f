// Reading an RTTTL text into the melody. The text is read whole into a local
// list of records first; the melody changes only once every token has been
// read without a fault.

#include "formats/Rtttl.h"

#include <algorithm>
#include <array>
#include <memory>
#include <utility>
#include <vector>

namespace qv::formats {
namespace {

// A token as shown in a message: quoted, and cut short when long.
std::string Quoted(std::string_view token) {
    constexpr std::size_t kShown = 24;
    std::string text = "\"";
    text += token.substr(0, kShown);
    if (token.size() > kShown) text += "...";
    return text + "\"";
}

struct Header {
    long long duration = kRtttlDefaultDuration; // note value of tokens without a number
    char octave = kRtttlDefaultOctave;          // octave digit of tokens without one
    long long beats = kRtttlDefaultBeats;       // beats per minute
};

// What the reader assumed while reading one tune, in the order met. Each kind
// of note-level assumption is said once, with the first note it was made for
// and how many more there were.
class Assumptions {
public:
    enum Kind { kDotBeforeOctave, kNoLetter, kIgnored, kZeroDuration, kUnusualDuration, kKeyMoved };

    void Say(std::string line) { lines_.push_back({std::move(line), -1, 0}); }

    void Note(Kind kind, int number, std::string_view token) {
        for (Line& line : lines_) {
            if (line.kind == kind) {
                ++line.more;
                return;
            }
        }
        lines_.push_back({std::string(kWhat[kind]) + ": note " + std::to_string(number) + " " + Quoted(token), kind, 0});
    }

    std::vector<std::string> Lines() const {
        std::vector<std::string> out;
        out.reserve(lines_.size());
        for (const Line& line : lines_)
            out.push_back(line.more == 0   ? line.text
                          : line.more == 1 ? line.text + " and 1 other note"
                                           : line.text + " and " + std::to_string(line.more) + " other notes");
        return out;
    }

private:
    static constexpr std::string_view kWhat[] = {
        "dot before the octave read as dotted",
        "letter missing, the one before repeated",
        "characters ignored",
        "duration 0 read as a whole note",
        "unusual duration read as that part of a whole note",
        "pitch beyond the MIDI range moved by octaves into it",
    };
    struct Line {
        std::string text;
        int kind; // -1: said once as it is
        int more; // notes of the same kind after the first
    };
    std::vector<Line> lines_;
};

constexpr long long kNumberCap = 1'000'000'000; // digits beyond this no longer change a value

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return c >= 'A' && c <= 'Z'; } // the text is upper case by now

std::string_view TrimStart(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    return s;
}

std::string_view TrimEnd(std::string_view s) {
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// The decimal number at the start of s, after blanks; it ends at the first
// non-digit, and no digits read as 0. Large values stop growing at kNumberCap.
long long LeadingNumber(std::string_view s) {
    s = TrimStart(s);
    long long value = 0;
    for (const char c : s) {
        if (!IsDigit(c)) break;
        value = std::min(value * 10 + (c - '0'), kNumberCap);
    }
    return value;
}

// Semitone above C of the letters by degree 1..7 (index 0, the rest, unused).
constexpr std::array<int, 8> kSemitoneOfDegree = {0, 0, 2, 4, 5, 7, 9, 11};

// Degree of a note letter (P is a rest), or -1 for any other letter.
int DegreeOf(char letter) {
    constexpr std::string_view kLetters = "PCDEFGAB";
    const auto at = kLetters.find(letter);
    return at == std::string_view::npos ? -1 : int(at);
}

RtttlResult Fail(std::string* problem, RtttlResult result, std::string why) {
    if (problem) *problem = std::move(why);
    return result;
}

bool IsRtttlDuration(long long n) { return n == 1 || n == 2 || n == 4 || n == 8 || n == 16 || n == 32; }

// How a duration number n outside the RTTTL values is read (see TicksOf).
std::string PartOfWhole(long long n) {
    return n <= 1 ? "a whole note" : "1/" + std::to_string(n) + " of a whole note";
}

// Reads d=, o= and b= from the header entries by their letters. Entries of
// other letters, and entries without "=", are ignored; a value given twice
// takes the later one; a missing one keeps its default. Each of these is
// said. Returns the problem, or an empty string.
std::string ReadHeader(std::string_view header, Header& h, Assumptions& said) {
    std::array<int, 3> given{}; // d, o, b
    while (!header.empty()) {
        const auto comma = header.find(',');
        const std::string_view entry = TrimEnd(TrimStart(header.substr(0, comma)));
        header = comma == std::string_view::npos ? std::string_view() : header.substr(comma + 1);
        if (entry.empty()) continue;
        const char letter = entry.front();
        const std::string_view rest = TrimStart(entry.substr(1));
        const auto which = std::string_view("DOB").find(letter);
        if (rest.empty() || rest.front() != '=' || which == std::string_view::npos) {
            said.Say("header entry " + Quoted(entry) + " ignored");
            continue;
        }
        if (++given[which] == 2) said.Say(std::string(1, char(letter - 'A' + 'a')) + "= given twice: the last one read");
        std::string_view value = TrimStart(rest.substr(1));
        if (letter == 'O') {
            if (value.empty() || !IsDigit(value.front()))
                return "the default octave " + Quoted(entry) + " is not a digit 0 to 9";
            h.octave = value.front();
            value.remove_prefix(1);
        } else {
            (letter == 'D' ? h.duration : h.beats) = LeadingNumber(value);
            while (!value.empty() && IsDigit(value.front())) value.remove_prefix(1);
        }
        if (!value.empty()) said.Say("characters ignored in header entry " + Quoted(entry));
    }
    if (h.beats < 1 || h.beats > kRtttlMaxBeats)
        return "the tempo b=" + std::to_string(h.beats) + " must be from 1 to " +
               std::to_string(kRtttlMaxBeats) + " beats per minute";
    if (!given[0]) said.Say("no d= in the header: " + std::to_string(kRtttlDefaultDuration) + " assumed");
    if (!given[1]) said.Say(std::string("no o= in the header: ") + kRtttlDefaultOctave + " assumed");
    if (!given[2]) said.Say("no b= in the header: " + std::to_string(kRtttlDefaultBeats) + " assumed");
    if (!IsRtttlDuration(h.duration))
        said.Say("d=" + std::to_string(h.duration) + " is no RTTTL duration: read as " + PartOfWhole(h.duration));
    return {};
}

// Calls visit(token) for every comma-separated token of the body, in order,
// until it returns false. The first comma is looked for from the second
// character on, so a leading comma belongs to the first token; a final token
// needs no comma after it.
template <typename Visit>
void ForEachToken(std::string_view body, Visit visit) {
    std::size_t start = 0;
    std::size_t from = 1;
    for (;;) {
        const auto comma = body.find(',', from);
        if (comma == std::string_view::npos) break;
        if (!visit(body.substr(start, comma - start))) return;
        start = comma + 1;
        from = start;
    }
    if (!body.empty() && body.back() != ',') visit(body.substr(start));
}

// Note length in ticks of duration number n (1 whole .. 32 thirty-second;
// 0, 1 and anything not above 2 other than 2 itself are whole notes).
long long TicksOf(long long n, bool dotted, long long division) {
    long long ticks = n > 2 ? 4 * division / n : n == 2 ? 2 * division : 4 * division;
    if (dotted) ticks = ticks * 3 / 2;
    return ticks;
}

// Keys beyond the MIDI range (a base octave of 0 or 1 with a lower octave
// digit, say) move by whole octaves into it.
int FitKey(long long key) {
    if (key < 0) key += 12 * ((11 - key) / 12);
    if (key > 127) key -= 12 * ((key - 116) / 12);
    return int(key);
}

// " tune" or " tunes" after a count, "no tune" for none.
std::string Tunes(int count) {
    if (count == 0) return "no tune";
    return std::to_string(count) + (count == 1 ? " tune" : " tunes");
}

// Reads the tune that stands at `tune` in input into the melody, or leaves the
// melody as it was and says why in reading.problem and reading.place.
RtttlResult ReadTune(MfcMidiFile& m, std::string_view input, RtttlSpan tune, Assumptions& said,
                     RtttlReading& reading) {
    std::string* problem = &reading.problem;
    std::string text;
    std::vector<std::size_t> origin; // where each character of text stands in input
    text.reserve(tune.length);
    origin.reserve(tune.length);
    for (std::size_t i = tune.offset; i < tune.offset + tune.length; ++i) {
        const char c = input[i];
        if (c == '\r' || c == '\n') continue;
        text += c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
        origin.push_back(i);
    }
    // " (line L, column C)" of a token of text in the input, both from 1.
    const auto placeOf = [&](std::string_view token) {
        const std::size_t at = token.empty() || token.data() >= text.data() + text.size()
                                   ? tune.offset + tune.length
                                   : origin[std::size_t(token.data() - text.data())];
        const std::size_t end = token.empty() ? at : origin[std::size_t(token.data() - text.data()) + token.size() - 1] + 1;
        reading.place = {at, end - at};
        const std::string_view before = input.substr(0, at);
        const auto lineStart = before.find_last_of('\n');
        const auto line = std::count(before.begin(), before.end(), '\n') + 1;
        const std::size_t column = lineStart == std::string_view::npos ? at + 1 : at - lineStart;
        return " (line " + std::to_string(line) + ", column " + std::to_string(column) + ")";
    };

    const auto firstColon = text.find(':');
    if (firstColon == std::string::npos)
        return Fail(problem, RtttlResult::BadHeader, "there is no ':'; a ring tone reads name:settings:notes");
    const auto secondColon = text.find(':', firstColon + 1);
    if (secondColon == std::string::npos)
        return Fail(problem, RtttlResult::BadHeader,
                    "there is only one ':'; a ring tone reads name:settings:notes");

    Header header;
    const std::string_view all(text);
    std::string why = ReadHeader(all.substr(firstColon + 1, secondColon - firstColon - 1), header, said);
    if (!why.empty()) return Fail(problem, RtttlResult::BadHeader, std::move(why));

    const std::string_view body = TrimEnd(all.substr(secondColon + 1));
    const auto noNotes = [&] {
        return Fail(problem, RtttlResult::BadHeader, "there are no notes after the second ':'");
    };
    if (body.empty()) return noNotes();

    std::vector<NoteEvent> records;
    records.reserve(std::min<std::size_t>(std::size_t(std::count(body.begin(), body.end(), ',')) + 1,
                                          MfcMidiFile::kMaxRecords));
    int previousDegree = -1;
    int tokenNumber = 0;
    RtttlResult result = RtttlResult::Ok;

    ForEachToken(body, [&](std::string_view raw) {
        ++tokenNumber;
        if (tokenNumber > MfcMidiFile::kMaxRecords) {
            result = RtttlResult::TooLong;
            return false;
        }
        const std::string_view token = TrimEnd(TrimStart(raw));
        const auto note = [&](Assumptions::Kind kind) { said.Note(kind, tokenNumber, token); };

        long long n = header.duration;
        std::size_t used = 0; // characters of the token that say something
        if (!token.empty() && IsDigit(token[0])) {
            n = token[0] - '0';
            used = 1;
            if (token.size() > 1 && IsDigit(token[1])) {
                n = n * 10 + (token[1] - '0');
                used = 2;
            }
            if (n == 0) note(Assumptions::kZeroDuration);
            else if (!IsRtttlDuration(n)) note(Assumptions::kUnusualDuration);
        }

        int degree = previousDegree;
        const auto letterAt = std::find_if(token.begin(), token.end(), IsLetter);
        if (letterAt != token.end()) {
            degree = DegreeOf(*letterAt);
            if (degree < 0) {
                result = Fail(problem, RtttlResult::BadLetter,
                              "note " + std::to_string(tokenNumber) + " " + Quoted(token) + " has the letter " +
                                  *letterAt + "; notes are A to G, and P is a rest" + placeOf(token));
                return false;
            }
            ++used;
        } else if (degree < 0) {
            result = Fail(problem, RtttlResult::BadLetter,
                          "the first note " + Quoted(token) + " has no letter, and there is no earlier note to repeat" +
                              placeOf(token));
            return false;
        } else {
            note(Assumptions::kNoLetter);
        }
        previousDegree = degree;

        const bool sharp = token.find('#', 1) != std::string_view::npos;
        const auto dot = token.find('.', 1);
        const bool dotted = dot != std::string_view::npos;
        used += (sharp ? 1 : 0) + (dotted ? 1 : 0);
        // The octave is the digit run after the letter, before or after a dot;
        // a token without one sounds in the header's octave.
        long long octave = header.octave - '0';
        if (letterAt != token.end()) {
            auto at = std::find_if(letterAt, token.end(), IsDigit);
            if (at != token.end()) {
                if (dotted && token.begin() + std::ptrdiff_t(dot) < at) note(Assumptions::kDotBeforeOctave);
                octave = 0;
                for (; at != token.end() && IsDigit(*at); ++at, ++used) octave = std::min(octave * 10 + (*at - '0'), 99LL);
            }
        }
        if (std::size_t(std::count_if(token.begin(), token.end(), [](char c) { return !IsBlank(c); })) > used)
            note(Assumptions::kIgnored);

        NoteEvent record;
        record.duration = std::uint32_t(TicksOf(n, dotted, kRtttlTicksPerQuarter));
        if (degree != kRestDegree) {
            const long long wanted = 12 * octave + kSemitoneOfDegree[std::size_t(degree)] + (sharp ? 1 : 0);
            const int key = FitKey(wanted);
            if (key != wanted) note(Assumptions::kKeyMoved);
            record.noteOn = NoteOnWord(key);
            record.noteOff = NoteOffWord(key);
        }
        records.push_back(record);
        return true;
    });
    if (result == RtttlResult::TooLong) {
        int total = 0;
        ForEachToken(body, [&](std::string_view) {
            ++total;
            return true;
        });
        return Fail(problem, result,
                    "the text has " + std::to_string(total) + " notes; a melody holds at most " +
                        std::to_string(MfcMidiFile::kMaxRecords));
    }
    if (result != RtttlResult::Ok) return result;
    if (records.empty()) return noNotes();
    // A trailing comma is no assumption: the tune is the same without it, and
    // this program's own dialect writes one.

    // The text alone makes the melody: New's state, in C major.
    m.Reset();
    m.fromDocument = 0;
    m.keyName.clear();
    std::copy(records.begin(), records.end(), m.events.begin());
    m.lastIndex = std::int32_t(records.size()) - 1;
    m.ticksPerQuarter = kRtttlTicksPerQuarter;
    m.SetTempo(float(kMicrosecondsPerMinute / header.beats));
    m.RebuildNotes();
    m.LayoutNotation();
    reading.assumptions = said.Lines();
    return RtttlResult::Ok;
}

} // namespace

std::vector<RtttlSpan> FindRtttlTunes(std::string_view text) {
    std::vector<RtttlSpan> tunes;
    int colons = 0; // in the tune being read
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find_first_of("\r\n", at);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(at, end - at);
        if (!TrimStart(line).empty()) {
            const int lineColons = int(std::count(line.begin(), line.end(), ':'));
            if (tunes.empty() || (colons >= 2 && lineColons > 0)) {
                if (!tunes.empty()) tunes.back().length = at - tunes.back().offset;
                tunes.push_back({at, 0});
                colons = 0;
            }
            colons += lineColons;
        }
        at = end + 1;
    }
    if (!tunes.empty()) tunes.back().length = text.size() - tunes.back().offset;
    return tunes;
}

RtttlResult ParseRtttl(MfcMidiFile& m, std::string_view text, int tune, RtttlReading& reading) {
    reading = {};
    const std::vector<RtttlSpan> tunes = FindRtttlTunes(text);
    reading.tuneCount = int(tunes.size());
    if (tune < 1 || tune > std::max(1, reading.tuneCount)) {
        reading.problem = "there is no tune " + std::to_string(tune) + ": the text holds " + Tunes(reading.tuneCount);
        return RtttlResult::NoSuchTune;
    }
    Assumptions said;
    if (reading.tuneCount > 1)
        said.Say(Tunes(reading.tuneCount) + " in the text: " + (tune == 1 ? "the first" : "tune " + std::to_string(tune)) +
                 " was read");
    const RtttlSpan span = tunes.empty() ? RtttlSpan{0, text.size()} : tunes[std::size_t(tune) - 1];
    const RtttlResult result = ReadTune(m, text, span, said, reading);
    if (result != RtttlResult::Ok && reading.tuneCount > 1)
        reading.problem = "tune " + std::to_string(tune) + ": " + reading.problem;
    return result;
}

RtttlResult CheckRtttl(std::string_view text, int tune, RtttlReading& reading) {
    // Success and failure do not depend on the melody read into.
    const auto trial = std::make_unique<MfcMidiFile>();
    return ParseRtttl(*trial, text, tune, reading);
}

RtttlResult ParseRtttl(MfcMidiFile& m, std::string_view text, std::string* problem, RtttlSpan* place) {
    RtttlReading reading;
    const RtttlResult result = ParseRtttl(m, text, 1, reading);
    if (problem) *problem = std::move(reading.problem);
    if (place) *place = reading.place;
    return result;
}

RtttlResult CheckRtttl(std::string_view text, std::string* problem, RtttlSpan* place) {
    RtttlReading reading;
    const RtttlResult result = CheckRtttl(text, 1, reading);
    if (problem) *problem = std::move(reading.problem);
    if (place) *place = reading.place;
    return result;
}

} // namespace qv::formats
