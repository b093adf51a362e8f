/*
 * Exercises RecordingDC, a DeviceContext that draws nothing and instead appends one typed record
 * per call to ops(); accessors such as texts(), lines() and recordsOf<T>() filter that list. Text
 * and line records copy the font, colours, pen and background in effect when they were made, so
 * assertions can check the state at each draw. The DC also keeps a SaveDC stack and tracks which
 * created handles are still undeleted. It collects misuse as error strings rather than failing,
 * and it can be told to make CreateFont fail, so drawers can be checked on their error paths and
 * cleanup.
 */
#include "platform/gdi/RecordingDC.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace qv::gdi {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

LogFont face(std::string name, int height = 0) {
    LogFont lf;
    lf.faceName = std::move(name);
    lf.height = height;
    return lf;
}

TEST(RecordingDC, TextCarriesTheStateItWasDrawnIn) {
    // A fresh DC draws with an empty LogFont, font handle 0 and black text on an opaque white
    // background.
    RecordingDC dc;
    dc.TextOut(1, 2, "default");

    const ObjectHandle big = dc.CreateFont(face("System", 16));
    dc.SelectObject(big);
    dc.SetTextColor(Rgb(155, 155, 155));
    dc.SetBkMode(BkMode::Transparent);
    dc.SetBkColor(Rgb(255, 255, 0));
    dc.TextOut(30, 40, "C#");

    // texts() is read after both draws, yet the first record keeps the defaults: each record is a
    // snapshot, not a view of the current state.
    const auto texts = dc.texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, "default");
    EXPECT_EQ(texts[0].font, LogFont{});
    EXPECT_EQ(texts[0].fontHandle, 0u);
    EXPECT_EQ(texts[0].color, kBlack);
    EXPECT_EQ(texts[0].bkMode, BkMode::Opaque);
    EXPECT_EQ(texts[0].bkColor, kWhite);

    EXPECT_EQ(texts[1].x, 30);
    EXPECT_EQ(texts[1].y, 40);
    EXPECT_EQ(texts[1].text, "C#");
    EXPECT_EQ(texts[1].font, face("System", 16));
    EXPECT_EQ(texts[1].fontHandle, big);
    EXPECT_EQ(texts[1].color, Rgb(155, 155, 155));
    EXPECT_EQ(texts[1].bkMode, BkMode::Transparent);
    EXPECT_EQ(texts[1].bkColor, Rgb(255, 255, 0));
}

TEST(RecordingDC, LinesCarryThePenAndRunFromTheCurrentPosition) {
    RecordingDC dc;
    // LineTo starts at the current position and then moves it to its end point, so the second line
    // begins at (5, 1) without another MoveTo. The first line uses a default Pen because none is
    // selected yet.
    dc.MoveTo(1, 1);
    dc.LineTo(5, 1);
    const Pen blue{PenStyle::Dot, 2, Rgb(0, 0, 255)};
    dc.SelectObject(dc.CreatePen(blue));
    dc.LineTo(5, 9);

    const auto lines = dc.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].from, (Point{1, 1}));
    EXPECT_EQ(lines[0].to, (Point{5, 1}));
    EXPECT_EQ(lines[0].pen, Pen{});
    EXPECT_EQ(lines[1].from, (Point{5, 1}));
    EXPECT_EQ(lines[1].to, (Point{5, 9}));
    EXPECT_EQ(lines[1].pen, blue);
}

TEST(RecordingDC, OpsKeepCallOrder) {
    RecordingDC dc;
    dc.FillRect({0, 0, 10, 10}, kBlack);
    dc.Draw3dRect(1, 2, 3, 4, kWhite, kBlack);
    dc.DrawFocusRect({2, 2, 8, 8});
    dc.TextOut(0, 0, "x");

    // ops() holds every kind of record in one variant list in call order; typed accessors like
    // rects3d() pick out one kind.
    ASSERT_EQ(dc.ops().size(), 4u);
    EXPECT_TRUE(std::holds_alternative<FillRecord>(dc.ops()[0]));
    EXPECT_TRUE(std::holds_alternative<Rect3dRecord>(dc.ops()[1]));
    EXPECT_TRUE(std::holds_alternative<FocusRectRecord>(dc.ops()[2]));
    EXPECT_TRUE(std::holds_alternative<TextRecord>(dc.ops()[3]));
    const Rect3dRecord r = dc.rects3d().at(0);
    EXPECT_EQ((std::vector<int>{r.x, r.y, r.width, r.height}), (std::vector<int>{1, 2, 3, 4}));

    dc.clear();
    EXPECT_THAT(dc.ops(), IsEmpty());
}

