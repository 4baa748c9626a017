// Reading an HTTP response header into the boundary record.
#pragma once

#include <cstdint>

#include "netlib/buffered_reader.h"
#include "netlib/net_stream.h"
#include "netlib/netvane_types.h"

// The most a whole response header may take, line ends included.
constexpr int32_t kHttpHeaderBudget = 65536;

// Clears the record, sets Close to 1 and reads lines up to the empty line
// (a peer that goes quiet or closes ends the header too). The time-out
// bounds the whole header: a peer still sending when it has passed fails
// with kReadTimedOut, a header over kHttpHeaderBudget with kReadTooLong.
// Answers 0 or the error code of a failed line read; the record then holds
// what came before. The bytes behind the empty line stay in the reader.
int32_t ReadHttpHeader(BUFFERED_READER* reader, int32_t timeoutSeconds,
                       NETVANE_HTTP_HEADER* header,
                       const READER_CLOCK* clock = SteadyReaderClock());

// The same on a connection that others read after: takes no byte behind
// the empty line.
int32_t ReadHttpHeader(NET_STREAM* stream, int32_t timeoutSeconds, NETVANE_HTTP_HEADER* header);

// Applies one header line (line end already removed) to the record.
void ApplyHeaderLine(const char* line, NETVANE_HTTP_HEADER* header);
