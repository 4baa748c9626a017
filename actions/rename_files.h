// RENAME-FILES: gives files in listed directories new names made from
// wildcard pattern pairs; the part of a name that the "*" span of the old
// pattern covers goes into the new pattern. The worker collects every file
// with its new path first, then renames in collection order, so that a file
// renamed by this run is not taken up again by it.
#pragma once

#include <cstdint>

#include "actions/listed_directory.h"
#include "actions/threaded_action.h"

extern const LIST_ATTRIBUTE RenamePatternsList;

class ACTION_RENAME_FILES : public THREADED_ACTION {
public:
    explicit ACTION_RENAME_FILES(OBJECT_OWNER* owner);
    ~ACTION_RENAME_FILES() override;

    int GetAttributeText(int32_t id, char* buffer, int capacity) override;
    int SetAttributeByName(const char* name, const char* text) override;
    int SetAttributeText(int32_t id, const char* text) override;
    int LoadFromElement(XML_ELEMENT* element) override;
    int SaveToElement(XML_ELEMENT* element) override;
    // Ends a running worker; unlike the other threaded actions, no report.
    void Kill() override;
    void ListOutputVariables(char* buffer, int capacity) override;

protected:
    int RunWorker() override;

private:
    friend class RENAME_FILES_RUN;

    WALK_ATTRIBUTES walk_;
    char* directories_ = nullptr;
    char* patterns_ = nullptr;
};
