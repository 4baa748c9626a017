// SERVICE-CONTROL: starts or stops another Windows service and waits, up to
// a time-out, for it to arrive in the running or stopped state, or reads
// its current state; the state reached or read goes to the run by name.
#pragma once

#include <cstdint>

#include "actions/threaded_action.h"

enum SERVICE_CONTROL_ATTRIBUTE_ID {
    ServiceAttrServiceName = 650,
    ServiceAttrDisplayName = 651,
    ServiceAttrMode = 652,
    ServiceAttrTimeoutTime = 653,
    ServiceAttrTimeoutUnit = 654,
};

enum SERVICE_CONTROL_MODE { ServiceModeStart = 1, ServiceModeStop = 2, ServiceModeStatus = 3 };

// The name of a Windows service state (1 Stopped .. 7 Paused); "Unknown"
// for any other value.
const char* ServiceStateName(int32_t state);

// The time-out of count units in milliseconds. Weeks and longer units wait
// one week whatever the count, an unknown unit one second. A product below
// 0 waits not at all and one beyond the wait's 32 bits as long as they allow.
uint32_t ServiceTimeoutMs(int32_t count, int32_t unit);

class ACTION_SERVICE_CONTROL : public THREADED_ACTION {
public:
    explicit ACTION_SERVICE_CONTROL(OBJECT_OWNER* owner);
    ~ACTION_SERVICE_CONTROL() override;

    int GetAttributeText(int32_t id, char* buffer, int capacity) override;
    int SetAttributeByName(const char* name, const char* text) override;
    int SetAttributeText(int32_t id, const char* text) override;
    int SaveToElement(XML_ELEMENT* element) override;
    void ListOutputVariables(char* buffer, int capacity) override;

protected:
    int RunWorker() override;

private:
    int32_t ApplyMode(int32_t* state);

    char* serviceName_ = nullptr;
    char* displayName_ = nullptr;
    int32_t mode_ = ServiceModeStatus;
    int32_t timeoutTime_ = 10;
    int32_t timeoutUnit_ = 1;  // seconds
};
