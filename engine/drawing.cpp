/*
 * Reads and writes rectangles and colours as comma-separated text, and does small integer sums on
 * rectangles and on angles in degrees. The functions keep no state between calls. Both parsers
 * walk one cursor through the text, so their reads must stay in field order; the matching
 * formatters write that order back.
 */
#include "engine/drawing.h"

#include <cmath>
#include <cstdlib>

#include "foundation/strings.h"

void ParseRect(const char* text, RECT32* rect) {
    if (rect == nullptr) return;
    *rect = RECT32{0, 0, 0, 0};
    if (text == nullptr) return;
    const char* cursor = text;
    // Each read moves the cursor past one number and one separator, so "10, 20" reads as 10 and
    // then 0, the blank counting as an empty number.
    rect->left = ReadSignedInt(&cursor);
    rect->top = ReadSignedInt(&cursor);
    rect->right = ReadSignedInt(&cursor);
    rect->bottom = ReadSignedInt(&cursor);
}

void FormatRect(const RECT32* rect, char* buffer, int capacity) {
    static const RECT32 none = {0, 0, 0, 0};
    if (rect == nullptr) rect = &none;
    FormatBounded(buffer, capacity, "%d,%d,%d,%d", static_cast<int>(rect->left),
                  static_cast<int>(rect->top), static_cast<int>(rect->right),
                  static_cast<int>(rect->bottom));
}

int RectContains(const RECT32& outer, const RECT32& inner) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

void NormalizeRect(RECT32* rect) {
    if (rect == nullptr) return;
    if (rect->right < rect->left) {
        int32_t swap = rect->left;
        rect->left = rect->right;
        rect->right = swap;
    }
    if (rect->bottom < rect->top) {
        int32_t swap = rect->top;
        rect->top = rect->bottom;
        rect->bottom = swap;
    }
}

void SquareRect(RECT32* rect) {
    if (rect == nullptr) return;
    int32_t width = rect->right - rect->left;
    int32_t height = rect->bottom - rect->top;
    if (width > height)
        rect->right = rect->left + height;
    else
        rect->bottom = rect->top + width;
}

int IsSquareRect(const RECT32& rect) {
    return rect.right - rect.left == rect.bottom - rect.top;
}

int32_t ParseColour(const char* text) {
    if (text == nullptr) return 0;
    const char* cursor = text;
    // The mask keeps each channel in one byte, so 257 becomes 1 and no channel spills into the
    // next.
    int32_t red = ReadSignedInt(&cursor) & 0xFF;
    int32_t green = ReadSignedInt(&cursor) & 0xFF;
    int32_t blue = ReadSignedInt(&cursor) & 0xFF;
    return red + green * 256 + blue * 65536;
}

void FormatColour(int32_t colour, char* buffer, int capacity) {
    FormatBounded(buffer, capacity, "%d,%d,%d", static_cast<int>(colour & 0xFF),
                  static_cast<int>((colour >> 8) & 0xFF), static_cast<int>((colour >> 16) & 0xFF));
}

int32_t VectorAngle(int32_t x, int32_t y) {
    // The vector 0,0 has to leave before the division below, whose length would be 0; it answers
    // 90.
    if (x == 0) return y < 0 ? 270 : 90;
    if (y == 0) return x >= 0 ? 0 : 180;
    double fx = x;
    double fy = y;
    double radians = std::asin(std::fabs(fy) / std::sqrt(fx * fx + fy * fy));
    // The cast drops the fraction. The constant lies just under pi, so 1,1 comes out a hair above
    // 45 and does not fall to 44.
    int32_t a = static_cast<int32_t>(radians * 180.0 / 3.14159265);
    if (x >= 0 && y >= 0) return a;
    if (x <= 0 && y >= 0) return 180 - a;
    if (x <= 0 && y <= 0) return 180 + a;
    return 360 - a;
}

int32_t NearestRightAngle(int32_t angle) {
    int32_t r = angle % 360;
    // The diagonals 45, 135, 225 and 315 go to 90 or 270, which leaves 136 to 224 for 180.
    if (r >= 45 && r <= 135) return 90;
    if (r > 135 && r < 225) return 180;
    if (r >= 225 && r <= 315) return 270;
    return 0;
}

int IsRightAngle(int32_t angle) {
    int32_t r = angle % 360;
    return r == 0 || r == 90 || r == 180 || r == 270;
}

int32_t AngleDistance(int32_t a, int32_t b) {
    int32_t d = std::abs(a % 360 - b % 360);
    // The shorter way round: 350 and 10 differ by 340, which gives 20.
    return d > 180 ? 360 - d : d;
}

int32_t OppositeAngle(int32_t angle) {
    return (angle + 180) % 360;
}
