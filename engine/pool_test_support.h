// Test stand-ins for the pool and run queue tests: a recorder of every
// report with its object and inserts, and scripted objects whose answers a
// test sets. Header-only, for tests.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/object.h"
#include "engine/plug.h"
#include "engine/report.h"
#include "engine/run_context.h"

namespace pooltest {

struct REPORT {
    std::string key;
    std::string object;
    std::string insert1;
    std::string insert2;
    std::string insert3;
    std::string section;

    // "object: key insert1" for run reports, "key insert1 insert2 insert3" else.
    std::string Line() const {
        std::string line = object.empty() ? key : object + ": " + key;
        for (const std::string* insert : {&insert1, &insert2, &insert3})
            if (!insert->empty()) line += " " + *insert;
        return line;
    }
};

// Records every report while it lives; level stands for ExecuteInfoLevel.
class ReportLog {
public:
    explicit ReportLog(int level = 4) {
        Level() = level;
        Reports().clear();
        static const REPORT_SINK sink{&ReportLog::InfoLevel, &ReportLog::Write};
        SetReportSink(&sink);
    }
    ~ReportLog() { SetReportSink(nullptr); }
    ReportLog(const ReportLog&) = delete;
    ReportLog& operator=(const ReportLog&) = delete;

    // The lines recorded since the last call.
    std::vector<std::string> Take() {
        std::vector<std::string> lines;
        for (const REPORT& r : Reports()) lines.push_back(r.Line());
        Reports().clear();
        return lines;
    }
    const std::vector<REPORT>& All() const { return Reports(); }

private:
    static int& Level() {
        static int level = 4;
        return level;
    }
    static std::vector<REPORT>& Reports() {
        static std::vector<REPORT> reports;
        return reports;
    }
    static int InfoLevel() { return Level(); }
    static void Write(int, const char* objectName, const char* key, const char* section,
                      const char* const inserts[4]) {
        auto text = [](const char* s) { return std::string(s != nullptr ? s : ""); };
        Reports().push_back({text(key), text(objectName), text(inserts[0]), text(inserts[1]),
                             text(inserts[2]), text(section)});
    }
};

// An event that fires on the ticks a test names and writes its fire count
// into the tick's context as "<name>.Fired".
class SCRIPTED_EVENT : public OBJECT {
public:
    SCRIPTED_EVENT(OBJECT_OWNER* owner, const char* name, std::vector<int> fireOnTicks)
        : OBJECT(owner), fireOnTicks_(std::move(fireOnTicks)) {
        SetObjectName(name);
        AddPlug(new OBJECT_PLUG(PlugOut, 0, 0, 1, -1));
    }
    int CheckEvent(RUN_CONTEXT* context) override {
        ++tick_;
        bool fires = false;
        for (int t : fireOnTicks_) fires = fires || t == tick_;
        if (!fires) return EventNotFired;
        ++fired_;
        if (context != nullptr) context->SetOutputLong(ObjectName(), "Fired", fired_);
        return EventFired;
    }
    int ReportFlags() override { return 0; }

private:
    std::vector<int> fireOnTicks_;
    int tick_ = 0;
    int32_t fired_ = 0;
};

// An action whose every run answers the polls of a script, one per poll
// after its Execute (PollEnd once the script is used up); before its first
// run and between runs it answers PollEnd. Each PollMulti sets the variable
// "<name>.Record" to the record's number; a run ends with resultCode. It
// remembers the context of every run it was given and the variables that
// context held at the start.
class SCRIPTED_ACTION : public OBJECT {
public:
    SCRIPTED_ACTION(OBJECT_OWNER* owner, const char* name, std::vector<int> script,
                    bool oneAtATime = false)
        : OBJECT(owner), script_(std::move(script)) {
        SetObjectName(name);
        if (oneAtATime) SetRunsOneAtATime();
        AddPlug(new OBJECT_PLUG(PlugIn, 0, 0, 1, -1));
        AddPlug(new OBJECT_PLUG(PlugOut, 0, 0, 2, -1));
    }
    void Execute(RUN_CONTEXT* context) override {
        OBJECT::Execute(context);
        contexts.push_back(context);
        char dump[1000] = "";
        if (context != nullptr) context->DumpVariables(dump, sizeof dump);
        seen.push_back(dump);
        next_ = 0;
        running_ = true;
        record_ = 0;
    }
    int Poll() override {
        if (!running_) return PollEnd;
        int answer = next_ < script_.size() ? script_[next_++] : PollEnd;
        if (answer == PollMulti && CurrentRunContext() != nullptr)
            CurrentRunContext()->SetOutputLong(ObjectName(), "Record", ++record_);
        if (answer == PollEnd || answer == PollStop) {
            if (CurrentRunContext() != nullptr) CurrentRunContext()->SetResultCode(resultCode);
            running_ = false;
        }
        return answer;
    }
    int Reset() override {
        ++resets;
        return resetAnswer;
    }
    void Kill() override {
        ++kills;
        running_ = false;
    }

    OBJECT_PLUG* In() const { return FirstPlug(); }
    OBJECT_PLUG* Out() const { return FirstPlug()->NextPlug(); }

    std::vector<RUN_CONTEXT*> contexts;
    std::vector<std::string> seen;
    int32_t resultCode = ResultOk;
    int resets = 0;
    int resetAnswer = 0;
    int kills = 0;

private:
    std::vector<int> script_;
    size_t next_ = 0;
    bool running_ = false;
    int32_t record_ = 0;
};

}  // namespace pooltest
