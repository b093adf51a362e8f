#pragma once
// What the reader's callbacks saw, one line per call, so a test can compare
// it with a literal list:
//   header FORMAT TRACKS DIVISION      start TRACK SIZE      end TRACK TIME
//   chunk ID SIZE                      event TIME chCHANNEL STATUS DATA1 DATA2
//   tempo TIME US                      key TIME SHARPS MINOR  prefix TIME CHANNEL
//   text TIME TYPE 'TEXT'              sysex TIME STATUS BYTES...
//   seqnum|timesig|smpte|other TIME TYPE BYTES...
// (bytes in two-digit hex).

#include "platform/midifile/MidiReader.h"

#include "midifile/SmfBytes.h"

#include <cstdio>
#include <string>
#include <vector>

namespace qv::test {

struct ReaderLog {
    std::vector<std::string> lines;
    int stopAt = -1; // the callback of this index (from 0) returns non-zero
};

namespace detail {

inline std::string Hex(int byte) {
    char text[4];
    std::snprintf(text, sizeof text, "%02x", byte & 0xFF);
    return text;
}

inline std::string MetaBytes(const midifile::MidiReader& r) {
    std::string out;
    for (std::uint32_t i = 0; i < r.metaLength; ++i) out += " " + Hex(r.metaData[i]);
    return out;
}

inline int Add(midifile::MidiReader* r, std::string line) {
    auto& log = *static_cast<ReaderLog*>(r->user);
    log.lines.push_back(std::move(line));
    return int(log.lines.size()) - 1 == log.stopAt ? 1 : 0;
}

inline std::string At(const midifile::MidiReader* r) {
    return " " + std::to_string(r->time);
}

inline std::string Meta(const char* name, midifile::MidiReader* r) {
    return name + At(r) + " " + Hex(r->metaType) + MetaBytes(*r);
}

} // namespace detail

inline void Record(midifile::MidiReader& r, ReaderLog& log) {
    using midifile::MidiReader;
    using namespace detail;
    r.user = &log;
    r.onHeader = [](MidiReader* m) {
        return Add(m, "header " + std::to_string(m->format) + " " + std::to_string(m->trackCount) + " " +
                          std::to_string(m->division));
    };
    r.onTrackStart = [](MidiReader* m) {
        return Add(m, "start " + std::to_string(m->track) + " " + std::to_string(m->chunkSize));
    };
    r.onUnknownChunk = [](MidiReader* m) {
        return Add(m, "chunk " + std::string(m->chunkId, 4) + " " + std::to_string(m->chunkSize));
    };
    r.onSysEx = [](MidiReader* m) { return Add(m, "sysex" + At(m) + " " + Hex(m->status) + MetaBytes(*m)); };
    r.onSequenceNumber = [](MidiReader* m) { return Add(m, Meta("seqnum", m)); };
    r.onChannelEvent = [](MidiReader* m) {
        return Add(m, "event" + At(m) + " ch" + std::to_string(m->channelNumber) + " " + Hex(m->status) + " " +
                          Hex(m->data1) + " " + Hex(m->data2));
    };
    r.onText = [](MidiReader* m) {
        return Add(m, "text" + At(m) + " " + Hex(m->metaType) + " '" +
                          std::string(reinterpret_cast<const char*>(m->metaData), m->metaLength) + "'");
    };
    r.onTimeSignature = [](MidiReader* m) { return Add(m, Meta("timesig", m)); };
    r.onKeySignature = [](MidiReader* m) {
        return Add(m, "key" + At(m) + " " + std::to_string(m->keySharps) + " " + std::to_string(m->keyMinor));
    };
    r.onTempo = [](MidiReader* m) { return Add(m, "tempo" + At(m) + " " + std::to_string(m->tempo)); };
    r.onSmpteOffset = [](MidiReader* m) { return Add(m, Meta("smpte", m)); };
    r.onTrackEnd = [](MidiReader* m) {
        return Add(m, "end " + std::to_string(m->track) + " " + std::to_string(m->time));
    };
    r.onOtherMeta = [](MidiReader* m) { return Add(m, Meta("other", m)); };
    r.onChannelPrefix = [](MidiReader* m) {
        return Add(m, "prefix" + At(m) + " " + std::to_string(m->channelPrefix));
    };
}

struct ReadResult {
    int error = -1;
    std::vector<std::string> lines;
};

// Reads the bytes from memory with every callback recording.
inline ReadResult ReadLogged(const Bytes& file, int stopAt = -1) {
    ReaderLog log;
    log.stopAt = stopAt;
    midifile::MidiReader r;
    Record(r, log);
    static const std::uint8_t kNothing = 0;
    r.data = file.empty() ? &kNothing : file.data(); // empty data, not "no data"
    r.size = file.size();
    ReadResult result;
    result.error = midifile::MidiReadFile2(&r);
    result.lines = std::move(log.lines);
    return result;
}

} // namespace qv::test
