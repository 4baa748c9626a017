// Reading an HTTP response header into the boundary record.
#pragma once

#include <cstdint>

#include "netlib/net_stream.h"
#include "netlib/netvane_types.h"

// Clears the record, sets Close to 1 and reads lines up to the empty line
// (a time-out or a closed connection ends the header too). Answers 0 or the
// error code of a failed line read; the record then holds what came before.
int32_t ReadHttpHeader(NET_STREAM* stream, int32_t timeoutSeconds, NETVANE_HTTP_HEADER* header);

// Applies one header line (line end already removed) to the record.
void ApplyHeaderLine(const char* line, NETVANE_HTTP_HEADER* header);
