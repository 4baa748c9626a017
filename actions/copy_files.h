// COPY-FILES: copies files from source to destination directories on a
// worker thread. The worker first collects every candidate of every
// directory pair, filtered by name patterns, by age against a reference time
// and by a rule on the destination file, then copies them in collection
// order with retries and writes a protocol file of what it did.
#pragma once

#include <cstdint>

#include "actions/action.h"
#include "actions/threaded_action.h"

enum COPY_FILES_ATTRIBUTE_ID {
    CopyAttrNewerThanDest = 200,
    CopyAttrDestExistsNot = 201,
    CopyAttrYoungerThanDelta = 202,
    CopyAttrOlderThanDelta = 203,
    CopyAttrSubDirs = 204,
    CopyAttrDeltaTime = 205,
    CopyAttrDeltaUnit = 206,
    CopyAttrEmptyDirs = 209,
};

extern const LIST_ATTRIBUTE CopyDirectoriesList;
extern const LIST_ATTRIBUTE CopyIncludesList;
extern const LIST_ATTRIBUTE CopyExcludesList;

class ACTION_COPY_FILES : public THREADED_ACTION {
public:
    explicit ACTION_COPY_FILES(OBJECT_OWNER* owner) : THREADED_ACTION(owner) {}
    ~ACTION_COPY_FILES() override;

    int GetAttributeText(int32_t id, char* buffer, int capacity) override;
    int SetAttributeByName(const char* name, const char* text) override;
    int SetAttributeText(int32_t id, const char* text) override;
    int LoadFromElement(XML_ELEMENT* element) override;
    int SaveToElement(XML_ELEMENT* element) override;
    void ListOutputVariables(char* buffer, int capacity) override;

protected:
    int RunWorker() override;

private:
    friend class COPY_FILES_RUN;

    int32_t newerThanDest_ = 1;
    int32_t destExistsNot_ = 0;
    int32_t youngerThanDelta_ = 0;
    int32_t olderThanDelta_ = 0;
    int32_t subDirs_ = 1;
    int32_t deltaTime_ = 10;
    int32_t deltaUnit_ = 4;  // days
    int32_t emptyDirs_ = 1;  // kept and saved; a copy never reproduces empty directories
    char* directories_ = nullptr;
    char* includes_ = nullptr;
    char* excludes_ = nullptr;
};

// The pause between two attempts at one file (1000 ms); tests shorten it so
// that retries cost no time, or lengthen it. A negative value restores it.
void SetCopyRetryPauseForTesting(int32_t milliseconds);
