// Where the stalling peers of the server tests answer (scripts/peers.d/
// stall.sh starts scripts/stall_peer.py inside the test namespace), and the
// large upload they are given.
#pragma once

#include <string>

#include "tests/support/test_support.h"

namespace stallpeers {

// SMTP: any EHLO, AUTH, MAIL FROM and RCPT TO are taken; then, inside DATA:
constexpr int kSmtpStopsReading = 2601;  // after 64 KB of the message
constexpr int kSmtpByteASecond = 2602;
constexpr int kSmtpResets = 2603;        // after 64 KB of the message
// 554 to DATA, then a stream without end.
constexpr int kSmtpRefusesThenStreams = 2604;

// HTTP origins, once the request's header has come:
constexpr int kHttpStopsReading = 2611;  // after 64 KB of the body
constexpr int kHttpByteASecond = 2612;
constexpr int kHttpResets = 2613;        // after 64 KB of the body

// A file of 20 MB, far more than the socket buffers on both ends hold, so
// that a peer that stops reading stalls the upload.
inline std::string WriteLargeUpload(const testsupport::TempDir& dir) {
    std::string path = dir.join("upload.bin");
    std::string content(20 * 1024 * 1024, '\0');
    for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>((i * 31) % 251);
    testsupport::WriteFile(path, content);
    return path;
}

}  // namespace stallpeers
