/*
 * Reads a MIDI file's bytes once through the MidiReader callbacks and summarises every
 * track-and-channel pair that plays notes as a TrackPart: note count, key range, first and last
 * note time, onsets, chord onsets, upper-register onsets and polyphony. A TableReader carries
 * state between callbacks, and each track's ChannelState array is reset at track start and turned
 * into parts at track end. After reading, ReadTrackTable sorts tempos and parts, gives each part a
 * program from the recorded program changes, and marks the part SuggestMelody picks. Seconds
 * converts ticks to time from the division and tempo map.
 */
#include "formats/MidiTracks.h"

#include "platform/midifile/MidiReader.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cstddef>

namespace qv::formats {
namespace {

using midifile::MidiReader;

// The standard MIDI meta type for a sequence or track name.
constexpr std::uint8_t kTrackNameMeta = 0x03;
constexpr std::size_t kMaxNameBytes = 200;
// The MIDI default tempo, used until the first tempo change.
constexpr double kDefaultTempo = 500000.0; // microseconds per quarter

// General MIDI program names, indexed by program number 0..127.
constexpr std::array<std::string_view, 128> kGeneralMidiNames = {
    "Acoustic Grand Piano", "Bright Acoustic Piano", "Electric Grand Piano", "Honky-tonk Piano",
    "Electric Piano 1", "Electric Piano 2", "Harpsichord", "Clavinet",
    "Celesta", "Glockenspiel", "Music Box", "Vibraphone", "Marimba", "Xylophone", "Tubular Bells", "Dulcimer",
    "Drawbar Organ", "Percussive Organ", "Rock Organ", "Church Organ", "Reed Organ", "Accordion", "Harmonica",
    "Tango Accordion",
    "Acoustic Guitar (nylon)", "Acoustic Guitar (steel)", "Electric Guitar (jazz)", "Electric Guitar (clean)",
    "Electric Guitar (muted)", "Overdriven Guitar", "Distortion Guitar", "Guitar Harmonics",
    "Acoustic Bass", "Electric Bass (finger)", "Electric Bass (pick)", "Fretless Bass", "Slap Bass 1",
    "Slap Bass 2", "Synth Bass 1", "Synth Bass 2",
    "Violin", "Viola", "Cello", "Contrabass", "Tremolo Strings", "Pizzicato Strings", "Orchestral Harp", "Timpani",
    "String Ensemble 1", "String Ensemble 2", "Synth Strings 1", "Synth Strings 2", "Choir Aahs", "Voice Oohs",
    "Synth Voice", "Orchestra Hit",
    "Trumpet", "Trombone", "Tuba", "Muted Trumpet", "French Horn", "Brass Section", "Synth Brass 1",
    "Synth Brass 2",
    "Soprano Sax", "Alto Sax", "Tenor Sax", "Baritone Sax", "Oboe", "English Horn", "Bassoon", "Clarinet",
    "Piccolo", "Flute", "Recorder", "Pan Flute", "Blown Bottle", "Shakuhachi", "Whistle", "Ocarina",
    "Lead 1 (square)", "Lead 2 (sawtooth)", "Lead 3 (calliope)", "Lead 4 (chiff)", "Lead 5 (charang)",
    "Lead 6 (voice)", "Lead 7 (fifths)", "Lead 8 (bass + lead)",
    "Pad 1 (new age)", "Pad 2 (warm)", "Pad 3 (polysynth)", "Pad 4 (choir)", "Pad 5 (bowed)", "Pad 6 (metallic)",
    "Pad 7 (halo)", "Pad 8 (sweep)",
    "FX 1 (rain)", "FX 2 (soundtrack)", "FX 3 (crystal)", "FX 4 (atmosphere)", "FX 5 (brightness)",
    "FX 6 (goblins)", "FX 7 (echoes)", "FX 8 (sci-fi)",
    "Sitar", "Banjo", "Shamisen", "Koto", "Kalimba", "Bagpipe", "Fiddle", "Shanai",
    "Tinkle Bell", "Agogo", "Steel Drums", "Woodblock", "Taiko Drum", "Melodic Tom", "Synth Drum",
    "Reverse Cymbal",
    "Guitar Fret Noise", "Breath Noise", "Seashore", "Bird Tweet", "Telephone Ring", "Helicopter", "Applause",
    "Gunshot",
};

// Checks only each lead byte's bit pattern and that that many continuation bytes (10xxxxxx)
// follow. For example 0xC3 0xA9 passes as one two-byte character, and a lone 0xE9 fails.
bool IsUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        i += length;
    }
    return true;
}

