// Splits a URL into protocol, host, port and path for the HTTP request.
#pragma once

#include <cstdint>

// Defaults: protocol "HTTP", port 80, path "/". The protocol counts only
// when a scheme (a letter, then letters, digits, "+", "-" or ".") stands at
// the very start before "://". Answers 0, or -1 when a part does not fit its
// capacity or the port is not a number from 1 to 65535; every output is
// then empty and the port 0, so no caller goes on with a cut host.
int SplitUrl(const char* url, char* protocol, int protocolCapacity, char* host, int hostCapacity,
             int32_t* port, char* path, int pathCapacity);
