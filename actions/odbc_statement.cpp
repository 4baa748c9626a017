#include "actions/odbc_statement.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/run_context.h"
#include "engine/substituted_text.h"
#include "engine/variable.h"
#include "foundation/strings.h"

namespace {

// Bytes that no text of a query holds; they fence each outside value in the
// expanded text, so that the scan knows which characters came from outside.
constexpr char kOutsideStart = '\x01';
constexpr char kOutsideEnd = '\x02';

bool HoldsFence(const char* text, size_t count) {
    return memchr(text, kOutsideStart, count) != nullptr || memchr(text, kOutsideEnd, count) != nullptr;
}

// Fences every run of outside characters of the expanded text; the scan
// then knows which characters came from outside, whichever list their
// variable lives in. A run that holds a fence byte itself becomes one that
// the scan refuses. Null when memory ran out.
char* FenceOutsideText(const SUBSTITUTED_TEXT& expanded) {
    const int32_t length = expanded.Length();
    // At most one fence pair for every two characters, and the terminator.
    const size_t size = static_cast<size_t>(length) * 2 + 3;
    char* fenced = static_cast<char*>(malloc(size));
    if (fenced == nullptr) return nullptr;
    const char* text = expanded.Text();
    size_t w = 0;
    for (int32_t i = 0; i < length;) {
        if (!expanded.IsOutside(i)) {
            fenced[w++] = text[i++];
            continue;
        }
        int32_t end = i;
        while (end < length && expanded.IsOutside(end)) ++end;
        fenced[w++] = kOutsideStart;
        if (HoldsFence(text + i, static_cast<size_t>(end - i))) {
            fenced[w++] = kOutsideStart;
        } else {
            memcpy(fenced + w, text + i, static_cast<size_t>(end - i));
            w += static_cast<size_t>(end - i);
        }
        fenced[w++] = kOutsideEnd;
        i = end;
    }
    fenced[w] = '\0';
    return fenced;
}

bool IsNameChar(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return isalnum(u) != 0 || c == '_' || c == '$' || u >= 0x80;
}

// A growing heap text for one bound value.
class BOUND_TEXT {
public:
    ~BOUND_TEXT() { free(text_); }
    bool Append(const char* from, size_t count) {
        if (length_ + count + 1 > capacity_) {
            size_t grown = (length_ + count + 1) * 2;
            char* bigger = static_cast<char*>(realloc(text_, grown));
            if (bigger == nullptr) return false;
            text_ = bigger;
            capacity_ = grown;
        }
        memcpy(text_ + length_, from, count);
        length_ += count;
        text_[length_] = '\0';
        return true;
    }
    size_t Length() const { return length_; }
    // Hands the text over (an empty one too) and starts again.
    char* Release() {
        if (text_ == nullptr && !Append("", 0)) return nullptr;
        char* text = text_;
        text_ = nullptr;
        length_ = capacity_ = 0;
        return text;
    }
    void Clear() { length_ = 0; }

private:
    char* text_ = nullptr;
    size_t length_ = 0;
    size_t capacity_ = 0;
};

class SQL_WRITER {
public:
    SQL_WRITER(char* buffer, int capacity) : buffer_(buffer), capacity_(capacity) {}
    void Put(char c) {
        if (length_ + bound_ + 1 >= capacity_) {
            full_ = true;
            return;
        }
        buffer_[length_++] = c;
        buffer_[length_] = '\0';
    }
    int Length() const { return length_; }
    char At(int index) const { return index >= 0 && index < length_ ? buffer_[index] : '\0'; }
    // Whether the text ends with the word (any case), blanks after it left out.
    bool EndsWithWord(const char* word) const {
        int end = length_;
        while (end > 0 && isspace(static_cast<unsigned char>(buffer_[end - 1])) != 0) --end;
        const int n = static_cast<int>(strlen(word));
        if (end < n || (end > n && IsNameChar(buffer_[end - n - 1]))) return false;
        for (int i = 0; i < n; ++i)
            if (toupper(static_cast<unsigned char>(buffer_[end - n + i])) != word[i]) return false;
        return true;
    }
    void Truncate(int length) {
        if (length >= length_) return;
        length_ = length;
        buffer_[length_] = '\0';
    }
    // Bound texts count against the same bound as the statement's text.
    void CountBound(size_t length) {
        bound_ += static_cast<int>(length);
        if (length_ + bound_ + 1 > capacity_) full_ = true;
    }
    bool Full() const { return full_; }

private:
    char* buffer_;
    int capacity_;
    int length_ = 0;
    int bound_ = 0;
    bool full_ = false;
};

enum SCAN_STATE { InCode, InLiteral, InDollarQuote, InQuotedName, InLineComment, InBlockComment };

// Follows the statement's quoting as the common dialects write it: quoted
// literals with doubled quotes, dollar-quoted strings, quoted names in double
// quotes, back quotes or brackets (a bracket after a name or a closing
// bracket is an array subscript), line comments and nested block comments.
class SQL_SCAN {
public:
    SQL_SCAN(char* buffer, int capacity, SQL_PARAMETERS* parameters)
        : out_(buffer, capacity), parameters_(parameters) {}

