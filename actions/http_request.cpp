/*
 * Holds the settings of the HTTP request action and moves them between text, XML and memory.
 * Reading and setting ask the base class first and handle an attribute here only when it is
 * unknown there; saving adds this class's table after the base part. Execute hands the run to the
 * base class, and the worker uses the URL helper at the end to name a bad port.
 */
#include "actions/http_request.h"

#include <cstring>

#include "engine/keywords.h"
#include "engine/run_context.h"
#include "foundation/strings.h"
#include "foundation/xml/xml_element.h"

namespace {

const ATTRIBUTE_ENTRY kHttpRequestTable[] = {
    {"options", HttpAttrOptions, AttributeAsChild},
    {"timeout", HttpAttrTimeout, AttributeAsChild},
    {"url", HttpAttrUrl, AttributeAsChild},
};
constexpr int kHttpRequestTableCount = sizeof kHttpRequestTable / sizeof kHttpRequestTable[0];

}  // namespace

ACTION_HTTP_REQUEST::ACTION_HTTP_REQUEST(OBJECT_OWNER* owner) : THREADED_ACTION(owner) {
    SetRunsOneAtATime();
}

int ACTION_HTTP_REQUEST::GetAttributeText(int32_t id, char* buffer, int capacity) {
    int result = THREADED_ACTION::GetAttributeText(id, buffer, capacity);
    if (result != AttributeUnknown) return result;
    switch (id) {
    case HttpAttrUrl: CopyBounded(buffer, url_, capacity); return 0;
    case HttpAttrTimeout: CopyBounded(buffer, timeout_, capacity); return 0;
    case HttpAttrOptions: IntToString(options_, buffer, capacity); return 0;
    default: CopyBounded(buffer, "", capacity); return AttributeUnknown;
    }
}

int ACTION_HTTP_REQUEST::SetAttributeByName(const char* name, const char* text) {
    int result = THREADED_ACTION::SetAttributeByName(name, text);
    if (result != AttributeUnknown) return result;
    return SetAttributeFromTable(kHttpRequestTable, kHttpRequestTableCount, name, text);
}

int ACTION_HTTP_REQUEST::SetAttributeText(int32_t id, const char* text) {
    int result = THREADED_ACTION::SetAttributeText(id, text);
    if (result != AttributeUnknown) return result;
    switch (id) {
    case HttpAttrUrl: CopyBounded(url_, text, sizeof url_); return 0;
    case HttpAttrTimeout: CopyBounded(timeout_, text, sizeof timeout_); return 0;
    case HttpAttrOptions: options_ = ToLong(text); return 0;
    default: return AttributeUnknown;
    }
}

int ACTION_HTTP_REQUEST::SaveToElement(XML_ELEMENT* element) {
    element->SetName("HTTP-REQUEST");
    int result = THREADED_ACTION::SaveToElement(element);
    if (result < 0) return result;
    return SaveAttributeTable(element, kHttpRequestTable, kHttpRequestTableCount);
}

// Old variables are cleared before the base class takes over, so what it starts does not find
// them. A null context is passed on as it is.
void ACTION_HTTP_REQUEST::Execute(RUN_CONTEXT* context) {
    if (context != nullptr && ClearVarsFlag() != 0) context->ClearVariables();
    THREADED_ACTION::Execute(context);
}

// WriteOutputs sets these same six names, so a change here has to be made there too.
void ACTION_HTTP_REQUEST::ListOutputVariables(char* buffer, int capacity) {
    CopyBounded(buffer, "", capacity);
    AppendOutputVariable(buffer, capacity, "HttpContent", VarString);
    AppendOutputVariable(buffer, capacity, "HttpSize", VarLong);
    AppendOutputVariable(buffer, capacity, "HttpServer", VarString);
    AppendOutputVariable(buffer, capacity, "HttpProtocol", VarString);
    AppendOutputVariable(buffer, capacity, "HttpPort", VarLong);
    AppendOutputVariable(buffer, capacity, "HttpUrl", VarString);
}

// Gives the number after the first colon of the host part, range unchecked: h:70000/x yields
// 70000, which CheckInputs then reports as out of range. h/a:1 yields false, since the slash comes
// before the colon.
bool UrlPortText(const char* url, int32_t* port) {
    *port = 0;
    if (url == nullptr) return false;
    const char* scheme = strstr(url, "://");
    const char* slash = strchr(url, '/');
    const bool leads = scheme != nullptr && (slash == nullptr || scheme < slash);
    const char* rest = leads ? scheme + 3 : url;
    rest += strcspn(rest, ":/");
    if (*rest != ':') return false;
    *port = ToLong(rest + 1);
    return true;
}
