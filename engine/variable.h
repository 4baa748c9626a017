// A named value of a run: string, long, double or blob. Names compare
// without regard to case. A variable with a non-zero system id is a clock
// variable: every read recomputes it from the local clock, so a value set
// into it lasts only until the next read.
#pragma once

#include <cstdint>

enum VARIABLE_TYPE : int32_t {
    VarNone = 0,
    VarString = 1,
    VarLong = 2,
    VarDouble = 3,
    VarBlob = 4,
};

// Where a text or blob value came from. Expansion scans the values that a
// task pool, an assignment or the parameter file set again and again, but
// inserts a value that an action delivered from outside (file contents, an
// HTTP body, mail, database columns, XML records) exactly as it is: a "{...}"
// in such a value must never pull another variable into a path, a URL or a
// mail. Numbers carry no mark, as their text holds no reference.
enum VALUE_ORIGIN : int32_t {
    OriginTaskPool = 0,
    OriginOutside = 1,
};

class VARIABLE {
public:
    // The constructors of the variable record: null when memory runs out
    // (for the record or for the name). A null name stays null and counts
    // as "".
    static VARIABLE* Create(const char* name);
    static VARIABLE* Create(const char* name, const char* text);
    static VARIABLE* Create(const char* name, int32_t type, int32_t systemId, int32_t width);
    ~VARIABLE();
    VARIABLE(const VARIABLE&) = delete;
    VARIABLE& operator=(const VARIABLE&) = delete;

    // The setters free the old value first. They answer 0, or -2 when the
    // value's block could not be had: the variable then has the new type and
    // no value (text forms empty, numbers 0). A text or blob that cannot be
    // stored is reported as AllocMemory.
    int SetTextValue(const char* text, VALUE_ORIGIN origin = OriginTaskPool);
    int SetBlobValue(const void* bytes, int32_t count, VALUE_ORIGIN origin = OriginTaskPool);
    int SetLongValue(int32_t value);
    int SetDoubleValue(double value);

    // Name, system id, width, type, value and origin become copies of the
    // other's. Answers 0, or -2 when a copy could not be allocated (this
    // variable is then incomplete and must not be used as a copy).
    int AssignFrom(const VARIABLE& other);
    // The same without the name, which stays.
    int AssignValueFrom(const VARIABLE& other);

    bool NameEquals(const char* text) const;
    void CopyName(char* buffer, int capacity) const;
    int Rename(const char* text);  // 0, or -2 with the old name kept

    // Value forms; each first recomputes a clock variable. The pattern of a
    // long's text form takes exactly one int; none gives "%d" or the
    // zero-padded form of the width.
    void FormatVariable(char* buffer, int capacity, const char* pattern = nullptr);
    int32_t CopyRawValue(void* buffer, int32_t capacity);
    int32_t LongValue();
    double DoubleValue();
    int32_t TextLength(const char* pattern = nullptr);
    // The exact number of characters of the text form (raw false) or bytes
    // of the raw form (raw true), where TextLength may count more.
    int32_t FormLength(bool raw);

    // Recomputes a clock variable from the local clock; nothing for others.
    void Refresh();

    // The comparisons of a condition row; both recompute clock variables.
    bool CompareWithText(int32_t code, const char* literal);
    bool CompareWithVariable(int32_t code, VARIABLE& other);

    const char* Name() const { return name_; }
    int32_t Type() const { return type_; }
    int32_t Length() const { return length_; }
    int32_t SystemId() const { return systemId_; }
    int32_t Width() const { return width_; }
    VALUE_ORIGIN Origin() const { return origin_; }
    // The stored block (null without value), as it stands: call Refresh
    // first where a clock variable must show the current time.
    const unsigned char* Value() const { return value_; }

    VARIABLE* prev = nullptr;
    VARIABLE* next = nullptr;

private:
    // A block up to this size is kept for any smaller value.
    static constexpr int32_t kKeptBlockBytes = 256;

    VARIABLE() = default;
    void FreeValue();
    // A block of at least size bytes for the next value, its old bytes
    // undefined; null, with no value left, when memory ran out. A replaced
    // block comes back in *retired for the caller to free after copying.
    unsigned char* ValueBlock(int32_t size, bool report, unsigned char** retired);
    int StoreBytes(const void* bytes, int32_t count);
    int32_t StoredLong() const;
    double StoredDouble() const;
    // Bytes of a string or blob before its first NUL, within its length.
    int32_t TextBytes() const;

    char* name_ = nullptr;
    unsigned char* value_ = nullptr;
    int32_t capacity_ = 0;  // bytes of value_'s block
    int32_t type_ = VarNone;
    int32_t length_ = 0;
    int32_t systemId_ = 0;
    int32_t width_ = 0;
    VALUE_ORIGIN origin_ = OriginTaskPool;
};
