// ODBC: connects to a data source, executes one statement and delivers the
// rows of its result, one row per PollMulti, as variables of the run
// context. Execute expands the data source and the statement on the service
// thread; connecting, executing and fetching happen on the action's worker,
// so a data source that stops answering holds only this run. A stop cancels
// the statement (from a thread of its own) and lets go of a worker that is
// inside the driver's connect, execute or fetch, which no stop can end (a
// frozen server answers no cancel).
#pragma once

#include <cstdint>

#include "actions/odbc_statement.h"
#include "actions/threaded_records.h"

enum ODBC_ATTRIBUTE_ID {
    OdbcAttrDatasource = 500,
    OdbcAttrUserId = 501,
    OdbcAttrPassword = 502,
    OdbcAttrStatement = 503,
    OdbcAttrMultiExecute = 504,
    OdbcAttrStopOnEof = 505,
};

constexpr int kOdbcTextCapacity = 100;
constexpr int kOdbcDataSourceCapacity = 200;
constexpr int kOdbcStatementCapacity = 5000;
// How long a connection may take before the driver gives up.
constexpr int kOdbcLoginTimeoutSeconds = 15;

class ODBC_CANCEL;
class ODBC_HANDLES;
class OUTPUT_RECORD;

class ACTION_ODBC : public THREADED_RECORDS {
public:
    explicit ACTION_ODBC(OBJECT_OWNER* owner);
    ~ACTION_ODBC() override;

    int GetAttributeText(int32_t id, char* buffer, int capacity) override;
    int SetAttributeByName(const char* name, const char* text) override;
    int SetAttributeText(int32_t id, const char* text) override;
    int SaveToElement(XML_ELEMENT* element) override;
    void Execute(RUN_CONTEXT* context) override;
    void Kill() override;
    void ListOutputVariables(char* buffer, int capacity) override;

protected:
    int RunWorker() override;
    // SQLCancel of the statement the worker runs, if any, without waiting
    // for the driver.
    void InterruptWorker() override;

private:
    friend class ODBC_HANDLES;
    struct COLUMN;
    int EndWithError();
    bool ReportPreparation();
    bool OdbcConnect(ODBC_HANDLES* handles);
    bool OdbcExecuteStatement(ODBC_HANDLES* handles);
    bool DescribeColumns(ODBC_HANDLES* handles, COLUMN* columns);
    void StoreRow(ODBC_HANDLES* handles, const COLUMN* columns, OUTPUT_RECORD* record);
    void ReportOdbcDiagnostics(int16_t handleType, void* handle);

    char datasource_[kOdbcTextCapacity] = "";
    char userId_[kOdbcTextCapacity] = "";
    char password_[kOdbcTextCapacity] = "";
    char* statement_ = nullptr;
    int32_t multiExecute_ = 0;
    int32_t stopOnEof_ = 1;
    // What Execute prepared for the worker: the expanded data source, the
    // statement with its markers and the texts bound to them.
    int preparation_ = 0;
    int expansion_ = 0;  // the statement's SQL_EXPANSION_RESULT
    char source_[kOdbcDataSourceCapacity] = "";
    char text_[kOdbcStatementCapacity] = "";
    SQL_PARAMETERS parameters_;
    int32_t columnCount_ = 0;
    // The statement of the current run while the worker executes or
    // fetches, for the cancel of a stop.
    ODBC_CANCEL* cancel_ = nullptr;
};
