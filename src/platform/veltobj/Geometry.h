/*
 * Integer points, sizes and rectangles, plain values compared member by member. A CRect runs from
 * left up to but not including right, and likewise from top to bottom; its sizes, tests and set
 * operations rest on that. The constructor takes the edges as given, so a rectangle can be
 * reversed until Normalize swaps them.
 */
#pragma once

#include "platform/veltobj/UnicodeString.h"

#include <algorithm>
#include <cstdint>

namespace VObj {

struct CPoint {
    int32_t x = 0;
    int32_t y = 0;

    friend bool operator==(const CPoint&, const CPoint&) = default;
};

struct CSize {
    int32_t cx = 0;
    int32_t cy = 0;

    friend bool operator==(const CSize&, const CSize&) = default;
};

// A rectangle with the right and bottom edges outside it.
struct CRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    constexpr CRect() = default;
    constexpr CRect(int32_t l, int32_t t, int32_t r, int32_t b)
        : left(l), top(t), right(r), bottom(b) {}

    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    CSize Size() const { return {Width(), Height()}; }
    CPoint TopLeft() const { return {left, top}; }
    // Reversed edges count as empty too: left 5 and right 3 is empty although Width gives -2.
    bool IsEmpty() const { return right <= left || bottom <= top; }
    // Stricter than IsEmpty: (5, 5, 5, 5) is empty but not null.
    bool IsNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    bool Contains(CPoint p) const {
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }
    void Normalize() {
        if (left > right)
            std::swap(left, right);
        if (top > bottom)
            std::swap(top, bottom);
    }
    void Offset(int32_t dx, int32_t dy) {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
    // Moves both edges of an axis, so the width changes by twice dx: 10 to 20 with dx 2 becomes 8
    // to 22.
    void Inflate(int32_t dx, int32_t dy) {
        left -= dx;
        right += dx;
        top -= dy;
        bottom += dy;
    }
    // The common part; an empty rectangle when they do not overlap.
    CRect Intersected(const CRect& o) const {
        CRect r(std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
                std::min(bottom, o.bottom));
        // Rectangles that are apart give reversed edges above, and (0, 0, 0, 0) is returned in
        // their place.
        return r.IsEmpty() ? CRect() : r;
    }
    CRect United(const CRect& o) const {
        // An empty operand is left out, or a default rectangle would stretch the result to the
        // origin.
        if (IsEmpty())
            return o;
        if (o.IsEmpty())
            return *this;
        return CRect(std::min(left, o.left), std::min(top, o.top), std::max(right, o.right),
                     std::max(bottom, o.bottom));
    }

    friend bool operator==(const CRect&, const CRect&) = default;
};

// Text form "[left top right bottom]".
CUnicodeString UnicodeStr(const CRect& rect);
// False (value unchanged) when the text is not of that form.
bool Value(const CUnicodeString& text, CRect& rect);

} // namespace VObj
