#include <windows.h>

#include <sql.h>
#include <sqlext.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "actions/odbc_action.h"
#include "actions/odbc_cancel.h"
#include "actions/odbc_statement.h"
#include "actions/output_record.h"
#include "engine/log_line.h"
#include "engine/run_context.h"
#include "foundation/datetime.h"
#include "foundation/strings.h"

namespace {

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

// A column's text, part by part; its block is kept from value to value.
struct HEAP_TEXT {
    char* text = nullptr;
    size_t length = 0;
    size_t capacity = 0;
    HEAP_TEXT() = default;
    HEAP_TEXT(const HEAP_TEXT&) = delete;
    HEAP_TEXT& operator=(const HEAP_TEXT&) = delete;
    ~HEAP_TEXT() { free(text); }
    const char* Value() const { return length > 0 ? text : ""; }
    bool Append(const char* part, size_t count) {
        if (length + count + 1 > capacity) {
            size_t wanted = capacity > 0 ? capacity * 2 : 256;
            if (wanted < length + count + 1) wanted = length + count + 1;
            char* grown = static_cast<char*>(realloc(text, wanted));
            if (grown == nullptr) return false;
            text = grown;
            capacity = wanted;
        }
        memcpy(text + length, part, count);
        length += count;
        text[length] = '\0';
        return true;
    }
    void Clear() { length = 0; }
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

void StoreDateParts(OUTPUT_RECORD* record, const char* qualifier, const char* column,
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
        record->SetText(qualifier, name, digits);
    }
}


enum PREPARATION { Prepared, NoDataSource, StatementRefused };

// The worker's own copy of the bound texts: the driver reads them during the
// execute, when the worker may have been let go and the object be gone.
bool CopyParameters(const SQL_PARAMETERS& from, SQL_PARAMETERS* to) {
    for (int i = 0; i < from.Count(); ++i) {
        const size_t length = static_cast<size_t>(from.Length(i));
        char* text = static_cast<char*>(malloc(length + 1));
        if (text == nullptr) return false;
        memcpy(text, from.Text(i), length);
        text[length] = '\0';
        if (!to->Adopt(text, from.Length(i))) {
            free(text);
            return false;
        }
    }
    return true;
}

}  // namespace

// The driver manager handles of one run, owned by the worker: an early
// return frees what is open, the statement first. A worker that was let go
// frees them too, holding its own share of the cancel.
class ODBC_HANDLES {
public:
    explicit ODBC_HANDLES(ODBC_CANCEL* cancel) : cancel_(cancel) {
        if (cancel_ != nullptr) cancel_->AddRef();
    }
    ~ODBC_HANDLES() {
        if (statement != SQL_NULL_HSTMT) {
            publish(nullptr);
            SQLFreeHandle(SQL_HANDLE_STMT, statement);
        }
        if (connected) SQLDisconnect(connection);
        if (connection != SQL_NULL_HDBC) SQLFreeHandle(SQL_HANDLE_DBC, connection);
        if (environment != SQL_NULL_HENV) SQLFreeHandle(SQL_HANDLE_ENV, environment);
        if (cancel_ != nullptr) cancel_->Release();
    }
    ODBC_HANDLES(const ODBC_HANDLES&) = delete;
    ODBC_HANDLES& operator=(const ODBC_HANDLES&) = delete;

    SQLHENV environment = SQL_NULL_HENV;
    SQLHDBC connection = SQL_NULL_HDBC;
    SQLHSTMT statement = SQL_NULL_HSTMT;
    bool connected = false;
    // The worker's own statement and the texts and lengths bound with its
    // markers: the driver may read the binding whenever it uses it, so it
    // lives as long as the statement handle (members go after the
    // destructor has freed it), also in a worker let go.
    char statementText[kOdbcStatementCapacity] = "";
    SQL_PARAMETERS boundTexts;
    std::unique_ptr<SQLLEN[]> boundLengths;
    // The stop let go of the worker while it was inside the driver.
    bool letGo = false;
    // The text of the column being read, kept for the run's rows.
    HEAP_TEXT columnText;

private:
    friend class ACTION_ODBC;
    void publish(void* handle) {
        if (cancel_ != nullptr) cancel_->Publish(handle);
    }
    ODBC_CANCEL* cancel_;
};

struct ACTION_ODBC::COLUMN {
    char name[kColumnNameCapacity];
    COLUMN_KIND kind;
    bool skipped;
};

