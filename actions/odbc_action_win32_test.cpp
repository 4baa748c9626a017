// The ODBC action against the SQLite driver through the 32-bit driver
// manager. The build names the configuration files in the environment that
// Wine starts with; the fixture writes them and a small database.
#include "actions/odbc_action.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <sql.h>
#include <sqlext.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "actions/action_test_support.h"
#include "engine/link.h"
#include "engine/log_line.h"
#include "engine/plug.h"
#include "engine/pool_test_support.h"
#include "engine/run_context.h"
#include "engine/task_pool.h"
#include "foundation/catalogue.h"
#include "foundation/xml/xml_document.h"
#include "foundation/xml/xml_element.h"
#include "tests/support/test_support.h"

using actiontest::REPORT_LOG;

namespace {

// At 3000 characters the note still fits the 4000-byte buffer of Text, so a mismatch on it means
// that the action cut the value short, not the test.
const std::string kLongNote(3000, 'n');

// getenv answers null for an unset name, and a std::string must not be built from null; unset and
// empty therefore both come back as "", which SetUp checks for.
std::string Env(const char* name) {
    const char* value = getenv(name);
    return value != nullptr ? value : "";
}

// Works on its own copy of the path: "/tmp/a" becomes "Z:\tmp\a", since Wine by default maps drive
// Z: to the Unix root. It serves the file calls of this program; the paths written inside the ini
// files keep their Unix form.
std::string WindowsPath(std::string unixPath) {
    for (char& c : unixPath)
        if (c == '/') c = '\\';
    return "Z:" + unixPath;
}

// Runs set-up statements with plain driver manager calls, so that a fault
// of the action cannot hide behind a database it made itself.
bool RunSetupSql(const std::vector<std::string>& statements) {
    // The handles start as null so that the clean-up below can tell which of them were allocated,
    // wherever the chain of calls broke off.
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    // From here on each step runs only while ok holds, so after the first failure no later call is
    // given a handle that was not made.
    bool ok = SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env) == SQL_SUCCESS;
    // The ODBC version has to be set before a connection is allocated; the driver manager refuses
    // a connection handle on an environment without one.
    ok = ok && SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0) == SQL_SUCCESS;
    ok = ok && SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc) == SQL_SUCCESS;
    // A connect may succeed with a warning, which SQL_SUCCEEDED accepts and a comparison with
    // SQL_SUCCESS would not.
    ok = ok && SQL_SUCCEEDED(SQLConnect(dbc, (SQLCHAR*)"plmtest", SQL_NTS, nullptr, 0, nullptr, 0));
    ok = ok && SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt) == SQL_SUCCESS;
    // One statement handle serves the whole list. That works because set-up statements return no
    // rows; a SELECT among them would leave a cursor open and make the next SQLExecDirect fail.
    for (const std::string& s : statements)
        ok = ok && SQL_SUCCEEDED(SQLExecDirect(stmt, (SQLCHAR*)s.c_str(), SQL_NTS));
    // Handles go in the reverse order of their making: a connection must be disconnected before it
    // is freed, and an environment cannot be freed while it has a connection.
    if (stmt != SQL_NULL_HSTMT) SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    if (dbc != SQL_NULL_HDBC) {
        // This also runs when the connect itself failed; the call then just returns an error,
        // which is ignored.
        SQLDisconnect(dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    }
    if (env != SQL_NULL_HENV) SQLFreeHandle(SQL_HANDLE_ENV, env);
    return ok;
}

