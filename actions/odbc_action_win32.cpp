#include <windows.h>

#include <sql.h>
#include <sqlext.h>

#include <cstdlib>
#include <cstring>

#include "actions/odbc_action.h"
#include "actions/odbc_statement.h"
#include "engine/run_context.h"
#include "foundation/datetime.h"
#include "foundation/strings.h"

namespace {

constexpr int kDataSourceCapacity = 200;
constexpr int kStatementCapacity = 5000;
constexpr int kColumnNameCapacity = 200;
constexpr int kValuePartCapacity = 999;
constexpr int kDiagnosticCapacity = 2000;

bool Succeeded(SQLRETURN rc) { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO; }

// A null pointer stands for "none" where the caller leaves a text blank.
SQLCHAR* TextOrNone(char* text) {
    return IsBlank(text) ? nullptr : reinterpret_cast<SQLCHAR*>(text);
}

enum COLUMN_KIND { ColumnText, ColumnNumber, ColumnDate, ColumnTime };

// The ODBC 2 codes of date, time and timestamp are kept beside those that
// drivers report under ODBC 3, which this action asks for: without them
// no column would ever be split into its parts.
COLUMN_KIND KindOfType(SQLLEN type) {
    switch (type) {
    case SQL_NUMERIC: case SQL_DECIMAL: case SQL_INTEGER: case SQL_SMALLINT:
    case SQL_BIGINT: case SQL_TINYINT:
        return ColumnNumber;
    case SQL_DATE: case SQL_TIMESTAMP: case SQL_TYPE_DATE: case SQL_TYPE_TIMESTAMP:
        return ColumnDate;
    case SQL_TIME: case SQL_TYPE_TIME:
        return ColumnTime;
    default:
        return ColumnText;
    }
}

struct HEAP_TEXT {
    char* text = nullptr;
    size_t length = 0;
    ~HEAP_TEXT() { free(text); }
    const char* Value() const { return text != nullptr ? text : ""; }
    bool Append(const char* part, size_t count) {
        char* grown = static_cast<char*>(realloc(text, length + count + 1));
        if (grown == nullptr) return false;
        memcpy(grown + length, part, count);
        length += count;
        grown[length] = '\0';
        text = grown;
        return true;
    }
    void Clear() {
        free(text);
        text = nullptr;
        length = 0;
    }
};

enum READ_RESULT { ReadDone, ReadFailed, ReadNoMemory };

// The whole value of a column as text, part by part: a value longer than one
// part is delivered in full rather than lost. A null value is "".
READ_RESULT ReadColumnText(SQLHSTMT statement, SQLUSMALLINT column, HEAP_TEXT* value) {
    char part[kValuePartCapacity];
    for (;;) {
        SQLLEN indicator = 0;
        SQLRETURN rc = SQLGetData(statement, column, SQL_C_CHAR, part, sizeof part, &indicator);
        if (rc == SQL_NO_DATA) return ReadDone;
        if (!Succeeded(rc)) return ReadFailed;
        if (indicator == SQL_NULL_DATA) return ReadDone;
        if (!value->Append(part, strlen(part))) return ReadNoMemory;
        const bool cut = indicator == SQL_NO_TOTAL || indicator >= static_cast<SQLLEN>(sizeof part);
        if (rc == SQL_SUCCESS || !cut) return ReadDone;
    }
}

void StoreDateParts(RUN_CONTEXT* context, const char* qualifier, const char* column,
                    const char* text, COLUMN_KIND kind) {
    DATE_TIME dt = {};
    // A time holds no date: read as a date, its hour would become the year.
    if (kind == ColumnTime) {
        ParseTimeText(text, &dt);
    } else {
        ParseDateTime(text, &dt);
    }
    const struct {
        const char* suffix;
        int32_t value;
    } parts[] = {{"Year", dt.year},   {"Month", dt.month},   {"Day", dt.day},
                 {"Hour", dt.hour},   {"Minute", dt.minute}, {"Second", dt.second}};
    for (const auto& part : parts) {
        char name[kColumnNameCapacity + 8];
        FormatBounded(name, sizeof name, "%s.%s", column, part.suffix);
        char digits[16];
        FormatBounded(digits, sizeof digits, "%02d", static_cast<int>(part.value));
        context->SetOutputText(qualifier, name, digits);
    }
}

}  // namespace

ACTION_ODBC::~ACTION_ODBC() {
    OdbcCloseStatement();
    OdbcDisconnect();
    ReleaseString(statement_);
}

int ACTION_ODBC::Reset() {
    SetCurrentRunContext(nullptr);
    OdbcCloseStatement();
    OdbcDisconnect();
    state_ = OdbcFinished;
    return 0;
}

