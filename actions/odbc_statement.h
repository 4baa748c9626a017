// The statement text of an ODBC query with its variable references
// expanded. The task pool's own text is the query and is used as it stands;
// a value that came from outside (a database column, a mail, a file line)
// must never change what the query does, so it may stand only where it is
// data: inside a string literal, with its quotes doubled, or in place of a
// value, where it becomes such a literal itself.
#pragma once

class RUN_CONTEXT;

enum SQL_EXPANSION_RESULT {
    SqlExpanded = 0,
    SqlExpansionFailed = -1,  // the expansion bound was hit (already reported)
    SqlNoMemory = -2,
    SqlTooLong = -3,
    // An outside value stood inside a comment or a quoted name, or held a
    // character that some drivers read as an escape; nothing is executed.
    SqlValueRefused = -4,
};

// Writes the expanded statement into buffer (capacity characters with the
// terminator); on failure the buffer holds "". A null context expands with
// the process-wide variables only.
int ExpandSqlStatement(RUN_CONTEXT* context, const char* statement, char* buffer, int capacity);