// Prepares the data sources and the database once for the whole program. The tests share these
// rows, so a test that changed them would disturb the others; the one UPDATE in use matches no
// row.
class OdbcEnvironment : public ::testing::Environment {
public:
    // The order matters: the ini files must exist before RunSetupSql makes the first connection
    // through them. A failed ASSERT leaves SetUp at once, and gtest then runs none of the tests.
    void SetUp() override {
        const std::string dir = Env("PLM_ODBC_DIR");
        const std::string driver = Env("PLM_ODBC_DRIVER");
        ASSERT_FALSE(dir.empty()) << "run through ctest: the build names the ODBC files";
        ASSERT_NE(driver.find("libsqlite3odbc"), std::string::npos)
            << "the i386 SQLite ODBC driver (libsqliteodbc:i386) was not found";
        const std::string db = dir + "/test.db";
        // A database left by an earlier run would make CREATE TABLE fail, as items would already
        // exist. The result is ignored because on a first run there is nothing to delete.
        DeleteFileA(WindowsPath(db).c_str());
        // The section name PlmSqlite is what the Driver lines of odbc.ini refer to, so the two
        // files must agree on it.
        ASSERT_TRUE(testsupport::WriteFile(WindowsPath(dir + "/odbcinst.ini"),
                                           "[PlmSqlite]\nDriver=" + driver + "\n"));
        // plmtest is the working source. plmbadpath loads the same driver but names a directory
        // that does not exist, so the connect fails in the driver and not in the search for the
        // source's name.
        ASSERT_TRUE(testsupport::WriteFile(
            WindowsPath(dir + "/odbc.ini"),
            "[plmtest]\nDriver=PlmSqlite\nDatabase=" + db +
                "\n[plmbadpath]\nDriver=PlmSqlite\nDatabase=" + dir + "/no/such/dir/x.db\n"));
        // Row 1 fills every column, row 2 is null except for its id and a note with a quote, and
        // row 3 has a negative number and the long note. The declared column types matter as well,
        // because the action picks the kind of variable by type.
        ASSERT_TRUE(RunSetupSql({
            "CREATE TABLE items(id INTEGER, qty INTEGER, name TEXT, price REAL, born DATE,"
            " at TIME, stamp TIMESTAMP, note TEXT)",
            "INSERT INTO items VALUES(1, 7, 'Ann', 12.75, '2013-01-07', '12:30:45',"
            " '2013-01-07 08:09:10', 'short')",
            "INSERT INTO items VALUES(2, NULL, NULL, NULL, NULL, NULL, NULL, 'Bob''s')",
            "INSERT INTO items VALUES(3, -4, 'Cy', 0.5, '2020-12-31', '23:59:58',"
            " '2020-12-31 23:59:58', '" + kLongNote + "')",
            "CREATE TABLE empty(x INTEGER)",
        }));
    }
};

// The initializer registers the environment before main runs the tests. gtest takes ownership of
// the object, so it is not deleted here.
const ::testing::Environment* const kOdbc = ::testing::AddGlobalTestEnvironment(new OdbcEnvironment);

// An action with its log and its context. The log is declared before odbc because its address goes
// to the constructor, and members are destroyed in reverse order, so the log outlives the action.
struct OBJECT_UNDER_TEST {
    REPORT_LOG log;
    ACTION_ODBC odbc{&log};
    RUN_CONTEXT context;

    // Tests may override attributes after this, but before Execute. The defaults ask for one row,
    // and for a stop at the end of the rows.
    OBJECT_UNDER_TEST(const char* statement, const char* multi = "0", const char* stop = "1") {
        odbc.SetAttributeByName("Name", "Query");
        odbc.SetAttributeByName("Qualifier", "Q");
        odbc.SetAttributeByName("Datasource", "plmtest");
        odbc.SetAttributeByName("Statement", statement);
        odbc.SetAttributeByName("MultiExecute", multi);
        odbc.SetAttributeByName("StopOnEOF", stop);
        odbc.Reset();
    }
    // The next answer that is not busy: the worker connects and fetches.
    int Next() { return actiontest::WaitForEnd(&odbc); }
    // "(none)" keeps a missing variable apart from an empty one, which matters for null columns:
    // they must exist and be "".
    std::string Text(const char* name) {
        char buffer[4000] = "";
        if (context.GetVariableText(name, buffer, sizeof buffer) < 0) return "(none)";
        return buffer;
    }
    // Checks the type along with the value: a number stored as text also answers -999, a value
    // that no test expects.
    int32_t Long(const char* name) {
        VARIABLE* v = context.FindVariable(name);
        return v != nullptr && v->Type() == VarLong ? v->LongValue() : -999;
    }
    // "key" of every level-3 report, the detail level left out.
    std::vector<std::string> Problems() {
        // The statement itself is reported at level 4, so a run without trouble gives an empty
        // list here.
        std::vector<std::string> keys;
        for (const actiontest::REPORT& r : log.Reports())
            if (r.level == 3) keys.push_back(r.key);
        return keys;
    }
};