// A track name as UTF-8: up to its first zero byte, blanks trimmed; bytes
// that are no UTF-8 are read as Latin-1, control characters become blanks.
std::string NameText(const std::uint8_t* data, std::uint32_t length) {
    // The name is cut to kMaxNameBytes before anything else, so a longer meta text never reaches
    // the later steps.
    std::string raw(reinterpret_cast<const char*>(data), std::min<std::size_t>(length, kMaxNameBytes));
    raw = raw.substr(0, raw.find('\0'));
    // Control characters become blanks before the UTF-8 test, so they are trimmed or kept as
    // spaces whichever way the text is read.
    for (char& c : raw)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    std::string name;
    if (IsUtf8(raw)) {
        name = raw;
    } else {
        for (const char c : raw) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte < 0x80) {
                name += c;
            } else {
                // Latin-1 byte to two-byte UTF-8: 0xE9 gives 0xC3 0xA9.
                name += char(0xC0 | (byte >> 6));
                name += char(0x80 | (byte & 0x3F));
            }
        }
    }
    const auto begin = name.find_first_not_of(' ');
    // A name of only blanks or control characters becomes empty.
    if (begin == std::string::npos) return {};
    return name.substr(begin, name.find_last_not_of(' ') - begin + 1);
}

// One channel of the track being read.
struct ChannelState {
    TrackPart part;
    std::bitset<128> held;     // keys sounding
    std::uint32_t tick = 0;    // time of the last event applied
    std::uint32_t onsetStart = 0;
    int onsetSize = 0;
    int onsetTop = 0;

    // Counts the onset being gathered, if any. An onset of two or more notes is a chord onset, and
    // one whose highest key reaches kUpperRegisterKey is an upper onset.
    void CloseOnset() {
        if (onsetSize == 0) return;
        ++part.onsets;
        if (onsetSize > 1) ++part.chordOnsets;
        if (onsetTop >= kUpperRegisterKey) ++part.upperOnsets;
        onsetSize = 0;
    }
    // Moves to time t: what sounded at the end of the last tick counts.
    void MoveTo(std::uint32_t t) {
        // Polyphony is sampled only when time advances, before the new tick's events apply. Notes
        // that start and stop within one tick therefore never raise it.
        if (t == tick) return;
        part.polyphony = std::max(part.polyphony, int(held.count()));
        tick = t;
    }
    void NoteOn(std::uint32_t t, int key) {
        // The first note seeds first, low and high so the min and max below start from a real key.
        if (part.notes == 0) {
            part.first = t;
            part.low = part.high = key;
        }
        ++part.notes;
        part.last = t;
        part.low = std::min(part.low, key);
        part.high = std::max(part.high, key);
        held.set(std::size_t(key));
        // A note less than kChordTicks after the onset's first note joins that onset. Otherwise
        // the old onset is counted and this note starts a new one.
        if (onsetSize > 0 && t - onsetStart < kChordTicks) {
            ++onsetSize;
            onsetTop = std::max(onsetTop, key);
            return;
        }
        CloseOnset();
        onsetStart = t;
        onsetSize = 1;
        onsetTop = key;
    }
};

struct ProgramChange {
    int track;
    std::uint32_t time;
    int channel;
    int program;
};

struct TableReader {
    TrackTable table;
    std::array<ChannelState, 16> channels;
    std::string trackName;
    bool named = false;
    // Capped at kMaxProgramChanges; later ones are dropped.
    std::vector<ProgramChange> programs; // in file order
};

// Every callback recovers the TableReader through the reader's user pointer, which ReadTrackTable
// sets.
TableReader& ReaderOf(MidiReader* r) { return *static_cast<TableReader*>(r->user); }

int OnHeader(MidiReader* r) {
    TableReader& t = ReaderOf(r);
    t.table.format = r->format;
    t.table.division = r->division;
    return 0;
}

