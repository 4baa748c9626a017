// Rectangles, colours and angles: the values an editing front end draws
// with. Angles are whole degrees counter-clockwise from east.
#pragma once

#include <cstdint>

struct RECT32 {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

// Four numbers, each followed by exactly one separator character.
void ParseRect(const char* text, RECT32* rect);
void FormatRect(const RECT32* rect, char* buffer, int capacity);
int RectContains(const RECT32& outer, const RECT32& inner);
void NormalizeRect(RECT32* rect);
void SquareRect(RECT32* rect);
int IsSquareRect(const RECT32& rect);

// red + green * 256 + blue * 65536
int32_t ParseColour(const char* text);
void FormatColour(int32_t colour, char* buffer, int capacity);

int32_t VectorAngle(int32_t x, int32_t y);
int32_t NearestRightAngle(int32_t angle);
int IsRightAngle(int32_t angle);
int32_t AngleDistance(int32_t a, int32_t b);
int32_t OppositeAngle(int32_t angle);
