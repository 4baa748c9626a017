// HTTP-REQUEST: fetches one URL with an HTTP/1.0 GET through the network
// library on a worker thread, follows redirections, and puts the body and
// the parts of the URL into output variables.
#pragma once

#include <cstdint>

#include "actions/action.h"
#include "actions/threaded_action.h"

enum HTTP_REQUEST_ATTRIBUTE_ID {
    HttpAttrUrl = 530,
    HttpAttrTimeout = 531,
    HttpAttrOptions = 532,
};

constexpr int kHttpUrlCapacity = 2000;
constexpr int kHttpTimeoutCapacity = 100;
// The body buffer of one request; a longer body is cut one byte short of it.
constexpr int32_t kHttpBodyCapacity = 10000000;
// Redirections followed in one run before a 302 counts as a failure.
constexpr int kHttpRedirectLimit = 10;

class ACTION_HTTP_REQUEST : public THREADED_ACTION {
public:
    explicit ACTION_HTTP_REQUEST(OBJECT_OWNER* owner);

    int GetAttributeText(int32_t id, char* buffer, int capacity) override;
    int SetAttributeByName(const char* name, const char* text) override;
    int SetAttributeText(int32_t id, const char* text) override;
    int SaveToElement(XML_ELEMENT* element) override;
    void Execute(RUN_CONTEXT* context) override;
    void ListOutputVariables(char* buffer, int capacity) override;

protected:
    int RunWorker() override;

private:
    friend class HTTP_REQUEST_RUN;

    char url_[kHttpUrlCapacity] = "";
    char timeout_[kHttpTimeoutCapacity] = "10";
    int32_t options_ = 0;
};

// The port that a URL names after its host, as a number (letters give 0);
// false when it names none. The failure report of a URL whose port the
// splitter refuses needs it.
bool UrlPortText(const char* url, int32_t* port);
