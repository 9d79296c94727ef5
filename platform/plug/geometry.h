// Rectangles in GUI pixels: (left, top, right, bottom), right and bottom exclusive.
#pragma once

#include <algorithm>
#include <cstdint>

namespace tessivane {

struct IRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    constexpr int width() const { return right - left; }
    constexpr int height() const { return bottom - top; }
    bool isEmpty() const { return right <= left || bottom <= top; }
    bool contains(int x, int y) const { return left <= x && x < right && top <= y && y < bottom; }
    bool intersects(const IRect& other) const {
        return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
    }
    // What both cover; empty (isEmpty) when they do not meet.
    IRect intersected(const IRect& other) const {
        return {std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
                std::min(bottom, other.bottom)};
    }
    IRect united(const IRect& other) const {
        if (isEmpty()) {
            return other;
        }
        if (other.isEmpty()) {
            return *this;
        }
        return {std::min(left, other.left), std::min(top, other.top), std::max(right, other.right),
                std::max(bottom, other.bottom)};
    }
    // Every coordinate times the scale, truncated.
    IRect scaled(double scale) const {
        return {static_cast<int>(left * scale), static_cast<int>(top * scale),
                static_cast<int>(right * scale), static_cast<int>(bottom * scale)};
    }
    bool operator==(const IRect&) const = default;
};

}  // namespace tessivane