int OnTrackStart(MidiReader* r) {
    TableReader& t = ReaderOf(r);
    // Channel state is per track: a channel heard in two tracks gives two parts.
    t.channels.fill(ChannelState{});
    t.trackName.clear();
    t.named = false;
    // Track numbers are 1-based, so after the last track this equals the number of track chunks
    // started.
    t.table.trackCount = int(r->track) + 1;
    return 0;
}

int OnText(MidiReader* r) {
    TableReader& t = ReaderOf(r);
    // Only the first track-name meta of a track counts.
    if (r->metaType != kTrackNameMeta || t.named) return 0;
    t.trackName = NameText(r->metaData, r->metaLength);
    t.named = true;
    return 0;
}

int OnTempo(MidiReader* r) {
    auto& tempos = ReaderOf(r).table.tempos;
    // Zero tempos are ignored, so Seconds never multiplies by a zero tempo.
    if (r->tempo != 0 && tempos.size() < kMaxTempoChanges) tempos.emplace_back(r->time, r->tempo);
    return 0;
}

int OnChannelEvent(MidiReader* r) {
    TableReader& t = ReaderOf(r);
    const int channel = r->status & 0x0F;
    const int type = r->status & 0xF0;
    if (type == 0xC0) {
        // Track and channel are stored 1-based to match TrackPart.
        if (t.programs.size() < kMaxProgramChanges) t.programs.push_back({int(r->track) + 1, r->time, channel + 1, r->data1});
        return 0;
    }
    if (type != 0x80 && type != 0x90) return 0;
    ChannelState& c = t.channels[std::size_t(channel)];
    c.MoveTo(r->time);
    // A note-on with velocity 0 is a note-off, as the MIDI standard treats it.
    if (type == 0x90 && r->data2 != 0) c.NoteOn(r->time, r->data1);
    else c.held.reset(r->data1);
    return 0;
}

int OnTrackEnd(MidiReader* r) {
    TableReader& t = ReaderOf(r);
    for (std::size_t k = 0; k < t.channels.size(); ++k) {
        ChannelState& c = t.channels[k];
        // Channels without notes give no part. Once kMaxParts parts exist, later ones are dropped.
        if (c.part.notes == 0 || t.table.parts.size() >= kMaxParts) continue;
        c.CloseOnset();
        // Keys still held at track end count toward polyphony, and a part with notes always
        // reports at least 1.
        c.part.polyphony = std::max({c.part.polyphony, int(c.held.count()), 1});
        c.part.track = int(r->track) + 1;
        c.part.channel = int(k) + 1;
        c.part.name = t.trackName;
        t.table.parts.push_back(std::move(c.part));
    }
    return 0;
}

// Prefers the last program change on the part's own track and channel at or before its first note,
// then the earliest later one on that track. Otherwise, when channels are shared, it takes the
// latest change from another track at or before the first note, with equal times going to the
// later one in file order. Returns -1 when none applies.
int ProgramOf(const TrackPart& part, const std::vector<ProgramChange>& programs, bool sharedChannels) {
    const ProgramChange* own = nullptr;
    const ProgramChange* ownLater = nullptr;
    const ProgramChange* shared = nullptr;
    for (const ProgramChange& p : programs) {
        if (p.channel != part.channel) continue;
        if (p.track == part.track) {
            if (p.time <= part.first) own = &p;
            else if (!ownLater) ownLater = &p;
        } else if (sharedChannels && p.time <= part.first && (!shared || p.time >= shared->time)) {
            shared = &p;
        }
    }
    if (own) return own->program;
    if (ownLater) return ownLater->program;
    return shared ? shared->program : -1;
}

} // namespace

const TrackPart* TrackTable::Find(int track, int channel) const {
    for (const TrackPart& p : parts)
        if (p.track == track && p.channel == channel) return &p;
    return nullptr;
}

// The part of the track with the most notes. A tie keeps the earlier part, and nullptr is returned
// when the track has none.
const TrackPart* TrackTable::MainPartOf(int track) const {
    const TrackPart* main = nullptr;
    for (const TrackPart& p : parts)
        if (p.track == track && (!main || p.notes > main->notes)) main = &p;
    return main;
}

