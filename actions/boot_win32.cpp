#include "actions/boot.h"

#include "foundation/restart.h"
#include "foundation/xml/xml_element.h"

int ACTION_BOOT::SaveToElement(XML_ELEMENT* element) {
    element->SetName("BOOT");
    return ACTION::SaveToElement(element);
}

// The restart's own begin report, after the engine's, marks in the log the
// moment the restart was asked for. A refused restart goes unnoticed.
void ACTION_BOOT::Execute(RUN_CONTEXT* context) {
    ACTION::Execute(context);
    ReportRun(1, "ExecBegin", context);
    RebootSystem();
}
