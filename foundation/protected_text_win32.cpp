/*
 * Turns a secret into a marked string of hexadecimal digits and back, with the Windows data
 * protection doing the sealing. Once the arguments are accepted, both directions empty out and
 * write a result only when all of it is known to fit, so a later error leaves an empty string.
 * SystemBlob wipes and frees what the system allocated on every way out.
 */
#include "foundation/protected_text.h"

#include <windows.h>
#include <wincrypt.h>

#include <cstring>

#include "foundation/registry.h"
#include "foundation/strings.h"

namespace {

constexpr char kMarker[] = "$&LM&$-";
constexpr int kMarkerLength = sizeof kMarker - 1;

// The blob that CryptProtectData and CryptUnprotectData hand back.
class SystemBlob {
public:
    // When the call fails, the null pointer tells the destructor that there is nothing to free.
    SystemBlob() {
        blob_.cbData = 0;
        blob_.pbData = nullptr;
    }
    ~SystemBlob() {
        if (blob_.pbData != nullptr) {
            SecureZeroMemory(blob_.pbData, blob_.cbData);
            LocalFree(blob_.pbData);
        }
    }
    // A copy would wipe and free the same block twice.
    SystemBlob(const SystemBlob&) = delete;
    SystemBlob& operator=(const SystemBlob&) = delete;
    DATA_BLOB* get() { return &blob_; }

private:
    DATA_BLOB blob_;
};

// -1 for anything but a hexadecimal digit.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

int IsProtectedText(const char* text) {
    return text != nullptr && strncmp(text, kMarker, kMarkerLength) == 0 ? 1 : 0;
}

int ProtectText(const char* plain, char* out, int capacity) {
    if (out == nullptr || capacity < 1) return ERROR_INVALID_PARAMETER;
    out[0] = '\0';
    if (plain == nullptr || plain[0] == '\0') return 0;
    DATA_BLOB input;
    input.cbData = static_cast<DWORD>(strlen(plain));
    input.pbData = reinterpret_cast<BYTE*>(const_cast<char*>(plain));
    SystemBlob sealed;
    // Sealed for the machine, not the user, so another account on the same computer can open the
    // value. With prompts forbidden, a call that would need one fails instead.
    if (!CryptProtectData(&input, L"", nullptr, nullptr, nullptr,
                          CRYPTPROTECT_LOCAL_MACHINE | CRYPTPROTECT_UI_FORBIDDEN, sealed.get()))
        return static_cast<int>(GetLastError());
    const DWORD size = sealed.get()->cbData;
    // Two digits per byte and one place for the terminator: 200 sealed bytes need 7 + 400 + 1 =
    // 408, so a capacity of 407 is refused.
    if (static_cast<DWORD>(capacity) <= kMarkerLength + 2 * size) return ERROR_INSUFFICIENT_BUFFER;
    CopyBounded(out, kMarker, capacity);
    char* p = out + kMarkerLength;
    for (DWORD i = 0; i < size; ++i) {
        *p++ = HexDigitChar(sealed.get()->pbData[i] >> 4);
        *p++ = HexDigitChar(sealed.get()->pbData[i] & 15);
    }
    *p = '\0';
    return 0;
}

int UnprotectText(const char* stored, char* out, int capacity) {
    if (out == nullptr || capacity < 1) return ERROR_INVALID_PARAMETER;
    out[0] = '\0';
    if (!IsProtectedText(stored)) {
        CopyBounded(out, stored, capacity);
        return 0;
    }
    const char* hex = stored + kMarkerLength;
    const size_t digits = strlen(hex);
    if (digits == 0 || digits % 2 != 0) return ERROR_INVALID_DATA;
    BYTE* bytes = static_cast<BYTE*>(LocalAlloc(LMEM_FIXED, digits / 2));
    if (bytes == nullptr) return ERROR_NOT_ENOUGH_MEMORY;
    for (size_t i = 0; i < digits / 2; ++i) {
        const int high = HexValue(hex[2 * i]);
        const int low = HexValue(hex[2 * i + 1]);
        if (high < 0 || low < 0) {
            LocalFree(bytes);
            return ERROR_INVALID_DATA;
        }
        bytes[i] = static_cast<BYTE>(high * 16 + low);
    }
    DATA_BLOB input;
    input.cbData = static_cast<DWORD>(digits / 2);
    input.pbData = bytes;
    SystemBlob opened;
    const BOOL done = CryptUnprotectData(&input, nullptr, nullptr, nullptr, nullptr,
                                         CRYPTPROTECT_UI_FORBIDDEN, opened.get());
    // Read before LocalFree, which may set the last error itself.
    const DWORD error = done ? 0 : GetLastError();
    LocalFree(bytes);
    if (!done) return static_cast<int>(error);
    const DWORD size = opened.get()->cbData;
    // An equal size is refused too, because the terminator needs a byte: six characters do not fit
    // a capacity of 6.
    if (size >= static_cast<DWORD>(capacity)) return ERROR_INSUFFICIENT_BUFFER;
    memcpy(out, opened.get()->pbData, size);
    out[size] = '\0';
    return 0;
}

void ReadProtectedSetting(const char* subKey, const char* valueName, char* out, int capacity) {
    char stored[kProtectedTextCapacity];
    ReadSettingString(subKey, valueName, "", stored, sizeof stored);
    // The error code is dropped: out is empty then, just as for a missing value.
    UnprotectText(stored, out, capacity);
    SecureZeroMemory(stored, sizeof stored);
}
