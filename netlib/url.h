// Splitting a URL into scheme, host, path and port, without defaults.
#pragma once

#include <cstdint>

// Every output may be null; a text output is written only when its capacity
// is greater than 1. The scheme keeps its case; no port is implied by it.
void SplitUrl(const char* url, char* scheme, int32_t schemeCapacity, char* host,
              int32_t hostCapacity, char* path, int32_t pathCapacity, int32_t* port);
