// ODBC: connects to a data source, executes one statement and delivers the
// rows of its result, one row per Poll, as variables of the run context.
// Connecting, executing and fetching happen on the service thread, so the
// engine waits while the driver does.
#pragma once

#include <cstdint>

#include "actions/action.h"

enum ODBC_ATTRIBUTE_ID {
    OdbcAttrDatasource = 500,
    OdbcAttrUserId = 501,
    OdbcAttrPassword = 502,
    OdbcAttrStatement = 503,
    OdbcAttrMultiExecute = 504,
    OdbcAttrStopOnEof = 505,
};

// The run state; the first two are also the answers of Poll.
enum ODBC_STATE { OdbcFinished = 1, OdbcStopped = 2, OdbcDelivering = 3 };

constexpr int kOdbcTextCapacity = 100;

class ACTION_ODBC : public ACTION {
public:
    explicit ACTION_ODBC(OBJECT_OWNER* owner);
    ~ACTION_ODBC() override;

    int GetAttributeText(int32_t id, char* buffer, int capacity) override;
    int SetAttributeByName(const char* name, const char* text) override;
    int SetAttributeText(int32_t id, const char* text) override;
    int SaveToElement(XML_ELEMENT* element) override;
    int Reset() override;
    void Execute(RUN_CONTEXT* context) override;
    void Kill() override;
    void ListOutputVariables(char* buffer, int capacity) override;
    int Poll() override;

private:
    bool OdbcConnect(RUN_CONTEXT* context);
    bool OdbcExecuteStatement(RUN_CONTEXT* context);
    bool OdbcFetchRecord(int32_t row);
    void StoreColumn(int32_t column);
    void OdbcCloseStatement();
    void OdbcDisconnect();
    void ReportOdbcDiagnostics(int16_t handleType, void* handle);
    // The end of a run: closes everything and answers the state it leaves.
    int EndRun(int32_t resultCode, int32_t state);

    char datasource_[kOdbcTextCapacity] = "";
    char userId_[kOdbcTextCapacity] = "";
    char password_[kOdbcTextCapacity] = "";
    char* statement_ = nullptr;
    int32_t multiExecute_ = 0;
    int32_t stopOnEof_ = 1;
    // Driver manager handles, open exactly while a run delivers rows. The
    // object owns them: every path that ends a run, and the destructor,
    // frees what is open.
    void* environment_ = nullptr;
    void* connection_ = nullptr;
    void* statementHandle_ = nullptr;
    int32_t recordCount_ = 0;
    int32_t state_ = OdbcFinished;
    int32_t columnCount_ = 0;
};
