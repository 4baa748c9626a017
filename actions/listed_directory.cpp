#include "actions/listed_directory.h"

#include "engine/keywords.h"
#include "engine/object.h"
#include "engine/run_context.h"
#include "engine/time_units.h"
#include "foundation/clock.h"
#include "foundation/strings.h"
#include "foundation/text_span.h"
#include "foundation/walk_paths.h"

const LIST_ATTRIBUTE ListedDirectoriesList = {"DIRECTORIES", "DIR", "Name"};

int WALK_ATTRIBUTES::Get(int32_t id, char* buffer, int capacity) const {
    switch (id) {
    case WalkAttrYoungerThanDelta: IntToString(youngerThanDelta, buffer, capacity); return 0;
    case WalkAttrOlderThanDelta: IntToString(olderThanDelta, buffer, capacity); return 0;
    case WalkAttrSubDirs: IntToString(subDirs, buffer, capacity); return 0;
    case WalkAttrDeltaTime: IntToString(deltaTime, buffer, capacity); return 0;
    case WalkAttrDeltaUnit: TimeUnitName(deltaUnit, buffer, capacity); return 0;
    default: return AttributeUnknown;
    }
}

int WALK_ATTRIBUTES::Set(int32_t id, const char* text) {
    switch (id) {
    case WalkAttrYoungerThanDelta: youngerThanDelta = ToLong(text); return 0;
    case WalkAttrOlderThanDelta: olderThanDelta = ToLong(text); return 0;
    case WalkAttrSubDirs: subDirs = ToLong(text); return 0;
    case WalkAttrDeltaTime: deltaTime = ToLong(text); return 0;
    case WalkAttrDeltaUnit: deltaUnit = TimeUnitValue(text); return 0;
    default: return AttributeUnknown;
    }
}

bool TakeListedDirectory(OBJECT* object, const char* start, int length, int rowNumber, char* out) {
    CopySpanBounded(out, start, length, kListedPathCapacity);
    int result = 0;
    if (length > kListedPathCapacity - 1) {
        result = -3;
    } else if (object->CurrentRunContext() != nullptr) {
        result = ExpandPath(object, object->CurrentRunContext(), out, out, kListedPathCapacity);
    }
    if (result == -3) {
        object->ReportRun(3, "PathTooLong", object->CurrentRunContext(), out);
        return false;
    }
    // Other failures of the expansion have been reported where they arose.
    if (result != 0) return false;
    if (IsBlank(out)) {
        char number[16];
        IntToString(rowNumber, number, sizeof number);
        object->ReportRun(3, "DirectoryNameEmpty", object->CurrentRunContext(), number);
        return false;
    }
    return true;
}

bool JoinWalkPath(OBJECT* object, char* out, int capacity, const char* root, const char* subdir,
                  const char* name) {
    const bool hasSubdir = subdir != nullptr && subdir[0] != '\0';
    const bool hasName = name != nullptr && name[0] != '\0';
    // A separator goes in only together with its part: root "C:\a", no subdir and name "b.txt"
    // give "C:\a\b.txt" without a doubled backslash.
    const char* parts[5] = {root, hasSubdir ? "\\" : "", hasSubdir ? subdir : "", hasName ? "\\" : "",
                            hasName ? name : ""};
    if (JoinAllOrNothing(out, capacity, parts, 5)) return true;
    // This cut text serves the report alone.
    char shown[kListedPathCapacity];
    FormatBounded(shown, sizeof shown, "%s%s%s%s%s", parts[0], parts[1], parts[2], parts[3], parts[4]);
    object->ReportRun(3, "PathTooLong", object->CurrentRunContext(), shown);
    return false;
}

AGE_FILTER::AGE_FILTER(const WALK_ATTRIBUTES& attributes)
    : younger_(attributes.youngerThanDelta != 0), older_(attributes.olderThanDelta != 0) {
    // Read once, so that one filter measures its entries against the same instant however long the
    // walk takes. It is UTC, so the times given to Passes must be UTC too.
    GetUtcNow(&reference_);
    AddTimeUnits(&reference_, attributes.deltaUnit, -attributes.deltaTime);
}

bool AGE_FILTER::Passes(const DATE_TIME* modified) const {
    if (!younger_ && !older_) return true;
    // An entry written exactly at the reference time passes either test. With both flags set,
    // nothing else does.
    int order = CompareDateTimes(modified, &reference_);
    if (younger_ && order < 0) return false;
    if (older_ && order > 0) return false;
    return true;
}
