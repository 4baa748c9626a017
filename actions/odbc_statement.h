// The statement text of an ODBC query with its variable references
// expanded. The task pool's own text is the query and is used as it stands.
// A value that came from outside (a database column, a mail, a file line)
// never enters the text: where it stands in the code, and where a quoted
// literal holds one, the statement gets a parameter marker "?" and the
// value (or the literal's whole text, as the server reads it) is bound to
// it, in statement order. A scan that misreads some dialect's quoting can
// then at worst make the statement fail, never run a value as SQL. Escape
// strings (E'...') are read with their backslash escapes; a backslash in a
// plain literal means one thing or another by a server setting that the
// action cannot see, so where the two readings would bind or mark the
// statement differently, the statement is refused rather than guessed.
#pragma once

#include <cstdint>

class RUN_CONTEXT;

enum SQL_EXPANSION_RESULT {
    SqlExpanded = 0,
    SqlExpansionFailed = -1,  // the expansion bound was hit (already reported)
    SqlNoMemory = -2,
    SqlTooLong = -3,
    // An outside value stood inside a comment or a quoted name, where no
    // marker can stand; nothing is executed.
    SqlValueRefused = -4,
    // A backslash in a plain quoted literal of the pool's own text decides
    // where literals end or what a bound one holds, and its meaning depends
    // on whether the server reads backslashes in plain literals as escapes;
    // nothing is executed.
    SqlBackslashAmbiguous = -5,
    // A literal to be bound holds an escape whose byte would depend on the
    // server's encoding (above 127) or that the server refuses (a zero
    // byte, a \u or \U without its digits), or an escape that an outside
    // value would complete; nothing is executed.
    SqlEscapeRefused = -6,
};

// The texts bound to the markers, first marker first.
class SQL_PARAMETERS {
public:
    SQL_PARAMETERS() = default;
    ~SQL_PARAMETERS();
    SQL_PARAMETERS(const SQL_PARAMETERS&) = delete;
    SQL_PARAMETERS& operator=(const SQL_PARAMETERS&) = delete;

    int Count() const { return count_; }
    const char* Text(int index) const { return texts_[index]; }
    int32_t Length(int index) const { return lengths_[index]; }
    // Takes a heap text (malloc) of length characters; false when memory ran out.
    bool Adopt(char* text, int32_t length);
    void Clear();

private:
    char** texts_ = nullptr;
    int32_t* lengths_ = nullptr;
    int count_ = 0;
    int capacity_ = 0;
};

// Writes the statement with its markers into buffer (capacity characters
// with the terminator) and the bound texts into parameters; the text and the
// bound texts together stay within the capacity. On failure the buffer
// holds "" and parameters is empty. A null context expands with the
// process-wide variables only.
int ExpandSqlStatement(RUN_CONTEXT* context, const char* statement, char* buffer, int capacity,
                       SQL_PARAMETERS* parameters);
