// Painting the notation on a device context.

#include "MelodyTestUtil.h"
#include "platform/gdi/RecordingDC.h"
#include "platform/messages/MessageBox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv {
namespace {

using gdi::RecordingDC;

// Collects message boxes instead of showing them.
struct MessageLog {
    std::vector<std::string> shown;
    MessagePresenter previous;
    // Swaps in a presenter that records each text and answers Ok, keeping the one it replaced so
    // the destructor can put it back for the tests that follow.
    MessageLog() {
        previous = SetMessagePresenter([this](std::string_view text, MessageIcon, MessageButtons) {
            shown.emplace_back(text);
            return MessageAnswer::Ok;
        });
    }
    ~MessageLog() { SetMessagePresenter(previous); }
};

// One black fill of 1280 by 4000 comes first, then one text per glyph at that glyph's own x and y,
// in grey 155.
TEST(DrawNotation, PaintsGreyGlyphsOnBlack) {
    auto m = test::NewMelody();
    test::SetRecords(*m, {{72, 120}, {73, 60}});
    RecordingDC dc(gdi::DeviceCaps{1280, 1024, 96, 96});
    m->DrawNotation(dc);

    ASSERT_EQ(dc.fills().size(), 1u);
    EXPECT_EQ(dc.fills()[0].rect, (gdi::Rect{0, 0, 1280, 4000}));
    EXPECT_EQ(dc.fills()[0].color, gdi::kBlack);

    const auto texts = dc.texts();
    ASSERT_EQ(texts.size(), std::size_t(m->glyphs.GetCount()));
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const AdvNote& g = m->glyphs.GetAt(int(i));
        SCOPED_TRACE(std::string(1, g.glyph));
        EXPECT_EQ(texts[i].text, std::string(1, g.glyph));
        EXPECT_EQ(texts[i].x, g.x);
        EXPECT_EQ(texts[i].y, g.y);
        EXPECT_EQ(texts[i].color, gdi::Rgb(155, 155, 155));
        // Sharps are drawn in the Modern font at height 10; every other glyph uses the System font
        // at height 16.
        if (g.glyph == '#') {
            EXPECT_EQ(texts[i].font.faceName, "Modern");
            EXPECT_EQ(texts[i].font.height, 10);
        } else {
            EXPECT_EQ(texts[i].font.faceName, "System");
            EXPECT_EQ(texts[i].font.height, 16);
            EXPECT_EQ(texts[i].font.pitchAndFamily, 0x30);
        }
    }
    // Key 73 is the only sharp, and its '#' is the last text drawn.
    EXPECT_EQ(texts.back().text, "#");
    EXPECT_TRUE(dc.liveObjects().empty()) << "both fonts are deleted";
    EXPECT_TRUE(dc.errors().empty());
    EXPECT_EQ(dc.saveLevel(), 0) << "the device context is restored";
}

// A view that keeps its picture draws a part of the glyphs: the same texts as
// the whole notation has there, and no background.
TEST(DrawNotation, APartOfTheGlyphsAsTheWholeDrawsThem) {
    auto m = test::NewMelody();
    test::SetRecords(*m, {{72, 120}, {73, 60}, {74, 180}, {75, 240}});
    RecordingDC whole(gdi::DeviceCaps{1280, 1024, 96, 96});
    m->DrawNotation(whole);
    RecordingDC part(gdi::DeviceCaps{1280, 1024, 96, 96});
    // Glyphs from 2 up to but not including 5: three texts, equal to texts 2 to 4 of the whole
    // drawing.
    m->DrawGlyphs(part, 2, 5);

    EXPECT_TRUE(part.fills().empty());
    const auto all = whole.texts();
    const auto some = part.texts();
    ASSERT_EQ(some.size(), 3u);
    for (std::size_t i = 0; i < some.size(); ++i) {
        EXPECT_EQ(some[i].text, all[i + 2].text);
        EXPECT_EQ(some[i].x, all[i + 2].x);
        EXPECT_EQ(some[i].y, all[i + 2].y);
        EXPECT_EQ(some[i].color, all[i + 2].color);
        EXPECT_EQ(some[i].font.faceName, all[i + 2].font.faceName);
    }
    EXPECT_TRUE(part.liveObjects().empty());
    EXPECT_EQ(part.saveLevel(), 0);
}

TEST(DrawNotation, WithoutItsFontItSaysSoAndDrawsNothing) {
    MessageLog log;
    auto m = test::NewMelody();
    test::SetRecords(*m, {{72, 120}});
    RecordingDC dc;
    // Only the System font fails to be made.
    dc.failFontsNamed("System");
    m->DrawNotation(dc);
    // The one message box is the whole result: no background, no text, and no font or other object
    // left alive.
    EXPECT_EQ(log.shown, (std::vector<std::string>{"Unable to create font"}));
    EXPECT_TRUE(dc.fills().empty());
    EXPECT_TRUE(dc.texts().empty());
    EXPECT_TRUE(dc.liveObjects().empty());
}

} // namespace
} // namespace qv
