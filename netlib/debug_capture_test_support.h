// Collects the library's debug texts during one test.
#pragma once

#include <string>
#include <vector>

#include "netlib/debug_log.h"

// Holds the process-wide hook for its lifetime. Captures must not overlap: a second one clears the
// shared texts, and the first to be destroyed removes the hook for both.
class DEBUG_CAPTURE {
public:
    DEBUG_CAPTURE() {
        Texts().clear();
        SetDebugHook(&DEBUG_CAPTURE::Receive, 0);
    }
    ~DEBUG_CAPTURE() { SetDebugHook(nullptr, 0); }
    const std::vector<std::string>& texts() const { return Texts(); }
    std::string joined() const {
        std::string all;
        for (const std::string& t : Texts()) all += t + "\n";
        return all;
    }

private:
    // Static because the hook is a plain function without an object to store into.
    static std::vector<std::string>& Texts() {
        static std::vector<std::string> texts;
        return texts;
    }
    static void NETVANE_STDCALL Receive(const char* text, uint32_t) { Texts().push_back(text); }
};
