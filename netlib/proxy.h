// Proxy configuration: the process-wide proxy settings and the lookup of the
// proxy for a URL. The HTTP requests depend only on what is declared here.
//
//   Netvane_SetProxyConfig (record or none): installs the settings, answers 0.
//   Netvane_GetProxyForUrl (URL, host out, capacity, port out): the proxy
//     host ("" for none) and port (0 for none); 0, 1 when an output or the
//     capacity is missing, or the Windows error code of a failed lookup.
//
// Both are exports (declared in netlib/netvane.h) and are defined by the
// proxy configuration source of this folder.
#pragma once

#include "netlib/netvane.h"