    int Run(const char* text) {
        for (const char* p = text; *p != '\0'; ++p) {
            if (*p == kOutsideStart) {
                const char* end = strchr(p + 1, kOutsideEnd);
                if (end == nullptr || !TakeOutsideValue(p + 1, end)) return SqlValueRefused;
                if (noMemory_) return SqlNoMemory;
                p = end;
                continue;
            }
            p = Step(p);
            if (noMemory_) return SqlNoMemory;
        }
        // A literal open at the end still binds what it holds.
        if ((state_ == InLiteral || state_ == InDollarQuote) && !EndLiteral()) return SqlNoMemory;
        if (noMemory_) return SqlNoMemory;
        return out_.Full() ? SqlTooLong : SqlExpanded;
    }

private:
    bool TakeOutsideValue(const char* from, const char* to) {
        const size_t n = static_cast<size_t>(to - from);
        if (memchr(from, kOutsideStart, n) != nullptr) return false;
        switch (state_) {
        case InCode:
            literal_.Clear();
            if (!literal_.Append(from, n)) return Fail();
            out_.Put('?');
            return Bind();
        case InLiteral:
        case InDollarQuote:
            literalHoldsValue_ = true;
            return literal_.Append(from, n) || Fail();
        default:
            return false;
        }
    }

    bool Fail() {
        noMemory_ = true;
        return true;  // not a refusal: Run answers SqlNoMemory
    }

    bool Bind() {
        const size_t length = literal_.Length();
        char* text = literal_.Release();
        if (text == nullptr || !parameters_->Adopt(text, static_cast<int32_t>(length))) {
            free(text);
            noMemory_ = true;
            return true;
        }
        out_.CountBound(length);
        return true;
    }

    void StartLiteral(int start, SCAN_STATE state) {
        literalStart_ = start;
        literalHoldsValue_ = false;
        literal_.Clear();
        state_ = state;
    }

    // A literal that held an outside value becomes one marker, bound with
    // the literal's text; a prefix letter (E'...', N'...') goes with it.
    bool EndLiteral() {
        state_ = InCode;
        if (!literalHoldsValue_) return true;
        int start = literalStart_;
        const char before = out_.At(start - 1);
        if ((before == 'E' || before == 'e' || before == 'N' || before == 'n') &&
            !IsNameChar(out_.At(start - 2)))
            --start;
        out_.Truncate(start);
        out_.Put('?');
        Bind();
        return !noMemory_;
    }

    void LiteralText(char c) {
        if (!literal_.Append(&c, 1)) noMemory_ = true;
    }

    // A dollar quote's tag ("$tag$" or "$$") at p, or 0 when there is none.
    static size_t DollarTagLength(const char* p) {
        size_t n = 1;
        if (isdigit(static_cast<unsigned char>(p[1])) != 0) return 0;
        while (p[n] != '$') {
            const unsigned char u = static_cast<unsigned char>(p[n]);
            if (isalnum(u) == 0 && p[n] != '_' && u < 0x80) return 0;
            ++n;
        }
        return n + 1;
    }

    // A bracket right after a name or a closing bracket, or after the word
    // ARRAY, is an array's; any other opens a quoted name.
    bool OpensSubscript() const {
        const char last = out_.At(out_.Length() - 1);
        if (IsNameChar(last) || last == ')' || last == ']') return true;
        return out_.EndsWithWord("ARRAY");
    }

    void PutRun(const char* p, size_t n) {
        for (size_t i = 0; i < n; ++i) out_.Put(p[i]);
    }

