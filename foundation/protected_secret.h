// Secrets kept in the registry (the mail passwords) in a form that only this
// machine can turn back: the local machine's data protection, as Base64 text
// behind a marker, so that the value stays a plain string value. Values
// written before there was a protected form are plain passwords and pass
// through as they are.
#pragma once

// The marker that opens the protected form.
extern const char kProtectedSecretMarker[];

// Room for the protected form of any password of the settings.
constexpr int kProtectedSecretCapacity = 2048;

#ifdef _WIN32
// 1 with the protected form of plain in out; 0 and "" when it cannot be
// made or does not fit.
int ProtectSecret(const char* plain, char* out, int capacity);

// A text in the protected form gives its secret; a text without the marker
// is copied as the plain secret it is (answer 1 either way). A marked text
// that cannot be turned back gives "" and 0: its bytes are no password.
int RevealSecret(const char* stored, char* out, int capacity);

// The setting below the registry root, revealed; "" when it is missing.
// The capacity bounds the secret, not the stored form.
void ReadSecretSetting(const char* subKey, const char* valueName, char* out, int capacity);
#endif
