/*
 * Loads a message from the resources, translates it, takes its leading mark off to choose buttons
 * and icon, fills in the inserts and shows the box.
 */
#include "foundation/strings.h"
#include "korvel32/korvel32.h"
#include "korvel32/message_text.h"

namespace {

UINT BoxTypeOf(MESSAGE_KIND kind) {
    switch (kind) {
    case MessageError: return MB_OK | MB_ICONERROR;
    case MessageQuestion: return MB_YESNO | MB_ICONQUESTION;
    case MessageInfo: return MB_OK | MB_ICONINFORMATION;
    case MessageWarning: return MB_OK | MB_ICONWARNING;
    default: return MB_OK;
    }
}

}  // namespace

extern "C" {

int Korvel_Message_Box(const KORVEL_MESSAGE_BOX* block) {
    if (block == nullptr) return 0;
    char raw[2000];
    if (LoadStringA(block->instance, static_cast<UINT>(block->stringId), raw, sizeof raw) <= 0) return 0;
    // Translation comes before the split and the inserts, so the table is asked for the text as
    // the resource has it, with mark and "%s".
    Quvo_TranslateString(block->module, 0, raw, sizeof raw);
    const char* body = nullptr;
    const UINT type = BoxTypeOf(SplitMessageMark(raw, &body));
    char text[2000];
    FillStringInserts(body, block->insert, 3, text, sizeof text);
    HWND owner = block->ownActiveWindow == 1 ? GetActiveWindow() : nullptr;
    char caption[200] = "";
    if (owner != nullptr) GetWindowTextA(owner, caption, sizeof caption);
    // Without an owner, or with an untitled one, the module name is the caption.
    if (caption[0] == '\0') CopyBounded(caption, block->module, sizeof caption);
    return MessageBoxA(owner, text, caption, type);
}

}  // extern "C"