// Runs on the service thread, which must not wait on the driver: a cancel
// of a frozen server's statement answers only when the server does.
void ACTION_ODBC::InterruptWorker() {
    if (cancel_ != nullptr) cancel_->CancelSoon();
}

ACTION_ODBC::~ACTION_ODBC() {
    EndWorkerAndRecords();
    if (cancel_ != nullptr) cancel_->Release();
    ReleaseString(statement_);
}

void ACTION_ODBC::Kill() { EndWorkerAndRecords(); }

// The inputs are expanded here, with the context, so that the worker never
// reads the context while the engine follows the links of a row.
void ACTION_ODBC::Execute(RUN_CONTEXT* context) {
    if (context != nullptr && ClearVarsFlag() != 0) context->ClearVariables();
    if (context != nullptr && CreateVarsFlag() != 0)
        context->SetOutputTextExpanded(Qualifier(), "DataSource", datasource_);
    CopyBounded(source_, datasource_, sizeof source_);
    RUN_CONTEXT empty;
    RUN_CONTEXT* expanding = context != nullptr ? context : &empty;
    expanding->ExpandVariablesInPlace(source_, sizeof source_);
    preparation_ = IsBlank(source_) ? NoDataSource : Prepared;
    if (preparation_ == Prepared) {
        expansion_ = ExpandSqlStatement(context, statement_, text_, sizeof text_, &parameters_);
        if (expansion_ != SqlExpanded) preparation_ = StatementRefused;
    }
    // A worker let go may still hold the last run's share.
    if (cancel_ != nullptr) cancel_->Release();
    cancel_ = ODBC_CANCEL::Create();
    THREADED_RECORDS::Execute(context);
}

// Reports why Execute could not prepare the run; false then.
bool ACTION_ODBC::ReportPreparation() {
    if (preparation_ == Prepared) return true;
    if (preparation_ == NoDataSource) {
        ReportRun(3, "OdbcNoDataSource", nullptr);
        return false;
    }
    switch (expansion_) {
    case SqlTooLong: {
        char limit[16];
        IntToString(kOdbcStatementCapacity - 1, limit, sizeof limit);
        ReportRun(3, "OdbcStatementTooLong", nullptr, limit);
        return false;
    }
    case SqlValueRefused: ReportRun(3, "OdbcValueRefused", nullptr); return false;
    case SqlBackslashAmbiguous: ReportRun(3, "OdbcBackslashAmbiguous", nullptr); return false;
    case SqlEscapeRefused: ReportRun(3, "OdbcEscapeRefused", nullptr); return false;
    case SqlNoMemory: ReportRun(3, "AllocMemory", nullptr); return false;
    default: return false;  // the expansion has reported why
    }
}

int ACTION_ODBC::EndWithError() {
    FinalRecord()->SetResultCode(ResultError);
    return PollEnd;
}

int ACTION_ODBC::RunWorker() {
    if (!ReportPreparation()) return EndWithError();
    WORKER_TIE* tie = WorkerTie();
    ODBC_HANDLES handles(cancel_);
    if (!OdbcConnect(&handles)) {
        if (handles.letGo) return kWorkerLetGo;
        return StopRequested() ? PollEnd : EndWithError();
    }
    if (!OdbcExecuteStatement(&handles)) {
        if (handles.letGo) return kWorkerLetGo;
        // A cancelled run's end belongs to Kill.
        return StopRequested() ? PollEnd : EndWithError();
    }
    std::unique_ptr<COLUMN[]> columns(new (std::nothrow) COLUMN[columnCount_ > 0 ? columnCount_ : 1]);
    if (!columns) {
        ReportRun(3, "AllocMemory", nullptr);
        return EndWithError();
    }
    const bool outputs = CreateVarsFlag() != 0;
    if (outputs && !DescribeColumns(&handles, columns.get())) return EndWithError();
    int32_t count = 0;
    // A statement without a result (an update) has no rows to fetch.
    for (int32_t row = 1; columnCount_ > 0; ++row) {
        // A fetch may wait on the server for ever, whatever the cancel.
        tie->StepOut();
        const SQLRETURN rc = SQLFetchScroll(handles.statement, SQL_FETCH_ABSOLUTE, row);
        if (!tie->StepIn()) return kWorkerLetGo;
        if (rc == SQL_NO_DATA) break;
        if (StopRequested()) return PollEnd;
        if (!Succeeded(rc)) {
            // The rows so far are not the whole result: never OutOfData.
            ReportOdbcDiagnostics(SQL_HANDLE_STMT, handles.statement);
            if (outputs) FinalRecord()->SetLong(Qualifier(), "RecordNr", count);
            return EndWithError();
        }
        OUTPUT_RECORD* record = multiExecute_ != 0 ? NextRecord() : FinalRecord();
        if (record == nullptr) return PollEnd;
        ++count;
        if (outputs) {
            StoreRow(&handles, columns.get(), record);
            record->SetLong(Qualifier(), "RecordNr", count);
        }
        record->SetResultCode(ResultOk);
        // Without MultiExecute only the first row is delivered, as the end.
        if (multiExecute_ == 0) return PollEnd;
        DeliverRecord();
    }
    if (StopRequested()) return PollEnd;
    if (outputs) FinalRecord()->SetLong(Qualifier(), "RecordNr", count);
    FinalRecord()->SetResultCode(ResultOutOfData);
    return stopOnEof_ != 0 ? PollStop : PollEnd;
}

