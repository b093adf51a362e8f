// Rendering holds a bounded amount of memory however long the melody sounds:
// the audio reaches the WAV file, or the ring tone's encoder, block by block. Every operator new of this
// program is counted, so the test sees what rendering holds at its peak, not
// how long it takes.

#include "sound/MelodyRender.h"
#include "sound/RingToneExport.h"

#include "model/MelodyTestUtil.h"
#include "platform/midi/MidiErrors.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <ostream>
#include <streambuf>

namespace {

// Bytes held through operator new, and the most held since the last Reset.
std::atomic<std::size_t> gHeld{0};
std::atomic<std::size_t> gPeak{0};

// Each block carries its size in front, kept aligned for any type.
constexpr std::size_t kHeader = alignof(std::max_align_t);

void* Allocate(std::size_t size) {
    void* block = std::malloc(size + kHeader);
    if (block == nullptr) throw std::bad_alloc();
    *static_cast<std::size_t*>(block) = size;
    const std::size_t held = gHeld += size;
    for (std::size_t peak = gPeak; held > peak && !gPeak.compare_exchange_weak(peak, held);) {
    }
    return static_cast<char*>(block) + kHeader;
}

void Release(void* pointer) {
    if (pointer == nullptr) return;
    void* block = static_cast<char*>(pointer) - kHeader;
    gHeld -= *static_cast<std::size_t*>(block);
    std::free(block);
}

} // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* pointer) noexcept { Release(pointer); }
void operator delete[](void* pointer) noexcept { Release(pointer); }
void operator delete(void* pointer, std::size_t) noexcept { Release(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { Release(pointer); }

namespace qv::sound {
namespace {

// A WAV file that keeps no bytes: it counts them, and seeks as a file does.
class CountingFile : public std::streambuf {
public:
    std::streamoff size() const { return size_; }

protected:
    int_type overflow(int_type c) override {
        Advance(1);
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char*, std::streamsize n) override {
        Advance(n);
        return n;
    }
    pos_type seekoff(off_type offset, std::ios_base::seekdir dir, std::ios_base::openmode) override {
        at_ = dir == std::ios_base::beg ? offset : dir == std::ios_base::cur ? at_ + offset : size_ + offset;
        return pos_type(at_);
    }
    pos_type seekpos(pos_type position, std::ios_base::openmode which) override {
        return seekoff(off_type(position), std::ios_base::beg, which);
    }

private:
    void Advance(std::streamoff n) {
        at_ += n;
        size_ = std::max(size_, at_);
    }
    std::streamoff at_ = 0;
    std::streamoff size_ = 0;
};

struct Rendered {
    std::size_t peakBytes = 0; // held at the peak beyond what was held before
    std::streamoff fileBytes = 0;
    int largestBlock = 0;      // frames
    std::size_t ringTonePeakBytes = 0; // the same for each ring tone of kRingTones
    std::streamoff ringToneBytes = 0;  // the FLAC file's size
};

// Ring tones that mix, resample and encode on the way.
constexpr RingToneOptions kRingTones[] = {
    {.format = audiofile::AudioFormat::kFlac, .channels = 2},
    {.format = audiofile::AudioFormat::kOpus, .channels = 1},
};

// Eight notes, each `quarter` µs long.
Rendered RenderEightNotes(std::uint32_t quarter) {
    auto melody = test::NewMelody();
    melody->ticksPerQuarter = 120;
    melody->SetTempo(float(quarter));
    test::SetRecords(*melody, {{60, 120}, {62, 120}, {64, 120}, {65, 120}, {67, 120}, {69, 120}, {71, 120}, {72, 120}});
    const midi::SynthConfig config{.soundfont = {}, .effects = false, .audio = false};
    Rendered r;

    CountingFile file;
    std::ostream out(&file);
    std::string problem;
    gPeak = gHeld.load();
    const std::size_t before = gHeld;
    EXPECT_EQ(RenderMelodyWav(*melody, out, &problem, config), midi::kMidiOk) << problem;
    r.peakBytes = gPeak - before;
    r.fileBytes = file.size();

    EXPECT_EQ(RenderMelody(
                  *melody,
                  [&](std::span<const float> block) {
                      r.largestBlock = std::max(r.largestBlock, int(block.size() / midi::RenderedAudio::kChannels));
                      return true;
                  },
                  &problem, config),
              midi::kMidiOk)
        << problem;

    for (const RingToneOptions& options : kRingTones) {
        CountingFile ringTone;
        std::ostream toneOut(&ringTone);
        gPeak = gHeld.load();
        const std::size_t beforeExport = gHeld;
        {
            const RingToneExport ringToneExport(*melody, options, config);
            EXPECT_EQ(ringToneExport.Write(toneOut, {}, &problem), ExportResult::kDone) << problem;
        }
        r.ringTonePeakBytes = std::max(r.ringTonePeakBytes, gPeak - beforeExport);
        if (options.format == audiofile::AudioFormat::kFlac) r.ringToneBytes = ringTone.size();
    }
    return r;
}

TEST(RenderMemory, DoesNotGrowWithHowLongTheMelodySounds) {
    const Rendered brief = RenderEightNotes(250000);   // 2 s
    const Rendered long_ = RenderEightNotes(4000000);  // 32 s: 5.6 MB as WAV, twice that as float samples
    ASSERT_GT(long_.fileBytes, 5'000'000);
    ASSERT_GT(long_.fileBytes, 8 * brief.fileBytes);
    EXPECT_LE(long_.peakBytes, brief.peakBytes + 64 * 1024) << "brief: " << brief.peakBytes;
    EXPECT_LE(long_.peakBytes, std::size_t(1) << 20);
    EXPECT_LE(brief.largestBlock, midi::kRenderBlockFrames);
    EXPECT_LE(long_.largestBlock, midi::kRenderBlockFrames);

    // A ring tone renders twice and encodes: still block by block.
    ASSERT_GT(long_.ringToneBytes, 8 * brief.ringToneBytes);
    EXPECT_LE(long_.ringTonePeakBytes, brief.ringTonePeakBytes + 64 * 1024) << "brief: " << brief.ringTonePeakBytes;
    EXPECT_LE(long_.ringTonePeakBytes, std::size_t(1) << 20);
}

} // namespace
} // namespace qv::sound