void ACTION_ODBC::Execute(RUN_CONTEXT* context) {
    ACTION::Execute(context);
    OdbcCloseStatement();
    OdbcDisconnect();
    if (context != nullptr && ClearVarsFlag() != 0) context->ClearVariables();
    if (context != nullptr && CreateVarsFlag() != 0)
        context->SetOutputTextExpanded(Qualifier(), "DataSource", datasource_);
    state_ = OdbcFinished;
    if (!OdbcConnect(context)) {
        if (context != nullptr) context->SetResultCode(ResultError);
        return;
    }
    if (!OdbcExecuteStatement(context)) {
        OdbcDisconnect();
        if (context != nullptr) context->SetResultCode(ResultError);
        return;
    }
    state_ = OdbcDelivering;
    recordCount_ = 0;
}

int ACTION_ODBC::Poll() {
    if (state_ != OdbcDelivering) return state_ == OdbcStopped ? PollStop : PollEnd;
    RUN_CONTEXT* context = CurrentRunContext();
    if (!OdbcFetchRecord(recordCount_ + 1)) {
        if (context != nullptr && CreateVarsFlag() != 0)
            context->SetOutputLong(Qualifier(), "RecordNr", recordCount_);
        return EndRun(ResultOutOfData, stopOnEof_ != 0 ? OdbcStopped : OdbcFinished);
    }
    ++recordCount_;
    if (context != nullptr && CreateVarsFlag() != 0)
        context->SetOutputLong(Qualifier(), "RecordNr", recordCount_);
    if (multiExecute_ == 0) return EndRun(ResultOk, OdbcFinished);
    if (context != nullptr) context->SetResultCode(ResultOk);
    return PollMulti;
}

int ACTION_ODBC::EndRun(int32_t resultCode, int32_t state) {
    OdbcCloseStatement();
    OdbcDisconnect();
    if (CurrentRunContext() != nullptr) CurrentRunContext()->SetResultCode(resultCode);
    state_ = state;
    return state == OdbcStopped ? PollStop : PollEnd;
}

void ACTION_ODBC::Kill() {
    OdbcCloseStatement();
    OdbcDisconnect();
}

bool ACTION_ODBC::OdbcConnect(RUN_CONTEXT* context) {
    char source[kDataSourceCapacity];
    CopyBounded(source, datasource_, sizeof source);
    RUN_CONTEXT empty;
    (context != nullptr ? context : &empty)->ExpandVariablesInPlace(source, sizeof source);
    if (IsBlank(source)) {
        ReportRun(3, "OdbcNoDataSource", context);
        return false;
    }
    SQLHENV environment = SQL_NULL_HENV;
    if (SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment) != SQL_SUCCESS) {
        ReportRun(3, "OdbcAllocEnv", context);
        return false;
    }
    environment_ = environment;
    SQLSetEnvAttr(environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLHDBC connection = SQL_NULL_HDBC;
    if (!Succeeded(SQLAllocHandle(SQL_HANDLE_DBC, environment, &connection))) {
        ReportOdbcDiagnostics(SQL_HANDLE_ENV, environment);
        OdbcDisconnect();
        return false;
    }
    SQLRETURN rc = SQLConnect(connection, reinterpret_cast<SQLCHAR*>(source), SQL_NTS,
                              TextOrNone(userId_), SQL_NTS, TextOrNone(password_), SQL_NTS);
    if (!Succeeded(rc)) {
        ReportOdbcDiagnostics(SQL_HANDLE_DBC, connection);
        // Never connected: freed without a disconnect.
        SQLFreeHandle(SQL_HANDLE_DBC, connection);
        OdbcDisconnect();
        return false;
    }
    connection_ = connection;
    return true;
}

