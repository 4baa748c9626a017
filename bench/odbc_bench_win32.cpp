// ODBC with MultiExecute over 100,000 rows of 4 columns against the same
// call sequence in a plain loop, in the same run. The action is polled as
// the run queue polls it, without the engine's links and reports. Run by
// hand with ODBCSYSINI and ODBCINI naming files that define the SQLite data
// source "plmbench" (see actions/CMakeLists.txt for how the tests do it).
#include <windows.h>

#include <sql.h>
#include <sqlext.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "actions/odbc_action.h"
#include "engine/object_owner.h"
#include "engine/run_context.h"
#include "engine/service_wake.h"

namespace {

class SILENT_POOL : public OBJECT_OWNER {
public:
    int ForwardRunReport(int, const char*, const char*, RUN_CONTEXT*, const char*, const char*, const char*,
                         const char*) override {
        return 0;
    }
    int PreExecuteAnswer(OBJECT*, RUN_CONTEXT*) override { return 0; }
    void MarkModified() override {}
    void SnapRectToRaster(RECT32*) override {}
    OBJECT_LINK* FirstLink() override { return nullptr; }
};

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

constexpr int kRows = 100000;

bool Exec(SQLHDBC dbc, const char* sql) {
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
    SQLRETURN rc = SQLExecDirect(stmt, (SQLCHAR*)sql, SQL_NTS);
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    return SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA;
}

// Fills the table when it is not there yet; answers the rows of the plain loop.
long PlainRun(bool fill) {
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
    if (!SQL_SUCCEEDED(SQLConnect(dbc, (SQLCHAR*)"plmbench", SQL_NTS, nullptr, 0, nullptr, 0))) return -1;
    long rows = 0;
    if (fill) {
        Exec(dbc, "DROP TABLE IF EXISTS big");
        Exec(dbc, "CREATE TABLE big(id INTEGER, a TEXT, b TEXT, c INTEGER)");
        Exec(dbc, "WITH RECURSIVE g(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM g WHERE n < 100000) "
                  "INSERT INTO big SELECT n, 'a' || n, 'b' || n, n * 2 FROM g");
    } else {
        SQLHSTMT stmt = SQL_NULL_HSTMT;
        SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
        SQLSetStmtAttr(stmt, SQL_ATTR_CONCURRENCY, reinterpret_cast<SQLPOINTER>(SQL_CONCUR_READ_ONLY), SQL_IS_UINTEGER);
        SQLSetStmtAttr(stmt, SQL_ATTR_CURSOR_TYPE, reinterpret_cast<SQLPOINTER>(SQL_CURSOR_KEYSET_DRIVEN), 0);
        SQLExecDirect(stmt, (SQLCHAR*)"SELECT * FROM big", SQL_NTS);
        char name[200];
        SQLSMALLINT length = 0;
        SQLLEN type = 0;
        for (SQLUSMALLINT c = 1; c <= 4; ++c) {
            SQLColAttribute(stmt, c, SQL_DESC_NAME, name, sizeof name, &length, nullptr);
            SQLColAttribute(stmt, c, SQL_DESC_CONCISE_TYPE, nullptr, 0, nullptr, &type);
        }
        while (SQL_SUCCEEDED(SQLFetchScroll(stmt, SQL_FETCH_ABSOLUTE, rows + 1))) {
            char value[999];
            SQLLEN indicator = 0;
            for (SQLUSMALLINT c = 1; c <= 4; ++c) SQLGetData(stmt, c, SQL_C_CHAR, value, sizeof value, &indicator);
            ++rows;
        }
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    }
    SQLDisconnect(dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return rows;
}

long ActionRun() {
    SILENT_POOL pool;
    ACTION_ODBC odbc(&pool);
    odbc.SetAttributeByName("Qualifier", "Q");
    odbc.SetAttributeByName("Datasource", "plmbench");
    odbc.SetAttributeByName("Statement", "SELECT * FROM big");
    odbc.SetAttributeByName("MultiExecute", "1");
    odbc.Reset();
    RUN_CONTEXT context;
    odbc.Execute(&context);
    long rows = 0;
    // As the service loop: poll while there is progress, else wait for a
    // wake (or the next whole second).
    for (;;) {
        int state = odbc.Poll();
        if (state == PollMulti) {
            ++rows;
            continue;
        }
        if (state != PollBusy) break;
        WaitForServiceWake(1000);
    }
    return rows;
}

}  // namespace

int main() {
    if (PlainRun(true) < 0) {
        std::printf("no data source plmbench\n");
        return 1;
    }
    Clock::time_point start = Clock::now();
    long plainRows = PlainRun(false);
    double plain = Seconds(start);
    start = Clock::now();
    long actionRows = ActionRun();
    double action = Seconds(start);
    std::printf("plain  %ld rows %.3f s\naction %ld rows %.3f s\nratio %.2f\n", plainRows, plain,
                actionRows, action, action / plain);
    return 0;
}
