/*
 * Checks the drawing helpers against fixed values, mostly at the edges where a rule changes:
 * separators in rectangle text, shared borders, channels over 255, diagonal vectors and the wrap
 * at 360 degrees. The tests share no state, so their order does not matter.
 */
#include "engine/drawing.h"

#include <gtest/gtest.h>

TEST(Drawing, RectTextsSwallowExactlyOneSeparatorPerNumber) {
    const struct {
        const char* text;
        RECT32 expected;
    } cases[] = {
        {"10,20,30,40", {10, 20, 30, 40}},
        {"10, 20, 30, 40", {10, 0, 20, 0}},
        {"-5,-6,7,8", {-5, -6, 7, 8}},
        {"1,2", {1, 2, 0, 0}},
        {nullptr, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        // Starting from nines shows that short or null text still writes all four fields.
        RECT32 rect = {9, 9, 9, 9};
        ParseRect(c.text, &rect);
        EXPECT_EQ(rect.left, c.expected.left) << (c.text ? c.text : "null");
        EXPECT_EQ(rect.top, c.expected.top) << (c.text ? c.text : "null");
        EXPECT_EQ(rect.right, c.expected.right) << (c.text ? c.text : "null");
        EXPECT_EQ(rect.bottom, c.expected.bottom) << (c.text ? c.text : "null");
    }
    char text[40];
    RECT32 rect = {-1, 2, 150, 150};
    FormatRect(&rect, text, sizeof text);
    EXPECT_STREQ(text, "-1,2,150,150");
    FormatRect(nullptr, text, sizeof text);
    EXPECT_STREQ(text, "0,0,0,0");
    // Five bytes hold four characters and the terminator, so the text is cut after "-1,2".
    FormatRect(&rect, text, 5);
    EXPECT_STREQ(text, "-1,2");
}

TEST(Drawing, RectShapes) {
    RECT32 outer = {0, 0, 100, 100};
    // Equal borders count as contained; one unit outside on a single side is enough to fail.
    EXPECT_EQ(RectContains(outer, RECT32{0, 0, 100, 100}), 1);
    EXPECT_EQ(RectContains(outer, RECT32{-1, 0, 50, 50}), 0);
    EXPECT_EQ(RectContains(outer, RECT32{10, 10, 50, 101}), 0);
    RECT32 flipped = {30, 40, 10, 20};
    NormalizeRect(&flipped);
    EXPECT_EQ(flipped.left, 10);
    EXPECT_EQ(flipped.top, 20);
    EXPECT_EQ(flipped.right, 30);
    EXPECT_EQ(flipped.bottom, 40);
    RECT32 wide = {0, 0, 80, 30};
    // The longer side shrinks to the shorter while left and top stay, so 80 by 30 becomes 30 by
    // 30.
    SquareRect(&wide);
    EXPECT_EQ(wide.right, 30);
    EXPECT_EQ(IsSquareRect(wide), 1);
    EXPECT_EQ(IsSquareRect(RECT32{0, 0, 2, 3}), 0);
}

TEST(Drawing, ColoursKeepEightBitsPerChannel) {
    EXPECT_EQ(ParseColour("1,2,3"), 1 + 2 * 256 + 3 * 65536);
    // 257 is 0x101, and only its low byte is kept.
    EXPECT_EQ(ParseColour("257,0,0"), 1);
    EXPECT_EQ(ParseColour(nullptr), 0);
    char text[20];
    FormatColour(0x030201, text, sizeof text);
    EXPECT_STREQ(text, "1,2,3");
}

TEST(Drawing, Angles) {
    const struct {
        int32_t x, y, angle;
    } vectors[] = {
        {1, 1, 45},   {-1, 1, 135}, {-1, -1, 225}, {1, -1, 315}, {0, 0, 90},
        {0, -5, 270}, {5, 0, 0},    {-5, 0, 180},
    };
    for (const auto& v : vectors) EXPECT_EQ(VectorAngle(v.x, v.y), v.angle) << v.x << "," << v.y;

    const struct {
        int32_t angle, nearest;
    } nearest[] = {
        {135, 90}, {136, 180}, {315, 270}, {316, 0}, {-90, 0}, {44, 0}, {45, 90}, {224, 180},
        {405, 90},
    };
    // 45 and 135 both round to 90 and 315 to 270; 405 is first reduced to 45.
    for (const auto& n : nearest) EXPECT_EQ(NearestRightAngle(n.angle), n.nearest) << n.angle;

    EXPECT_EQ(IsRightAngle(450), 1);
    EXPECT_EQ(IsRightAngle(45), 0);
    // The direct difference is 340, so the way across 0 is shorter.
    EXPECT_EQ(AngleDistance(350, 10), 20);
    EXPECT_EQ(AngleDistance(0, 100), 100);
    EXPECT_EQ(AngleDistance(270, 90), 180);
    EXPECT_EQ(OppositeAngle(270), 90);
}
