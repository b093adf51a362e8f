// Numbered notation: note values from durations, the glyph layout, and
// painting the glyphs.

#include "model/MfcMidiFile.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/messages/MessageBox.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace qv {
namespace {

// Plain and dotted classes for quarters, eighths, sixteenths, thirty-seconds.
constexpr int kPlainClass[4] = {1, 2, 4, 8};
constexpr int kDottedClass[4] = {0, 3, 6, 9};
constexpr int kMaxBeats = 4;
// A fraction above this counts as the next whole value (1.96 quarters is 2).
constexpr double kRoundUpAbove = 0.95;

// Placement of one digit group, relative to the note's (x, y).
struct DigitGroupShape {
    int dotBelowY;
    int underlineYs[3]; // drawn in this order
};
constexpr DigitGroupShape kDigitGroups[4] = {
    {8, {}},
    {10, {3}},
    {12, {5, 3}},
    {15, {7, 5, 3}},
};
constexpr int kDotAboveY = -15;
constexpr int kOctaveDotX = 11;
constexpr int kDigitX = 10;

constexpr int kDurationDotX = 20;
constexpr int kMarkY = -5;
constexpr int kSharpX = 18;
// A sharp dotted eighth needs the room of its "#" and dot side by side.
constexpr int kSharpDottedEighthShift = 18;

constexpr gdi::Color kNotationGrey = gdi::Rgb(155, 155, 155);
constexpr int kSurfaceHeight = 4000;

} // namespace

MfcMidiFile::NoteValue MfcMidiFile::ValueOf(int duration) const {
    const double quarter = ticksPerQuarter;
    // No time base, or no length: nothing to show.
    if (quarter <= 0.0 || duration <= 0) return {};
    for (int i = 0; i < 4; ++i) {
        double r = duration / (quarter / double(1 << i));
        if (r - std::trunc(r) > kRoundUpAbove) r = std::ceil(r);
        const double whole = std::trunc(r);
        if (whole == 0.0) continue;
        return {r - whole < 0.5 ? kPlainClass[i] : kDottedClass[i], whole >= kMaxBeats ? kMaxBeats : int(whole)};
    }
    return {};
}

int MfcMidiFile::ClassifyDuration(int duration) {
    const NoteValue value = ValueOf(duration);
    durationClass = value.cls;
    // beats keeps its old value when the note is not shown.
    if (value.cls == -1) return 0;
    beats = value.beats;
    return 1;
}

void MfcMidiFile::StartLine(int& x, int& y, int count) {
    y += kLineStep;
    x = kFirstColumnX;
    lineStarts.push_back(count);
}

void MfcMidiFile::AppendDigitGroup(const Note& note, int x, int y, int underlines, int number) {
    const DigitGroupShape& shape = kDigitGroups[underlines];
    if (note.octave != 0 && note.degree != kBlankDegree) {
        if (note.octave <= baseOctave - 1)
            glyphs.AddTail(AdvNote('.', x + kOctaveDotX, y + shape.dotBelowY, number));
        else if (note.octave >= baseOctave + 1)
            glyphs.AddTail(AdvNote('.', x + kOctaveDotX, y + kDotAboveY, number));
    }
    for (int u = 0; u < underlines; ++u) glyphs.AddTail(AdvNote('_', x + kDigitX, y + shape.underlineYs[u], number));
    const char digit = note.degree >= 0 && note.degree <= 7 ? char('0' + note.degree) : ' ';
    glyphs.AddTail(AdvNote(digit, x + kDigitX, y, number));
}