bool ACTION_ODBC::OdbcConnect(ODBC_HANDLES* handles) {
    if (SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &handles->environment) != SQL_SUCCESS) {
        handles->environment = SQL_NULL_HENV;
        ReportRun(3, "OdbcAllocEnv", nullptr);
        return false;
    }
    SQLSetEnvAttr(handles->environment, SQL_ATTR_ODBC_VERSION,
                  reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    if (!Succeeded(SQLAllocHandle(SQL_HANDLE_DBC, handles->environment, &handles->connection))) {
        handles->connection = SQL_NULL_HDBC;
        ReportOdbcDiagnostics(SQL_HANDLE_ENV, handles->environment);
        return false;
    }
    // A server that takes the connection but never answers must not hold the
    // worker without end; a driver that knows no time-out connects as before.
    SQLSetConnectAttr(handles->connection, SQL_ATTR_LOGIN_TIMEOUT,
                      reinterpret_cast<SQLPOINTER>(static_cast<uintptr_t>(kOdbcLoginTimeoutSeconds)), 0);
    // No stop ends a driver's connect: the worker steps out of the object
    // with its own copies of what the connect reads, and may be let go.
    char source[kOdbcDataSourceCapacity];
    char user[kOdbcTextCapacity];
    char password[kOdbcTextCapacity];
    CopyBounded(source, source_, sizeof source);
    CopyBounded(user, userId_, sizeof user);
    CopyBounded(password, password_, sizeof password);
    WORKER_TIE* tie = WorkerTie();
    tie->StepOut();
    SQLRETURN rc = SQLConnect(handles->connection, reinterpret_cast<SQLCHAR*>(source), SQL_NTS,
                              TextOrNone(user), SQL_NTS, TextOrNone(password), SQL_NTS);
    SecureZeroMemory(password, sizeof password);
    if (!tie->StepIn()) {
        handles->connected = Succeeded(rc);
        handles->letGo = true;
        return false;
    }
    if (!Succeeded(rc)) {
        if (!StopRequested()) ReportOdbcDiagnostics(SQL_HANDLE_DBC, handles->connection);
        return false;
    }
    handles->connected = true;
    return !StopRequested();
}

