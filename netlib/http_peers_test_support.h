// Where the real HTTP peers of the server tests answer (scripts/peers.d/
// http.sh starts them inside the test run's network namespace), and the
// one user every proxy takes.
#pragma once

#include <cstdint>

namespace httppeers {

constexpr int32_t kOriginPort = 8080;
constexpr int32_t kSquidBasicPort = 3128;
constexpr int32_t kSquidDigestPort = 3129;
constexpr int32_t kSquidNtlmPort = 3130;
constexpr int32_t kTinyproxyPort = 8888;
constexpr const char* kUser = "plinmark";
constexpr const char* kPassword = "peer-secret";

}  // namespace httppeers
