#include "actions/popup.h"

#include <windows.h>

#include "engine/run_context.h"
#include "foundation/popup.h"
#include "foundation/strings.h"

namespace {

constexpr int kTextCapacity = 5000;
constexpr int kTitleCapacity = 200;

}  // namespace

void ACTION_POPUP::Execute(RUN_CONTEXT* context) {
    // A worker that was let go may still hold the last run's box.
    if (box_ != nullptr) box_->Release();
    box_ = POPUP_BOX::Create();
    THREADED_ACTION::Execute(context);
}

// A box shown by a worker ended by force would stay on the screen, and a
// box that closes can take seconds on some desktops: so Kill answers the box
// and lets the worker go, and a stop with any number of boxes up does not
// wait for them. No answer is stored.
void ACTION_POPUP::Kill() {
    if (box_ == nullptr || !box_->Take()) {
        THREADED_ACTION::Kill();
        return;
    }
    ReportRun(4, "ThreadKilled", CurrentRunContext());
    CloseBoxOfThread(box_->Thread());
    LetWorkerGo();
}

// A message text is shown, not used as a name: one too long is shown cut.
void ACTION_POPUP::ExpandText(const char* text, char* buffer, int capacity) {
    CopyBounded(buffer, "", capacity);
    if (text == nullptr) return;
    RUN_CONTEXT* context = CurrentRunContext();
    if (context == nullptr) {
        CopyBounded(buffer, text, capacity);
        return;
    }
    char* expanded = context->ExpandVariables(text);
    if (expanded == nullptr) return;
    CopyBounded(buffer, expanded, capacity);
    ReleaseString(expanded);
}

int ACTION_POPUP::RunWorker() {
    ReportRun(4, "ThreadBegin", CurrentRunContext());
    char text[kTextCapacity];
    char title[kTitleCapacity];
    ExpandText(text_, text, sizeof text);
    ExpandText(title_, title, sizeof title);
    const int icon = iconType_;
    const int buttons = buttons_;

    int pressed = 0;
    POPUP_BOX_REF box(box_);
    if (box.get() != nullptr) {
        MSG message;
        PeekMessageA(&message, nullptr, WM_USER, WM_USER, PM_NOREMOVE);  // makes the queue Kill posts to
        if (!box.get()->Enter(GetCurrentThreadId())) return PollEnd;
        // From here until the answer counts the object may be gone: only
        // what is on this thread's stack is used.
        pressed = ShowPopup(icon, buttons, title, text);
        if (!box.get()->Answer()) return kWorkerLetGo;
    }
    if (StopRequested()) return PollEnd;

    RUN_CONTEXT* context = CurrentRunContext();
    // A box that could not be shown was answered by nobody.
    if (pressed == 0) ReportRun(3, "PopupShowFailed", context);
    if (StoreRunResult(context, pressed != 0 ? ResultOk : ResultError))
        context->SetOutputText(Qualifier(), "Button", pressed != 0 ? PopupButtonName(pressed) : "");
    ReportRun(4, "ThreadEnd", context);
    return PollEnd;
}