bool ACTION_ODBC::OdbcExecuteStatement(ODBC_HANDLES* handles) {
    if (!Succeeded(SQLAllocHandle(SQL_HANDLE_STMT, handles->connection, &handles->statement))) {
        handles->statement = SQL_NULL_HSTMT;
        ReportOdbcDiagnostics(SQL_HANDLE_DBC, handles->connection);
        return false;
    }
    SQLHSTMT statement = handles->statement;
    handles->publish(statement);
    SQLSetStmtAttr(statement, SQL_ATTR_CONCURRENCY, reinterpret_cast<SQLPOINTER>(SQL_CONCUR_READ_ONLY),
                   SQL_IS_UINTEGER);
    SQLSetStmtAttr(statement, SQL_ATTR_CURSOR_TYPE,
                   reinterpret_cast<SQLPOINTER>(SQL_CURSOR_KEYSET_DRIVEN), 0);
    // The statement is the report's last insert: no escape is read in it,
    // and no later placeholder pass can touch a "%2" of its own. An insert
    // longer than the report line would leave the placeholder unfilled, so
    // the report shows as much of the statement as the line holds.
    char shown[kLogLineCapacity - 1];
    CopyBounded(shown, text_, sizeof shown);
    ReportRun(4, "OdbcStatement", nullptr, nullptr, nullptr, nullptr, shown);
    // A next Execute may rewrite the object's statement and texts while a
    // worker let go is still inside the driver with them.
    const int count = parameters_.Count();
    handles->boundLengths.reset(new (std::nothrow) SQLLEN[count > 0 ? count : 1]);
    SQLLEN* lengths = handles->boundLengths.get();
    if (lengths == nullptr || !CopyParameters(parameters_, &handles->boundTexts)) {
        ReportRun(3, "AllocMemory", nullptr);
        return false;
    }
    CopyBounded(handles->statementText, text_, sizeof handles->statementText);
    const SQL_PARAMETERS& texts = handles->boundTexts;
    for (int i = 0; i < count; ++i) {
        lengths[i] = texts.Length(i);
        const SQLULEN size = lengths[i] > 0 ? static_cast<SQLULEN>(lengths[i]) : 1;
        SQLRETURN bound = SQLBindParameter(
            statement, static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR,
            size, 0, const_cast<char*>(texts.Text(i)), lengths[i], &lengths[i]);
        if (!Succeeded(bound)) {
            ReportOdbcDiagnostics(SQL_HANDLE_STMT, statement);
            return false;
        }
    }
    // An execute may wait on a frozen server for ever: the cancel goes
    // unanswered then, and only letting go of the worker ends the stop.
    WORKER_TIE* tie = WorkerTie();
    tie->StepOut();
    // A searched update or delete that touched no row answers "no data"
    // under ODBC 3: the statement ran, it has just no rows to deliver.
    SQLRETURN rc = SQLExecDirect(statement, reinterpret_cast<SQLCHAR*>(handles->statementText), SQL_NTS);
    if (!tie->StepIn()) {
        handles->letGo = true;
        return false;
    }
    if (!Succeeded(rc) && rc != SQL_NO_DATA) {
        if (!StopRequested()) ReportOdbcDiagnostics(SQL_HANDLE_STMT, statement);
        return false;
    }
    // The column count of column 0 is not answered by every driver manager.
    SQLSMALLINT columns = 0;
    if (SQLNumResultCols(statement, &columns) != SQL_SUCCESS) {
        ReportOdbcDiagnostics(SQL_HANDLE_STMT, statement);
        return false;
    }
    columnCount_ = columns;
    return true;
}

// Names and types are the same for every row: read once.
bool ACTION_ODBC::DescribeColumns(ODBC_HANDLES* handles, COLUMN* columns) {
    for (int32_t column = 1; column <= columnCount_; ++column) {
        COLUMN& c = columns[column - 1];
        const SQLUSMALLINT n = static_cast<SQLUSMALLINT>(column);
        SQLSMALLINT nameLength = 0;
        c.name[0] = '\0';
        if (SQLColAttribute(handles->statement, n, SQL_DESC_NAME, c.name, sizeof c.name, &nameLength,
                            nullptr) != SQL_SUCCESS)
            c.name[0] = '\0';
        SQLLEN type = SQL_VARCHAR;
        if (SQLColAttribute(handles->statement, n, SQL_DESC_CONCISE_TYPE, nullptr, 0, nullptr,
                            &type) != SQL_SUCCESS)
            type = SQL_VARCHAR;
        c.kind = KindOfType(type);
        c.skipped = IsBlank(c.name) || NamesProcessWideVariable(Qualifier(), c.name);
    }
    return true;
}

void ACTION_ODBC::StoreRow(ODBC_HANDLES* handles, const COLUMN* columns, OUTPUT_RECORD* record) {
    for (int32_t column = 1; column <= columnCount_; ++column) {
        const COLUMN& c = columns[column - 1];
        if (c.skipped) continue;
        HEAP_TEXT& value = handles->columnText;
        value.Clear();
        READ_RESULT read = ReadColumnText(handles->statement, static_cast<SQLUSMALLINT>(column), &value);
        if (read == ReadNoMemory) ReportRun(3, "AllocMemory", nullptr);
        if (read != ReadDone) value.Clear();
        if (c.kind == ColumnNumber) {
            record->SetLong(Qualifier(), c.name, ToLong(value.Value()));
            continue;
        }
        record->SetText(Qualifier(), c.name, value.Value(), OriginOutside);
        if (c.kind == ColumnDate || c.kind == ColumnTime)
            StoreDateParts(record, Qualifier(), c.name, value.Value(), c.kind);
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
        ReportRun(3, "OdbcErrorOnError", nullptr);
        return;
    }
    char text[kDiagnosticCapacity];
    FormatBounded(text, sizeof text, "%s: %s", reinterpret_cast<char*>(state),
                  reinterpret_cast<char*>(message));
    ReportRun(3, text, nullptr);
}
