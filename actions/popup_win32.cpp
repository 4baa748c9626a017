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
    closing_.store(false);
    THREADED_ACTION::Execute(context);
}

// A worker ended by force leaves its box on the screen, so the box is asked
// to close first: a modal loop ends on a quit message. Either the worker
// sees the request before it shows a box, or its queue holds the quit by
// the time the box reads it.
void ACTION_POPUP::Kill() {
    closing_.store(true);
    const uint32_t thread = boxThread_.load();
    if (thread != 0) PostThreadMessageA(thread, WM_QUIT, 0, 0);
    THREADED_ACTION::Kill();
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

    MSG message;
    PeekMessageA(&message, nullptr, WM_USER, WM_USER, PM_NOREMOVE);  // makes the queue
    boxThread_.store(GetCurrentThreadId());
    int pressed = 0;
    if (!closing_.load()) pressed = ShowPopup(iconType_, buttons_, title, text);
    boxThread_.store(0);
    if (closing_.load() || StopRequested()) return PollEnd;

    RUN_CONTEXT* context = CurrentRunContext();
    // A box that could not be shown was answered by nobody.
    if (pressed == 0) ReportRun(3, "PopupShowFailed", context);
    if (StoreRunResult(context, pressed != 0 ? ResultOk : ResultError))
        context->SetOutputText(Qualifier(), "Button", pressed != 0 ? PopupButtonName(pressed) : "");
    ReportRun(4, "ThreadEnd", context);
    return PollEnd;
}
