#include "engine/run_service.h"

#include <memory>
#include <new>

#include "engine/report.h"
#include "engine/service_status.h"
#include "foundation/strings.h"

namespace {

constexpr int kDirectoryCapacity = 512;
constexpr int kListCapacity = 10000;
// Longer than any file name with its separator, so a second listing sized
// by the first one's count holds every name.
constexpr int kListBytesPerName = 262;
constexpr int kVersionCapacity = 30;

struct SetOwner {
    const SERVICE_HOST& host;
    TASK_POOL_SET* set;
    ~SetOwner() {
        if (set != nullptr) host.freeSet(set);
    }
};

// The loop owns the set from start-up to the stop; a failed tick leaves it,
// as its objects' workers may still run.
struct Engine {
    const SERVICE_HOST& host;
    TASK_POOL_SET* set;
    char version[kVersionCapacity];
};

// The directory's task pool files, none left out: a listing whose names did
// not all fit is made again in a list sized for all of them.
std::unique_ptr<char[]> ListTaskPoolFiles(const SERVICE_HOST& host, const char* directory) {
    int capacity = kListCapacity;
    for (int attempt = 0; attempt < 3; ++attempt) {
        std::unique_ptr<char[]> list(new (std::nothrow) char[capacity]);
        if (!list) return nullptr;
        int count = host.listTaskPoolFiles(directory, list.get(), capacity);
        if (count <= CountFields(list.get(), '\n')) return list;
        capacity = count * kListBytesPerName + 1;
    }
    // The directory kept growing while it was listed; what fits is loaded.
    std::unique_ptr<char[]> list(new (std::nothrow) char[capacity]);
    if (list) host.listTaskPoolFiles(directory, list.get(), capacity);
    return list;
}

bool StartUp(Engine& engine) {
    const SERVICE_HOST& host = engine.host;
    if (!ReportServiceStatus(ServiceStartPending, 0, 3000)) {
        int32_t error = GetLastServiceStatusError();
        ReportServiceStatus(ServiceStopped, error != 0 ? error : kExitServiceFailed, 0);
        return false;
    }
    host.createLogMutex();
    host.fileVersion(engine.version, sizeof engine.version);
    ReportMessage(MessageInfo, "ServiceStarted", engine.version);

    char directory[kDirectoryCapacity];
    host.taskPoolDirectory(directory, sizeof directory);
    if (host.fillGlobalLists != nullptr) host.fillGlobalLists(directory);

    SetOwner owner{host, host.createSet()};
    if (owner.set == nullptr) {
        ReportMessage(MessageError, "AllocMemory");
        ReportServiceStatus(ServiceStopped, kExitNotEnoughMemory, 0);
        return false;
    }
    std::unique_ptr<char[]> list = ListTaskPoolFiles(host, directory);
    if (!list) {
        ReportMessage(MessageError, "AllocMemory");
        ReportServiceStatus(ServiceStopped, kExitNotEnoughMemory, 0);
        return false;
    }
    if (IsBlank(list.get())) ReportMessage(MessageError, "NoTasks", directory);
    int loaded = host.loadPools(owner.set, directory, list.get());
    list.reset();
    if (loaded < 0) {
        ReportMessage(MessageError, "ReadTaskpool", directory);
        ReportServiceStatus(ServiceStopped, kExitNotEnoughMemory, 0);
        return false;
    }
    if (host.startPools(owner.set) < 0) {
        ReportMessage(MessageError, "StartTaskpool", directory);
        ReportServiceStatus(ServiceStopped, kExitServiceFailed, 0);
        return false;
    }
    engine.set = owner.set;
    owner.set = nullptr;
    // A control that came in during the start-up stays for the loop to act on.
    ReportServiceStatusIf(ServiceStartPending, ServiceRunning, 0, 0);
    return true;
}

// A worker's end cuts the wait short so its run is collected at once; the
// second's own work waits for a wait that ran to the whole second, so the
// timers keep their schedule.
void IdleSecond(const SERVICE_HOST& host) {
    const int32_t ms = host.msToNextSecond != nullptr ? host.msToNextSecond() : 1000;
    if (host.idleWait == nullptr) {
        host.sleepMs(ms);
    } else if (host.idleWait(ms)) {
        return;
    }
    if (host.readSetting("Beep", 0) != 0) host.beep(800, 100);
    host.setLanguage(host.readSetting("ServerLanguage", 40));
}

void Stop(Engine& engine) {
    engine.host.stopPools(engine.set);
    engine.host.freeSet(engine.set);
    engine.set = nullptr;
    ReportMessage(MessageInfo, "ServiceStopped", engine.version);
    ReportServiceStatus(ServiceStopped, 0, 0);
}

// One pass for the state read at its top.
void Pass(Engine& engine, int32_t state) {
    const SERVICE_HOST& host = engine.host;
    switch (state) {
        case ServiceRunning: {
            int progress = host.tickPools(engine.set);
            if (progress < 0) {
                ReportServiceStatus(ServiceStopped, kExitNotEnoughMemory, 0);
            } else if (progress == 0) {
                IdleSecond(host);
            }
            return;
        }
        case ServiceStopPending:
            Stop(engine);
            return;
        case ServiceContinuePending:
            ReportServiceStatusIf(ServiceContinuePending, ServiceRunning, 0, 0);
            return;
        case ServicePausePending:
            ReportServiceStatusIf(ServicePausePending, ServicePaused, 0, 0);
            return;
        case ServicePaused:
            host.sleepMs(5000);
            return;
        default:
            // Start pending is left only by the start-up; nothing else
            // writes another value.
            host.sleepMs(1000);
            return;
    }
}

}  // namespace

void RunServiceWith(const SERVICE_HOST& host) {
    Engine engine{host, nullptr, ""};
    if (!StartUp(engine)) return;
    for (int32_t state = GetCurrentServiceState(); state != ServiceStopped;
         state = GetCurrentServiceState()) {
        Pass(engine, state);
    }
}
