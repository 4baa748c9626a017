/* The network library's exported interface: plain functions under
   undecorated names in the caller-cleans-up convention. Output texts always
   come with their capacity and are always terminated within it; the library
   never hands back memory for the caller to free. */
#ifndef NETVANE_H
#define NETVANE_H

#include <winsock2.h>
#include <windows.h>

#include "netlib/netvane_types.h"

#if defined(NETVANE_BUILD)
/* The library's own sources must be built with NETVANE_BUILD, because a function declared
   dllimport can't be defined. Nothing here says dllexport, so this macro alone exports no
   function. */
#define NETVANE_API __cdecl
#else
/* Callers get dllimport, which lets the compiler call straight through the import table. The
   convention has to be the same in both branches, or caller and library would disagree on who
   clears the stack on 32-bit x86. */
#define NETVANE_API __declspec(dllimport) __cdecl
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Flags of the request functions. */
#define NETVANE_POST_DATA_FILE 0x01
/* Each flag is a bit of its own, so flags combine with |: this one and NETVANE_BODY_TO_BUFFER give
   0x0A. */
#define NETVANE_POST_DATA_TEXT 0x02
#define NETVANE_BODY_TO_FILE 0x04
#define NETVANE_BODY_TO_BUFFER 0x08
#define NETVANE_METHOD_HEAD 0x20

/* Library frame */
int32_t NETVANE_API Netvane_Init(void);
int32_t NETVANE_API Netvane_Exit(void);
/* Reports failure only through an empty text, as there is no result. The longest version, four
   times 65535 with three dots, needs 24 bytes with its terminator. A null text or a capacity below
   1 is left untouched. */
void NETVANE_API Netvane_GetVersion(char* text, int32_t capacity);
HINSTANCE NETVANE_API Netvane_GetInstance(void);
void NETVANE_API Netvane_GetQuvoModuleName(char* text, int32_t capacity);
void NETVANE_API Netvane_SetQuvoLanguageCode(int32_t code);
/* The callback must be declared NETVANE_STDCALL, unlike the functions here, and has to copy a text
   it wants to keep. It needs its own locking for shared data, since calls may overlap. userValue
   has 32 bits, so a 64-bit pointer doesn't fit. */
void NETVANE_API Netvane_SetDebugCallback(NETVANE_DEBUG_CALLBACK callback, uint32_t userValue);
/* Blocks the calling thread until the box is closed. */
int32_t NETVANE_API Netvane_MessageBox(int32_t number);
/* Has no result code, so a caller can judge the outcome only by the outputs. Each text has its own
   capacity, which includes the terminator: 5 leaves room for four characters. */
void NETVANE_API Netvane_ParseUrl(const char* url, char* scheme, int32_t schemeCapacity, char* host,
                                  int32_t hostCapacity, char* path, int32_t pathCapacity,
                                  int32_t* port);

/* TCP */
int32_t NETVANE_API Netvane_OpenConnection(const char* host, int32_t port, SOCKET* socketOut);
/* Returns a code of its own; the mail export passes it on when the dialogue before it returned 0. */
int32_t NETVANE_API Netvane_CloseConnection(SOCKET socket);
int32_t NETVANE_API Netvane_GetLocalAddress(SOCKET socket, char* text, int32_t capacity);
int32_t NETVANE_API Netvane_SendString(SOCKET socket, const char* text);
/* The capacity counts the terminator, so a buffer of 100 holds at most 99 characters of text. */
int32_t NETVANE_API Netvane_ReceiveLine(SOCKET socket, char* buffer, int32_t capacity,
                                        int32_t timeoutSeconds);
int32_t NETVANE_API Netvane_ReceiveBytes(SOCKET socket, char* buffer, int32_t capacity,
                                         int32_t timeoutSeconds);
int32_t NETVANE_API Netvane_SendFileBase64Encoded(SOCKET socket, const char* path);

/* HTTP response header and dates */
int32_t NETVANE_API Netvane_ReceiveHttpHeader(SOCKET socket, int32_t timeoutSeconds,
                                              NETVANE_HTTP_HEADER* header);
int32_t NETVANE_API Netvane_HttpDateToSystemTime(const char* text, SYSTEMTIME* time);
/* A FILETIME is one 64-bit count of 100 ns steps, handy for comparing dates; the SYSTEMTIME form
   above gives separate calendar fields. */
int32_t NETVANE_API Netvane_HttpDateToFileTime(const char* text, FILETIME* time);

/* Proxies and proxy authorization */
int32_t NETVANE_API Netvane_SetProxyConfig(const NETVANE_PROXY_CONFIG* config);
int32_t NETVANE_API Netvane_GetProxyForUrl(const char* url, char* host, int32_t capacity,
                                           int32_t* port);
int32_t NETVANE_API Netvane_HttpGetProxyAuthorization(const char* challenge, const char* target,
                                                      const char* headerSoFar, SOCKET socket,
                                                      int32_t timeoutSeconds, char* value,
                                                      int32_t capacity);

/* Mail */
int32_t NETVANE_API Netvane_SendMailViaSMTP(const char* server, int32_t port, const char* user,
                                            const char* password, const char* sender,
                                            const char* recipients, const char* subject,
                                            const char* body, const char* attachments,
                                            int32_t timeoutSeconds, char* reply,
                                            int32_t capacity);

/* HTTP requests */
int32_t NETVANE_API Netvane_HttpGetRequest(const char* host, int32_t port, const char* target,
                                           const char* extraHeaderLines, int32_t timeoutSeconds,
                                           NETVANE_HTTP_HEADER* header, char* output,
                                           int32_t outputCapacity, int32_t flags);
/* Takes no extra header lines, unlike the GET form. Values placed in the header record beforehand
   are lost, as reading a response overwrites all of it. */
int32_t NETVANE_API Netvane_HttpPostRequest(const char* host, int32_t port, const char* target,
                                            int32_t timeoutSeconds, NETVANE_HTTP_HEADER* header,
                                            const char* data, char* output,
                                            int32_t outputCapacity, int32_t flags);

#ifdef __cplusplus
}
#endif

#endif
