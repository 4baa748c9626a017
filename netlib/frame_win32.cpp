// Module entry and the frame's own exports.
#include <atomic>

#include "foundation/strings.h"
#include "netlib/debug_log.h"
#include "netlib/library_state.h"
#include "netlib/netvane.h"
#include "netlib/url.h"

namespace {

// Null until DllMain stores the module handle.
HINSTANCE g_instance = nullptr;
// Atomic, so a store on one thread cannot race with an access on another.
std::atomic<int32_t> g_languageCode{0};

}  // namespace

HINSTANCE LibraryInstance() { return g_instance; }
void SetLibraryInstance(HINSTANCE instance) { g_instance = instance; }
void SetLibraryLanguageCode(int32_t code) { g_languageCode.store(code); }

extern "C" {

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    // Windows sends the attach notice before LoadLibrary returns, so a host that loads the library
    // finds the handle set; the other reasons change nothing.
    if (reason == DLL_PROCESS_ATTACH) SetLibraryInstance(instance);
    return TRUE;
}

// Winsock may not be started from DllMain, so the host calls this before it uses sockets. The
// answer is WSAStartup's own error code, and each success needs one Netvane_Exit, because Winsock
// counts its startups.
int32_t NETVANE_API Netvane_Init(void) {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data);
}

int32_t NETVANE_API Netvane_Exit(void) { return WSACleanup() == 0 ? 0 : -1; }

HINSTANCE NETVANE_API Netvane_GetInstance(void) { return LibraryInstance(); }

void NETVANE_API Netvane_GetQuvoModuleName(char* text, int32_t capacity) {
    CopyBounded(text, kLibraryModuleName, capacity);
}

void NETVANE_API Netvane_SetQuvoLanguageCode(int32_t code) { SetLibraryLanguageCode(code); }

void NETVANE_API Netvane_SetDebugCallback(NETVANE_DEBUG_CALLBACK callback, uint32_t userValue) {
    SetDebugHook(callback, userValue);
}

void NETVANE_API Netvane_ParseUrl(const char* url, char* scheme, int32_t schemeCapacity, char* host,
                                  int32_t hostCapacity, char* path, int32_t pathCapacity,
                                  int32_t* port) {
    SplitUrl(url, scheme, schemeCapacity, host, hostCapacity, path, pathCapacity, port);
}

}  // extern "C"