// The ORDER BY fixes the order of the rows, so that the id of a row equals its record number in
// the tests below.
const char* const kAllItems = "SELECT * FROM items ORDER BY id";

}  // namespace

TEST(OdbcAttributes, DefaultsAndTheSavedElementHoldsThePasswordScrambled) {
    REPORT_LOG log;
    ACTION_ODBC odbc(&log);
    char text[200];
    odbc.GetAttributeText(OdbcAttrMultiExecute, text, sizeof text);
    EXPECT_STREQ(text, "0");
    odbc.GetAttributeText(OdbcAttrStopOnEof, text, sizeof text);
    EXPECT_STREQ(text, "1");
    ASSERT_TRUE(actiontest::LoadObject(
        &odbc, "<ODBC Name=\"Query\" Qualifier=\"Q\"><Datasource>dsn</Datasource><UserId>u</UserId>"
               "<Statement>SELECT 1</Statement></ODBC>"));
    odbc.SetAttributeText(OdbcAttrPassword, "");  // clears
    // The attribute takes and saves the scrambled form, so the test scrambles the plain word first
    // and later compares the saved text with that result.
    char scrambled[100];
    GetPasswordAttribute("pa55word", scrambled, sizeof scrambled);
    ASSERT_EQ(odbc.SetAttributeByName("Password", scrambled), 0);

    XML_DOCUMENT document;
    int32_t line = 0;
    int32_t column = 0;
    // The root starts out as X; saving renames it to ODBC, which the check of ElementName relies
    // on.
    ASSERT_EQ(document.ParseText("<?xml version=\"1.0\"?><X/>", &line, &column), 0);
    ASSERT_EQ(odbc.SaveToElement(document.RootElement()), 0);
    XML_ELEMENT* root = document.RootElement();
    EXPECT_STREQ(root->ElementName(), "ODBC");
    ASSERT_NE(root->FindChild("Password"), nullptr);
    EXPECT_STREQ(root->FindChild("Password")->ElementText(), scrambled);
    EXPECT_STRNE(scrambled, "pa55word");
    EXPECT_STREQ(root->FindChild("Statement")->ElementText(), "SELECT 1");
    EXPECT_STREQ(root->FindChild("StopOnEOF")->ElementText(), "1");
    char list[200];
    odbc.ListOutputVariables(list, sizeof list);
    EXPECT_STREQ(list, "Q.DataSource,string\tQ.RecordNr,long");
}

