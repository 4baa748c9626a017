// Pieces of a text located without copying them: the field walk that every
// delimited-list reader shares, and the bounded copy of a located piece.
#pragma once

struct TEXT_SPAN {
    const char* start;
    int length;
};

// The next field of a delimited text, as NextToken sees fields: 1 and the
// cursor past the field's delimiter (or on the terminator), or 0 when the
// cursor or its text is null, stands on the terminator, or the delimiter is NUL.
int NextFieldSpan(const char** cursor, char delimiter, TEXT_SPAN* field);

// Copies at most capacity - 1 of the length bytes at source and terminates;
// source may lie inside out.
void CopySpanBounded(char* out, const char* source, int length, int capacity);

// 1 when the length bytes at a and b are equal with A-Z folded to a-z.
int EqualNoCaseSpan(const char* a, const char* b, int length);
