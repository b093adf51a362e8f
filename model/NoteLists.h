#pragma once
// The numbered-notation form of the melody (Note, NoteList) and its display
// forms (AdvNote, AdvNoteList, NPos).

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qv {

// Degree values of a Note.
constexpr int kRestDegree = 0;
constexpr int kBlankDegree = 8; // the placeholder of an empty melody, shown as an empty cell

struct Note {
    std::int32_t duration = 0; // ticks
    std::int32_t degree = 0;   // 0 rest, 1..7 scale degree of the melody's key, 8 blank
    std::int32_t octave = 0;   // counted from the key's tonic; 0 for rests built from records
    std::int32_t sharp = 0;    // 1: raised a semitone

    friend bool operator==(const Note&, const Note&) = default;
};

// A positioned glyph of the notation: the character's cell top-left at (x, y),
// belonging to note number `noteNumber` (counted from 1).
struct AdvNote {
    char glyph = ' ';
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t noteNumber = 0;

    AdvNote() = default;
    AdvNote(char g, std::int32_t px, std::int32_t py, std::int32_t number)
        : glyph(g), x(px), y(py), noteNumber(number) {}
    friend bool operator==(const AdvNote&, const AdvNote&) = default;
};

// An ordered list kept in one contiguous block: the melody appends, inserts
// after a given element, walks, finds by index (from 0) and clears. Clearing
// keeps the storage, so rebuilding a list of the same size allocates nothing.
template <typename T>
class OrderedList {
public:
    using iterator = typename std::vector<T>::iterator;
    using const_iterator = typename std::vector<T>::const_iterator;

    void AddTail(const T& item) { items_.push_back(item); }
    // Inserts after the element at index; index -1 inserts at the head.
    void InsertAfter(std::ptrdiff_t index, const T& item) { items_.insert(items_.begin() + (index + 1), item); }
    void RemoveAll() { items_.clear(); }
    void RemoveTail() { items_.pop_back(); }
    int GetCount() const { return int(items_.size()); }
    bool IsEmpty() const { return items_.empty(); }
    T& GetAt(int index) { return items_[std::size_t(index)]; }
    const T& GetAt(int index) const { return items_[std::size_t(index)]; }
    T& GetTail() { return items_.back(); }
    const T& GetTail() const { return items_.back(); }
    void Reserve(std::size_t n) { items_.reserve(n); }

    iterator begin() { return items_.begin(); }
    iterator end() { return items_.end(); }
    const_iterator begin() const { return items_.begin(); }
    const_iterator end() const { return items_.end(); }

    friend bool operator==(const OrderedList&, const OrderedList&) = default;

private:
    std::vector<T> items_;
};

class NoteList : public OrderedList<Note> {};
class AdvNoteList : public OrderedList<AdvNote> {};

} // namespace qv