// Every failure before the first row ends the run with Error at the next
// poll; the driver's state and text are reported, never the password.
TEST(OdbcRun, ConnectAndStatementFailuresReportAndEndWithError) {
    // An empty reportPart matches any report. {Blank} expands to a single space and still counts
    // as no data source. In the last case "--" has put the statement scan into a line comment,
    // where an outside value cannot be bound as a parameter, so the statement is refused before it
    // reaches the driver.
    struct CASE {
        const char* datasource;
        const char* statement;
        const char* reportStart;  // start of the level-3 report
        const char* reportPart;   // a part of it
    } cases[] = {
        {"", kAllItems, "OdbcNoDataSource", ""},
        {"{Blank}", kAllItems, "OdbcNoDataSource", ""},
        {"nosuchdsn", kAllItems, "IM002: ", "Data source name not found"},
        {"plmbadpath", kAllItems, "HY000: ", "connect failed"},
        {"plmtest", "SELECT * FROM nosuchtable", "HY000: ", "no such table"},
        {"plmtest", "SELEKT 1", "HY000: ", "syntax"},
        {"plmtest", "SELECT 1 -- {Outside}", "OdbcValueRefused", ""},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::string(c.datasource) + " / " + c.statement);
        OBJECT_UNDER_TEST t(c.statement);
        t.odbc.SetAttributeByName("Datasource", c.datasource);
        t.odbc.SetAttributeByName("UserId", "someone");
        char scrambled[100];
        GetPasswordAttribute("Secret-77", scrambled, sizeof scrambled);
        t.odbc.SetAttributeByName("Password", scrambled);
        t.context.SetTextVariable("Blank", " ");
        t.context.SetTextVariable("Outside", "x", OriginOutside);
        // Starting from ResultOk shows that the run itself sets ResultError.
        t.context.SetResultCode(ResultOk);
        t.odbc.Execute(&t.context);
        EXPECT_EQ(t.Next(), PollEnd);
        EXPECT_EQ(t.context.ResultCode(), ResultError);
        // A failed run stays ended: polling again gives the same answer and, as the count below
        // shows, no second report.
        EXPECT_EQ(t.Next(), PollEnd);
        EXPECT_EQ(t.Text("Q.RecordNr"), "(none)");
        std::vector<std::string> problems = t.Problems();
        ASSERT_EQ(problems.size(), 1u);
        // rfind with position 0 can match only at the start, so this tests for a prefix.
        EXPECT_EQ(problems[0].rfind(c.reportStart, 0), 0u) << problems[0];
        EXPECT_NE(problems[0].find(c.reportPart), std::string::npos) << problems[0];
        // Looks through the reports of every level, not just the problems, because the password
        // must not appear in the detail either.
        for (const actiontest::REPORT& r : t.log.Reports())
            EXPECT_EQ(r.key.find("Secret-77"), std::string::npos) << r.key;
    }
}

// With MultiExecute every row is delivered with PollMulti; the end of the
// rows is OutOfData with the count of rows, and StopOnEOF decides whether
// the chain goes on.
TEST(OdbcRun, EveryRowThenOutOfData) {
    struct CASE {
        const char* stopOnEof;
        int end;
    } cases[] = {{"1", PollStop}, {"0", PollEnd}};
    for (const CASE& c : cases) {
        OBJECT_UNDER_TEST t(kAllItems, "1", c.stopOnEof);
        t.odbc.Execute(&t.context);
        EXPECT_EQ(t.Text("Q.DataSource"), "plmtest");
        EXPECT_EQ(t.context.ResultCode(), ResultNone);
        for (int32_t row = 1; row <= 3; ++row) {
            ASSERT_EQ(t.Next(), PollMulti);
            EXPECT_EQ(t.Long("Q.RecordNr"), row);
            EXPECT_EQ(t.Long("Q.id"), row);
            EXPECT_EQ(t.context.ResultCode(), ResultOk);
        }
        EXPECT_EQ(t.Next(), c.end);
        EXPECT_EQ(t.Long("Q.RecordNr"), 3);
        EXPECT_EQ(t.context.ResultCode(), ResultOutOfData);
        EXPECT_EQ(t.Next(), c.end);  // no fetch after the end
        t.odbc.Reset();
        EXPECT_EQ(t.Next(), PollEnd);
        EXPECT_TRUE(t.Problems().empty());
        // The statement is reported, as detail, before it runs.
        const std::vector<actiontest::REPORT> shown = t.log.WithKey("OdbcStatement");
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].level, 4);
        EXPECT_EQ(shown[0].inserts[3], kAllItems);
    }
}

TEST(OdbcRun, WithoutMultiExecuteOnlyTheFirstRow) {
    OBJECT_UNDER_TEST t(kAllItems);
    t.odbc.Execute(&t.context);
    EXPECT_EQ(t.Next(), PollEnd);
    EXPECT_EQ(t.context.ResultCode(), ResultOk);
    EXPECT_EQ(t.Long("Q.RecordNr"), 1);
    EXPECT_EQ(t.Text("Q.name"), "Ann");
    // Two more rows match, yet a second poll must not fetch one: the record number stays at 1 and
    // the result stays ResultOk.
    EXPECT_EQ(t.Next(), PollEnd);
    EXPECT_EQ(t.context.ResultCode(), ResultOk);
    EXPECT_EQ(t.Long("Q.RecordNr"), 1);
}

