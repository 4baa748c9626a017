/*
 * Ends a run by answering PollStop to each Poll and by emptying the context on Execute.
 */
#include "engine/flowctl_stop.h"

#include "engine/run_context.h"
#include "foundation/xml/xml_element.h"

int FLOWCTL_STOP::SaveToElement(XML_ELEMENT* element) {
    element->SetName("STOP");
    return FLOWCTL::SaveToElement(element);
}

void FLOWCTL_STOP::Execute(RUN_CONTEXT* context) {
    FLOWCTL::Execute(context);
    if (context == nullptr) return;
    context->ClearVariables();
    // Set after the base's Execute, so ResultNone is what remains.
    context->SetResultCode(ResultNone);
}

int FLOWCTL_STOP::Poll() {
    return PollStop;
}