TEST(RecordingDC, RestoreDCBringsBackEverythingSaveDCSaved) {
    RecordingDC dc;
    const ObjectHandle font = dc.CreateFont(face("Arial", 15));
    const ObjectHandle pen = dc.CreatePen({PenStyle::Solid, 1, Rgb(255, 0, 0)});
    dc.SelectObject(font);
    dc.SetTextColor(Rgb(1, 2, 3));
    const StateDC::State before = dc.state();

    // SaveDC returns the new depth, 1 here. RestoreDC(-1) pops back to this save and the depth
    // returns to 0.
    ASSERT_EQ(dc.SaveDC(), 1);
    dc.SelectObject(pen);
    dc.SelectObject(dc.CreateFont(face("Modern", 10)));
    dc.SetTextColor(Rgb(9, 9, 9));
    dc.SetBkColor(Rgb(8, 8, 8));
    dc.SetBkMode(BkMode::Transparent);
    dc.SetMapMode(MapMode::Anisotropic);
    dc.SetWindowExt(100, 100);
    dc.SetViewportExt(50, 50);
    dc.MoveTo(7, 7);
    ASSERT_NE(dc.state(), before);

    EXPECT_TRUE(dc.RestoreDC(-1));
    EXPECT_EQ(dc.state(), before);
    EXPECT_EQ(dc.saveLevel(), 0);
    dc.TextOut(0, 0, "after");
    // Restoring reselects the saved font handle, so later text is drawn in Arial 15 again even
    // though Modern was selected after the save.
    EXPECT_EQ(dc.texts().back().font, face("Arial", 15));
}

