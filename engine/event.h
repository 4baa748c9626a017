// The family of objects that start runs: they answer CheckEvent once per tick
// and take no links themselves. The fire count is what both events share.
#pragma once

#include <cstdint>

#include "engine/object.h"

class EVENT : public OBJECT {
public:
    explicit EVENT(OBJECT_OWNER* owner) : OBJECT(owner) {}

    int AcceptsLinks() override;
    int Reset() override;
    // The engine reports an event's ExecBegin and ExecEnd at level 4.
    int ReportFlags() override;

    int32_t FireCount() const { return fireCount_; }

protected:
    int32_t CountFiring() { return ++fireCount_; }

private:
    int32_t fireCount_ = 0;
};