TEST(OdbcRun, EmptyResultAndUpdatesEndAtOnceWithOutOfData) {
    // The SELECT has columns but no rows, the UPDATE has no result set at all; both count as zero
    // rows. No item has id 99, so the table stays as the other tests expect it.
    for (const char* statement :
         {"SELECT * FROM empty", "UPDATE items SET qty = 1 WHERE id = 99"}) {
        SCOPED_TRACE(statement);
        OBJECT_UNDER_TEST t(statement, "1");
        t.odbc.Execute(&t.context);
        EXPECT_EQ(t.Next(), PollStop);
        EXPECT_EQ(t.Long("Q.RecordNr"), 0);
        EXPECT_EQ(t.context.ResultCode(), ResultOutOfData);
        EXPECT_TRUE(t.Problems().empty());
    }
}

// Each column becomes a variable of its name: whole numbers as long, dates
// and times also split into their parts, everything else as the text, which
// came from outside and is marked so. Null values are empty or 0; a long
// value arrives whole.
TEST(OdbcRun, ColumnsByNameAndType) {
    OBJECT_UNDER_TEST t(kAllItems, "1");
    t.odbc.Execute(&t.context);
    ASSERT_EQ(t.Next(), PollMulti);
    EXPECT_EQ(t.Long("Q.id"), 1);
    EXPECT_EQ(t.Long("Q.qty"), 7);
    EXPECT_EQ(t.Text("Q.name"), "Ann");
    // The text alone would not show whether the price had become some other type, so the type is
    // checked on its own.
    EXPECT_EQ(t.context.VariableType("Q.price"), VarString);
    EXPECT_EQ(t.Text("Q.price"), "12.75");
    ASSERT_NE(t.context.FindVariable("Q.name"), nullptr);
    EXPECT_EQ(t.context.FindVariable("Q.name")->Origin(), OriginOutside);
    // Parts are text with leading zeros, and those that the column's type lacks are "00": a plain
    // date has hour "00", a plain time has year "00".
    struct PARTS {
        const char* column;
        const char* text;
        const char* parts[6];
    } dates[] = {
        {"Q.born", "2013-01-07", {"2013", "01", "07", "00", "00", "00"}},
        {"Q.at", "12:30:45", {"00", "00", "00", "12", "30", "45"}},
        {"Q.stamp", "2013-01-07 08:09:10", {"2013", "01", "07", "08", "09", "10"}},
    };
    const char* suffixes[6] = {".Year", ".Month", ".Day", ".Hour", ".Minute", ".Second"};
    for (const PARTS& d : dates) {
        EXPECT_EQ(t.Text(d.column), d.text);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(t.Text((std::string(d.column) + suffixes[i]).c_str()), d.parts[i])
                << d.column << suffixes[i];
    }

    // The variables of row 1 are still in the context, so each null has to overwrite one: qty goes
    // from 7 to 0 and stays a long, name goes from "Ann" to "".
    ASSERT_EQ(t.Next(), PollMulti);
    EXPECT_EQ(t.Long("Q.qty"), 0);
    EXPECT_EQ(t.Text("Q.name"), "");
    EXPECT_EQ(t.Text("Q.price"), "");
    EXPECT_EQ(t.Text("Q.born"), "");
    EXPECT_EQ(t.Text("Q.note"), "Bob's");

    ASSERT_EQ(t.Next(), PollMulti);
    EXPECT_EQ(t.Long("Q.qty"), -4);
    EXPECT_EQ(t.Text("Q.note"), kLongNote);
    EXPECT_EQ(t.Text("Q.at.Hour"), "23");
}

