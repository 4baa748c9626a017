/* Records and the hook type that cross the library boundary. Plain C with
   fixed-width fields so that callers in other modules can read them by
   offset; no Windows header is needed to use them. */
#ifndef NETVANE_TYPES_H
#define NETVANE_TYPES_H

#include <stdint.h>

#if defined(_WIN32)
#define NETVANE_STDCALL __stdcall
#else
#define NETVANE_STDCALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The response header as the library reads it; the reader overwrites all of
   it. Texts are terminated within their field. */
typedef struct NETVANE_HTTP_HEADER {
    char StatusLine[100];
    char ContentLanguage[100];
    char ContentType[100];
    char Date[100];
    char LastModified[100];
    char Location[100];
    char WwwAuthenticate[100];
    char ProxyAuthenticate[400];
    char Reserved[200];
    int32_t Close;
    int32_t Status;
    int32_t ContentLength;
    int32_t RangeFirst;
    int32_t RangeLast;
    int32_t RangeTotal;
} NETVANE_HTTP_HEADER;

/* The caller's proxy settings; the library keeps copies, never the record. */
typedef struct NETVANE_PROXY_CONFIG {
    uint32_t ProxyMode; /* 0 none, 1 fixed, 2 script at a URL, 3 detect the script */
    const char* ProxyHost;
    uint32_t ProxyPort; /* 0 means 3128 */
    const char* AutoConfigUrl;
    const char* ProxyUser; /* optionally DOMAIN\user */
    const char* ProxyPassword;
} NETVANE_PROXY_CONFIG;

/* Receives each debug text (valid only during the call) and the caller's
   value; the callee removes the arguments. May run on several threads at once. */
typedef void(NETVANE_STDCALL* NETVANE_DEBUG_CALLBACK)(const char* text, uint32_t userValue);

#ifdef __cplusplus
}

#include <cstddef>
// Other modules read the header record by offset.
static_assert(sizeof(NETVANE_HTTP_HEADER) == 1324, "header record size");
static_assert(offsetof(NETVANE_HTTP_HEADER, ContentLanguage) == 100, "layout");
static_assert(offsetof(NETVANE_HTTP_HEADER, ContentType) == 200, "layout");
static_assert(offsetof(NETVANE_HTTP_HEADER, Date) == 300, "layout");
static_assert(offsetof(NETVANE_HTTP_HEADER, LastModified) == 400, "layout");
static_assert(offsetof(NETVANE_HTTP_HEADER, Location) == 500, "layout");
static_assert(offsetof(NETVANE_HTTP_HEADER, WwwAuthenticate) == 600, "layout");
static_assert(offsetof(NETVANE_HTTP_HEADER, ProxyAuthenticate) == 700, "layout");
static_assert(offsetof(NETVANE_HTTP_HEADER, Reserved) == 1100, "layout");
static_assert(offsetof(NETVANE_HTTP_HEADER, Close) == 1300, "layout");
static_assert(offsetof(NETVANE_HTTP_HEADER, Status) == 1304, "layout");
static_assert(offsetof(NETVANE_HTTP_HEADER, ContentLength) == 1308, "layout");
static_assert(offsetof(NETVANE_HTTP_HEADER, RangeFirst) == 1312, "layout");
static_assert(offsetof(NETVANE_HTTP_HEADER, RangeLast) == 1316, "layout");
static_assert(offsetof(NETVANE_HTTP_HEADER, RangeTotal) == 1320, "layout");
#endif

#endif