bool ACTION_ODBC::OdbcExecuteStatement(RUN_CONTEXT* context) {
    char text[kStatementCapacity];
    switch (ExpandSqlStatement(context, statement_, text, sizeof text)) {
    case SqlExpanded: break;
    case SqlTooLong: {
        char limit[16];
        IntToString(kStatementCapacity - 1, limit, sizeof limit);
        ReportRun(3, "OdbcStatementTooLong", context, limit);
        return false;
    }
    case SqlValueRefused: ReportRun(3, "OdbcValueRefused", context); return false;
    case SqlNoMemory: ReportRun(3, "AllocMemory", context); return false;
    default: return false;  // the expansion has reported why
    }
    SQLHSTMT statement = SQL_NULL_HSTMT;
    if (!Succeeded(SQLAllocHandle(SQL_HANDLE_STMT, connection_, &statement))) {
        ReportOdbcDiagnostics(SQL_HANDLE_DBC, connection_);
        return false;
    }
    statementHandle_ = statement;
    SQLSetStmtAttr(statement, SQL_ATTR_CONCURRENCY, reinterpret_cast<SQLPOINTER>(SQL_CONCUR_READ_ONLY),
                   SQL_IS_UINTEGER);
    SQLSetStmtAttr(statement, SQL_ATTR_CURSOR_TYPE,
                   reinterpret_cast<SQLPOINTER>(SQL_CURSOR_KEYSET_DRIVEN), 0);
    ReportRun(4, text, context);
    // A searched update or delete that touched no row answers "no data"
    // under ODBC 3: the statement ran, it has just no rows to deliver.
    SQLRETURN rc = SQLExecDirect(statement, reinterpret_cast<SQLCHAR*>(text), SQL_NTS);
    if (!Succeeded(rc) && rc != SQL_NO_DATA) {
        ReportOdbcDiagnostics(SQL_HANDLE_STMT, statement);
        OdbcCloseStatement();
        return false;
    }
    // The column count of column 0 is not answered by every driver manager.
    SQLSMALLINT count = 0;
    if (SQLNumResultCols(statement, &count) != SQL_SUCCESS) {
        ReportOdbcDiagnostics(SQL_HANDLE_STMT, statement);
        OdbcCloseStatement();
        return false;
    }
    columnCount_ = count;
    return true;
}

bool ACTION_ODBC::OdbcFetchRecord(int32_t row) {
    if (!Succeeded(SQLFetchScroll(statementHandle_, SQL_FETCH_ABSOLUTE, row))) return false;
    if (CreateVarsFlag() == 0 || CurrentRunContext() == nullptr) return true;
    for (int32_t column = 1; column <= columnCount_; ++column) StoreColumn(column);
    return true;
}

void ACTION_ODBC::StoreColumn(int32_t column) {
    RUN_CONTEXT* context = CurrentRunContext();
    SQLHSTMT statement = statementHandle_;
    const SQLUSMALLINT c = static_cast<SQLUSMALLINT>(column);
    char name[kColumnNameCapacity] = "";
    SQLSMALLINT nameLength = 0;
    if (SQLColAttribute(statement, c, SQL_DESC_NAME, name, sizeof name, &nameLength, nullptr) !=
        SQL_SUCCESS)
        name[0] = '\0';
    SQLLEN type = SQL_VARCHAR;
    if (SQLColAttribute(statement, c, SQL_DESC_CONCISE_TYPE, nullptr, 0, nullptr, &type) !=
        SQL_SUCCESS)
        type = SQL_VARCHAR;
    HEAP_TEXT value;
    READ_RESULT read = ReadColumnText(statement, c, &value);
    if (read == ReadNoMemory) ReportRun(3, "AllocMemory", context);
    if (read != ReadDone) value.Clear();
    if (IsBlank(name) || NamesProcessWideVariable(Qualifier(), name)) return;
    const COLUMN_KIND kind = KindOfType(type);
    if (kind == ColumnNumber) {
        context->SetOutputLong(Qualifier(), name, ToLong(value.Value()));
        return;
    }
    context->SetOutputText(Qualifier(), name, value.Value(), OriginOutside);
    if (kind == ColumnDate || kind == ColumnTime)
        StoreDateParts(context, Qualifier(), name, value.Value(), kind);
}

void ACTION_ODBC::OdbcCloseStatement() {
    if (statementHandle_ == nullptr) return;
    SQLFreeHandle(SQL_HANDLE_STMT, statementHandle_);
    statementHandle_ = nullptr;
}

void ACTION_ODBC::OdbcDisconnect() {
    if (connection_ != nullptr) {
        SQLDisconnect(connection_);
        SQLFreeHandle(SQL_HANDLE_DBC, connection_);
        connection_ = nullptr;
    }
    if (environment_ != nullptr) {
        SQLFreeHandle(SQL_HANDLE_ENV, environment_);
        environment_ = nullptr;
    }
}

void ACTION_ODBC::ReportOdbcDiagnostics(int16_t handleType, void* handle) {
    SQLCHAR state[6] = "";
    SQLINTEGER nativeError = 0;
    SQLCHAR message[kDiagnosticCapacity - 1] = "";
    SQLSMALLINT length = 0;
    SQLRETURN rc = SQLGetDiagRec(handleType, handle, 1, state, &nativeError, message,
                                 sizeof message, &length);
    if (!Succeeded(rc)) {
        ReportRun(3, "OdbcErrorOnError", CurrentRunContext());
        return;
    }
    char text[kDiagnosticCapacity];
    FormatBounded(text, sizeof text, "%s: %s", reinterpret_cast<char*>(state),
                  reinterpret_cast<char*>(message));
    ReportRun(3, text, CurrentRunContext());
}