// Without CreateVars nothing is written, but the results are set; with
// ClearVars the statement sees none of the incoming variables.
TEST(OdbcRun, CreateVarsAndClearVars) {
    {
        OBJECT_UNDER_TEST t(kAllItems, "1");
        t.odbc.SetAttributeByName("CreateVars", "0");
        t.odbc.Execute(&t.context);
        EXPECT_EQ(t.Next(), PollMulti);
        EXPECT_EQ(t.context.ResultCode(), ResultOk);
        // The context is empty, so even Q.DataSource and Q.RecordNr were left out, not just the
        // columns.
        EXPECT_EQ(t.context.First(), nullptr);
    }
    {
        OBJECT_UNDER_TEST t("SELECT * FROM {Table}");
        t.odbc.SetAttributeByName("ClearVars", "1");
        t.context.SetTextVariable("Table", "items");
        t.odbc.Execute(&t.context);
        EXPECT_EQ(t.Next(), PollEnd);
        // The result code carries this check. Had Table survived, the query would read from items
        // and a single-row run would also answer PollEnd, but with ResultOk.
        EXPECT_EQ(t.context.ResultCode(), ResultError);
        EXPECT_EQ(t.Text("Table"), "(none)");
    }
}

// A value from outside is data in the query, whatever it holds.
TEST(OdbcRun, OutsideValuesCannotChangeTheQuery) {
    // Quoted or bare, {Who} becomes one parameter marker, so the query reads "WHERE name = ?" in
    // all four cases. Bound as a whole, "1 OR 1=1" equals no name and gives PollStop; pasted into
    // the text it would match every row and give PollMulti.
    struct CASE {
        const char* statement;
        const char* who;
        int firstPoll;
    } cases[] = {
        {"SELECT id FROM items WHERE name = '{Who}'", "Ann", PollMulti},
        {"SELECT id FROM items WHERE name = {Who}", "Ann", PollMulti},
        {"SELECT id FROM items WHERE name = '{Who}'", "x' OR '1'='1", PollStop},
        {"SELECT id FROM items WHERE name = {Who}", "1 OR 1=1", PollStop},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::string(c.statement) + " / " + c.who);
        OBJECT_UNDER_TEST t(c.statement, "1");
        // The origin is what makes the value a parameter; text without this mark is expanded into
        // the statement as it is.
        t.context.SetTextVariable("Who", c.who, OriginOutside);
        t.odbc.Execute(&t.context);
        EXPECT_EQ(t.Next(), c.firstPoll);
        // A quote inside a value must not break the syntax either, so no driver error may be
        // reported.
        EXPECT_TRUE(t.Problems().empty());
    }
}

// The statement is reported at level 4 as it runs, byte for byte in every
// language: a path's backslashes and a LIKE pattern's "%2" are the query's,
// not the catalogue's escapes and placeholders. One longer than a report
// line shows as much of it as the line holds.
TEST(OdbcRun, TheStatementIsReportedAsItStands) {
    const std::string tricky = "SELECT id FROM items WHERE note <> '{Work}\\x41 %1 %2 %4' AND name = {Who}";
    const std::string shownTricky =
        "SELECT id FROM items WHERE note <> 'Z:\\tmp\\run\\work\\x41 %1 %2 %4' AND name = ?";
    const std::string longer = "SELECT id FROM items WHERE note <> '" + std::string(1200, 'x') + "'";
    const struct CASE {
        std::string statement;
        std::string shown;
    } cases[] = {{tricky, shownTricky}, {longer, longer.substr(0, kLogLineCapacity - 2)}};
    const int32_t language = GetCatalogLanguage();
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.statement.substr(0, 60));
        OBJECT_UNDER_TEST t(c.statement.c_str());
        t.context.SetTextVariable("Work", "Z:\\tmp\\run\\work");
        t.context.SetTextVariable("Who", "Ann", OriginOutside);
        t.odbc.Execute(&t.context);
        EXPECT_EQ(t.Next(), PollEnd);
        std::vector<actiontest::REPORT> shown;
        for (const actiontest::REPORT& r : t.log.Reports())
            if (r.level == 4) shown.push_back(r);
        ASSERT_EQ(shown.size(), 1u);
        const actiontest::REPORT& r = shown[0];
        for (int32_t catalogue : {40, 44, 49}) {
            SCOPED_TRACE(catalogue);
            SetCatalogLanguage(catalogue);
            char text[kLogLineCapacity];
            GetCatalogMessage(text, sizeof text, "RUNINFO", r.key.c_str(), r.inserts[0].c_str(),
                              r.inserts[1].c_str(), r.inserts[2].c_str(), r.inserts[3].c_str());
            EXPECT_EQ(text, c.shown);
        }
    }
    SetCatalogLanguage(language);
}

