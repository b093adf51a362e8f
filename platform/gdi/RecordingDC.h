#pragma once
// A device context that draws nothing and remembers everything: the tests' eye
// on a drawing. Every call becomes one record in ops(), in call order, holding
// the state it was made in (the text's font and colours, the line's pen).
// Coordinates are recorded as logical units, as the drawer passed them.
//
// Besides the records it checks the drawer's housekeeping: liveObjects() lists
// what was created and not deleted, errors() what was misused (see StateDC).
// Font creation can be made to fail, to drive a drawer's error path.

#include "platform/gdi/StateDC.h"

#include <functional>
#include <string>
#include <variant>
#include <vector>

namespace qv::gdi {

struct SaveRecord { int level; };                    // the level SaveDC returned
struct RestoreRecord { int level; bool ok; };
struct CreateFontRecord { LogFont font; ObjectHandle handle; }; // handle 0: creation failed
struct CreatePenRecord { Pen pen; ObjectHandle handle; };
struct SelectRecord { ObjectHandle handle; ObjectHandle previous; };
// wasSelected: the object was still selected when it was deleted.
struct DeleteRecord { ObjectHandle handle; bool ok; bool wasSelected; };
struct TextColorRecord { Color color; };
struct BkColorRecord { Color color; };
struct BkModeRecord { BkMode mode; };
struct FillRecord { Rect rect; Color color; };
struct Rect3dRecord { int x, y, width, height; Color topLeft, bottomRight; };
struct FocusRectRecord { Rect rect; };
struct MoveToRecord { Point to; };
struct LineRecord { Point from, to; Pen pen; };
// font is LogFont{} and fontHandle 0 when the device's default font is selected.
struct TextRecord {
    int x, y;
    std::string text;
    LogFont font;
    ObjectHandle fontHandle;
    Color color;
    BkMode bkMode;
    Color bkColor;
};
struct MapModeRecord { MapMode mode; };
struct WindowExtRecord { int width, height; };
struct ViewportExtRecord { int width, height; };

using DrawOp = std::variant<SaveRecord, RestoreRecord, CreateFontRecord, CreatePenRecord, SelectRecord,
                            DeleteRecord, TextColorRecord, BkColorRecord, BkModeRecord, FillRecord,
                            Rect3dRecord, FocusRectRecord, MoveToRecord, LineRecord, TextRecord,
                            MapModeRecord, WindowExtRecord, ViewportExtRecord>;

struct DeviceCaps {
    int horzRes = 1024;
    int vertRes = 768;
    int logPixelsX = 96;
    int logPixelsY = 96;
};

class RecordingDC : public StateDC {
public:
    explicit RecordingDC(DeviceCaps caps = {}) : caps_(caps) {}

    int SaveDC() override;
    bool RestoreDC(int level) override;
    ObjectHandle CreateFont(const LogFont& font) override;
    ObjectHandle CreatePen(const Pen& pen) override;
    ObjectHandle SelectObject(ObjectHandle object) override;
    bool DeleteObject(ObjectHandle object) override;
    Color SetTextColor(Color color) override;
    Color SetBkColor(Color color) override;
    BkMode SetBkMode(BkMode mode) override;
    void FillRect(const Rect& rect, Color color) override;
    void Draw3dRect(int x, int y, int width, int height, Color topLeft, Color bottomRight) override;
    void DrawFocusRect(const Rect& rect) override;
    Point MoveTo(int x, int y) override;
    void LineTo(int x, int y) override;
    void TextOut(int x, int y, std::string_view text) override;
    int GetDeviceCaps(DeviceCap cap) const override;
    MapMode SetMapMode(MapMode mode) override;
    void SetWindowExt(int width, int height) override;
    void SetViewportExt(int width, int height) override;

    // From now on CreateFont returns 0 for every logical font the predicate
    // accepts (replacing any earlier one); an empty function lets all through.
    void failFontsWhen(std::function<bool(const LogFont&)> predicate) { failFont_ = std::move(predicate); }
    // Shorthand: fail the fonts of this face (exact name).
    void failFontsNamed(std::string face);

    const std::vector<DrawOp>& ops() const { return ops_; }
    // The records of one kind, in order.
    template <class Record>
    std::vector<Record> recordsOf() const {
        std::vector<Record> found;
        for (const DrawOp& op : ops_)
            if (const Record* record = std::get_if<Record>(&op))
                found.push_back(*record);
        return found;
    }
    std::vector<TextRecord> texts() const { return recordsOf<TextRecord>(); }
    std::vector<FillRecord> fills() const { return recordsOf<FillRecord>(); }
    std::vector<LineRecord> lines() const { return recordsOf<LineRecord>(); }
    std::vector<Rect3dRecord> rects3d() const { return recordsOf<Rect3dRecord>(); }
    std::vector<FocusRectRecord> focusRects() const { return recordsOf<FocusRectRecord>(); }

    // Forgets the records; objects, state and errors stay.
    void clear() { ops_.clear(); }

private:
    DeviceCaps caps_;
    std::function<bool(const LogFont&)> failFont_;
    std::vector<DrawOp> ops_;
};

} // namespace qv::gdi
