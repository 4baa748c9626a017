// Receiving a response body into a newly created file.
#pragma once

#include <cstdint>

#include "netlib/buffered_reader.h"

// No file is created when the first wait fails; a file partly written before
// a failed receive or write stays. 0, or the Winsock or Windows error code.
int32_t ReceiveBodyToFile(BUFFERED_READER* reader, int32_t timeoutSeconds, int32_t length,
                          const char* path);