// Kill in the middle closes the run's handles; after the restart's Reset
// the object is idle and a new run starts from the first row.
TEST(OdbcRun, KillInTheMiddleThenRunAgain) {
    OBJECT_UNDER_TEST t(kAllItems, "1");
    t.odbc.Execute(&t.context);
    ASSERT_EQ(t.Next(), PollMulti);
    t.odbc.Kill();
    t.odbc.Reset();
    // Poll is called directly, without waiting, so that a run still busy after the Reset would
    // show.
    EXPECT_EQ(t.odbc.Poll(), PollEnd);
    // With a fresh context the id read below can only come from the second run. Had the old cursor
    // carried on, it would be 2.
    RUN_CONTEXT again;
    t.odbc.Execute(&again);
    ASSERT_EQ(t.Next(), PollMulti);
    char id[20] = "";
    again.GetVariableText("Q.id", id, sizeof id);
    EXPECT_STREQ(id, "1");
}

// A second run that becomes pending while the first still delivers waits:
// it takes none of the first run's rows, and starts from row 1 once the
// first run has ended.
TEST(OdbcRun, PendingRunTakesNoRowOfTheEarlierRun) {
    pooltest::ReportLog reports;
    TASK_POOL pool;
    auto* event = new pooltest::SCRIPTED_EVENT(&pool, "E", std::vector<int>{1, 2});
    pool.AddObject(event);
    auto* odbc = new ACTION_ODBC(&pool);
    odbc->SetAttributeByName("Name", "Query");
    odbc->SetAttributeByName("Qualifier", "Q");
    odbc->SetAttributeByName("Datasource", "plmtest");
    odbc->SetAttributeByName("Statement", kAllItems);
    odbc->SetAttributeByName("MultiExecute", "1");
    OBJECT_PLUG* in = new OBJECT_PLUG(PlugIn, 0, 0, 1, -1);
    OBJECT_PLUG* out = new OBJECT_PLUG(PlugOut, 0, 0, 2, -1);
    odbc->AddPlug(in);
    odbc->AddPlug(out);
    pool.AddObject(odbc);
    auto* sink = new pooltest::SCRIPTED_ACTION(&pool, "Sink", std::vector<int>{});
    pool.AddObject(sink);
    pool.AddLink(new OBJECT_LINK(event->FirstPlug(), in));
    pool.AddLink(new OBJECT_LINK(out, sink->In()));
    ASSERT_EQ(pool.StartTaskPool(), 0);
    // Six is two runs of three rows. The limit on ticks ends the loop if rows fail to arrive, and
    // the comparison below then fails; the sleep gives the worker time to connect and fetch.
    for (int tick = 0; tick < 20000 && sink->seen.size() < 6; ++tick) {
        pool.TickTaskPool();
        Sleep(1);
    }
    std::vector<std::string> rows;
    for (const std::string& seen : sink->seen) {
        // "Q.RecordNr=" is 11 characters long, so the digit stands at offset 11; one character is
        // enough because the numbers end at 3. A "?" marks an entry without a record number.
        size_t at = seen.find("Q.RecordNr=");
        rows.push_back(at == std::string::npos ? "?" : seen.substr(at + 11, 1));
    }
    // Had the second run taken rows of the first, the numbers would mix or a run would come up
    // short, so the exact order is compared.
    EXPECT_EQ(rows, (std::vector<std::string>{"1", "2", "3", "1", "2", "3"}));
    pool.StopTaskPool();
}
