// ODBC with MultiExecute over 100,000 rows of 4 columns against the same
// call sequence in a plain loop, in the same run: once with the action
// polled as the service loop polls it, and once through the installed
// service at ExecuteInfoLevel 0 and 1, a task pool whose IMMEDIATE starts a
// WRITE-FILE (the start mark), then the ODBC object, each row going on to a
// CONDITION that sends only the end of the rows (OutOfData) to a second
// WRITE-FILE (the end mark). The service's time runs from the start mark's
// file to the end mark's. Run by bench/odbc.sh, which gives the service the
// SQLite data source "plmbench".
#include <windows.h>

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "actions/odbc_action.h"
#include "engine/object_owner.h"
#include "engine/run_context.h"
#include "engine/service_names.h"
#include "engine/service_wake.h"

namespace {

constexpr int kRows = 100000;

// SQL_NO_DATA counts as success because ODBC 3 returns it for a searched update or delete that
// touches no row. The statement handle lives for this one call.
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
    // The version must be set before a connection handle is allocated from the environment;
    // without it the driver manager refuses SQLAllocHandle with a sequence error.
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
    // The -1 tells main that the data source cannot be reached, while 0 is what a successful fill
    // returns.
    if (!SQL_SUCCEEDED(SQLConnect(dbc, (SQLCHAR*)"plmbench", SQL_NTS, nullptr, 0, nullptr, 0))) return -1;
    long rows = 0;
    if (fill) {
        // A table left by an earlier run is dropped first, so a rerun does not add a second set of
        // rows.
        Exec(dbc, "DROP TABLE IF EXISTS big");
        Exec(dbc, "CREATE TABLE big(id INTEGER, a TEXT, b TEXT, c INTEGER)");
        // The recursion starts at 1 and adds rows while n < 100000, so the last row added is
        // 100000. Row 7, for example, is (7, 'a7', 'b7', 14).
        Exec(dbc, "WITH RECURSIVE g(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM g WHERE n < 100000) "
                  "INSERT INTO big SELECT n, 'a' || n, 'b' || n, n * 2 FROM g");
    } else {
        SQLHSTMT stmt = SQL_NULL_HSTMT;
        SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
        // Concurrency and cursor type are set before the execute, which opens the cursor with
        // them. The absolute fetches below need a scrollable cursor, and the default one is
        // forward-only.
        SQLSetStmtAttr(stmt, SQL_ATTR_CONCURRENCY, reinterpret_cast<SQLPOINTER>(SQL_CONCUR_READ_ONLY), SQL_IS_UINTEGER);
        SQLSetStmtAttr(stmt, SQL_ATTR_CURSOR_TYPE, reinterpret_cast<SQLPOINTER>(SQL_CURSOR_KEYSET_DRIVEN), 0);
        SQLExecDirect(stmt, (SQLCHAR*)"SELECT * FROM big", SQL_NTS);
        char name[200];
        SQLSMALLINT length = 0;
        SQLLEN type = 0;
        // The names and types are asked for and dropped; the calls are here for their cost, as
        // part of the sequence being compared.
        for (SQLUSMALLINT c = 1; c <= 4; ++c) {
            SQLColAttribute(stmt, c, SQL_DESC_NAME, name, sizeof name, &length, nullptr);
            SQLColAttribute(stmt, c, SQL_DESC_CONCISE_TYPE, nullptr, 0, nullptr, &type);
        }
        // Absolute positions count from 1, so rows = 0 fetches row 1. After 100,000 rows the
        // request for row 100,001 finds no data and ends the loop. An error ends it too, which
        // shows as a short count.
        while (SQL_SUCCEEDED(SQLFetchScroll(stmt, SQL_FETCH_ABSOLUTE, rows + 1))) {
            char value[999];
            SQLLEN indicator = 0;
            // The integer columns are converted to text as well. The longest value in this table,
            // such as a100000, has 7 characters, so the buffer takes each value in one call.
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

// Drives the action by hand: attributes, Reset, one Execute, then Poll until the state is neither
// PollMulti nor PollBusy. That closing state is not counted as a row, and a failure ends the loop
// in the same way as the end of the data.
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
        // A delivered row leads straight to the next poll; a wait here would be added to the
        // measured time once per row.
        if (state == PollMulti) {
            ++rows;
            continue;
        }
        if (state != PollBusy) break;
        WaitForServiceWake(1000);
    }
    return rows;
}

// C:\bench\x.exe gives C:\bench, without the trailing backslash, so callers add their own.
std::string ProgramDirectory() {
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, sizeof path);
    std::string s = path;
    return s.substr(0, s.find_last_of('\\'));
}

