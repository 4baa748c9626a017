// The ODBC action against PostgreSQL 15 through psqlODBC (scripts/peers.d/
// postgres.sh: loopback port 5432, user and database plmtest). The build
// names the configuration files and the peer's control directory in the
// environment; the fixture writes the data source and the tables.
#include "actions/odbc_action.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <sql.h>
#include <sqlext.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "actions/action_test_support.h"
#include "engine/run_context.h"
#include "tests/support/odbc_peer_win32.h"

using actiontest::REPORT_LOG;
using namespace odbcpeer;

namespace {

class PostgresEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        const std::string dir = Env("PLM_ODBC_DIR");
        ASSERT_FALSE(dir.empty()) << "run through ctest: the build names the ODBC files";
        ASSERT_TRUE(WritePostgresDataSource(dir));
        // The same server with backslashes read as escapes in plain literals.
        const std::string ini = WindowsPath(dir + "/odbc.ini");
        ASSERT_TRUE(testsupport::WriteFile(
            ini, testsupport::ReadFile(ini) +
                     "[plmpgoff]\nDriver=PlmPostgres\nServername=127.0.0.1\nPort=" +
                     std::to_string(kPostgresPort) +
                     "\nDatabase=plmtest\nConnSettings=SET client_encoding TO 'WIN1252';"
                     "SET standard_conforming_strings TO off\n"));
        PLAIN_CONNECTION db;
        ASSERT_TRUE(db.ok()) << "PostgreSQL does not answer on 127.0.0.1:" << kPostgresPort;
        for (const char* sql :
             {"DROP TABLE IF EXISTS victim", "DROP TABLE IF EXISTS notes",
              "DROP TABLE IF EXISTS arrays", "DROP TABLE IF EXISTS big",
              "CREATE TABLE victim(x INTEGER)", "CREATE TABLE notes(form TEXT, txt TEXT)",
              "DROP TABLE IF EXISTS eq", "CREATE TABLE eq(id INTEGER, form TEXT, txt TEXT)",
              "CREATE TABLE arrays(a TEXT[])", "CREATE TABLE big(id INTEGER, a TEXT, b TEXT, c INTEGER)",
              "INSERT INTO big SELECT g, 'a' || g, 'b' || g, g * 2 FROM generate_series(1, 100000) g"})
            ASSERT_TRUE(db.Run(sql)) << sql;
    }
};

const ::testing::Environment* const kPostgres =
    ::testing::AddGlobalTestEnvironment(new PostgresEnvironment);

struct OBJECT_UNDER_TEST {
    REPORT_LOG log;
    ACTION_ODBC odbc{&log};
    RUN_CONTEXT context;

    explicit OBJECT_UNDER_TEST(const std::string& statement, const char* multi = "0",
                               const char* source = "plmpg") {
        odbc.SetAttributeByName("Name", "Query");
        odbc.SetAttributeByName("Qualifier", "Q");
        odbc.SetAttributeByName("Datasource", source);
        odbc.SetAttributeByName("UserId", kUser);
        char scrambled[100];
        GetPasswordAttribute(kPassword, scrambled, sizeof scrambled);
        odbc.SetAttributeByName("Password", scrambled);
        odbc.SetAttributeByName("Statement", statement.c_str());
        odbc.SetAttributeByName("MultiExecute", multi);
        odbc.Reset();
    }
    int Next() { return actiontest::WaitForEnd(&odbc); }
    std::vector<std::string> Problems() {
        std::vector<std::string> keys;
        for (const actiontest::REPORT& r : log.Reports())
            if (r.level == 3) keys.push_back(r.key);
        return keys;
    }
};

}  // namespace

