#include "actions/odbc_statement.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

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

bool IsOctalDigit(char c) { return c >= '0' && c <= '7'; }

// The value of at most `most` digits of the base (8 or 16) at p, and how
// many there were.
size_t ReadDigits(const char* p, size_t most, int base, uint32_t* value) {
    size_t n = 0;
    *value = 0;
    for (; n < most; ++n) {
        const char c = p[n];
        const bool digit = base == 8 ? IsOctalDigit(c) : isxdigit(static_cast<unsigned char>(c)) != 0;
        if (!digit) break;
        *value = *value * static_cast<uint32_t>(base) + static_cast<uint32_t>(HexDigitValue(c));
    }
    return n;
}

// One backslash escape of an escape string, at p (the backslash), as the
// server reads it: the characters it takes and the byte it stands for, or
// a byte of -1 where the statement must not be bound.
struct SQL_ESCAPE {
    size_t length;
    int byte;
};

// A numeric escape's byte. Above 127 it is a byte of the server's encoding,
// which the bound text, in the client's, would not reproduce; a zero byte
// the server refuses. Digits that stop at an outside value could have been
// continued by it in the text as written: the pool's escape is not whole.
SQL_ESCAPE NumericEscape(const char* digits, size_t taken, size_t most, uint32_t value, size_t length) {
    if (taken < most && digits[taken] == kOutsideStart) return {length, -1};
    if (value == 0 || value > 127) return {length, -1};
    return {length, static_cast<int>(value)};
}

SQL_ESCAPE ReadSqlEscape(const char* p) {
    const char c = p[1];
    // Nothing of the pool's own follows: the escape would take an outside
    // character, or the text ends.
    if (c == '\0' || c == kOutsideStart) return {1, -1};
    uint32_t value = 0;
    switch (c) {
    case 'b': return {2, '\b'};
    case 'f': return {2, '\f'};
    case 'n': return {2, '\n'};
    case 'r': return {2, '\r'};
    case 't': return {2, '\t'};
    case 'x': {
        const size_t n = ReadDigits(p + 2, 2, 16, &value);
        if (n == 0 && p[2] != kOutsideStart) return {2, 'x'};
        return NumericEscape(p + 2, n, 2, value, 2 + n);
    }
    case 'u':
    case 'U': {
        const size_t want = c == 'u' ? 4 : 8;
        const size_t n = ReadDigits(p + 2, want, 16, &value);
        if (n < want) return {2, -1};  // the server refuses a short one
        return NumericEscape(p + 2, n, want, value, 2 + n);
    }
    default:
        break;
    }
    if (IsOctalDigit(c)) {
        const size_t n = ReadDigits(p + 1, 3, 8, &value);
        return NumericEscape(p + 1, n, 3, value & 0xFF, 1 + n);
    }
    return {2, static_cast<unsigned char>(c)};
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

// How a backslash in a plain quoted literal is read: as itself (the SQL
// standard, and PostgreSQL with standard_conforming_strings on) or as the
// start of an escape, as in an escape string.
enum PLAIN_BACKSLASH { BackslashItself, BackslashEscapes };

// Follows the statement's quoting as the common dialects write it: quoted
// literals with doubled quotes, escape strings (E'...') with their
// backslash escapes, dollar-quoted strings, quoted names in double quotes,
// back quotes or brackets (a bracket after a name or a closing bracket is
// an array subscript), line comments and nested block comments. A plain
// literal's backslash is read as the reading says.
class SQL_SCAN {
public:
    SQL_SCAN(char* buffer, int capacity, SQL_PARAMETERS* parameters, PLAIN_BACKSLASH reading)
        : out_(buffer, capacity), parameters_(parameters), reading_(reading) {}

    int Run(const char* text) {
        for (const char* p = text; *p != '\0'; ++p) {
            if (*p == kOutsideStart) {
                sawOutside_ = true;
                const char* end = strchr(p + 1, kOutsideEnd);
                if (end == nullptr || !TakeOutsideValue(p + 1, end)) return SqlValueRefused;
                if (failure_ != SqlExpanded) return failure_;
                p = end;
                continue;
            }
            p = Step(p);
            if (failure_ != SqlExpanded) return failure_;
        }
        // A literal open at the end still binds what it holds.
        if (state_ == InLiteral || state_ == InDollarQuote) EndLiteral();
        if (failure_ != SqlExpanded) return failure_;
        return out_.Full() ? SqlTooLong : SqlExpanded;
    }

    // Whether the other reading of plain backslashes could scan differently:
    // a plain literal of the pool's own held one, and an outside value is
    // to be placed.
    bool ReadingMatters() const { return sawPlainBackslash_ && sawOutside_; }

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
        failure_ = SqlNoMemory;
        return true;  // not a refusal: Run answers SqlNoMemory
    }

    bool Bind() {
        const size_t length = literal_.Length();
        char* text = literal_.Release();
        if (text == nullptr || !parameters_->Adopt(text, static_cast<int32_t>(length))) {
            free(text);
            return Fail();
        }
        out_.CountBound(length);
        return true;
    }

    // The letter right before a literal's quote at start (E'...', N'...')
    // when it is a prefix and not a name's end, else NUL.
    char PrefixLetter(int start) const {
        const char before = out_.At(start - 1);
        if (IsNameChar(out_.At(start - 2))) return '\0';
        return before != '\0' && strchr("EeNn", before) != nullptr ? before : '\0';
    }

    void StartLiteral(int start, SCAN_STATE state, bool escapes) {
        literalStart_ = start;
        literalHoldsValue_ = false;
        literalBadEscape_ = false;
        literalEscapes_ = escapes;
        literal_.Clear();
        state_ = state;
    }

    // A literal that held an outside value becomes one marker, bound with
    // the literal's text; a prefix letter (E'...', N'...') goes with it.
    void EndLiteral() {
        state_ = InCode;
        if (!literalHoldsValue_) return;
        if (literalBadEscape_) {
            failure_ = SqlEscapeRefused;
            return;
        }
        int start = literalStart_;
        if (PrefixLetter(start) != '\0') --start;
        out_.Truncate(start);
        out_.Put('?');
        Bind();
    }

    void LiteralText(char c) {
        if (!literal_.Append(&c, 1)) Fail();
    }

    // The literal's text takes the byte the escape stands for; the escape
    // itself stays in the statement's text as written.
    const char* StepEscape(const char* p) {
        const SQL_ESCAPE escape = ReadSqlEscape(p);
        PutRun(p, escape.length);
        if (escape.byte < 0) {
            literalBadEscape_ = true;
        } else {
            LiteralText(static_cast<char>(escape.byte));
        }
        return p + escape.length - 1;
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
            if (c == '\\') {
                if (literalEscapes_) return StepEscape(p);
                sawPlainBackslash_ = true;
            }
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
                StartLiteral(out_.Length(), InDollarQuote, false);
                PutRun(p, n);
                return p + n - 1;
            }
        }
        if (c == '\'') {
            const char prefix = PrefixLetter(out_.Length());
            const bool escapes = prefix == 'E' || prefix == 'e' || reading_ == BackslashEscapes;
            StartLiteral(out_.Length(), InLiteral, escapes);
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
    PLAIN_BACKSLASH reading_;
    SCAN_STATE state_ = InCode;
    char nameEnd_ = '\0';
    int commentDepth_ = 0;
    char dollarTag_[64] = "";
    size_t dollarTagLength_ = 0;
    int literalStart_ = 0;
    bool literalHoldsValue_ = false;
    bool literalEscapes_ = false;
    bool literalBadEscape_ = false;
    bool sawPlainBackslash_ = false;
    bool sawOutside_ = false;
    BOUND_TEXT literal_;
    int failure_ = SqlExpanded;
};

