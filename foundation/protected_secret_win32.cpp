/*
 * Seals a short secret with the Windows data protection and stores it as text: the marker, then
 * the sealed bytes in base64. RevealSecret goes the other way and looks at the marker first, so a
 * value without it comes back as it stands. ReadSecretSetting feeds it from the registry. When
 * sealing or opening fails, the caller finds an empty string in out, not a piece of the sealed
 * form.
 */
#include "foundation/protected_secret.h"

#include <windows.h>
#include <wincrypt.h>

#include <cstring>

#include "foundation/base64.h"
#include "foundation/registry.h"
#include "foundation/strings.h"

const char kProtectedSecretMarker[] = "$LMP1$";

namespace {

constexpr int kMarkerLength = sizeof kProtectedSecretMarker - 1;
// Base64 turns 4 characters into 3 bytes, so the bytes decoded from a stored form are fewer than
// its characters, and this size covers any form that itself fits kProtectedSecretCapacity.
constexpr int kBlobCapacity = kProtectedSecretCapacity;

// Owns a block that the data protection functions handed out.
class LOCAL_BLOCK {
public:
    explicit LOCAL_BLOCK(DATA_BLOB* blob) : blob_(blob) {}
    ~LOCAL_BLOCK() {
        if (blob_->pbData != nullptr) {
            SecureZeroMemory(blob_->pbData, blob_->cbData);
            LocalFree(blob_->pbData);
        }
    }
    LOCAL_BLOCK(const LOCAL_BLOCK&) = delete;
    LOCAL_BLOCK& operator=(const LOCAL_BLOCK&) = delete;

private:
    DATA_BLOB* blob_;
};

bool HasMarker(const char* text) {
    return text != nullptr && strncmp(text, kProtectedSecretMarker, kMarkerLength) == 0;
}

}  // namespace

int ProtectSecret(const char* plain, char* out, int capacity) {
    CopyBounded(out, "", capacity);
    if (plain == nullptr) plain = "";
    DATA_BLOB in = {static_cast<DWORD>(strlen(plain)),
                    reinterpret_cast<BYTE*>(const_cast<char*>(plain))};
    DATA_BLOB sealed = {0, nullptr};
    if (!CryptProtectData(&in, L"", nullptr, nullptr, nullptr,
                          CRYPTPROTECT_LOCAL_MACHINE | CRYPTPROTECT_UI_FORBIDDEN, &sealed))
        return 0;
    LOCAL_BLOCK owner(&sealed);
    // out + kMarkerLength below must stay inside the buffer. The marker has 6 characters, so a
    // capacity of 6 or less ends here.
    if (capacity <= kMarkerLength) return 0;
    CopyBounded(out, kProtectedSecretMarker, capacity);
    if (Base64Encode(sealed.pbData, static_cast<int>(sealed.cbData), out + kMarkerLength,
                     capacity - kMarkerLength, 0, 0) < 0) {
        // The marker is already in out; left there alone it would read as a sealed value.
        CopyBounded(out, "", capacity);
        return 0;
    }
    return 1;
}

int RevealSecret(const char* stored, char* out, int capacity) {
    if (!HasMarker(stored)) {
        CopyBounded(out, stored, capacity);
        return 1;
    }
    CopyBounded(out, "", capacity);
    unsigned char blob[kBlobCapacity];
    int length = Base64Decode(stored + kMarkerLength, blob, sizeof blob);
    if (length <= 0) return 0;
    DATA_BLOB in = {static_cast<DWORD>(length), blob};
    DATA_BLOB plain = {0, nullptr};
    if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                            &plain))
        return 0;
    LOCAL_BLOCK owner(&plain);
    if (capacity <= 0) return 0;
    DWORD count = plain.cbData < static_cast<DWORD>(capacity - 1) ? plain.cbData
                                                                 : static_cast<DWORD>(capacity - 1);
    memcpy(out, plain.pbData, count);
    // ProtectSecret seals strlen bytes, without the terminator, so it is added here.
    out[count] = '\0';
    return 1;
}

void ReadSecretSetting(const char* subKey, const char* valueName, char* out, int capacity) {
    char stored[kProtectedSecretCapacity];
    ReadSettingString(subKey, valueName, "", stored, sizeof stored);
    RevealSecret(stored, out, capacity);
    SecureZeroMemory(stored, sizeof stored);
}
