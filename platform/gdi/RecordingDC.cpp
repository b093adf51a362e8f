/*
 * Each override pushes one record onto ops_ and, for calls that change state, forwards to StateDC,
 * so the object table, selections and errors are kept as a real device context would keep them.
 * Calls whose result matters (SaveDC, RestoreDC, CreateFont, CreatePen, SelectObject,
 * DeleteObject) record after the base call, so the record holds the outcome. The drawing calls
 * only record the current state and draw nothing.
 */
#include "platform/gdi/RecordingDC.h"

namespace qv::gdi {

int RecordingDC::SaveDC() {
    const int level = StateDC::SaveDC();
    ops_.push_back(SaveRecord{level});
    return level;
}

bool RecordingDC::RestoreDC(int level) {
    const bool ok = StateDC::RestoreDC(level);
    ops_.push_back(RestoreRecord{level, ok});
    return ok;
}

ObjectHandle RecordingDC::CreateFont(const LogFont& font) {
    // When the predicate accepts the font, StateDC::CreateFont is not called, so no object is made
    // and later handles keep their numbers: with fonts A then B and A failing, B still gets handle
    // 1.
    const ObjectHandle handle = failFont_ && failFont_(font) ? 0 : StateDC::CreateFont(font);
    ops_.push_back(CreateFontRecord{font, handle});
    return handle;
}

ObjectHandle RecordingDC::CreatePen(const Pen& pen) {
    const ObjectHandle handle = StateDC::CreatePen(pen);
    ops_.push_back(CreatePenRecord{pen, handle});
    return handle;
}

ObjectHandle RecordingDC::SelectObject(ObjectHandle object) {
    const ObjectHandle previous = StateDC::SelectObject(object);
    ops_.push_back(SelectRecord{object, previous});
    return previous;
}

bool RecordingDC::DeleteObject(ObjectHandle object) {
    // This is checked before the base call, which only marks the object deleted. Handle 0 is
    // excluded because 0 in the state means the default font or pen, not a selected object.
    const bool wasSelected = object != 0 && (state().font == object || state().pen == object);
    const bool ok = StateDC::DeleteObject(object);
    ops_.push_back(DeleteRecord{object, ok, wasSelected});
    return ok;
}

Color RecordingDC::SetTextColor(Color color) {
    ops_.push_back(TextColorRecord{color});
    return StateDC::SetTextColor(color);
}

Color RecordingDC::SetBkColor(Color color) {
    ops_.push_back(BkColorRecord{color});
    return StateDC::SetBkColor(color);
}

BkMode RecordingDC::SetBkMode(BkMode mode) {
    ops_.push_back(BkModeRecord{mode});
    return StateDC::SetBkMode(mode);
}

void RecordingDC::FillRect(const Rect& rect, Color color) { ops_.push_back(FillRecord{rect, color}); }

void RecordingDC::Draw3dRect(int x, int y, int width, int height, Color topLeft, Color bottomRight) {
    ops_.push_back(Rect3dRecord{x, y, width, height, topLeft, bottomRight});
}

void RecordingDC::DrawFocusRect(const Rect& rect) { ops_.push_back(FocusRectRecord{rect}); }

Point RecordingDC::MoveTo(int x, int y) {
    ops_.push_back(MoveToRecord{{x, y}});
    return StateDC::MoveTo(x, y);
}

void RecordingDC::LineTo(int x, int y) {
    // The start is the position before this call, and the position then moves to the end point.
    // The pen is copied into the record, so a later delete or reselection leaves the recorded line
    // unchanged.
    ops_.push_back(LineRecord{state().position, {x, y}, selectedPen()});
    setPosition({x, y});
}

void RecordingDC::TextOut(int x, int y, std::string_view text) {
    const LogFont* font = selectedFont();
    // A selected font that was deleted is still found and recorded, since deletion leaves the
    // selection in place.
    ops_.push_back(TextRecord{x, y, std::string(text), font ? *font : LogFont{}, state().font,
                              state().textColor, state().bkMode, state().bkColor});
}

int RecordingDC::GetDeviceCaps(DeviceCap cap) const {
    switch (cap) {
    case DeviceCap::HorzRes: return caps_.horzRes;
    case DeviceCap::VertRes: return caps_.vertRes;
    case DeviceCap::LogPixelsX: return caps_.logPixelsX;
    case DeviceCap::LogPixelsY: return caps_.logPixelsY;
    }
    // A cap not listed in the switch reports 0.
    return 0;
}

MapMode RecordingDC::SetMapMode(MapMode mode) {
    ops_.push_back(MapModeRecord{mode});
    return StateDC::SetMapMode(mode);
}

void RecordingDC::SetWindowExt(int width, int height) {
    ops_.push_back(WindowExtRecord{width, height});
    StateDC::SetWindowExt(width, height);
}

void RecordingDC::SetViewportExt(int width, int height) {
    ops_.push_back(ViewportExtRecord{width, height});
    StateDC::SetViewportExt(width, height);
}

void RecordingDC::failFontsNamed(std::string face) {
    failFontsWhen([face = std::move(face)](const LogFont& font) { return font.faceName == face; });
}

} // namespace qv::gdi
