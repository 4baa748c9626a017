// What the mail tests share: the dialogue trace and the service messages
// recorded while a test runs, and the scripted peer's steps in short form.
#pragma once

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "actions/mail_socket.h"
#include "engine/pool_test_support.h"
#include "engine/run_context.h"
#include "engine/run_lineage.h"
#include "netlib/loopback_peer_win32.h"

namespace mailtest {

using PEER = LOOPBACK_PEER;

class TRACE_LOG {
public:
    TRACE_LOG() {
        Text().clear();
        SetMailTraceForTesting(&TRACE_LOG::Add);
    }
    ~TRACE_LOG() { SetMailTraceForTesting(nullptr); }
    std::string text() {
        std::lock_guard<std::mutex> lock(Mutex());
        return Text();
    }

private:
    static std::mutex& Mutex() {
        static std::mutex mutex;
        return mutex;
    }
    static std::string& Text() {
        static std::string text;
        return text;
    }
    static void Add(const char* line) {
        std::lock_guard<std::mutex> lock(Mutex());
        Text() += line;
    }
};

// The keys of the service messages recorded so far.
inline std::vector<std::string> MessageKeys(const pooltest::ReportLog& log) {
    std::vector<std::string> keys;
    for (const pooltest::REPORT& r : log.All())
        if (r.section == "MESSAGES") keys.push_back(r.key);
    return keys;
}

// A variable's whole text, however long ("" when it is not there).
inline std::string WholeText(RUN_CONTEXT* context, const char* name) {
    VARIABLE* v = context->FindVariable(name);
    if (v == nullptr || v->Value() == nullptr) return "";
    const char* value = reinterpret_cast<const char*>(v->Value());
    return std::string(value, strnlen(value, static_cast<size_t>(v->Length())));
}

// The next answer of Poll other than PollBusy (bounded, so that a broken
// worker ends the test instead of hanging it).
// Stands in for the run queue: a record's hold on its object's lineage is
// given back once the record is taken, as its links would be followed then.
inline int PollPastBusy(OBJECT* object) {
    int state = object->Poll();
    for (int i = 0; state == PollBusy && i < 60000; ++i) {
        Sleep(1);
        state = object->Poll();
    }
    if (state == PollMulti && object->RecordLineage() != nullptr) object->RecordLineage()->Release();
    // An end with no links to follow: the hold comes back at once.
    if (state == PollEnd) {
        RUN_LINEAGE* end = object->EndLineage();
        if (end != nullptr) end->Release();
    }
    return state;
}

inline PEER::STEP Say(const std::string& line) { return PEER::Send(line); }
inline PEER::STEP Hear() { return PEER::ReadLine(); }

}  // namespace mailtest
