/*
 * Keeps a device context's state without drawing: an object table indexed by handle, the current
 * State, a stack of saved States and a list of misuse messages. A handle is its position in
 * objects_ plus one. Entries are only marked deleted, never removed, so a handle keeps naming the
 * same object. A failed call adds a message through addError and leaves the state unchanged.
 * Subclasses read the state through the accessors and move the current position through
 * setPosition.
 */
#include "platform/gdi/StateDC.h"

#include "platform/gdi/FontFaces.h"

namespace qv::gdi {

namespace {

// selectedPen returns this when no pen object is selected; being static, the reference it hands
// out stays valid.
const Pen kDefaultPen{};

std::string handleText(ObjectHandle object) { return "handle " + std::to_string(object); }

} // namespace

int StateDC::SaveDC() {
    saved_.push_back(state_);
    // The level is the stack depth after the push, so level n names saved_[n - 1].
    return int(saved_.size());
}

// A positive level names the SaveDC that returned it: that state comes back
// and it and every later one are dropped. A negative level counts back from
// the most recent save.
bool StateDC::RestoreDC(int level) {
    const int depth = int(saved_.size());
    // Example with depth 3: level -1 gives target 3 and level -3 gives target 1, while level -4
    // gives target 0 and is refused. Level 2 restores saved_[1] and leaves one saved state.
    const int target = level < 0 ? depth + level + 1 : level;
    if (level == 0 || target < 1 || target > depth) {
        addError("RestoreDC: no saved level " + std::to_string(level) + " (depth " + std::to_string(depth) + ")");
        return false;
    }
    state_ = saved_[std::size_t(target - 1)];
    saved_.resize(std::size_t(target - 1));
    return true;
}

ObjectHandle StateDC::CreateFont(const LogFont& font) {
    objects_.push_back({font});
    // The handle is the table size after the push, so the first object is handle 1.
    return ObjectHandle(objects_.size());
}

ObjectHandle StateDC::CreatePen(const Pen& pen) {
    objects_.push_back({pen});
    return ObjectHandle(objects_.size());
}

const StateDC::Object* StateDC::find(ObjectHandle object) const {
    // Deleted entries are still found, so callers can tell an unknown handle from a deleted one.
    if (object == 0 || object > objects_.size())
        return nullptr;
    return &objects_[object - 1];
}

ObjectHandle StateDC::SelectObject(ObjectHandle object) {
    const Object* entry = find(object);
    if (!entry) {
        addError("SelectObject: unknown " + handleText(object));
        return 0;
    }
    if (entry->deleted) {
        addError("SelectObject: " + handleText(object) + " was deleted");
        return 0;
    }
    // The slot follows the object's type, so selecting a font never touches the selected pen, and
    // the reverse.
    ObjectHandle& slot = std::holds_alternative<LogFont>(entry->value) ? state_.font : state_.pen;
    const ObjectHandle previous = slot;
    slot = object;
    return previous;
}

bool StateDC::DeleteObject(ObjectHandle object) {
    const Object* entry = find(object);
    if (!entry) {
        addError("DeleteObject: unknown " + handleText(object));
        return false;
    }
    if (entry->deleted) {
        addError("DeleteObject: " + handleText(object) + " was already deleted");
        return false;
    }
    // Only the flag changes. If the object is selected, state_ still names it, and selectedFont or
    // selectedPen still return it.
    objects_[object - 1].deleted = true;
    return true;
}

bool StateDC::isDeleted(ObjectHandle object) const {
    const Object* entry = find(object);
    return entry && entry->deleted;
}

std::vector<ObjectHandle> StateDC::liveObjects() const {
    std::vector<ObjectHandle> live;
    for (std::size_t i = 0; i < objects_.size(); ++i)
        if (!objects_[i].deleted)
            live.push_back(ObjectHandle(i + 1));
    return live;
}

const LogFont* StateDC::selectedFont() const {
    const Object* entry = find(state_.font);
    return entry ? std::get_if<LogFont>(&entry->value) : nullptr;
}

const Pen& StateDC::selectedPen() const {
    const Object* entry = find(state_.pen);
    const Pen* pen = entry ? std::get_if<Pen>(&entry->value) : nullptr;
    return pen ? *pen : kDefaultPen;
}

Color StateDC::SetTextColor(Color color) {
    const Color previous = state_.textColor;
    state_.textColor = color;
    return previous;
}

Color StateDC::SetBkColor(Color color) {
    const Color previous = state_.bkColor;
    state_.bkColor = color;
    return previous;
}

BkMode StateDC::SetBkMode(BkMode mode) {
    const BkMode previous = state_.bkMode;
    state_.bkMode = mode;
    return previous;
}

Point StateDC::MoveTo(int x, int y) {
    const Point previous = state_.position;
    state_.position = {x, y};
    return previous;
}

MapMode StateDC::SetMapMode(MapMode mode) {
    const MapMode previous = state_.mapMode;
    state_.mapMode = mode;
    if (mode == MapMode::Text) {
        // Only switching to Text resets the extents; switching to Anisotropic keeps the current
        // ones, which are 1 after Text mode.
        state_.windowExtX = state_.windowExtY = 1;
        state_.viewportExtX = state_.viewportExtY = 1;
    }
    return previous;
}

void StateDC::SetWindowExt(int width, int height) {
    // The zero check comes before the mode check, so a zero extent is noted as an error even in
    // Text mode, where it would otherwise be ignored. Refusing zero also keeps scaleX and scaleY
    // from dividing by zero.
    if (width == 0 || height == 0) {
        addError("SetWindowExt: zero extent");
        return;
    }
    if (state_.mapMode != MapMode::Anisotropic)
        return;
    state_.windowExtX = width;
    state_.windowExtY = height;
}

void StateDC::SetViewportExt(int width, int height) {
    if (width == 0 || height == 0) {
        addError("SetViewportExt: zero extent");
        return;
    }
    if (state_.mapMode != MapMode::Anisotropic)
        return;
    state_.viewportExtX = width;
    state_.viewportExtY = height;
}

// Viewport extent over window extent: window 2000 and viewport 1000 give 0.5, so logical 400 maps
// to device 200.
double StateDC::scaleX() const { return double(state_.viewportExtX) / state_.windowExtX; }
double StateDC::scaleY() const { return double(state_.viewportExtY) / state_.windowExtY; }

void StateDC::addError(std::string message) { errors_.push_back(std::move(message)); }

int StateDC::GetTextExtent(std::string_view text) const {
    // Built once on first use and measured with when no font is selected.
    static const LogFont kDefault = [] {
        LogFont font;
        font.faceName = "System";
        return font;
    }();
    const LogFont* selected = selectedFont();
    const ResolvedFont resolved = ResolveFont(selected ? *selected : kDefault);
    const double perCharacter = resolved.pixelSize * (resolved.bold ? 0.65 : 0.6);
    // Example: a non-bold resolved font of pixel size 20 gives 12 per character, so "abc" measures
    // 36. Adding 0.5 before truncation rounds to the nearest pixel.
    return int(perCharacter * double(text.size()) + 0.5);
}

} // namespace qv::gdi
