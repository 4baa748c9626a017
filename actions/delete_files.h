// DELETE-FILES: deletes files in listed directories, filtered by name
// patterns and age, and removes directories that have become empty. The
// worker collects every candidate first, each directory after its contents
// and each listed directory after everything below it, then deletes in that
// order, so that a directory's turn comes when its contents are gone.
#pragma once

#include <cstdint>

#include "actions/listed_directory.h"
#include "actions/threaded_action.h"

enum DELETE_FILES_ATTRIBUTE_ID {
    DeleteAttrDeleteEmptyDirs = 207,
    DeleteAttrDeleteEmptySubDirs = 208,
};

extern const LIST_ATTRIBUTE DeleteIncludesList;
extern const LIST_ATTRIBUTE DeleteExcludesList;

class ACTION_DELETE_FILES : public THREADED_ACTION {
public:
    explicit ACTION_DELETE_FILES(OBJECT_OWNER* owner);
    ~ACTION_DELETE_FILES() override;

    int GetAttributeText(int32_t id, char* buffer, int capacity) override;
    int SetAttributeByName(const char* name, const char* text) override;
    int SetAttributeText(int32_t id, const char* text) override;
    int LoadFromElement(XML_ELEMENT* element) override;
    int SaveToElement(XML_ELEMENT* element) override;
    void ListOutputVariables(char* buffer, int capacity) override;

protected:
    int RunWorker() override;

private:
    friend class DELETE_FILES_RUN;

    WALK_ATTRIBUTES walk_;
    int32_t deleteEmptyDirs_ = 1;
    int32_t deleteEmptySubDirs_ = 1;
    char* directories_ = nullptr;
    char* includes_ = nullptr;
    char* excludes_ = nullptr;
};