// Statements whose quoting once let an outside line run as SQL, and the
// plain forms: the value arrives as it was, and no table is dropped.
TEST(OdbcPostgres, OutsideValuesArriveByteForByteAndRunNothing) {
    const std::string hostile = "1); DROP TABLE victim; --";
    const std::string mixed = "it's \\ {Name} ; $$ \"q\" [x] \xE9";
    struct CASE {
        const char* form;
        const char* statement;
        const char* check;  // the value as stored; %s is the form
    } cases[] = {
        {"d", "INSERT INTO notes(form, txt) VALUES($$d$$, {LineContent})", "txt"},
        {"c", "/* outer /* inner */ it's */ INSERT INTO notes VALUES('c', {LineContent})", "txt"},
        {"p", "INSERT INTO notes VALUES('p', '{LineContent}')", "txt"},
        {"b", "INSERT INTO notes VALUES('b', {LineContent})", "txt"},
        {"m", "INSERT INTO notes VALUES('m', 'pre ''{LineContent}'' post')", "txt"},
    };
    for (const std::string& value : {hostile, mixed}) {
        for (const CASE& c : cases) {
            SCOPED_TRACE(std::string(c.statement) + " / " + value);
            PLAIN_CONNECTION db;
            ASSERT_TRUE(db.Run(std::string("DELETE FROM notes WHERE form = '") + c.form + "'"));
            OBJECT_UNDER_TEST t(c.statement);
            t.context.SetTextVariable("LineContent", value.c_str(), OriginOutside);
            t.odbc.Execute(&t.context);
            EXPECT_EQ(t.Next(), PollStop);
            EXPECT_TRUE(t.Problems().empty()) << t.Problems()[0];
            EXPECT_EQ(db.Value("SELECT count(*) FROM victim"), "0");
            const std::string expected = c.form[0] == 'm' ? "pre '" + value + "' post" : value;
            EXPECT_EQ(db.Value(std::string("SELECT txt FROM notes WHERE form = '") + c.form + "'"),
                      expected);
        }
        PLAIN_CONNECTION db;
        ASSERT_TRUE(db.Run("DELETE FROM arrays"));
        OBJECT_UNDER_TEST t("INSERT INTO arrays VALUES(ARRAY[']', {LineContent}])");
        t.context.SetTextVariable("LineContent", value.c_str(), OriginOutside);
        t.odbc.Execute(&t.context);
        EXPECT_EQ(t.Next(), PollStop);
        EXPECT_EQ(db.Value("SELECT count(*) FROM victim"), "0");
        EXPECT_EQ(db.Value("SELECT a[2] FROM arrays"), value);
    }
}

// The pool's own literals keep the meaning the server gives them, whether
// it reads backslashes in plain literals as themselves or as escapes: an
// escape string is bound as the server reads it, a plain backslash that
// would decide where a value goes or what a bound literal holds refuses the
// statement, and only the row the statement names changes.
TEST(OdbcPostgres, PoolLiteralsKeepTheirMeaningUnderEitherBackslashReading) {
    const std::string value = "1'); DROP TABLE victim; -- \\' \\t ? \xE9";
    struct CASE {
        const char* statement;
        // Row 1 afterwards as "form|txt", @ standing for the value, with
        // plain backslashes read as themselves and as escapes; null: the
        // statement is refused with the report and nothing changes.
        const char* itself;
        const char* escapes;
        const char* refusal;
    } cases[] = {
        {"UPDATE eq SET txt = E'it\\'s', form = {LineContent} WHERE form = 'q?'", "@|it's", "@|it's", ""},
        {"UPDATE eq SET txt = E'tab:\\t{LineContent}' WHERE form = 'q?'", "q?|tab:\t@", "q?|tab:\t@", ""},
        {"UPDATE eq SET txt = E'\\101\\x42\\u0043\\\\''\\'{LineContent}' WHERE form = 'q?'",
         "q?|ABC\\''@", "q?|ABC\\''@", ""},
        {"UPDATE eq SET txt = 'C:\\data' || {LineContent} WHERE form = 'q?'", "q?|C:\\data@", "q?|C:data@", ""},
        {"UPDATE eq SET txt = 'a\\\\b' WHERE form = 'q?'", "q?|a\\\\b", "q?|a\\b", ""},
        {"UPDATE eq SET txt = 'it\\'s', form = {LineContent} WHERE form = 'q?'", nullptr, nullptr,
         "OdbcBackslashAmbiguous"},
        {"UPDATE eq SET txt = 'a\\\\b{LineContent}' WHERE form = 'q?'", nullptr, nullptr,
         "OdbcBackslashAmbiguous"},
        {"UPDATE eq SET txt = E'\\xe9{LineContent}' WHERE form = 'q?'", nullptr, nullptr, "OdbcEscapeRefused"},
    };
    const std::string others = "2|other|two,3|q|three";
    for (const char* source : {"plmpg", "plmpgoff"}) {
        const bool escapes = std::string(source) == "plmpgoff";
        for (const CASE& c : cases) {
            SCOPED_TRACE(std::string(source) + ": " + c.statement);
            PLAIN_CONNECTION db;
            ASSERT_TRUE(db.Run("DELETE FROM eq"));
            ASSERT_TRUE(db.Run("INSERT INTO eq VALUES(1, 'q?', 'one'), (2, 'other', 'two'), (3, 'q', 'three')"));
            OBJECT_UNDER_TEST t(c.statement, "0", source);
            t.context.SetTextVariable("LineContent", value.c_str(), OriginOutside);
            t.odbc.Execute(&t.context);
            const char* expected = escapes ? c.escapes : c.itself;
            std::string row = "q?|one";
            if (expected == nullptr) {
                EXPECT_EQ(t.Next(), PollEnd);
                EXPECT_EQ(t.Problems(), std::vector<std::string>{c.refusal});
            } else {
                EXPECT_EQ(t.Next(), PollStop);
                EXPECT_EQ(t.Problems(), std::vector<std::string>{});
                row = expected;
                const size_t at = row.find('@');
                if (at != std::string::npos) row.replace(at, 1, value);
            }
            EXPECT_EQ(db.Value("SELECT count(*) FROM victim"), "0");
            EXPECT_EQ(db.Value("SELECT form || '|' || txt FROM eq WHERE id = 1"), row);
            EXPECT_EQ(db.Value("SELECT string_agg(id || '|' || form || '|' || txt, ',' ORDER BY id)"
                               " FROM eq WHERE id <> 1"),
                      others);
        }
    }
}

