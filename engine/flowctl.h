// The family of objects that steer a run without work of their own; their
// ExecBegin and ExecEnd are detail, not milestones of the run.
#pragma once

#include "engine/object.h"

class FLOWCTL : public OBJECT {
public:
    explicit FLOWCTL(OBJECT_OWNER* owner) : OBJECT(owner) {}

    int ReportFlags() override { return 0; }
};
