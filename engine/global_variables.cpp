/*
 * Fills the Sys. and Env. lists from functions handed in by the caller. Clock rows are appended
 * with a type, an id and a width but no value, while the static entries and the environment go
 * through AppendText as text. Nothing is cleared first, so a second call would append the same
 * names again. A variable that cannot be created ends its fill and leaves the earlier ones in the
 * list.
 */
#include "engine/global_variables.h"

#include "engine/process_wide_lists.h"
#include "engine/variable.h"
#include "foundation/strings.h"

namespace {

constexpr int kSourceCapacity = 500;
constexpr int kEnvironmentNamesCapacity = 5000;
constexpr int kEnvironmentNameCapacity = 200;
constexpr int kEnvironmentValueCapacity = 1000;

struct CLOCK_VARIABLE {
    const char* name;
    int32_t type;
    int32_t width;
};

// In system id order: the id of a row is its position plus one.
const CLOCK_VARIABLE kClockVariables[] = {
    {"Sys.Date.Day", VarLong, 2},       {"Sys.Date.Month", VarLong, 2},
    {"Sys.Date.Year", VarLong, 4},      {"Sys.Time.Hour", VarLong, 2},
    {"Sys.Time.Minute", VarLong, 2},    {"Sys.Time.Second", VarLong, 2},
    {"Sys.Date.YYYYMMDD", VarString, 10}, {"Sys.Date.HHMMSS", VarString, 8},
    {"Sys.Tomorrow.Day", VarLong, 2},   {"Sys.Tomorrow.Month", VarLong, 2},
    {"Sys.Tomorrow.Year", VarLong, 4},
};

// false when the record could not be had, which ends the fill.
bool AppendText(RUN_CONTEXT& list, const char* name, const char* text) {
    VARIABLE* variable = VARIABLE::Create(name);
    if (variable == nullptr) return false;
    list.AppendVariable(variable);
    variable->SetTextValue(text);
    return true;
}

void ReadOem(const GLOBAL_VARIABLE_SOURCES& sources, const char* key, char* out, int capacity) {
    // Emptied first, so a missing source gives "" and not the text of the previous key.
    CopyBounded(out, "", capacity);
    if (sources.oemSetting != nullptr) sources.oemSetting(key, out, capacity);
}

}  // namespace

void InitSystemVariablesFrom(const GLOBAL_VARIABLE_SOURCES& sources) {
    RUN_CONTEXT& list = SysVariableList();
    // The first row gets id 1 and the last, Sys.Tomorrow.Year, gets 11, so moving a row changes
    // its id.
    int32_t systemId = 1;
    for (const CLOCK_VARIABLE& row : kClockVariables) {
        VARIABLE* variable = VARIABLE::Create(row.name, row.type, systemId++, row.width);
        if (variable == nullptr) return;
        list.AppendVariable(variable);
    }
    char text[kSourceCapacity];
    CopyBounded(text, "", sizeof text);
    if (sources.computerName != nullptr) sources.computerName(text, sizeof text);
    if (!AppendText(list, "Sys.Computer.Name", text)) return;
    // The buffer still holds the computer name, which would pass for the version if that source is
    // null.
    CopyBounded(text, "", sizeof text);
    if (sources.fileVersion != nullptr) sources.fileVersion(text, sizeof text);
    if (!AppendText(list, "Sys.Version", text)) return;
    ReadOem(sources, "ServiceName", text, sizeof text);
    if (!AppendText(list, "Sys.Service.Name", text)) return;
    ReadOem(sources, "ServiceDisplayName", text, sizeof text);
    AppendText(list, "Sys.Service.DisplayName", text);
}

// A value too long for its buffer is stored empty rather than cut: a cut
// path list or directory would name places that do not exist.
void InitEnvironmentVariablesFrom(const GLOBAL_VARIABLE_SOURCES& sources) {
    char names[kEnvironmentNamesCapacity];
    CopyBounded(names, "", sizeof names);
    if (sources.environmentNames != nullptr) sources.environmentNames(names, sizeof names);
    RUN_CONTEXT& list = EnvVariableList();
    const char* cursor = names;
    char name[kEnvironmentNameCapacity];
    // Names are cut at each TAB; an empty piece has no variable to name and is skipped.
    while (NextToken(&cursor, '\t', name, sizeof name)) {
        if (name[0] == '\0') continue;
        char variableName[kEnvironmentNameCapacity];
        // A name such as PATH becomes Env.PATH, while the value is still looked up under the bare
        // name.
        FormatBounded(variableName, sizeof variableName, "Env.%s", name);
        char value[kEnvironmentValueCapacity];
        CopyBounded(value, "", sizeof value);
        // Emptied again on failure, in case the source left part of a value behind.
        if (sources.environmentValue == nullptr ||
            !sources.environmentValue(name, value, sizeof value))
            CopyBounded(value, "", sizeof value);
        if (!AppendText(list, variableName, value)) return;
    }
}