// Creates the key under kRegistryRoot if need be. It lies in HKEY_LOCAL_MACHINE, so the process
// needs the right to write there.
bool SetSetting(const char* key, const char* name, const std::string& value) {
    const std::string path = std::string(kRegistryRoot) + "\\" + key;
    HKEY hkey = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &hkey,
                        nullptr) != ERROR_SUCCESS)
        return false;
    // The size includes the terminating null, as REG_SZ data requires. The result is kept so that
    // the key is closed on failure too.
    const LONG rc = RegSetValueExA(hkey, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                   static_cast<DWORD>(value.size() + 1));
    RegCloseKey(hkey);
    return rc == ERROR_SUCCESS;
}

bool WriteText(const std::string& path, const std::string& text) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // fclose stands first so that the file is closed even after a short write. Its own result
    // counts because buffered data may fail to reach the disk only then.
    return std::fclose(file) == 0 && ok;
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Plinmark.exe with the arguments, to its end.
bool RunPlinmark(const char* arguments) {
    std::string command = "\"" + ProgramDirectory() + "\\Plinmark.exe\" " + arguments;
    // CreateProcessA takes its command line as a non-const pointer, so the string is copied into a
    // writable buffer with its own terminating null.
    std::vector<char> line(command.begin(), command.end());
    line.push_back('\0');
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return false;
    // The wait is limited to 30 seconds and the exit code is not read, so true means that the
    // process was started.
    WaitForSingleObject(pi.hProcess, 30000);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return true;
}

// Out plugs are numbered from 2 because Id 1 belongs to the in plug. A single out plug gets Val
// -1; with outs = 2 the plugs are Id 2 with Val 1 and Id 3 with Val 0.
std::string Plugs(bool in, int outs) {
    std::string plugs = "<PLUGS>";
    if (in) plugs += "<PLUG Type=\"in\" Dir=\"west\" Pos=\"0\" Id=\"1\" Val=\"-1\"/>";
    for (int i = 0; i < outs; ++i) {
        plugs += "<PLUG Type=\"out\" Dir=\"east\" Pos=\"" + std::to_string(i) + "\" Id=\"" +
                 std::to_string(i + 2) + "\" Val=\"" + std::to_string(outs == 1 ? -1 : 1 - i) + "\"/>";
    }
    return plugs + "</PLUGS>";
}

std::string WriteFileObject(const char* name, const std::string& file) {
    return std::string("<WRITE-FILE Name=\"") + name + "\" Mode=\"create\">" + Plugs(true, 1) + "<File>" + file +
           "</File><Text>" + name + "</Text></WRITE-FILE>\n";
}

// ToPlug is fixed at 1, the Id that Plugs gives to the in plug.
std::string Link(const char* from, int plug, const char* to) {
    return std::string("<LINK FromObject=\"") + from + "\" FromPlug=\"" + std::to_string(plug) +
           "\" ToObject=\"" + to + "\" ToPlug=\"1\" Active=\"1\"/>\n";
}

// The links run go, begin, rows, last, end. They leave go by plug 1, as it has no in plug, and the
// others by plug 2. Plug 3 of last has no link, so a row that leaves by it goes no further.
std::string BenchPool(const std::string& begin, const std::string& end) {
    return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<TASKPOOL Name=\"odbc bench\" Version=\"1.0\">\n"
           "<OBJECTS>\n<IMMEDIATE Name=\"go\"><PLUGS><PLUG Type=\"out\" Dir=\"east\" Pos=\"0\" Id=\"1\" "
           "Val=\"-1\"/></PLUGS></IMMEDIATE>\n" +
           WriteFileObject("begin", begin) + "<ODBC Name=\"rows\" Qualifier=\"Q\">" + Plugs(true, 1) +
           "<Datasource>plmbench</Datasource><Statement>SELECT * FROM big</Statement>"
           "<MultiExecute>1</MultiExecute><StopOnEOF>0</StopOnEOF></ODBC>\n"
           "<CONDITION Name=\"last\" Mode=\"outofdata\">" + Plugs(true, 2) + "</CONDITION>\n" +
           WriteFileObject("end", end) + "</OBJECTS>\n<LINKS>\n" + Link("go", 1, "begin") +
           Link("begin", 2, "rows") + Link("rows", 2, "last") + Link("last", 2, "end") + "</LINKS>\n</TASKPOOL>\n";
}

