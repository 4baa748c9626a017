// The protected form of a stored secret (the mail passwords in the
// registry): sealed with the local machine's data protection and written as
// "$&LM&$-" and the sealed bytes in hexadecimal, so that it stands in a
// string value. A value without the marker is an older plain password.
#pragma once

// 0 done; a blank plain text is stored as it is, there is nothing to hide.
// Else a Windows error code and out empty. out needs about 8 times the
// plain text's length plus 500 bytes.
int ProtectText(const char* plain, char* out, int capacity);

// 0 with the password in out: the protected form opened, or a plain value
// passed through. Else a Windows error code (a damaged or foreign seal) and
// out empty: a sealed value is never taken for the password itself.
int UnprotectText(const char* stored, char* out, int capacity);

// 1 when the text carries the marker of the protected form.
int IsProtectedText(const char* text);

// Room for the stored form of any password of the settings.
constexpr int kProtectedTextCapacity = 2048;

// The secret stored under the registry root (Mailserver or Pop3server
// Password), opened; "" when it is missing or its seal does not open. The
// capacity bounds the secret, not the stored form.
void ReadProtectedSetting(const char* subKey, const char* valueName, char* out, int capacity);
