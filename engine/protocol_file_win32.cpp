// The protocol file of a run. Only the Windows tree has the directory and
// catalogue functions it needs; the actions that write it live there too.
#include <cstdio>
#include <cstring>

#include "engine/object.h"
#include "engine/path_confinement.h"
#include "engine/run_context.h"
#include "foundation/catalogue.h"
#include "foundation/clock.h"
#include "foundation/datetime.h"
#include "foundation/files.h"
#include "foundation/paths.h"
#include "foundation/strings.h"

namespace {

constexpr int kProtocolPathCapacity = 512;
constexpr int kProtocolTextCapacity = 2000;

}  // namespace

void OBJECT::OpenProtocolFile() {
    CloseProtocolFile();
    if (IsBlank(protocolFile_)) return;
    // A path cut to the buffer, or left with its references unexpanded,
    // would name another file: such a run writes no protocol at all. One
    // that outside text leads out of the pool's folder has been reported.
    char path[kProtocolPathCapacity];
    const int expanded = currentContext_ != nullptr
                             ? ExpandPath(this, currentContext_, protocolFile_, path, sizeof path)
                             : (strlen(protocolFile_) < sizeof path ? 0 : -3);
    if (expanded == kPathRefused) return;
    if (expanded != 0) {
        ReportRun(3, "ProtocolFileCreateFailed", currentContext_, protocolFile_);
        return;
    }
    if (currentContext_ == nullptr) CopyBounded(path, protocolFile_, sizeof path);
    char directory[kProtocolPathCapacity];
    CopyBounded(directory, path, sizeof directory);
    CutLastComponent(directory);
    // A directory that cannot be made shows as the open failing below.
    CreateDirectoryPath(directory, 0, 0);
    protocolStream_ = fopen(path, "wb");
    if (protocolStream_ == nullptr) {
        ReportRun(3, "ProtocolFileCreateFailed", currentContext_, path);
        return;
    }
    ReportRun(4, "ProtocolFileCreated", currentContext_, path);
}

void OBJECT::WriteProtocolLine(const char* key, const char* insert1, const char* insert2,
                               const char* insert3, const char* insert4) {
    if (protocolStream_ == nullptr) return;
    if (IsBlank(key)) {
        fputs("\r\n", protocolStream_);
        return;
    }
    DATE_TIME now;
    GetLocalNow(&now);
    char time[16];
    FormatTimeText(&now, time, sizeof time);
    char text[kProtocolTextCapacity];
    GetCatalogMessage(text, sizeof text, "RUNINFO", key, insert1, insert2, insert3, insert4);
    fprintf(protocolStream_, "%s %s\r\n", time, text);
}
