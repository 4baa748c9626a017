#include "actions/odbc_statement.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/run_context.h"
#include "engine/variable.h"
#include "foundation/strings.h"

namespace {

// Bytes that no text of a query holds; they fence each outside value in the
// expanded text, so that the scan knows which characters came from outside.
constexpr char kOutsideStart = '\x01';
constexpr char kOutsideEnd = '\x02';

bool HoldsFence(const char* text) {
    return strchr(text, kOutsideStart) != nullptr || strchr(text, kOutsideEnd) != nullptr;
}

// Fences every outside text of the copy; expansion inserts outside values
// without scanning them again, so the fences arrive intact. A value that
// holds a fence byte itself becomes a run that the scan refuses.
int FenceOutsideValues(RUN_CONTEXT* copy) {
    for (VARIABLE* v = copy->First(); v != nullptr; v = v->next) {
        if (v->Origin() != OriginOutside) continue;
        if (v->Type() != VarString && v->Type() != VarBlob) continue;
        const int32_t length = v->FormLength(false);
        char* fenced = static_cast<char*>(malloc(static_cast<size_t>(length) + 3));
        if (fenced == nullptr) return SqlNoMemory;
        v->FormatVariable(fenced + 1, length + 1);
        if (HoldsFence(fenced + 1)) {
            CopyBounded(fenced, "\x01\x01\x02", length + 3);
        } else {
            const size_t n = strlen(fenced + 1);
            fenced[0] = kOutsideStart;
            fenced[n + 1] = kOutsideEnd;
            fenced[n + 2] = '\0';
        }
        const int rc = v->SetTextValue(fenced, OriginOutside);
        free(fenced);
        if (rc != 0) return SqlNoMemory;
    }
    return SqlExpanded;
}

class SQL_WRITER {
public:
    SQL_WRITER(char* buffer, int capacity) : buffer_(buffer), capacity_(capacity) {}
    void Put(char c) {
        if (length_ + 1 >= capacity_) {
            full_ = true;
            return;
        }
        buffer_[length_++] = c;
        buffer_[length_] = '\0';
    }
    // The value's characters with every quote doubled, so that none of them
    // can end the literal that holds them.
    void PutLiteralText(const char* from, const char* to) {
        for (const char* p = from; p < to; ++p) {
            if (*p == '\'') Put('\'');
            Put(*p);
        }
    }
    bool Full() const { return full_; }

private:
    char* buffer_;
    int capacity_;
    int length_ = 0;
    bool full_ = false;
};

enum SCAN_STATE { InCode, InLiteral, InQuotedName, InLineComment, InBlockComment };

// Inside a comment a line feed of the value could end the comment, and
// inside a quoted name there is no escape every driver knows: there the
// value is refused. Drivers that read a backslash in a literal as an escape
// would let it end the literal, so neither a value nor, before it, the
// statement's own literals may hold one.
class SQL_SCAN {
public:
    SQL_SCAN(char* buffer, int capacity) : out_(buffer, capacity) {}

    int Run(const char* text) {
        for (const char* p = text; *p != '\0'; ++p) {
            if (*p == kOutsideStart) {
                const char* end = strchr(p + 1, kOutsideEnd);
                if (end == nullptr || !PutOutsideValue(p + 1, end)) return SqlValueRefused;
                p = end;
                continue;
            }
            p = Step(p);
        }
        return out_.Full() ? SqlTooLong : SqlExpanded;
    }

private:
    bool PutOutsideValue(const char* from, const char* to) {
        for (const char* p = from; p < to; ++p)
            if (*p == kOutsideStart || *p == '\\') return false;
        if (backslashInLiteral_) return false;
        if (state_ == InLiteral) {
            out_.PutLiteralText(from, to);
            return true;
        }
        if (state_ != InCode) return false;
        out_.Put('\'');
        out_.PutLiteralText(from, to);
        out_.Put('\'');
        return true;
    }

    // Copies the statement's own character (two for the marks of comments)
    // and follows where it leaves the scan; answers the last one used.
    const char* Step(const char* p) {
        const char c = *p;
        out_.Put(c);
        switch (state_) {
        case InCode:
            if (c == '\'') {
                state_ = InLiteral;
            } else if (c == '"' || c == '`' || c == '[') {
                state_ = InQuotedName;
                nameEnd_ = c == '[' ? ']' : c;
            } else if ((c == '-' && p[1] == '-') || (c == '/' && p[1] == '*')) {
                state_ = c == '-' ? InLineComment : InBlockComment;
                out_.Put(*++p);
            }
            break;
        case InLiteral:
            // A doubled quote leaves and re-enters the literal at once.
            if (c == '\'') state_ = InCode;
            if (c == '\\') backslashInLiteral_ = true;
            break;
        case InQuotedName:
            if (c == nameEnd_) state_ = InCode;
            break;
        case InLineComment:
            if (c == '\n' || c == '\r') state_ = InCode;
            break;
        case InBlockComment:
            if (c == '*' && p[1] == '/') {
                out_.Put(*++p);
                state_ = InCode;
            }
            break;
        }
        return p;
    }

    SQL_WRITER out_;
    SCAN_STATE state_ = InCode;
    char nameEnd_ = '\0';
    bool backslashInLiteral_ = false;
};

}  // namespace

int ExpandSqlStatement(RUN_CONTEXT* context, const char* statement, char* buffer, int capacity) {
    CopyBounded(buffer, "", capacity);
    RUN_CONTEXT fenced;
    if (context != nullptr && fenced.CopyRunContext(*context) != 0) return SqlNoMemory;
    int rc = FenceOutsideValues(&fenced);
    if (rc != SqlExpanded) return rc;
    char* expanded = fenced.ExpandVariables(statement);
    if (expanded == nullptr) return SqlExpansionFailed;
    rc = SQL_SCAN(buffer, capacity).Run(expanded);
    ReleaseString(expanded);
    if (rc != SqlExpanded) CopyBounded(buffer, "", capacity);
    return rc;
}