double TrackTable::Seconds(std::uint32_t tick) const {
    if (division & 0x8000) { // SMPTE: frames a second, ticks a frame
        // The high byte is the negated frames per second. With division 0xE728 that gives 25
        // frames a second and 40 ticks a frame, so tick 1000 is 1.0 s.
        const int framesPerSecond = -int(std::int8_t(division >> 8));
        const int ticksPerFrame = division & 0xFF;
        return framesPerSecond > 0 && ticksPerFrame > 0 ? double(tick) / (framesPerSecond * ticksPerFrame) : 0.0;
    }
    if (division == 0) return 0.0;
    // Walks the tempo map in time order, adding each span at the tempo then in force. With
    // division 480 and no changes, tick 960 gives 960 × 500000 / 480 = 1,000,000 µs, or 1.0 s.
    double micro = 0.0;
    double tempo = kDefaultTempo;
    std::uint32_t at = 0;
    for (const auto& [when, value] : tempos) {
        // Changes at or after tick add no time.
        if (when >= tick) break;
        micro += double(when - at) * tempo / division;
        at = when;
        tempo = value;
    }
    micro += double(tick - at) * tempo / division;
    return micro / 1e6;
}

TrackTable ReadTrackTable(std::string_view bytes, int* error) {
    TableReader t;
    MidiReader reader;
    reader.data = reinterpret_cast<const std::uint8_t*>(bytes.data()); // never null: memory, not the disk
    reader.size = bytes.size();
    reader.user = &t;
    reader.onHeader = OnHeader;
    reader.onTrackStart = OnTrackStart;
    reader.onText = OnText;
    reader.onTempo = OnTempo;
    reader.onChannelEvent = OnChannelEvent;
    reader.onTrackEnd = OnTrackEnd;
    const int result = midifile::MidiReadFile2(&reader);
    // The table is still built when the reader reports an error, from whatever was read before it
    // stopped.
    if (error) *error = result;

    TrackTable table = std::move(t.table);
    // A stable sort keeps file order for tempo changes at the same tick, so the later one wins in
    // Seconds.
    std::stable_sort(table.tempos.begin(), table.tempos.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::stable_sort(table.parts.begin(), table.parts.end(), [](const TrackPart& a, const TrackPart& b) {
        return a.track != b.track ? a.track < b.track : a.channel < b.channel;
    });
    // Format 2 files hold independent sequences, so program changes are not shared across tracks
    // there.
    for (TrackPart& p : table.parts) p.program = ProgramOf(p, t.programs, table.format != 2);
    // Runs after the sort, so the index refers to parts in track-then-channel order.
    table.suggested = SuggestMelody(table.parts);
    if (table.suggested >= 0) table.parts[std::size_t(table.suggested)].suggested = true;
    return table;
}

int SuggestMelody(std::span<const TrackPart> parts) {
    // Accompaniment means more than two thirds of the onsets are chords. With 9 onsets, 7 chord
    // onsets qualifies (21 > 18) but 6 does not.
    const auto accompaniment = [](const TrackPart& p) { return 3 * p.chordOnsets > 2 * p.onsets; };
    const bool anyMelodic = std::any_of(parts.begin(), parts.end(), [&](const TrackPart& p) {
        return !p.IsDrums() && !accompaniment(p);
    });
    int best = -1;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const TrackPart& p = parts[i];
        // Drum parts are never suggested. Accompaniment parts are skipped only when some non-drum
        // melodic part exists.
        if (p.IsDrums() || p.notes == 0 || (anyMelodic && accompaniment(p))) continue;
        if (best >= 0) {
            const TrackPart& b = parts[std::size_t(best)];
            // Upper onsets decide first, then total onsets. Only a strictly greater pair replaces
            // the best, so ties keep the earlier part.
            if (std::pair(p.upperOnsets, p.onsets) <= std::pair(b.upperOnsets, b.onsets)) continue;
        }
        best = int(i);
    }
    return best;
}

std::string_view GeneralMidiName(int program) {
    // Programs outside 0..127, including -1 for none, give an empty name.
    return program >= 0 && program < int(kGeneralMidiNames.size()) ? kGeneralMidiNames[std::size_t(program)]
                                                                      : std::string_view();
}

std::string_view InstrumentOf(const TrackPart& part) {
    // A part with no program (-1) is named as program 0.
    return part.IsDrums() ? std::string_view("Drums") : GeneralMidiName(std::max(part.program, 0));
}

} // namespace qv::formats