// A server that goes away in the middle of the rows ends the run with Error
// and its SQL state, never with OutOfData as if the rows were complete.
TEST(OdbcPostgres, ServerStoppedMidFetchIsAnError) {
    OBJECT_UNDER_TEST t("SELECT * FROM big ORDER BY id", "1");
    t.odbc.Execute(&t.context);
    for (int row = 0; row < 10; ++row) ASSERT_EQ(t.Next(), PollMulti);
    ASSERT_TRUE(ControlPeer("stop"));
    int state = PollMulti;
    int32_t rows = 10;
    while ((state = t.Next()) == PollMulti) ++rows;
    ASSERT_TRUE(ControlPeer("start"));
    EXPECT_LT(rows, 100000);
    EXPECT_EQ(state, PollEnd);
    EXPECT_EQ(t.context.ResultCode(), ResultError);
    std::vector<std::string> problems = t.Problems();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].find(": "), 5u) << problems[0];
}

// A server frozen in the middle of the rows holds only this run: Poll keeps
// answering at once, and the stop ends the run within the worker's bound.
TEST(OdbcPostgres, ServerFrozenMidFetchHoldsNothingElse) {
    OBJECT_UNDER_TEST t("SELECT * FROM big ORDER BY id", "1");
    t.odbc.Execute(&t.context);
    for (int row = 0; row < 10; ++row) ASSERT_EQ(t.Next(), PollMulti);
    ASSERT_TRUE(ControlPeer("freeze"));
    // Drain what the driver already had; from then on the worker waits.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    int busy = 0;
    while (std::chrono::steady_clock::now() < until) {
        auto before = std::chrono::steady_clock::now();
        int state = t.odbc.Poll();
        EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(500));
        if (state == PollBusy) ++busy;
        ASSERT_NE(state, PollEnd);
        Sleep(1);
    }
    EXPECT_GT(busy, 0);
    auto before = std::chrono::steady_clock::now();
    t.odbc.Kill();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(5));
    EXPECT_EQ(t.odbc.Poll(), PollEnd);
    ControlPeer("thaw");
}

namespace {

// The first column of the first row becomes want within ms milliseconds.
bool ValueBecomes(PLAIN_CONNECTION* db, const std::string& sql, const std::string& want, DWORD ms) {
    for (DWORD waited = 0; waited < ms; waited += 100) {
        if (db->Value(sql) == want) return true;
        Sleep(100);
    }
    return db->Value(sql) == want;
}

}  // namespace

// A stop while the frozen server holds the statement: its cancel goes
// unanswered, so the worker is let go at once rather than waited for to the
// end of its bound and then ended by force. With its own statement and bound
// text it frees its connection by itself once the server goes on, long
// after the object has gone; a worker ended by force would leave the
// connection open for the rest of the process.
TEST(OdbcPostgres, StopDuringAStatementOfAFrozenServerLetsTheWorkerGo) {
    // The driver may wrap the statement in a cursor of its own.
    const std::string sleeping =
        "SELECT count(*) FROM pg_stat_activity WHERE pid <> pg_backend_pid() AND query LIKE '%pg_sleep(7)%'";
    struct THAW_AT_END {
        ~THAW_AT_END() { ControlPeer("thaw"); }
    };
    PLAIN_CONNECTION db;
    ASSERT_TRUE(db.ok());
    {
        THAW_AT_END thaw;
        OBJECT_UNDER_TEST t("SELECT pg_sleep(7), {LineContent}");
        t.context.SetTextVariable("LineContent", "bound", OriginOutside);
        t.odbc.Execute(&t.context);
        const bool running = ValueBecomes(&db, sleeping, "1", 20000);
        ASSERT_TRUE(t.Problems().empty()) << t.Problems()[0];
        ASSERT_TRUE(running) << "the statement never ran";
        ASSERT_TRUE(ControlPeer("freeze"));
        const auto before = std::chrono::steady_clock::now();
        t.odbc.Kill();
        const long long took =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - before)
                .count();
        EXPECT_LT(took, static_cast<long long>(THREADED_ACTION::kStopWaitMs)) << "the stop waited for the worker";
        EXPECT_EQ(t.odbc.Poll(), PollEnd);
    }
    EXPECT_TRUE(ValueBecomes(&db, sleeping, "0", 20000)) << "the worker never freed its connection";
}
