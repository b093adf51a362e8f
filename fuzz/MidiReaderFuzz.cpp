// Any bytes read as a MIDI file: the reader must end with a known error number,
// pair every track start with one track end, keep every field in its range and
// point meta and sysex bytes inside the input; stopped halfway, it must stop.

#include "platform/midifile/MidiReader.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

using qv::midifile::MidiReader;

struct Watch {
    const std::uint8_t* begin;
    const std::uint8_t* end;
    long calls = 0;
    long stopAt = -1;   // the call of this number says stop
    long trackStarts = 0;
    long trackEnds = 0;
    std::uint32_t lastTime = 0;
};

void Check(bool ok) {
    if (!ok) std::abort();
}

Watch& W(MidiReader* r) {
    return *static_cast<Watch*>(r->user);
}

int Next(MidiReader* r) {
    Watch& w = W(r);
    Check(w.stopAt < 0 || w.calls <= w.stopAt); // nothing after a stop
    return w.calls++ == w.stopAt ? 1 : 0;
}

int InTrack(MidiReader* r) {
    Watch& w = W(r);
    Check(w.trackStarts == w.trackEnds + 1);
    Check(r->time >= w.lastTime); // times never go back within a track
    w.lastTime = r->time;
    return Next(r);
}

int Bytes(MidiReader* r) {
    Watch& w = W(r);
    Check(r->metaData >= w.begin && r->metaLength <= std::size_t(w.end - r->metaData));
    if (r->metaLength > 0) {
        volatile std::uint8_t last = r->metaData[r->metaLength - 1]; // inside the input, says ASan
        (void)last;
    }
    Check(r->channelNumber == 0);
    return InTrack(r);
}

void Watching(MidiReader& r, Watch& w) {
    r.user = &w;
    r.onHeader = [](MidiReader* m) {
        Check(m->division != 0);
        return Next(m);
    };
    r.onTrackStart = [](MidiReader* m) {
        Watch& v = W(m);
        Check(v.trackStarts == v.trackEnds && m->time == 0);
        ++v.trackStarts;
        v.lastTime = 0;
        return Next(m);
    };
    r.onUnknownChunk = [](MidiReader* m) {
        Watch& v = W(m);
        Check(v.trackStarts == v.trackEnds && std::memcmp(m->chunkId, "MTrk", 4) != 0);
        return Next(m);
    };
    r.onChannelEvent = [](MidiReader* m) {
        Check(m->status >= 0x80 && m->status < 0xF0 && m->channelNumber == (m->status & 0x0F) + 1);
        Check(m->data1 < 0x80 && m->data2 < 0x80);
        if ((m->status & 0xE0) == 0xC0) Check(m->data2 == 0);
        return InTrack(m);
    };
    r.onSysEx = [](MidiReader* m) {
        Check(m->status == 0xF0 || m->status == 0xF7);
        return Bytes(m);
    };
    r.onSequenceNumber = Bytes;
    r.onText = [](MidiReader* m) {
        Check(m->metaType >= 0x01 && m->metaType <= 0x0F);
        return Bytes(m);
    };
    r.onTimeSignature = [](MidiReader* m) {
        Check(m->metaType == 0x58 && m->metaLength >= 4);
        return Bytes(m);
    };
    r.onKeySignature = [](MidiReader* m) {
        Check(m->keySharps >= -7 && m->keySharps <= 7 && m->metaLength >= 2);
        return Bytes(m);
    };
    r.onTempo = [](MidiReader* m) {
        Check(m->tempo <= 0xFFFFFF && m->metaLength >= 3);
        return Bytes(m);
    };
    r.onSmpteOffset = [](MidiReader* m) {
        Check(m->metaLength >= 5);
        return Bytes(m);
    };
    r.onOtherMeta = Bytes;
    r.onChannelPrefix = [](MidiReader* m) {
        Check(m->channelPrefix <= 15);
        return Bytes(m);
    };
    r.onTrackEnd = [](MidiReader* m) {
        Watch& v = W(m);
        Check(v.trackStarts == v.trackEnds + 1 && m->time >= v.lastTime);
        ++v.trackEnds;
        return Next(m);
    };
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // libFuzzer hands over a buffer of exactly `size` bytes, so ASan sees any
    // read past the input.
    static const std::uint8_t kNothing = 0;
    const std::uint8_t* const bytes = data != nullptr ? data : &kNothing;

    Watch whole{bytes, bytes + size};
    MidiReader r;
    Watching(r, whole);
    r.data = bytes;
    r.size = size;
    const int error = qv::midifile::MidiReadFile2(&r);
    Check(error >= qv::midifile::kMidiOk && error <= qv::midifile::kMidiBadDataByte);
    Check(error != qv::midifile::kMidiStopped && error != qv::midifile::kMidiNoFile);
    Check(whole.trackStarts == whole.trackEnds); // a damaged track is closed too
    char text[80];
    const int length = qv::midifile::MidiGetErr(&r, text, int(sizeof text), error);
    Check(length > 0 && length < 80 && std::strlen(text) == std::size_t(length));

    // Again, stopping halfway: the same calls up to there, then kMidiStopped
    // (or the damage, when the stop came from the damaged track's end, the
    // last call of all).
    if (whole.calls > 0) {
        Watch half{bytes, bytes + size};
        half.stopAt = whole.calls / 2;
        MidiReader again;
        Watching(again, half);
        again.data = bytes;
        again.size = size;
        const int stopped = qv::midifile::MidiReadFile2(&again);
        Check(stopped == qv::midifile::kMidiStopped || (stopped == error && half.stopAt == whole.calls - 1));
        Check(half.calls == half.stopAt + 1);
    }
    return 0;
}
