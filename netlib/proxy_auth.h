// Proxy authorization: the value of the Proxy-Authorization line that
// answers a proxy's 407. The HTTP requests depend only on what is declared
// here.
//
//   Netvane_HttpGetProxyAuthorization (challenge, request target, request
//     header so far, socket, time-out, value out, capacity): writes the value
//     (without the "Proxy-Authorization: " name); answers 0, an HRESULT-form
//     code, or the error code of a failed step of an exchange that runs on
//     the socket. With no credentials stored the value is "" and the answer 0.
//
// The function is an export (declared in netlib/netvane.h) and is defined by
// the proxy authorization source of this folder.
#pragma once

#include "netlib/buffered_reader.h"
#include "netlib/netvane.h"

// The export's work on a connection whose reader the request already holds.
int32_t GetProxyAuthorization(const char* challenge, const char* target, const char* headerSoFar,
                              BUFFERED_READER* reader, int32_t timeoutSeconds, char* value,
                              int32_t capacity);
