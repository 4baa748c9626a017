#include "engine/substitute.h"

#include <cstdlib>
#include <cstring>

#include "engine/alloc_report.h"
#include "engine/name_resolution.h"
#include "engine/report.h"
#include "engine/run_context.h"
#include "engine/substituted_text.h"
#include "foundation/strings.h"

namespace {

bool IsNameChar(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           c == '_' || c == '.';
}

// A text under expansion. Where mask is set, a byte that is not 0 stands
// for a character of an outside value: it is never part of a reference.
struct SCAN_TEXT {
    const char* text;
    const unsigned char* mask;
    int32_t length;
};

bool IsOutside(const SCAN_TEXT& s, int32_t i) { return s.mask != nullptr && s.mask[i] != 0; }

bool NextReference(const SCAN_TEXT& s, int32_t from, REFERENCE* found) {
    int32_t open = from;
    while (open < s.length && (s.text[open] != '{' || IsOutside(s, open))) ++open;
    if (open >= s.length) return false;
    int32_t n = 0;
    for (int32_t i = open + 1; i < s.length; ++i) {
        if (IsOutside(s, i)) return false;
        unsigned char c = static_cast<unsigned char>(s.text[i]);
        if (c == '}') {
            if (n == 0) return false;
            found->start = open;
            found->end = i + 1;
            memcpy(found->name, s.text + open + 1, static_cast<size_t>(n));
            found->name[n] = '\0';
            return true;
        }
        if (!IsNameChar(c) || ++n >= kReferenceNameCapacity) return false;
    }
    return false;
}

SCAN_TEXT PlainText(const char* text) {
    if (text == nullptr) text = "";
    return SCAN_TEXT{text, nullptr, static_cast<int32_t>(strlen(text))};
}

// Length of one pass's result: literal parts plus each value's text length.
int64_t MeasurePass(RUN_CONTEXT* context, const SCAN_TEXT& s) {
    int64_t total = 0;
    int32_t pos = 0;
    REFERENCE ref;
    while (NextReference(s, pos, &ref)) {
        total += ref.start - pos;
        total += context->VariableTextLength(ref.name);
        pos = ref.end;
    }
    return total + (s.length - pos);
}

// The result of one pass; mask only when the caller scans it again.
struct PASS_RESULT {
    char* text = nullptr;
    unsigned char* mask = nullptr;
    int32_t length = 0;
};

void ReleasePass(PASS_RESULT* r) {
    free(r->text);
    free(r->mask);
    *r = PASS_RESULT{};
}

enum PASS_FORM { PassText, PassTextWithMask, PassRaw };

// A pass whose values keep growing under it gives up after this many
// measurements.
constexpr int kMaxMeasureAttempts = 8;

// Fills one pass into a block of the measured size. A value that grew
// since it was measured (another thread changed a process-wide variable)
// does not fit: rather than cut it into a value that never existed, the
// fill answers -4 and the pass is measured again.
int FillPass(RUN_CONTEXT* context, const SCAN_TEXT& s, int64_t measured, PASS_FORM form,
             PASS_RESULT* out) {
    // Text passes keep a terminator; raw blocks have none, but a block is
    // never of size 0, so that an empty result is not taken for a failure.
    size_t size = static_cast<size_t>(measured) + 1;
    const int32_t limit = static_cast<int32_t>(measured);
    out->text = static_cast<char*>(malloc(size));
    if (form == PassTextWithMask) out->mask = static_cast<unsigned char*>(malloc(size));
    if (out->text == nullptr || (form == PassTextWithMask && out->mask == nullptr)) {
        ReleasePass(out);
        return -2;
    }
    int32_t w = 0;
    auto literal = [&](int32_t from, int32_t to) {
        int32_t n = to - from;
        if (n > limit - w) n = limit - w;
        if (n <= 0) return;
        memcpy(out->text + w, s.text + from, static_cast<size_t>(n));
        if (out->mask != nullptr) {
            if (s.mask != nullptr) {
                memcpy(out->mask + w, s.mask + from, static_cast<size_t>(n));
            } else {
                memset(out->mask + w, 0, static_cast<size_t>(n));
            }
        }
        w += n;
    };
    int32_t pos = 0;
    REFERENCE ref;
    while (NextReference(s, pos, &ref)) {
        literal(pos, ref.start);
        pos = ref.end;
        NameResolution found(context, ref.name);
        VARIABLE* variable = found.Variable();
        if (variable == nullptr) continue;
        if (variable->FormLength(form == PassRaw) > limit - w) {
            ReleasePass(out);
            return -4;
        }
        int32_t n = 0;
        if (form == PassRaw) {
            n = variable->CopyRawValue(out->text + w, limit - w);
        } else {
            variable->FormatVariable(out->text + w, limit - w + 1);
            n = static_cast<int32_t>(strlen(out->text + w));
        }
        if (out->mask != nullptr) {
            memset(out->mask + w, variable->Origin() == OriginOutside ? 1 : 0,
                   static_cast<size_t>(n));
        }
        w += n;
    }
    literal(pos, s.length);
    if (form != PassRaw) out->text[w] = '\0';
    out->length = w;
    return 0;
}

// One pass over s; -2 out of memory, -1 when the result would pass the
// length bound of repeated expansion.
int RunPass(RUN_CONTEXT* context, const SCAN_TEXT& s, PASS_FORM form, int64_t lengthLimit,
            PASS_RESULT* out) {
    for (int attempt = 0; attempt < kMaxMeasureAttempts; ++attempt) {
        int64_t measured = MeasurePass(context, s);
        if (measured > lengthLimit) return -1;
        int rc = FillPass(context, s, measured, form, out);
        if (rc != -4) return rc;
    }
    return -1;
}

// In the name of the object whose text it is, so the report shows where.
void ReportExpansionBound(const RUN_CONTEXT* context, const char* text) {
    char start[101];
    CopyBounded(start, text, sizeof start);
    char passes[16];
    IntToString(kMaxExpansionPasses, passes, sizeof passes);
    char length[16];
    IntToString(kMaxExpansionLength, length, sizeof length);
    ReportRunInfo(3, "VariableExpansionBound", context != nullptr ? context->RunObjectName() : nullptr, start,
                  passes, length);
}

// Repeated passes until no reference is left or a pass changes nothing.
// Outside values are inserted once and never scanned again; the result
// keeps the mask of where they stand.
int ExpandRepeated(RUN_CONTEXT* context, const char* text, PASS_RESULT* result) {
    *result = PASS_RESULT{};
    char* copy = DuplicateOrReport(text != nullptr ? text : "");
    if (copy == nullptr) return -2;
    PASS_RESULT work;
    work.text = copy;
    work.length = static_cast<int32_t>(strlen(copy));
    REFERENCE ref;
    for (int passes = 0;; ++passes) {
        SCAN_TEXT s{work.text, work.mask, work.length};
        if (!NextReference(s, 0, &ref)) break;
        if (passes == kMaxExpansionPasses) {
            ReleasePass(&work);
            ReportExpansionBound(context, text);
            return -1;
        }
        PASS_RESULT next;
        int rc = RunPass(context, s, PassTextWithMask, kMaxExpansionLength, &next);
        if (rc == -1) ReportExpansionBound(context, text);
        if (rc != 0) {
            ReleasePass(&work);
            return rc;
        }
        bool unchanged =
            next.length == work.length && memcmp(next.text, work.text, work.length) == 0;
        ReleasePass(&work);
        work = next;
        if (unchanged) break;
    }
    *result = work;
    return 0;
}

int ExpandRepeated(RUN_CONTEXT* context, const char* text, SUBSTITUTED_TEXT* out) {
    PASS_RESULT result;
    int rc = ExpandRepeated(context, text, &result);
    out->Adopt(result.text, result.mask, result.length);
    return rc;
}

// The text must fit whole: a cut result could name another file.
int CopyWhole(const SUBSTITUTED_TEXT& expanded, char* buffer, int capacity) {
    if (capacity <= 0 || expanded.Length() > capacity - 1) return -3;
    CopyBounded(buffer, expanded.Text(), capacity);
    return 0;
}

VALUE_ORIGIN OriginOf(const SUBSTITUTED_TEXT& expanded) {
    return expanded.HoldsOutside() ? OriginOutside : OriginTaskPool;
}

}  // namespace

