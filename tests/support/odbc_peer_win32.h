// What the ODBC tests take from their build and their peer: the paths that
// ctest names in the environment, and the PostgreSQL server of
// scripts/peers.d/postgres.sh (loopback port 5432, user and database
// plmtest) with its control watcher. Header-only, for win32 tests.
#pragma once

#include <windows.h>

#include <sql.h>
#include <sqlext.h>

#include <cstdlib>
#include <initializer_list>
#include <string>

#include "tests/support/test_support.h"

namespace odbcpeer {

constexpr int kPostgresPort = 5432;
inline constexpr const char kUser[] = "plmtest";
inline constexpr const char kPassword[] = "plm-pass";

inline std::string Env(const char* name) {
    const char* value = getenv(name);
    return value != nullptr ? value : "";
}

// A Unix path as the program under Wine opens it.
inline std::string WindowsPath(std::string unixPath) {
    for (char& c : unixPath)
        if (c == '/') c = '\\';
    return "Z:" + unixPath;
}

// The data source "plmpg" through psqlODBC, its rows read in batches from a
// server cursor, so that a fetch in the middle of the rows still talks to
// the server. Written into the directory that ODBCSYSINI names.
inline bool WritePostgresDataSource(const std::string& dir) {
    return testsupport::WriteFile(WindowsPath(dir + "/odbcinst.ini"),
                                  "[PlmPostgres]\nDriver=" + Env("PLM_PG_DRIVER") + "\n") &&
           testsupport::WriteFile(WindowsPath(dir + "/odbc.ini"),
                                  "[plmpg]\nDriver=PlmPostgres\nServername=127.0.0.1\nPort=" +
                                      std::to_string(kPostgresPort) +
                                      "\nDatabase=plmtest\nConnSettings=SET client_encoding TO 'WIN1252'\n"
                                      "UseDeclareFetch=1\nFetch=100\n");
}

// Plain driver manager calls to "plmpg", so that a test's set-up and
// checks do not rest on the code under test.
class PLAIN_CONNECTION {
public:
    PLAIN_CONNECTION() {
        ok_ = SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_) == SQL_SUCCESS &&
              SQL_SUCCEEDED(SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION,
                                          reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0)) &&
              SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc_) == SQL_SUCCESS &&
              SQL_SUCCEEDED(SQLConnect(dbc_, (SQLCHAR*)"plmpg", SQL_NTS, (SQLCHAR*)kUser, SQL_NTS,
                                       (SQLCHAR*)kPassword, SQL_NTS));
        connected_ = ok_;
    }
    ~PLAIN_CONNECTION() {
        if (connected_) SQLDisconnect(dbc_);
        if (dbc_ != SQL_NULL_HDBC) SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
        if (env_ != SQL_NULL_HENV) SQLFreeHandle(SQL_HANDLE_ENV, env_);
    }
    bool Run(const std::string& sql) {
        SQLHSTMT stmt = SQL_NULL_HSTMT;
        if (!ok_ || SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &stmt) != SQL_SUCCESS) return false;
        SQLRETURN rc = SQLExecDirect(stmt, (SQLCHAR*)sql.c_str(), SQL_NTS);
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        return SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA;
    }
    // The first column of the first row, or "(none)".
    std::string Value(const std::string& sql) {
        SQLHSTMT stmt = SQL_NULL_HSTMT;
        if (!ok_ || SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &stmt) != SQL_SUCCESS) return "(none)";
        std::string value = "(none)";
        char buffer[4000];
        SQLLEN indicator = 0;
        if (SQL_SUCCEEDED(SQLExecDirect(stmt, (SQLCHAR*)sql.c_str(), SQL_NTS)) &&
            SQL_SUCCEEDED(SQLFetch(stmt)) &&
            SQL_SUCCEEDED(SQLGetData(stmt, 1, SQL_C_CHAR, buffer, sizeof buffer, &indicator)))
            value = indicator == SQL_NULL_DATA ? "(null)" : buffer;
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        return value;
    }
    bool ok() const { return ok_; }

private:
    SQLHENV env_ = SQL_NULL_HENV;
    SQLHDBC dbc_ = SQL_NULL_HDBC;
    bool ok_ = false;
    bool connected_ = false;
};

// What a service test against the server does first: the data source in
// the directory that PLM_SERVICE_ODBC_DIR names, then its own statements
// over a plain connection. "" when all went well, else what failed.
inline std::string PrepareServiceDatabase(std::initializer_list<const char*> statements) {
    const std::string dir = Env("PLM_SERVICE_ODBC_DIR");
    if (dir.empty()) return "run through ctest: the build names the ODBC files";
    if (!WritePostgresDataSource(dir)) return "the data source could not be written";
    PLAIN_CONNECTION db;
    if (!db.ok()) return "PostgreSQL does not answer on 127.0.0.1:" + std::to_string(kPostgresPort);
    for (const char* sql : statements) {
        if (!db.Run(sql)) return sql;
    }
    return "";
}

// Asks the peer's watcher for one thing (stop, start, freeze, thaw) and
// waits for its answer.
inline bool ControlPeer(const char* word) {
    const std::string dir = WindowsPath(Env("PLM_PG_CONTROL"));
    const std::string request = dir + "\\" + word + ".req";
    const std::string done = dir + "\\" + word + ".done";
    DeleteFileA(done.c_str());
    if (!testsupport::WriteFile(request, word)) return false;
    for (int i = 0; i < 600; ++i) {
        if (GetFileAttributesA(done.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
        Sleep(50);
    }
    return false;
}

}  // namespace odbcpeer
