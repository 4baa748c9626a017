#include "foundation/protected_secret.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(ProtectedSecret, RoundTripPlainValuesAndTampering) {
    char stored[kProtectedSecretCapacity];
    ASSERT_EQ(ProtectSecret("s3cret", stored, sizeof stored), 1);
    EXPECT_EQ(strncmp(stored, kProtectedSecretMarker, strlen(kProtectedSecretMarker)), 0);
    EXPECT_EQ(std::string(stored).find("s3cret"), std::string::npos);
    char plain[100];
    EXPECT_EQ(RevealSecret(stored, plain, sizeof plain), 1);
    EXPECT_STREQ(plain, "s3cret");

    // Values written before the protected form pass through as they are.
    EXPECT_EQ(RevealSecret("old plain", plain, sizeof plain), 1);
    EXPECT_STREQ(plain, "old plain");

    // A marked value that does not decrypt is no password at all.
    std::string tampered = stored;
    size_t last = tampered.size() - 3;
    tampered[last] = tampered[last] == 'A' ? 'B' : 'A';
    EXPECT_EQ(RevealSecret(tampered.c_str(), plain, sizeof plain), 0);
    EXPECT_STREQ(plain, "");

    // A form that does not fit is not written cut.
    char small[20];
    EXPECT_EQ(ProtectSecret("s3cret", small, sizeof small), 0);
    EXPECT_STREQ(small, "");
}

}  // namespace