bool IsVariableName(const char* text) {
    if (IsBlank(text)) return false;
    for (const char* p = text; *p != '\0'; ++p) {
        if (!IsNameChar(static_cast<unsigned char>(*p))) return false;
    }
    return true;
}

bool FindReference(const char* text, REFERENCE* found) {
    return NextReference(PlainText(text), 0, found);
}

int32_t RUN_CONTEXT::ExpandedLength(const char* text) {
    int64_t measured = MeasurePass(this, PlainText(text));
    return measured > INT32_MAX ? INT32_MAX : static_cast<int32_t>(measured);
}

char* RUN_CONTEXT::ExpandOnce(const char* text) {
    PASS_RESULT out;
    if (RunPass(this, PlainText(text), PassText, INT32_MAX - 1, &out) != 0) return nullptr;
    return out.text;
}

char* RUN_CONTEXT::ExpandVariables(const char* text) {
    SUBSTITUTED_TEXT expanded;
    if (ExpandRepeated(this, text, &expanded) != 0) return nullptr;
    return expanded.ReleaseText();
}

int RUN_CONTEXT::ExpandMarked(const char* text, SUBSTITUTED_TEXT* out) {
    return ExpandRepeated(this, text, out);
}

int RUN_CONTEXT::ExpandOnceMarked(const char* text, SUBSTITUTED_TEXT* out) {
    out->Clear();
    PASS_RESULT pass;
    int rc = RunPass(this, PlainText(text), PassTextWithMask, INT32_MAX - 1, &pass);
    if (rc == 0) out->Adopt(pass.text, pass.mask, pass.length);
    return rc;
}

int RUN_CONTEXT::ExpandVariablesInto(const char* text, char* buffer, int capacity,
                                     VALUE_ORIGIN* origin) {
    SUBSTITUTED_TEXT expanded;
    int rc = ExpandRepeated(this, text, &expanded);
    if (rc == 0) rc = CopyWhole(expanded, buffer, capacity);
    if (rc == 0 && origin != nullptr) *origin = OriginOf(expanded);
    return rc;
}

int RUN_CONTEXT::ExpandVariablesInPlace(char* buffer, int capacity, VALUE_ORIGIN* origin) {
    return ExpandVariablesInto(buffer, buffer, capacity, origin);
}

int RUN_CONTEXT::SetOutputTextExpanded(const char* qualifier, const char* name,
                                       const char* text) {
    char work[10000];
    CopyBounded(work, text, sizeof work);
    VALUE_ORIGIN origin = OriginTaskPool;
    int rc = ExpandVariablesInPlace(work, sizeof work, &origin);
    if (rc != 0) return rc;
    return SetOutputText(qualifier, name, work, origin);
}

unsigned char* RUN_CONTEXT::ExpandBinary(const char* text, int32_t* count) {
    *count = 0;
    PASS_RESULT out;
    if (RunPass(this, PlainText(text), PassRaw, INT32_MAX - 1, &out) != 0) return nullptr;
    *count = out.length;
    return reinterpret_cast<unsigned char*>(out.text);
}
