// The text of a string-table message: its leading mark chooses the box, and
// its "%s" take the inserts in order.
#pragma once

enum MESSAGE_KIND {
    MessagePlain = 0,     // no mark
    MessageError = 1,     // "s "
    MessageQuestion = 2,  // "?YN ": yes and no
    MessageInfo = 3,      // "i "
    MessageWarning = 4,   // "! "
};

// The kind of the mark at the start of text; *body points behind the mark.
MESSAGE_KIND SplitMessageMark(const char* text, const char** body);

// Each "%s" of pattern takes the next insert (a null or missing one counts
// as ""), "%%" stands for "%"; everything else is copied as it is. The
// inserts are never read as patterns themselves.
void FillStringInserts(const char* pattern, const char* const* inserts, int insertCount, char* out,
                       int capacity);
