// Loads the built library as its callers do and uses it only by name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "netlib/netvane_types.h"

#include <winsock2.h>
#include <windows.h>

namespace {

// The full set of exported names. One test also compares their number with the library's export
// table, so adding or removing an export means changing this list.
const char* const kExports[] = {
    "Netvane_Init", "Netvane_Exit", "Netvane_GetVersion", "Netvane_GetInstance",
    "Netvane_GetQuvoModuleName", "Netvane_SetQuvoLanguageCode", "Netvane_SetDebugCallback",
    "Netvane_MessageBox", "Netvane_ParseUrl", "Netvane_OpenConnection",
    "Netvane_CloseConnection", "Netvane_GetLocalAddress", "Netvane_SendString",
    "Netvane_ReceiveLine", "Netvane_ReceiveBytes", "Netvane_SendFileBase64Encoded",
    "Netvane_ReceiveHttpHeader", "Netvane_HttpDateToSystemTime", "Netvane_HttpDateToFileTime",
    "Netvane_SetProxyConfig", "Netvane_GetProxyForUrl", "Netvane_HttpGetProxyAuthorization",
    "Netvane_SendMailViaSMTP", "Netvane_HttpGetRequest", "Netvane_HttpPostRequest"};

// Loads the library before each test and releases it afterwards, so a pointer obtained through Get
// must not be used beyond its test.
class Library : public ::testing::Test {
protected:
    void SetUp() override {
        module_ = LoadLibraryA("Netvane.dll");
        ASSERT_NE(module_, nullptr) << GetLastError();
    }
    void TearDown() override {
        // TearDown runs even when the assertion in SetUp has failed, and then there is no module
        // to release.
        if (module_ != nullptr) FreeLibrary(module_);
    }
    // F has to give the exact signature and calling convention, because the casts check neither. A
    // name that is not exported gives null.
    template <typename F>
    F Get(const char* name) {
        return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
    }
    HMODULE module_ = nullptr;
};

TEST_F(Library, ExportsEveryNameUndecorated) {
    for (const char* name : kExports) {
        EXPECT_NE(GetProcAddress(module_, name), nullptr) << name;
    }
    // The handle of a loaded module is the base address of its image, so the headers can be read
    // from memory, and the addresses in them are offsets from that base.
    auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(module_);
    auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(reinterpret_cast<const char*>(module_) +
                                                         dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    auto* table = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(
        reinterpret_cast<const char*>(module_) + dir.VirtualAddress);
    // The loop above finds missing names; comparing the count also finds names that the list does
    // not have.
    EXPECT_EQ(table->NumberOfNames, sizeof kExports / sizeof kExports[0]);
}

TEST_F(Library, IdentityAndVersion) {
    auto getVersion = Get<void(__cdecl*)(char*, int32_t)>("Netvane_GetVersion");
    char version[32];
    getVersion(version, sizeof version);
    EXPECT_STREQ(version, "1.3.0.0");
    // Four bytes take three characters and the NUL, so the version must be cut to fit and still be
    // terminated.
    char shortVersion[4];
    getVersion(shortVersion, sizeof shortVersion);
    EXPECT_STREQ(shortVersion, "1.3");

    auto getInstance = Get<HINSTANCE(__cdecl*)()>("Netvane_GetInstance");
    EXPECT_EQ(getInstance(), module_);
    auto getName = Get<void(__cdecl*)(char*, int32_t)>("Netvane_GetQuvoModuleName");
    char name[32];
    getName(name, sizeof name);
    EXPECT_STREQ(name, "NETVANEDLL");
    char cut[5];
    getName(cut, sizeof cut);
    EXPECT_STREQ(cut, "NETV");
}

TEST_F(Library, InitAndExitCountStarts) {
    auto init = Get<int32_t(__cdecl*)()>("Netvane_Init");
    auto exit = Get<int32_t(__cdecl*)()>("Netvane_Exit");
    EXPECT_EQ(init(), 0);
    EXPECT_EQ(exit(), 0);
    // The single start has already been given back, so a further exit is answered with -1.
    EXPECT_EQ(exit(), -1);
}

TEST_F(Library, ParseUrlThroughTheTable) {
    auto parse = Get<void(__cdecl*)(const char*, char*, int32_t, char*, int32_t, char*, int32_t,
                                    int32_t*)>("Netvane_ParseUrl");
    char scheme[16], host[16], path[16];
    int32_t port = 0;
    // The query stays part of the path, and the port in the URL is the one reported.
    parse("ftp://srv:8080/a/b?x=1", scheme, sizeof scheme, host, sizeof host, path, sizeof path,
          &port);
    EXPECT_STREQ(scheme, "ftp");
    EXPECT_STREQ(host, "srv");
    EXPECT_STREQ(path, "/a/b?x=1");
    EXPECT_EQ(port, 8080);
}

std::vector<std::string> g_texts;

// Joins the text and the user value so that one comparison checks both. The function must have the
// callback type's calling convention, since on 32-bit x86 caller and callee would otherwise
// disagree on who removes the arguments from the stack.
void NETVANE_STDCALL Collect(const char* text, uint32_t value) {
    g_texts.push_back(std::string(text) + "|" + std::to_string(value));
}

TEST_F(Library, DebugHookIsCalledInTheStandardConvention) {
    auto setHook = Get<void(__cdecl*)(NETVANE_DEBUG_CALLBACK, uint32_t)>("Netvane_SetDebugCallback");
    auto get = Get<int32_t(__cdecl*)(const char*, int32_t, const char*, const char*, int32_t,
                                     NETVANE_HTTP_HEADER*, char*, int32_t, int32_t)>(
        "Netvane_HttpGetRequest");
    WSADATA data;
    // Needed before the test's own socket call, which comes ahead of any request to the library.
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
    // A port nobody listens on: the request ends after its first texts.
    SOCKET probe = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    // The zeroed port makes bind choose a free one, which getsockname reads back. Closing the
    // socket then leaves a port number that was just free.
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    int size = sizeof address;
    getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size);
    closesocket(probe);
    const int port = ntohs(address.sin_port);

    g_texts.clear();
    setHook(Collect, 42);
    NETVANE_HTTP_HEADER header;
    char body[8];
    EXPECT_EQ(get("127.0.0.1", port, "/d", nullptr, 1, &header, body, sizeof body, 8),
              WSAECONNREFUSED);
    // The same request is repeated without a hook and must add nothing, which the count of 2 below
    // confirms.
    setHook(nullptr, 0);
    get("127.0.0.1", port, "/quiet", nullptr, 1, &header, body, sizeof body, 8);
    WSACleanup();
    // Ends the test on a wrong count, before the two elements are indexed.
    ASSERT_EQ(g_texts.size(), 2u);
    EXPECT_EQ(g_texts[0], "GET request: /d|42");
    EXPECT_EQ(g_texts[1], "Connecting to 127.0.0.1:" + std::to_string(port) + "|42");
}

}  // namespace