    // Copies the statement's own character (more for the marks of comments
    // and dollar quotes) and follows where it leaves the scan; answers the
    // last one used.
    const char* Step(const char* p) {
        const char c = *p;
        switch (state_) {
        case InCode: return StepCode(p);
        case InLiteral:
            out_.Put(c);
            if (c != '\'') {
                LiteralText(c);
            } else if (p[1] == '\'') {
                out_.Put(*++p);
                LiteralText('\'');
            } else {
                EndLiteral();
            }
            return p;
        case InDollarQuote:
            if (c == '$' && strncmp(p, dollarTag_, dollarTagLength_) == 0) {
                PutRun(p, dollarTagLength_);
                EndLiteral();
                return p + dollarTagLength_ - 1;
            }
            out_.Put(c);
            LiteralText(c);
            return p;
        case InQuotedName:
            out_.Put(c);
            if (c == nameEnd_) state_ = InCode;
            return p;
        case InLineComment:
            out_.Put(c);
            if (c == '\n' || c == '\r') state_ = InCode;
            return p;
        case InBlockComment:
            out_.Put(c);
            if (c == '*' && p[1] == '/') {
                out_.Put(*++p);
                if (--commentDepth_ == 0) state_ = InCode;
            } else if (c == '/' && p[1] == '*') {
                out_.Put(*++p);
                ++commentDepth_;
            }
            return p;
        }
        return p;
    }

    const char* StepCode(const char* p) {
        const char c = *p;
        if (c == '$' && !IsNameChar(out_.At(out_.Length() - 1))) {
            const size_t n = DollarTagLength(p);
            if (n > 0 && n < sizeof dollarTag_) {
                memcpy(dollarTag_, p, n);
                dollarTagLength_ = n;
                StartLiteral(out_.Length(), InDollarQuote);
                PutRun(p, n);
                return p + n - 1;
            }
        }
        if (c == '\'') {
            StartLiteral(out_.Length(), InLiteral);
            out_.Put(c);
            return p;
        }
        if (c == '[') {
            if (!OpensSubscript()) {
                state_ = InQuotedName;
                nameEnd_ = ']';
            }
        } else if (c == '"' || c == '`') {
            state_ = InQuotedName;
            nameEnd_ = c;
        } else if ((c == '-' && p[1] == '-') || (c == '/' && p[1] == '*')) {
            state_ = c == '-' ? InLineComment : InBlockComment;
            commentDepth_ = 1;
            out_.Put(c);
            out_.Put(*++p);
            return p;
        }
        out_.Put(c);
        return p;
    }

    SQL_WRITER out_;
    SQL_PARAMETERS* parameters_;
    SCAN_STATE state_ = InCode;
    char nameEnd_ = '\0';
    int commentDepth_ = 0;
    char dollarTag_[64] = "";
    size_t dollarTagLength_ = 0;
    int literalStart_ = 0;
    bool literalHoldsValue_ = false;
    BOUND_TEXT literal_;
    bool noMemory_ = false;
};

}  // namespace

SQL_PARAMETERS::~SQL_PARAMETERS() {
    Clear();
    free(texts_);
    free(lengths_);
}

bool SQL_PARAMETERS::Adopt(char* text, int32_t length) {
    if (count_ == capacity_) {
        const int grown = capacity_ == 0 ? 4 : capacity_ * 2;
        char** texts = static_cast<char**>(realloc(texts_, sizeof(char*) * grown));
        if (texts == nullptr) return false;
        texts_ = texts;
        int32_t* lengths = static_cast<int32_t*>(realloc(lengths_, sizeof(int32_t) * grown));
        if (lengths == nullptr) return false;
        lengths_ = lengths;
        capacity_ = grown;
    }
    texts_[count_] = text;
    lengths_[count_] = length;
    ++count_;
    return true;
}

void SQL_PARAMETERS::Clear() {
    for (int i = 0; i < count_; ++i) free(texts_[i]);
    count_ = 0;
}

int ExpandSqlStatement(RUN_CONTEXT* context, const char* statement, char* buffer, int capacity,
                       SQL_PARAMETERS* parameters) {
    CopyBounded(buffer, "", capacity);
    parameters->Clear();
    RUN_CONTEXT processWideOnly;
    SUBSTITUTED_TEXT expanded;
    int rc = (context != nullptr ? context : &processWideOnly)->ExpandMarked(statement, &expanded);
    if (rc == -2) return SqlNoMemory;
    if (rc != 0) return SqlExpansionFailed;
    char* fenced = FenceOutsideText(expanded);
    if (fenced == nullptr) return SqlNoMemory;
    rc = SQL_SCAN(buffer, capacity, parameters).Run(fenced);
    free(fenced);
    if (rc != SqlExpanded) {
        CopyBounded(buffer, "", capacity);
        parameters->Clear();
    }
    return rc;
}