// Three saves of the text colours 1, 2 and 3, then colour 4 is current.
TEST(RecordingDC, RestoreDCLevelsCountAsInGdi) {
    struct Case {
        int level;
        bool ok;
        std::uint8_t colour; // red component of the text colour afterwards
        int depth;
    };
    // A positive level n returns to what the nth SaveDC saved and leaves depth n - 1. A negative
    // level -k counts back from the top, so at depth 3 it leaves depth 3 - k; for -2 the
    // second-newest save holds colour 2 and the depth becomes 1. Level 0 and levels beyond the
    // depth fail, keep colour 4 and depth 3, and add one error.
    const Case cases[] = {
        {-1, true, 3, 2}, {-2, true, 2, 1}, {-3, true, 1, 0}, {1, true, 1, 0},  {2, true, 2, 1},
        {3, true, 3, 2},  {0, false, 4, 3}, {4, false, 4, 3}, {-4, false, 4, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("RestoreDC(" + std::to_string(c.level) + ")");
        RecordingDC dc;
        for (std::uint8_t red = 1; red <= 3; ++red) {
            dc.SetTextColor(Rgb(red, 0, 0));
            // SaveDC returns the depth after saving, which here equals the red value just set.
            EXPECT_EQ(dc.SaveDC(), red);
        }
        dc.SetTextColor(Rgb(4, 0, 0));

        EXPECT_EQ(dc.RestoreDC(c.level), c.ok);
        EXPECT_EQ(dc.state().textColor, Rgb(c.colour, 0, 0));
        EXPECT_EQ(dc.saveLevel(), c.depth);
        EXPECT_EQ(dc.errors().size(), c.ok ? 0u : 1u);
    }
}

TEST(RecordingDC, RestoreDCWithNothingSavedIsAnError) {
    RecordingDC dc;
    // The message records the requested level and the depth it was tried against.
    EXPECT_FALSE(dc.RestoreDC(-1));
    EXPECT_THAT(dc.errors(), ElementsAre("RestoreDC: no saved level -1 (depth 0)"));
}

// Draws a label the way the views do, and optionally forgets its housekeeping.
void drawLabel(DeviceContext& dc, bool deleteFont) {
    // A failed CreateFont returns 0, and the label is then skipped so that no zero handle gets
    // selected. RestoreDC(-1) runs before DeleteObject, so the font is no longer selected when it
    // is deleted.
    LogFont lf;
    lf.faceName = "Arial Bold";
    lf.height = 15;
    const ObjectHandle font = dc.CreateFont(lf);
    if (!font)
        return;
    dc.SaveDC();
    dc.SelectObject(font);
    dc.TextOut(0, 0, "A");
    dc.RestoreDC(-1);
    if (deleteFont)
        dc.DeleteObject(font);
}

TEST(RecordingDC, LiveObjectsShowWhatADrawerForgotToDelete) {
    RecordingDC tidy;
    drawLabel(tidy, true);
    EXPECT_THAT(tidy.liveObjects(), IsEmpty());
    EXPECT_THAT(tidy.errors(), IsEmpty());

    RecordingDC leaky;
    drawLabel(leaky, false);
    // Handles count from 1 in a fresh DC, so the one undeleted font is handle 1.
    EXPECT_THAT(leaky.liveObjects(), ElementsAre(1u));
}

TEST(RecordingDC, MisusedHandlesAreErrorsAndChangeNothing) {
    RecordingDC dc;
    const ObjectHandle pen = dc.CreatePen({PenStyle::Solid, 3, kWhite});
    const ObjectHandle font = dc.CreateFont(face("Modern"));
    EXPECT_TRUE(dc.DeleteObject(pen));
    EXPECT_THAT(dc.liveObjects(), ElementsAre(font));

    // Selecting a deleted, unknown or zero handle returns 0, records an error and leaves the
    // current pen at 0. Deleting a handle twice, or deleting an unknown one, returns false. The
    // error text tells a deleted handle apart from one that was never created.
    EXPECT_EQ(dc.SelectObject(pen), 0u);
    EXPECT_EQ(dc.SelectObject(42), 0u);
    EXPECT_EQ(dc.SelectObject(0), 0u);
    EXPECT_FALSE(dc.DeleteObject(pen));
    EXPECT_FALSE(dc.DeleteObject(42));
    EXPECT_EQ(dc.state().pen, 0u);
    EXPECT_THAT(dc.errors(), ElementsAre("SelectObject: handle 1 was deleted", "SelectObject: unknown handle 42",
                                         "SelectObject: unknown handle 0", "DeleteObject: handle 1 was already deleted",
                                         "DeleteObject: unknown handle 42"));
}

TEST(RecordingDC, ASelectedObjectCanBeDeletedAndStaysInUse) {
    RecordingDC dc;
    const ObjectHandle font = dc.CreateFont(face("Times New Roma", 15));
    dc.SelectObject(font);
    // Deleting a selected object is allowed: it leaves the live set, its delete record notes
    // wasSelected, and the selection still draws text.
    EXPECT_TRUE(dc.DeleteObject(font));
    dc.TextOut(0, 0, "x");

    EXPECT_THAT(dc.liveObjects(), IsEmpty());
    EXPECT_THAT(dc.errors(), IsEmpty());
    EXPECT_TRUE(dc.recordsOf<DeleteRecord>().at(0).wasSelected);
    EXPECT_EQ(dc.texts().at(0).font.faceName, "Times New Roma");
}

TEST(RecordingDC, SelectObjectReturnsThePreviousObjectOfTheSameKind) {
    RecordingDC dc;
    const ObjectHandle a = dc.CreateFont(face("Arial"));
    const ObjectHandle b = dc.CreateFont(face("Modern"));
    const ObjectHandle pen = dc.CreatePen({});
    // SelectObject returns the previous selection of the same kind only. Selecting the pen does
    // not replace font a, so selecting b then returns a.
    EXPECT_EQ(dc.SelectObject(a), 0u);
    EXPECT_EQ(dc.SelectObject(pen), 0u);
    EXPECT_EQ(dc.SelectObject(b), a);
    EXPECT_EQ(dc.SelectObject(a), b);
}

TEST(RecordingDC, FontCreationCanBeMadeToFail) {
    RecordingDC dc;
    // A font whose face name matches gets handle 0 and adds no live object, yet its
    // CreateFontRecord is still logged, with handle 0.
    dc.failFontsNamed("System");
    EXPECT_EQ(dc.CreateFont(face("System", 16)), 0u);
    const ObjectHandle modern = dc.CreateFont(face("Modern", 10));
    EXPECT_NE(modern, 0u);
    EXPECT_THAT(dc.liveObjects(), ElementsAre(modern));
    EXPECT_EQ(dc.recordsOf<CreateFontRecord>().at(0).handle, 0u);

    // The predicate replaces the name rule: System at 12 is not over 12, so it now succeeds. An
    // empty function turns the failure off.
    dc.failFontsWhen([](const LogFont& lf) { return lf.height > 12; });
    EXPECT_EQ(dc.CreateFont(face("Modern", 13)), 0u);
    EXPECT_NE(dc.CreateFont(face("System", 12)), 0u);

    dc.failFontsWhen({});
    EXPECT_NE(dc.CreateFont(face("Modern", 13)), 0u);

    drawLabel(dc, true);
    // The name rule set before clear() still holds after it, so the second label's CreateFont
    // fails and no text is recorded. clear() has already dropped the first label's text.
    dc.failFontsNamed("Arial Bold");
    dc.clear();
    drawLabel(dc, true);
    EXPECT_THAT(dc.texts(), IsEmpty());
}

TEST(RecordingDC, DeviceCapsComeFromTheConstructor) {
    const RecordingDC screen;
    // The default device is 1024 by 768 at 96 pixels per inch; the constructor's first value is
    // HorzRes and its last is LogPixelsY.
    EXPECT_EQ(screen.GetDeviceCaps(DeviceCap::HorzRes), 1024);
    EXPECT_EQ(screen.GetDeviceCaps(DeviceCap::VertRes), 768);
    EXPECT_EQ(screen.GetDeviceCaps(DeviceCap::LogPixelsX), 96);

    const RecordingDC printer({4960, 7016, 600, 600});
    EXPECT_EQ(printer.GetDeviceCaps(DeviceCap::HorzRes), 4960);
    EXPECT_EQ(printer.GetDeviceCaps(DeviceCap::LogPixelsY), 600);
}

} // namespace
} // namespace qv::gdi
