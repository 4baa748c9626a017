// The worker of HTTP-REQUEST: one GET per run through the network library,
// with the redirections it is told to follow.
#include <winsock2.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "actions/http_request.h"
#include "engine/alloc_report.h"
#include "engine/run_context.h"
#include "engine/split_url.h"
#include "foundation/strings.h"
#include "foundation/system_info.h"
#include "netlib/netvane.h"

namespace {

constexpr int kProtocolCapacity = 20;
constexpr int kHostCapacity = 100;
constexpr int kErrorTextCapacity = 1000;
constexpr int kNumberCapacity = 16;
// CheckInputs repeats these limits as literal text in its reports, so the numbers and the texts
// have to change together.
constexpr int32_t kMaxPort = 9999;
constexpr int32_t kMinTimeout = 1;
constexpr int32_t kMaxTimeout = 100;

struct FREE_BLOCK {
    void operator()(char* p) const { free(p); }
};

}  // namespace

class HTTP_REQUEST_RUN {
public:
    HTTP_REQUEST_RUN(ACTION_HTTP_REQUEST* action, WORKER_TIE* tie)
        : action_(action), context_(action->CurrentRunContext()), tie_(tie) {}
    void Perform();
    // The stop let go of the worker during a request: the object and the
    // context are no longer the run's to touch.
    bool LetGo() const { return letGo_; }

private:
    void Report(const char* key, const char* i1 = nullptr, const char* i2 = nullptr,
                const char* i3 = nullptr) {
        if (!action_->StopRequested()) action_->ReportRun(3, key, context_, i1, i2, i3);
    }
    bool CheckInputs();
    bool FollowRedirection(const NETVANE_HTTP_HEADER& header);
    void ReportLibraryAnswer(int32_t code);
    bool CheckBodyWhole(const char* body);
    void WriteOutputs(const char* body);

    ACTION_HTTP_REQUEST* action_;
    RUN_CONTEXT* context_;
    WORKER_TIE* tie_;
    bool letGo_ = false;
    char url_[kHttpUrlCapacity] = "";
    char protocol_[kProtocolCapacity] = "";
    char host_[kHostCapacity] = "";
    int32_t port_ = 0;
    char path_[kHttpUrlCapacity] = "";
    char timeoutText_[kHttpTimeoutCapacity] = "";
    int32_t timeout_ = 0;
    NETVANE_HTTP_HEADER header_ = {};
    // Whether protocol and host hold outside text: from the expanded URL,
    // or from a server's redirection.
    VALUE_ORIGIN targetOrigin_ = OriginTaskPool;
};

int ACTION_HTTP_REQUEST::RunWorker() {
    if (!StopRequested()) ReportRun(4, "ThreadBegin", CurrentRunContext());
    WSADATA data;
    const bool started = WSAStartup(MAKEWORD(2, 2), &data) == 0;
    std::unique_ptr<HTTP_REQUEST_RUN> run(new (std::nothrow) HTTP_REQUEST_RUN(this, WorkerTie()));
    if (run) {
        run->Perform();
    } else {
        ReportAllocFailure();
    }
    const bool letGo = run && run->LetGo();
    run.reset();
    if (started) WSACleanup();
    if (letGo) return kWorkerLetGo;
    if (!StopRequested()) ReportRun(4, "ThreadEnd", CurrentRunContext());
    return PollEnd;
}

bool HTTP_REQUEST_RUN::CheckInputs() {
    if (context_ == nullptr || context_->ExpandVariablesInto(action_->url_, url_, sizeof url_, &targetOrigin_) != 0)
        CopyBounded(url_, context_ == nullptr ? action_->url_ : "", sizeof url_);
    char number[kNumberCapacity];
    if (SplitUrl(url_, protocol_, sizeof protocol_, host_, sizeof host_, &port_, path_,
                 sizeof path_) != 0) {
        // The splitter refuses a port outside its range, which is a bad
        // port all the same.
        int32_t port = 0;
        if (UrlPortText(url_, &port) && (port < 1 || port > kMaxPort)) {
            IntToString(port, number, sizeof number);
            Report("BadHttpPort", number, "1", "9999");
            return false;
        }
    }
    if (IsBlank(host_)) {
        Report("NeedServer");
        return false;
    }
    if (port_ < 1 || port_ > kMaxPort) {
        IntToString(port_, number, sizeof number);
        Report("BadHttpPort", number, "1", "9999");
        return false;
    }
    if (context_ == nullptr ||
        context_->ExpandVariablesInto(action_->timeout_, timeoutText_, sizeof timeoutText_) != 0)
        CopyBounded(timeoutText_, context_ == nullptr ? action_->timeout_ : "", sizeof timeoutText_);
    timeout_ = ToLong(timeoutText_);
    if (timeout_ < kMinTimeout || timeout_ > kMaxTimeout) {
        Report("BadHttpTimeout", timeoutText_, "1", "100");
        return false;
    }
    return true;
}