class SERVICE {
public:
    SERVICE() : manager_(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS)) {
        if (manager_ != nullptr) service_ = OpenServiceA(manager_, kServiceName, SERVICE_ALL_ACCESS);
    }
    // Asks the service to stop and then looks every 100 ms, up to 300 times, so about 30 seconds
    // at most, before the handles are closed.
    ~SERVICE() {
        if (service_ != nullptr) {
            SERVICE_STATUS status;
            ControlService(service_, SERVICE_CONTROL_STOP, &status);
            for (int i = 0; i < 300 && QueryServiceStatus(service_, &status) &&
                            status.dwCurrentState != SERVICE_STOPPED;
                 ++i)
                Sleep(100);
            CloseServiceHandle(service_);
        }
        if (manager_ != nullptr) CloseServiceHandle(manager_);
    }
    // True means that the start was accepted; the service may still be starting, which is why
    // ServiceRun waits for the begin mark.
    bool Start() { return service_ != nullptr && StartServiceA(service_, 0, nullptr); }

private:
    SC_HANDLE manager_ = nullptr;
    SC_HANDLE service_ = nullptr;
};

// Seconds from the start mark to the end mark, or a negative number.
double ServiceRun(const std::string& dir, int level) {
    const std::string pools = dir + "\\pools";
    const std::string begin = dir + "\\begin.txt";
    const std::string end = dir + "\\end.txt";
    CreateDirectoryA(dir.c_str(), nullptr);
    CreateDirectoryA(pools.c_str(), nullptr);
    // Marks of an earlier level must go first, or the waits below would find them at once and
    // measure nothing.
    DeleteFileA(begin.c_str());
    DeleteFileA(end.c_str());
    DeleteFileA((dir + "\\service.log").c_str());
    // The settings and the pool are written before the service is installed and started. The first
    // step that fails skips the rest.
    if (!SetSetting("Settings", "LogFile", dir + "\\service.log") ||
        !SetSetting("Settings", "ExecuteInfoLevel", std::to_string(level)) ||
        !SetSetting("Start", "TaskPoolDirectory", pools) ||
        !WriteText(pools + "\\bench.vexil", BenchPool(begin, end)) || !RunPlinmark("-install"))
        return -1;
    double seconds = -1;
    {
        // The inner block ends this object before Plinmark is run with -remove, so the service has
        // been told to stop and its handles are closed by then. Windows keeps a deleted service
        // registered while handles to it are open.
        SERVICE service;
        if (!service.Start()) return -1;
        // One deadline of 600 seconds covers both waits. If it passes without an end mark, seconds
        // stays at -1.
        const Clock::time_point deadline = Clock::now() + std::chrono::seconds(600);
        while (!Exists(begin) && Clock::now() < deadline) Sleep(1);
        const Clock::time_point start = Clock::now();
        while (!Exists(end) && Clock::now() < deadline) Sleep(1);
        if (Exists(end)) seconds = Seconds(start);
    }
    RunPlinmark("-remove");
    return seconds;
}

}  // namespace

// Arguments: a scratch directory for the service's pool, log and marks;
// optionally the levels to run the service at (digits, default "01").
int main(int argc, char** argv) {
    if (argc < 2) {
        std::printf("usage: bench_odbc SCRATCH-DIRECTORY [LEVELS] (see bench/odbc.sh)\n");
        return 1;
    }
    const std::string levels = argc > 2 ? argv[2] : "01";
    // The fill is a run of its own so that building the table stays out of the plain loop's time.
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
    std::printf("plain            %ld rows %8.3f s\n", plainRows, plain);
    std::printf("action alone     %ld rows %8.3f s  ratio %6.2f\n", actionRows, action, action / plain);
    // Flushed because the next line may take minutes to come.
    std::fflush(stdout);
    for (char digit : levels) {
        // Other characters are skipped, so "0,1" runs the same levels as "01".
        if (digit < '0' || digit > '9') continue;
        const int level = digit - '0';
        const double service = ServiceRun(argv[1], level);
        if (service < 0) {
            std::printf("service level %d: did not run to its end\n", level);
            return 1;
        }
        // The row count is that of the plain loop; ServiceRun returns a time and no count.
        std::printf("service level %d  %ld rows %8.3f s  ratio %6.2f\n", level, plainRows, service, service / plain);
        std::fflush(stdout);
    }
    return 0;
}
