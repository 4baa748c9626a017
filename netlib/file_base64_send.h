// Sending a file as Base64 text in 80-character lines.
#pragma once

#include <cstdint>

#include "netlib/net_stream.h"

// 0; -2 when the file cannot be opened; the error code of a failed send. A
// read error ends the file early with 0.
int32_t SendFileBase64(NET_STREAM* stream, const char* path);
