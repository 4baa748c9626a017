// POPUP: shows a message box on the interactive desktop from a worker
// thread, waits without time limit for a button and hands its name to the
// run. Kill closes the box at once and does not wait for it to go.
#pragma once

#include <cstdint>

#include "actions/popup_box.h"
#include "actions/threaded_action.h"

enum POPUP_ATTRIBUTE_ID {
    PopupAttrButtons = 400,
    PopupAttrIconType = 401,
    PopupAttrText = 402,
    PopupAttrTitle = 403,
};

// The name that the run receives for a pressed button flag; "OK" for any
// value that is no single button.
const char* PopupButtonName(int32_t pressed);

class ACTION_POPUP : public THREADED_ACTION {
public:
    explicit ACTION_POPUP(OBJECT_OWNER* owner);
    ~ACTION_POPUP() override;

    int GetAttributeText(int32_t id, char* buffer, int capacity) override;
    int SetAttributeByName(const char* name, const char* text) override;
    int SetAttributeText(int32_t id, const char* text) override;
    int SaveToElement(XML_ELEMENT* element) override;
    void Execute(RUN_CONTEXT* context) override;
    void Kill() override;
    void ListOutputVariables(char* buffer, int capacity) override;

protected:
    int RunWorker() override;

private:
    void ExpandText(const char* text, char* buffer, int capacity);

    int32_t buttons_ = 1;   // ok
    int32_t iconType_ = 1;  // error
    char* text_ = nullptr;
    char* title_ = nullptr;
    // The box of the current or last run, shared with its worker.
    POPUP_BOX* box_ = nullptr;
};
