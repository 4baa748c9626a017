// What the action tests share: an owner that records run reports from any
// thread, loading an object from element text, and waiting for a run's end.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/object.h"
#include "engine/object_owner.h"
#include "foundation/xml/xml_document.h"
#include "foundation/xml/xml_element.h"

namespace actiontest {

struct REPORT {
    int level;
    std::string key;
    std::string inserts[4];
};

class REPORT_LOG : public OBJECT_OWNER {
public:
    int ForwardRunReport(int level, const char* key, const char*, RUN_CONTEXT*, const char* i1,
                         const char* i2, const char* i3, const char* i4) override {
        std::lock_guard<std::mutex> lock(mutex_);
        reports_.push_back({level, key != nullptr ? key : "", {Text(i1), Text(i2), Text(i3), Text(i4)}});
        return 0;
    }
    int PreExecuteAnswer(OBJECT*, RUN_CONTEXT*) override { return 0; }
    void MarkModified() override {}
    void SnapRectToRaster(RECT32*) override {}
    OBJECT_LINK* FirstLink() override { return nullptr; }

    std::vector<REPORT> Reports() {
        std::lock_guard<std::mutex> lock(mutex_);
        return reports_;
    }
    std::vector<REPORT> WithKey(const std::string& key) {
        std::vector<REPORT> found;
        for (const REPORT& r : Reports())
            if (r.key == key) found.push_back(r);
        return found;
    }
    bool Has(const std::string& key) { return !WithKey(key).empty(); }
    void Clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        reports_.clear();
    }

private:
    static std::string Text(const char* s) { return s != nullptr ? s : ""; }
    std::mutex mutex_;
    std::vector<REPORT> reports_;
};

// Loads the object from one element's text; false when it is not well formed
// or the object refuses it.
inline bool LoadObject(OBJECT* object, const std::string& element) {
    XML_DOCUMENT document;
    int32_t line = 0;
    int32_t column = 0;
    std::string text = "<?xml version=\"1.0\"?>" + element;
    if (document.ParseText(text.c_str(), &line, &column) != 0) return false;
    return object->LoadFromElement(document.RootElement()) == 0;
}

// Polls until the object has ended its run. The bound only keeps a broken
// worker from hanging the test; no test depends on how long a run takes.
inline int WaitForEnd(OBJECT* object) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    int state = object->Poll();
    while (state == PollBusy && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        state = object->Poll();
    }
    return state;
}

// Waits until a report with the key has arrived (same bound).
inline bool WaitForReport(REPORT_LOG* log, const std::string& key) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!log->Has(key)) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace actiontest
