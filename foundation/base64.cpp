/*
 * Turns bytes into Base64 text and back, one group at a time: three bytes against four characters.
 * The encoder writes straight into the caller's buffer, checking the room before each group and
 * breaking and indenting lines as it goes. The decoder maps each character to a value, gathers
 * four of them and hands them to DecodeGroup, which passes bytes to a ByteSink that enforces the
 * capacity. The group result tells the decoder whether to go on, stop at padding or fail.
 */
#include "foundation/base64.h"

#include <cstdint>

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int kPad = 64;
constexpr int kOutside = -1;

// Packs the bytes into the top of 24 bits and cuts those into four 6-bit indexes. For "f" (0x66)
// they are 25 and 32, giving "Zg", and '=' fills the other two places. The count must be 1 to 3,
// as in[0] is read in any case.
void EncodeGroup(const uint8_t* in, int count, char* out) {
    uint32_t bits = static_cast<uint32_t>(in[0]) << 16;
    if (count > 1) bits |= static_cast<uint32_t>(in[1]) << 8;
    if (count > 2) bits |= in[2];
    out[0] = kAlphabet[(bits >> 18) & 63];
    out[1] = kAlphabet[(bits >> 12) & 63];
    out[2] = count > 1 ? kAlphabet[(bits >> 6) & 63] : '=';
    out[3] = count > 2 ? kAlphabet[bits & 63] : '=';
}

int DecodeValue(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    // The padding value 64 lies just above the 6-bit range, so it cannot be mistaken for data.
    if (c == '=') return kPad;
    return kOutside;
}

// Collects decoded bytes against the capacity.
class ByteSink {
public:
    ByteSink(void* out, int capacity) : out_(static_cast<uint8_t*>(out)), capacity_(capacity) {}
    bool Put(uint32_t byte) {
        // A null target counts as full, so decoding fails on the first byte and not before: a text
        // that yields no bytes still succeeds.
        if (out_ == nullptr || written_ >= capacity_) return false;
        out_[written_++] = static_cast<uint8_t>(byte);
        return true;
    }
    int written() const { return written_; }

private:
    uint8_t* out_;
    int capacity_;
    int written_ = 0;
};

enum class GroupResult { kMore, kEnd, kFull };

// A group of up to four values; '=' counts as a member and as 0 bits. A
// short last group gives the bytes its characters fully determine.
GroupResult DecodeGroup(const int* v, int count, ByteSink* sink) {
    auto bits = [&](int i) { return static_cast<uint32_t>(v[i] == kPad ? 0 : v[i]); };
    // One character carries only 6 bits, too few for a byte, so it is dropped.
    if (count < 2) return GroupResult::kEnd;
    if (!sink->Put((bits(0) << 2) | (bits(1) >> 4))) return GroupResult::kFull;
    if (count < 3 || v[2] == kPad) return GroupResult::kEnd;
    // For "YWI=" the values are 24, 22 and 8: the first byte is 96 | 1 = 97, 'a', and this one is
    // 96 | 2 = 98, 'b'.
    if (!sink->Put(((bits(1) & 15) << 4) | (bits(2) >> 2))) return GroupResult::kFull;
    if (count < 4 || v[3] == kPad) return GroupResult::kEnd;
    if (!sink->Put(((bits(2) & 3) << 6) | bits(3))) return GroupResult::kFull;
    return GroupResult::kMore;
}

}  // namespace

int Base64Encode(const void* source, int length, char* out, int capacity, int lineLength,
                 int tabs) {
    if (out == nullptr || capacity < 1) return -1;
    const uint8_t* in = static_cast<const uint8_t*>(source);
    // A null source or negative length encodes as empty and answers 0, not -1.
    if (in == nullptr || length < 0) length = 0;
    // Every step below leaves at least one byte of capacity, so the
    // terminator always fits, also when the result is -1.
    int written = 0;
    int column = 0;
    int pos = 0;
    while (length - pos >= 3) {
        // Column 0 marks a line start. Tabs that do not fit are left out, and the group check
        // below then decides. Without a line length the column is not reset, so tabs come once at
        // most.
        if (column == 0 && tabs > 0 && capacity - written > tabs) {
            for (int t = 0; t < tabs; ++t) out[written++] = '\t';
            column += tabs;
        }
        if (capacity - written <= 4) {
            out[written] = '\0';
            return -1;
        }
        EncodeGroup(in + pos, 3, out + written);
        pos += 3;
        written += 4;
        column += 4;
        // With 2 bytes or fewer left the break is skipped. Another group would fail anyway, so a
        // successful result can lack only its final CR LF.
        if (lineLength > 0 && column >= lineLength && capacity - written > 2) {
            out[written++] = '\r';
            out[written++] = '\n';
            column = 0;
        }
    }
    int rest = length - pos;
    if (rest > 0) {
        // The short last group needs 4 characters and the terminator; it gets no tabs and no line
        // break.
        if (capacity - written < 5) {
            out[written] = '\0';
            return -1;
        }
        EncodeGroup(in + pos, rest, out + written);
        written += 4;
    }
    out[written] = '\0';
    return written;
}

int Base64SizeBound(int length, int lineLength, int tabs) {
    if (length <= 0) return 1;
    int64_t d = int64_t{length} * 4 / 3 + 4;
    int64_t bound = d;
    if (lineLength > 0) bound += (d / lineLength + 1) * (int64_t{tabs} + 2);
    return static_cast<int>(bound + 10);
}

int Base64Decode(const char* text, void* out, int capacity) {
    ByteSink sink(out, capacity);
    if (text == nullptr) return 0;
    int group[4];
    int count = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        int value = DecodeValue(*p);
        // Skipped characters leave the count alone, so a group may span line breaks.
        if (value == kOutside) continue;
        group[count++] = value;
        if (count < 4) continue;
        GroupResult result = DecodeGroup(group, count, &sink);
        // Bytes already stored stay in out, though the answer does not tell how many.
        if (result == GroupResult::kFull) return -1;
        if (result == GroupResult::kEnd) return sink.written();
        count = 0;
    }
    // Text that ends inside a group still gives the bytes it determines.
    if (count > 0 && DecodeGroup(group, count, &sink) == GroupResult::kFull) return -1;
    return sink.written();
}