void MfcMidiFile::LayoutNotation() {
    glyphs.RemoveAll();
    lineStarts.clear();
    int x = kFirstColumnX;
    int y = kFirstLineY;
    int count = 0;
    int shown = 0;
    const int limit = RightLimit();

    try {
        if (!notes.IsEmpty()) {
            lineStarts.push_back(0);
            for (const Note& note : notes) {
                ClassifyDuration(note.duration);
                if (durationClass != -1) ++shown;
                ++count;

                const bool dotted = durationClass == 0 || durationClass == 3 || durationClass == 6 ||
                                    durationClass == 9;
                int underlines = 0;
                switch (durationClass) {
                case 2: case 3: underlines = 1; break;
                case 4: case 6: underlines = 2; break;
                case 8: case 9: underlines = 3; break;
                default: break;
                }
                if (durationClass != -1) {
                    if (dotted) glyphs.AddTail(AdvNote('.', x + kDurationDotX, y + kMarkY, count));
                    AppendDigitGroup(note, x, y, underlines, count);
                    if (note.sharp == 1) glyphs.AddTail(AdvNote('#', x + kSharpX, y + kMarkY, count));
                    if (durationClass == 3 && note.sharp == 1) x += kSharpDottedEighthShift;
                    if (durationClass == 0 || durationClass == 1) {
                        for (int b = 1; b < beats; ++b) {
                            if (x > limit) StartLine(x, y, count);
                            else x += kColumnStep;
                            glyphs.AddTail(AdvNote('-', x, y, count));
                        }
                    }
                    // The note's own column.
                    if (x <= limit) x += kColumnStep;
                    else StartLine(x, y, count);
                }
            }
            lineStarts.push_back(count);
        }
    } catch (const std::bad_alloc& e) {
        ShowMessage(e.what(), MessageIcon::Error);
    } catch (...) {
        ShowMessage("error", MessageIcon::Error);
    }

    // A last note that ended its line leaves an empty line behind it, which
    // is not part of the notation. When the line break came from the last
    // note's dashes, the line is not empty and stays.
    const bool lastLineEmpty = std::none_of(glyphs.begin(), glyphs.end(), [y](const AdvNote& g) { return g.y == y; });
    if (lineStarts.size() >= 2 && lineStarts[lineStarts.size() - 1] == lineStarts[lineStarts.size() - 2] &&
        lastLineEmpty)
        y -= kLineStep;
    BuildNotePositions();
    notationHeight = y;
    shownNoteCount = shown;
}

void MfcMidiFile::BuildNotePositions() {
    positions.assign(std::size_t(notes.GetCount()), NPos{});
    for (const AdvNote& g : glyphs) {
        const bool digit = g.glyph == ' ' || (g.glyph >= '0' && g.glyph <= '7');
        const auto slot = std::size_t(g.noteNumber - 1);
        if (digit && slot < positions.size()) positions[slot] = NPos{g.glyph, g.x, g.y};
    }
}

void MfcMidiFile::DrawNotation(gdi::DeviceContext& dc) {
    DrawGlyphs(dc, 0, std::size_t(glyphs.GetCount()), true);
}

void MfcMidiFile::DrawGlyphs(gdi::DeviceContext& dc, std::size_t first, std::size_t last) {
    DrawGlyphs(dc, first, last, false);
}

void MfcMidiFile::DrawGlyphs(gdi::DeviceContext& dc, std::size_t first, std::size_t last, bool clear) {
    const int saved = dc.SaveDC();
    gdi::LogFont smallFont;
    smallFont.height = 10;
    smallFont.faceName = "Modern";
    gdi::LogFont largeFont;
    largeFont.height = 16;
    largeFont.pitchAndFamily = 0x30; // modern family
    largeFont.faceName = "System";

    const gdi::ObjectHandle small = dc.CreateFont(smallFont);
    const gdi::ObjectHandle large = dc.CreateFont(largeFont);
    if (large == 0) {
        ShowMessage("Unable to create font", MessageIcon::Error);
    } else {
        if (clear) dc.FillRect({0, 0, dc.GetDeviceCaps(gdi::DeviceCap::HorzRes), kSurfaceHeight}, gdi::kBlack);
        // A "#" always follows its digit, so it is written in the digits' grey.
        dc.SetTextColor(kNotationGrey);
        last = std::min(last, std::size_t(glyphs.GetCount()));
        for (std::size_t i = first; i < last; ++i) {
            const AdvNote& g = glyphs.GetAt(int(i));
            if (g.glyph == '#' && small != 0) {
                dc.SelectObject(small);
            } else {
                dc.SelectObject(large);
                dc.SetTextColor(kNotationGrey);
            }
            dc.TextOut(g.x, g.y, std::string_view(&g.glyph, 1));
        }
    }
    dc.RestoreDC(saved);
    if (small != 0) dc.DeleteObject(small);
    if (large != 0) dc.DeleteObject(large);
}

} // namespace qv
