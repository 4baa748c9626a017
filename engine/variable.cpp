/*
 * Keeps one typed value in a single heap block and converts it on demand to text, raw bytes, long
 * or double. Setters record the type, obtain a block through ValueBlock, copy into it and only
 * then free the block it replaced, so the source may lie in the variable's own memory. The reading
 * forms call Refresh before they look at the value, and Refresh rewrites a clock variable through
 * the same setters. Texts are stored with their NUL, which length_ leaves out; numbers keep
 * length_ at 0.
 */
#include "engine/variable.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/alloc_report.h"
#include "engine/text_helpers.h"
#include "foundation/clock.h"
#include "foundation/datetime.h"
#include "foundation/strings.h"

namespace {

// The text of a long, as wide as the width asks (at most nine digits).
void FormatLong(int32_t value, int32_t width, const char* pattern, char* buffer, int capacity) {
    // A pattern takes precedence over the width, which is then ignored.
    if (pattern != nullptr) {
        FormatBounded(buffer, capacity, pattern, static_cast<int>(value));
        return;
    }
    if (width < 1) {
        FormatBounded(buffer, capacity, "%d", static_cast<int>(value));
        return;
    }
    char padded[16];
    // Builds the format first: a width of 3 gives "%03d", so 7 prints as 007, while 1234 still
    // prints in full.
    FormatBounded(padded, sizeof padded, "%%0%dd", static_cast<int>(width > 9 ? 9 : width));
    FormatBounded(buffer, capacity, padded, static_cast<int>(value));
}

// Double to int32 toward zero; values outside the range saturate rather
// than overflow, and NaN reads as 0.
int32_t TruncateToLong(double value) {
    if (std::isnan(value)) return 0;
    // The range is checked before the cast, since converting a double that does not fit is
    // undefined. Within the range the fraction is dropped: -2.9 gives -2.
    if (value >= 2147483647.0) return INT32_MAX;
    if (value <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(value);
}

}  // namespace

VARIABLE* VARIABLE::Create(const char* name) {
    VARIABLE* variable = new (std::nothrow) VARIABLE();
    if (variable == nullptr) return nullptr;
    if (variable->Rename(name) != 0) {
        delete variable;
        return nullptr;
    }
    return variable;
}

VARIABLE* VARIABLE::Create(const char* name, const char* text) {
    VARIABLE* variable = Create(name);
    // A text that cannot be stored does not undo the creation: the caller still gets the variable,
    // as a string without a value.
    if (variable != nullptr) variable->SetTextValue(text);
    return variable;
}

VARIABLE* VARIABLE::Create(const char* name, int32_t type, int32_t systemId, int32_t width) {
    VARIABLE* variable = Create(name);
    if (variable == nullptr) return nullptr;
    // Only the type is set here; the value stays null until a setter or a Refresh supplies one.
    variable->type_ = type;
    variable->systemId_ = systemId;
    variable->width_ = width;
    return variable;
}

VARIABLE::~VARIABLE() {
    FreeValue();
    ReleaseString(name_);
}

void VARIABLE::FreeValue() {
    free(value_);
    value_ = nullptr;
    capacity_ = 0;
    length_ = 0;
}

// A run that delivers a row per record sets the same variables again and
// again with values of about the same size: the block is kept for the next
// value when that fits and would not leave most of it unused. A block that
// is replaced is handed back in *retired, to be freed once the new value
// has been copied, since that value may come from the old block.
unsigned char* VARIABLE::ValueBlock(int32_t size, bool report, unsigned char** retired) {
    *retired = nullptr;
    // Cleared for every new value; the text and blob setters fill it in after copying, the number
    // setters leave it at 0.
    length_ = 0;
    // Above 256 bytes, the new value must fill at least a quarter of the block: 1000 bytes are
    // kept for a value of 250 but replaced for one of 249.
    if (value_ != nullptr && size <= capacity_ && (capacity_ <= kKeptBlockBytes || size * 4 >= capacity_))
        return value_;
    unsigned char* block = static_cast<unsigned char*>(malloc(static_cast<size_t>(size)));
    if (block == nullptr) {
        // The old value goes too, because the caller has already changed the type and old bytes
        // must not be read under it.
        FreeValue();
        if (report) ReportAllocFailure();
        return nullptr;
    }
    *retired = value_;
    value_ = block;
    capacity_ = size;
    return block;
}

int VARIABLE::SetTextValue(const char* text, VALUE_ORIGIN origin) {
    type_ = VarString;
    origin_ = origin;
    if (text == nullptr) {
        FreeValue();
        return 0;
    }
    const size_t length = strlen(text);
    // The NUL needs one more byte, and the sum has to fit an int32_t.
    if (length >= static_cast<size_t>(INT32_MAX)) {
        FreeValue();
        ReportAllocFailure();
        return -2;
    }
    unsigned char* retired = nullptr;
    unsigned char* block = ValueBlock(static_cast<int32_t>(length) + 1, true, &retired);
    if (block == nullptr) return -2;
    // The text may be a part of the current value and the block may be the same one, so the ranges
    // can overlap. The old block is freed only after this copy.
    memmove(block, text, length + 1);
    free(retired);
    length_ = static_cast<int32_t>(length);
    return 0;
}

int VARIABLE::SetBlobValue(const void* bytes, int32_t count, VALUE_ORIGIN origin) {
    type_ = VarBlob;
    origin_ = origin;
    if (count <= 0) {
        FreeValue();
        return 0;
    }
    unsigned char* retired = nullptr;
    unsigned char* block = ValueBlock(count, true, &retired);
    if (block == nullptr) return -2;
    if (bytes != nullptr) {
        memmove(block, bytes, static_cast<size_t>(count));
    } else {
        block[0] = 0;
    }
    free(retired);
    length_ = count;
    return 0;
}

// Stores the bytes of a number. A failed allocation is not reported here and shows only in the
// answer -2.
int VARIABLE::StoreBytes(const void* bytes, int32_t count) {
    unsigned char* retired = nullptr;
    unsigned char* block = ValueBlock(count, false, &retired);
    if (block == nullptr) return -2;
    memmove(block, bytes, static_cast<size_t>(count));
    free(retired);
    return 0;
}

int VARIABLE::SetLongValue(int32_t value) {
    type_ = VarLong;
    origin_ = OriginTaskPool;
    return StoreBytes(&value, sizeof value);
}

int VARIABLE::SetDoubleValue(double value) {
    type_ = VarDouble;
    origin_ = OriginTaskPool;
    return StoreBytes(&value, sizeof value);
}

int VARIABLE::AssignFrom(const VARIABLE& other) {
    if (&other == this) return 0;
    // Two null names count as equal, a null and a set name do not. The comparison minds case, so a
    // name that differs only in case is still copied.
    const bool sameName = name_ != nullptr && other.name_ != nullptr ? strcmp(name_, other.name_) == 0
                                                                      : name_ == other.name_;
    // The name comes first: if it cannot be copied, the value is still untouched.
    if (!sameName && Rename(other.name_) != 0) return -2;
    return AssignValueFrom(other);
}

int VARIABLE::AssignValueFrom(const VARIABLE& other) {
    if (&other == this) return 0;
    // The other variable is read as it stands, without a Refresh. The copied system id makes this
    // one a clock variable too, recomputed at its own next read.
    systemId_ = other.systemId_;
    width_ = other.width_;
    origin_ = other.origin_;
    // A source without a value passes on no type either: an empty string variable arrives as
    // VarNone.
    if (other.value_ == nullptr || other.type_ < VarString || other.type_ > VarBlob) {
        FreeValue();
        type_ = VarNone;
        return 0;
    }
    switch (other.type_) {
    case VarString:
        return SetTextValue(reinterpret_cast<const char*>(other.value_), other.origin_);
    case VarBlob:
        return SetBlobValue(other.value_, other.length_, other.origin_);
    case VarLong:
        type_ = VarLong;
        return StoreBytes(other.value_, sizeof(int32_t));
    case VarDouble:
        type_ = VarDouble;
        return StoreBytes(other.value_, sizeof(double));
    default:
        return 0;
    }
}

bool VARIABLE::NameEquals(const char* text) const { return CompareNoCase(name_, text) == 0; }

void VARIABLE::CopyName(char* buffer, int capacity) const { CopyBounded(buffer, name_, capacity); }

int VARIABLE::Rename(const char* text) {
    char* copy = nullptr;
    if (text != nullptr) {
        // Copied before the old name is released, so a failure keeps the old name and text may
        // even point to it.
        copy = DuplicateString(text);
        if (copy == nullptr) return -2;
    }
    ReleaseString(name_);
    name_ = copy;
    return 0;
}

void VARIABLE::Refresh() {
    if (systemId_ == 0) return;
    DATE_TIME now;
    GetLocalNow(&now);
    now.millisecond = 0;
    // Today and tomorrow come from one reading of the clock, so the two cannot drift apart at
    // midnight within a call. On 31 December, ids 9 to 11 give 1, 1 and the new year.
    DATE_TIME tomorrow = now;
    NextDay(&tomorrow);
    char text[32];
    switch (systemId_) {
    case 1: SetLongValue(now.day); break;
    case 2: SetLongValue(now.month); break;
    case 3: SetLongValue(now.year); break;
    case 4: SetLongValue(now.hour); break;
    case 5: SetLongValue(now.minute); break;
    case 6: SetLongValue(now.second); break;
    case 7:
        FormatDateText(&now, text, sizeof text);
        SetTextValue(text);
        break;
    case 8:
        FormatTimeText(&now, text, sizeof text);
        SetTextValue(text);
        break;
    case 9: SetLongValue(tomorrow.day); break;
    case 10: SetLongValue(tomorrow.month); break;
    case 11: SetLongValue(tomorrow.year); break;
    // Any other non-zero id reads as an empty text, whatever was set before.
    default: SetTextValue(""); break;
    }
}

int32_t VARIABLE::StoredLong() const {
    int32_t value = 0;
    if (value_ != nullptr) memcpy(&value, value_, sizeof value);
    return value;
}

double VARIABLE::StoredDouble() const {
    double value = 0.0;
    if (value_ != nullptr) memcpy(&value, value_, sizeof value);
    return value;
}

int32_t VARIABLE::TextBytes() const {
    if (value_ == nullptr) return 0;
    // A blob need not contain a NUL, so the search is bounded by length_.
    const void* nul = memchr(value_, 0, static_cast<size_t>(length_));
    if (nul == nullptr) return length_;
    return static_cast<int32_t>(static_cast<const unsigned char*>(nul) - value_);
}

void VARIABLE::FormatVariable(char* buffer, int capacity, const char* pattern) {
    if (buffer == nullptr || capacity <= 0) return;
    buffer[0] = '\0';
    Refresh();
    if (value_ == nullptr) return;
    if (type_ == VarString || type_ == VarBlob) {
        int32_t n = TextBytes();
        // Leaves room for the NUL: a capacity of 5 takes at most 4 bytes.
        if (n > capacity - 1) n = capacity - 1;
        memcpy(buffer, value_, static_cast<size_t>(n));
        buffer[n] = '\0';
    } else if (type_ == VarLong) {
        // A double matches neither branch and leaves the buffer empty.
        FormatLong(StoredLong(), width_, pattern, buffer, capacity);
    }
}

int32_t VARIABLE::CopyRawValue(void* buffer, int32_t capacity) {
    Refresh();
    if (buffer == nullptr || capacity <= 0 || value_ == nullptr) return 0;
    if (type_ == VarString || type_ == VarBlob) {
        // Bytes after an embedded NUL are copied as well, and no NUL is added: the returned count
        // is the only end mark.
        int32_t n = length_ < capacity ? length_ : capacity;
        memcpy(buffer, value_, static_cast<size_t>(n));
        return n;
    }
    if (type_ != VarLong) return 0;
    char digits[100];
    // The raw form ignores the width: 7 with width 3 gives "7" here but "007" in FormatVariable.
    IntToString(StoredLong(), digits, sizeof digits);
    int32_t n = static_cast<int32_t>(strlen(digits));
    if (n > capacity) n = capacity;
    memcpy(buffer, digits, static_cast<size_t>(n));
    return n;
}

int32_t VARIABLE::LongValue() {
    Refresh();
    switch (type_) {
    case VarString: return ToLong(reinterpret_cast<const char*>(value_));
    case VarLong: return StoredLong();
    case VarDouble: return TruncateToLong(StoredDouble());
    // A blob has no numeric form and reads as 0, even when its bytes are digits.
    default: return 0;
    }
}

double VARIABLE::DoubleValue() {
    Refresh();
    switch (type_) {
    case VarString: return TextToDouble(reinterpret_cast<const char*>(value_));
    case VarLong: return StoredLong();
    case VarDouble: return StoredDouble();
    default: return 0.0;
    }
}

int32_t VARIABLE::TextLength(const char* pattern) {
    Refresh();
    // Counts past an embedded NUL, so for a blob this can be more than FormatVariable writes.
    if (type_ == VarString || type_ == VarBlob) return length_;
    if (type_ != VarLong || value_ == nullptr) return 0;
    char text[100];
    FormatLong(StoredLong(), width_, pattern, text, sizeof text);
    return static_cast<int32_t>(strlen(text));
}

int32_t VARIABLE::FormLength(bool raw) {
    Refresh();
    if (value_ == nullptr) return 0;
    // Raw matches what CopyRawValue copies, otherwise what FormatVariable writes, given enough
    // room: five bytes with a NUL in third place count as 5 raw and 2 as text.
    if (type_ == VarString || type_ == VarBlob) return raw ? length_ : TextBytes();
    if (type_ != VarLong) return 0;
    char text[100];
    if (raw) {
        IntToString(StoredLong(), text, sizeof text);
    } else {
        FormatLong(StoredLong(), width_, nullptr, text, sizeof text);
    }
    return static_cast<int32_t>(strlen(text));
}
