// Reading an HTTP response header into the boundary record.
#pragma once

#include <cstdint>

#include "netlib/buffered_reader.h"
#include "netlib/net_stream.h"
#include "netlib/netvane_types.h"

// The most a whole response header may take, line ends included.
constexpr int32_t kHttpHeaderBudget = 65536;

// What one header read tells beyond the record.
struct HEADER_READ {
    // Optional: receives the whole value of the Proxy-Authenticate line
    // that the record keeps, of which the record holds only the start (an
    // NTLM challenge outgrows it). Room for kHttpHeaderBudget + 1 bytes
    // takes any value.
    char* challenge = nullptr;
    int32_t challengeCapacity = 0;
    // Bytes received for the header in the record, line ends included: 0
    // when the peer sent nothing at all.
    int32_t bytes = 0;
};

// Clears the record, sets Close to 1 and reads lines up to the empty line
// (a peer that goes quiet or closes ends the header too). A line longer
// than the line buffer arrives in pieces: each piece is matched like a
// line, but only a line of its own can be the empty line. The time-out
// bounds the whole header: a peer still sending when it has passed fails
// with kReadTimedOut, a header over kHttpHeaderBudget with kReadTooLong.
// Answers 0 or the error code of a failed line read; the record then holds
// what came before. The bytes behind the empty line stay in the reader.
int32_t ReadHttpHeader(BUFFERED_READER* reader, int32_t timeoutSeconds,
                       NETVANE_HTTP_HEADER* header,
                       const READER_CLOCK* clock = SteadyReaderClock());

// The same within a limit that the caller may share with other reads;
// read (optional) learns the bytes and the whole challenge.
int32_t ReadHttpHeaderWithin(BUFFERED_READER* reader, READ_LIMIT* limit,
                             NETVANE_HTTP_HEADER* header, HEADER_READ* read);

// The header of the final response: interim responses (status 100 to 199),
// which carry no body, are read past. One time-out and one budget bound
// them all.
int32_t ReadFinalHttpHeader(BUFFERED_READER* reader, int32_t timeoutSeconds,
                            NETVANE_HTTP_HEADER* header, HEADER_READ* read,
                            const READER_CLOCK* clock = SteadyReaderClock());

// The same on a connection that others read after: takes no byte behind
// the empty line.
int32_t ReadHttpHeader(NET_STREAM* stream, int32_t timeoutSeconds, NETVANE_HTTP_HEADER* header);

// Applies one header line (line end already removed) to the record.
void ApplyHeaderLine(const char* line, NETVANE_HTTP_HEADER* header);
