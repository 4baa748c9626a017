// Test fixtures for code that reads variables: a fixed local clock, a
// recorder in place of the report sink, and process-wide lists that are
// emptied again when the test ends. Header-only, for tests.
#pragma once

#include <string>
#include <vector>

#include "engine/process_wide_lists.h"
#include "engine/report.h"
#include "foundation/clock.h"
#include "foundation/datetime.h"

namespace variablefixture {

inline DATE_TIME& FixedNow() {
    static DATE_TIME now{};
    return now;
}

inline void FixedClock(int, DATE_TIME* dt) { *dt = FixedNow(); }

// Puts a fixed clock in place for the lifetime of the object.
class FixedClockScope {
public:
    FixedClockScope(int year, int month, int day, int hour, int minute, int second) {
        Set(year, month, day, hour, minute, second);
        SetClockForTesting(FixedClock);
    }
    ~FixedClockScope() { SetClockForTesting(nullptr); }
    void Set(int year, int month, int day, int hour, int minute, int second) {
        SetDateTime(&FixedNow(), year, month, day, hour, minute, second, 0);
    }
};

struct RECORDED_REPORT {
    int type;
    std::string key;
    std::string section;
    std::string insert1;
    std::string object;
};

// Records every report while it lives; level is ExecuteInfoLevel.
class ReportRecorder {
public:
    explicit ReportRecorder(int level = 4) {
        Level() = level;
        Reports().clear();
        static const REPORT_SINK sink{&ReportRecorder::InfoLevel, &ReportRecorder::Write};
        SetReportSink(&sink);
    }
    ~ReportRecorder() { SetReportSink(nullptr); }
    const std::vector<RECORDED_REPORT>& reports() const { return Reports(); }
    int Count(const std::string& key) const {
        int n = 0;
        for (const RECORDED_REPORT& r : Reports()) n += r.key == key ? 1 : 0;
        return n;
    }

private:
    static int& Level() {
        static int level = 4;
        return level;
    }
    static std::vector<RECORDED_REPORT>& Reports() {
        static std::vector<RECORDED_REPORT> reports;
        return reports;
    }
    static int InfoLevel() { return Level(); }
    static void Write(int type, const char* object, const char* key, const char* section,
                      const char* const inserts[4]) {
        Reports().push_back({type, key != nullptr ? key : "", section != nullptr ? section : "",
                             inserts[0] != nullptr ? inserts[0] : "", object != nullptr ? object : ""});
    }
};

// The process-wide lists as a test filled them are emptied at its end.
class ProcessWideListsScope {
public:
    ~ProcessWideListsScope() {
        SysVariableList().ClearVariables();
        EnvVariableList().ClearVariables();
        ParVariableList().ClearVariables();
    }
    static void AddText(RUN_CONTEXT& list, const char* name, const char* text) {
        list.AppendVariable(VARIABLE::Create(name, text));
    }
    static void AddClock(const char* name, int32_t type, int32_t id, int32_t width) {
        SysVariableList().AppendVariable(VARIABLE::Create(name, type, id, width));
    }
};

}  // namespace variablefixture