bool SameParameters(const SQL_PARAMETERS& a, const SQL_PARAMETERS& b) {
    if (a.Count() != b.Count()) return false;
    for (int i = 0; i < a.Count(); ++i) {
        if (a.Length(i) != b.Length(i)) return false;
        if (memcmp(a.Text(i), b.Text(i), static_cast<size_t>(a.Length(i))) != 0) return false;
    }
    return true;
}

// Scans the text again with plain backslashes read as escapes; where that
// places the values or binds texts otherwise than the first scan did (rc,
// buffer, parameters), the server's setting would decide what the pool's
// SQL means.
int CompareBackslashReadings(const char* expanded, int rc, const char* buffer, int capacity,
                             const SQL_PARAMETERS& parameters) {
    std::unique_ptr<char[]> other(new (std::nothrow) char[static_cast<size_t>(capacity)]);
    if (!other) return SqlNoMemory;
    other[0] = '\0';
    SQL_PARAMETERS otherParameters;
    const int otherRc =
        SQL_SCAN(other.get(), capacity, &otherParameters, BackslashEscapes).Run(expanded);
    if (otherRc == SqlNoMemory) return SqlNoMemory;
    if (otherRc != rc) return SqlBackslashAmbiguous;
    if (rc != SqlExpanded) return rc;
    if (strcmp(other.get(), buffer) != 0 || !SameParameters(parameters, otherParameters))
        return SqlBackslashAmbiguous;
    return rc;
}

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
    std::unique_ptr<char, decltype(&free)> fenced(FenceOutsideText(expanded), &free);
    if (!fenced) return SqlNoMemory;
    SQL_SCAN scan(buffer, capacity, parameters, BackslashItself);
    rc = scan.Run(fenced.get());
    const bool refusal = rc == SqlValueRefused || rc == SqlEscapeRefused;
    if ((rc == SqlExpanded || refusal) && scan.ReadingMatters())
        rc = CompareBackslashReadings(fenced.get(), rc, buffer, capacity, *parameters);
    if (rc != SqlExpanded) {
        CopyBounded(buffer, "", capacity);
        parameters->Clear();
    }
    return rc;
}