// The new target of a 302; false when the Location names none that can be
// requested.
bool HTTP_REQUEST_RUN::FollowRedirection(const NETVANE_HTTP_HEADER& header) {
    const char* location = header.Location;
    if (strstr(location, "://") != nullptr) {
        targetOrigin_ = OriginOutside;
        return SplitUrl(location, protocol_, sizeof protocol_, host_, sizeof host_, &port_, path_,
                        sizeof path_) == 0 &&
               !IsBlank(host_);
    }
    if (location[0] == '/') {
        CopyBounded(path_, location, sizeof path_);
    } else {
        AppendBounded(path_, location, sizeof path_);
    }
    return true;
}

void HTTP_REQUEST_RUN::ReportLibraryAnswer(int32_t code) {
    char text[kErrorTextCapacity];
    // Falls back to the bare number when the system has no text for the code.
    if (GetSystemErrorText(static_cast<uint32_t>(code), text, sizeof text) == 0 || IsBlank(text)) {
        IntToString(code, text, sizeof text);
    }
    // System messages commonly end in a line break, and the text serves as the report's key, so
    // trailing blanks and control characters are stripped.
    TrimRightRange(text, 1, 32);
    Report(text);
}

// A body shorter than announced (the origin closed or went quiet in the
// middle) is only a piece of the resource; a body cut by the buffer is the
// documented limit, not a fault.
bool HTTP_REQUEST_RUN::CheckBodyWhole(const char* body) {
    const int32_t announced = header_.ContentLength;
    if (announced <= 0) return true;
    const int32_t expected = Clamp(announced, 0, kHttpBodyCapacity - 1);
    const int32_t received = static_cast<int32_t>(strlen(body));
    if (received >= expected) return true;
    char receivedText[kNumberCapacity];
    char announcedText[kNumberCapacity];
    IntToString(received, receivedText, sizeof receivedText);
    IntToString(announced, announcedText, sizeof announcedText);
    Report("HttpBodyCut", receivedText, announcedText);
    return false;
}

void HTTP_REQUEST_RUN::WriteOutputs(const char* body) {
    const char* q = action_->Qualifier();
    context_->SetOutputText(q, "HttpContent", body, OriginOutside);
    context_->SetOutputLong(q, "HttpSize", static_cast<int32_t>(strlen(body)));
    context_->SetOutputText(q, "HttpUrl", action_->url_);
    context_->SetOutputText(q, "HttpProtocol", protocol_, targetOrigin_);
    context_->SetOutputText(q, "HttpServer", host_, targetOrigin_);
    context_->SetOutputLong(q, "HttpPort", port_);
}

void HTTP_REQUEST_RUN::Perform() {
    if (context_ != nullptr && action_->ClearVarsFlag() != 0) context_->ClearVariables();
    if (context_ != nullptr) context_->SetResultCode(ResultError);
    if (!CheckInputs()) return;
    std::unique_ptr<char, FREE_BLOCK> body(AllocTextBuffer(kHttpBodyCapacity));
    if (!body) return;
    for (int redirections = 0;; ++redirections) {
        if (action_->StopRequested()) return;
        // No stop reaches into the network library: the request uses only
        // what this run holds, and the worker may be let go meanwhile.
        tie_->StepOut();
        int32_t code = Netvane_HttpGetRequest(host_, port_, path_, nullptr, timeout_, &header_,
                                              body.get(), kHttpBodyCapacity,
                                              NETVANE_BODY_TO_BUFFER);
        if (!tie_->StepIn()) {
            letGo_ = true;
            return;
        }
        if (action_->StopRequested()) return;
        if (code != 0) {
            ReportLibraryAnswer(code);
            return;
        }
        if (header_.Status == 200 || header_.Status == 201) {
            if (context_ == nullptr) return;
            // The outputs still show what came, with the result saying it
            // is not all.
            if (CheckBodyWhole(body.get())) context_->SetResultCode(ResultOk);
            if (action_->CreateVarsFlag() != 0) WriteOutputs(body.get());
            return;
        }
        if (header_.Status == 0 && IsBlank(header_.StatusLine)) {
            char seconds[kNumberCapacity];
            IntToString(timeout_, seconds, sizeof seconds);
            Report("HttpNoAnswer", host_, seconds);
            return;
        }
        if (header_.Status != 302 || redirections >= kHttpRedirectLimit ||
            !FollowRedirection(header_)) {
            Report(header_.StatusLine);
            return;
        }
    }
}
