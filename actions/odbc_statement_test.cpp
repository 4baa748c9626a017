// Values from outside never enter a query's text: each becomes a marker
// bound with its text; the pool's own text and numbers are used as they
// stand.
#include "actions/odbc_statement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/process_wide_lists.h"
#include "engine/run_context.h"
#include "engine/variable_fixture.h"

namespace {

const char* const kHostile = "1); DROP TABLE victim; --";

// The context every case expands with: Name, Quote, Pct, Ref, Path, Line,
// Evil and Blob come from outside, Table and Where are the pool's own, Id
// is a number.
void FillContext(RUN_CONTEXT* context) {
    context->SetTextVariable("Table", "items");
    context->SetTextVariable("Where", "name = {Name}");
    context->SetLongVariable("Id", 42);
    context->SetTextVariable("Name", "O'Brien", OriginOutside);
    context->SetTextVariable("Quote", "x' OR '1'='1", OriginOutside);
    context->SetTextVariable("Pct", "50%", OriginOutside);
    context->SetTextVariable("Ref", "{Table}", OriginOutside);
    context->SetTextVariable("Path", "C:\\x", OriginOutside);
    context->SetTextVariable("Line", "a\nDROP TABLE items", OriginOutside);
    context->SetTextVariable("Evil", kHostile, OriginOutside);
    context->SetTextVariable("Fence", "a\x02 b", OriginOutside);
    context->SetBlobVariable("Blob", "b'y", 3, OriginOutside);
}

struct CASE {
    const char* statement;
    int result;
    const char* expanded;
    std::vector<std::string> bound;
};

std::vector<std::string> Bound(const SQL_PARAMETERS& parameters) {
    std::vector<std::string> texts;
    for (int i = 0; i < parameters.Count(); ++i)
        texts.emplace_back(parameters.Text(i), static_cast<size_t>(parameters.Length(i)));
    return texts;
}

template <size_t N>
void ExpectExpansions(const CASE (&cases)[N]) {
    for (const CASE& c : cases) {
        RUN_CONTEXT context;
        FillContext(&context);
        char buffer[200] = "junk";
        SQL_PARAMETERS parameters;
        EXPECT_EQ(ExpandSqlStatement(&context, c.statement, buffer, sizeof buffer, &parameters),
                  c.result)
            << c.statement;
        EXPECT_STREQ(buffer, c.expanded) << c.statement;
        EXPECT_EQ(Bound(parameters), c.bound) << c.statement;
    }
}

TEST(OdbcStatement, OutsideValuesBecomeBoundMarkers) {
    const CASE cases[] = {
        // The pool's own texts and numbers, as they stand.
        {"SELECT * FROM {Table} WHERE id = {Id}", SqlExpanded, "SELECT * FROM items WHERE id = 42", {}},
        {"SELECT 'it''s', $1, a$b FROM t", SqlExpanded, "SELECT 'it''s', $1, a$b FROM t", {}},
        // In place of a value, or through a pool text that refers to one.
        {"SELECT 1 WHERE n = {Quote}", SqlExpanded, "SELECT 1 WHERE n = ?", {"x' OR '1'='1"}},
        {"SELECT 1 WHERE a = 'it''s' AND n = {Name}", SqlExpanded,
         "SELECT 1 WHERE a = 'it''s' AND n = ?", {"O'Brien"}},
        {"SELECT 1 WHERE n = {Blob} OR n = {Path}", SqlExpanded, "SELECT 1 WHERE n = ? OR n = ?",
         {"b'y", "C:\\x"}},
        {"SELECT 1 WHERE {Where}", SqlExpanded, "SELECT 1 WHERE name = ?", {"O'Brien"}},
        {"SELECT {Ref}", SqlExpanded, "SELECT ?", {"{Table}"}},
        {"SELECT arr[{Name}] FROM t", SqlExpanded, "SELECT arr[?] FROM t", {"O'Brien"}},
        // A literal that holds one: the literal's whole text, quotes undoubled.
        {"SELECT 1 WHERE n = '{Name}'", SqlExpanded, "SELECT 1 WHERE n = ?", {"O'Brien"}},
        {"SELECT 1 WHERE n LIKE '%{Pct}%'", SqlExpanded, "SELECT 1 WHERE n LIKE ?", {"%50%%"}},
        {"SELECT 1 WHERE a = 'it''s {Name}' AND b = 'z'", SqlExpanded,
         "SELECT 1 WHERE a = ? AND b = 'z'", {"it's O'Brien"}},
        {"SELECT $q$a {Name}$q$, E'x{Name}', N'{Pct}'", SqlExpanded, "SELECT ?, ?, ?",
         {"a O'Brien", "xO'Brien", "50%"}},
        {"SELECT 'open {Name}", SqlExpanded, "SELECT ?", {"open O'Brien"}},
        // After a comment has ended the value is in code again.
        {"SELECT 1 -- note\nWHERE n = {Name}", SqlExpanded, "SELECT 1 -- note\nWHERE n = ?", {"O'Brien"}},
        {"SELECT /* a /* b */ c */ {Name}", SqlExpanded, "SELECT /* a /* b */ c */ ?", {"O'Brien"}},
        // Statements whose quoting misled the scan into running the value.
        {"INSERT INTO notes(form, txt) VALUES($$E's$$, {Evil})", SqlExpanded,
         "INSERT INTO notes(form, txt) VALUES($$E's$$, ?)", {kHostile}},
        {"/* outer /* inner */ it's */ INSERT INTO notes VALUES('J', {Evil})", SqlExpanded,
         "/* outer /* inner */ it's */ INSERT INTO notes VALUES('J', ?)", {kHostile}},
        {"INSERT INTO notes VALUES(ARRAY[']', {Evil}])", SqlExpanded,
         "INSERT INTO notes VALUES(ARRAY[']', ?])", {kHostile}},
        // Where no marker can stand: refused.
        {"SELECT 1 -- {Line}", SqlValueRefused, "", {}},
        {"SELECT 1 /* a /* b */ {Name} */", SqlValueRefused, "", {}},
        {"SELECT \"{Name}\" FROM t", SqlValueRefused, "", {}},
        {"SELECT [{Name}] FROM t", SqlValueRefused, "", {}},
        {"SELECT `{Name}` FROM t", SqlValueRefused, "", {}},
        {"SELECT 1 WHERE n = {Fence}", SqlValueRefused, "", {}},
    };
    ExpectExpansions(cases);
}

// Escape strings are read with their escapes, and a bound one binds what
// the server would have read; a plain literal's backslash, whose meaning is
// a server setting's, refuses the statement only where the two readings
// would place or bind the values differently.
TEST(OdbcStatement, LiteralsKeepTheirMeaningAsTheServerReadsThem) {
    const CASE cases[] = {
        // An escaped quote does not end an escape string: the value stays a
        // marker of its own, and the literal after it stays a literal.
        {"UPDATE eq SET txt = E'it\\'s', form = {Name} WHERE form = 'q?'", SqlExpanded,
         "UPDATE eq SET txt = E'it\\'s', form = ? WHERE form = 'q?'", {"O'Brien"}},
        {"SELECT e'x\\\\', {Name}", SqlExpanded, "SELECT e'x\\\\', ?", {"O'Brien"}},
        {"SELECT E'x\\', {Name} --'", SqlExpanded, "SELECT ?", {"x', O'Brien --"}},
        // A bound escape string: the escapes as the server reads them, the
        // value as it came.
        {"INSERT INTO eq VALUES(E'tab:\\t{Path}')", SqlExpanded, "INSERT INTO eq VALUES(?)",
         {"tab:\tC:\\x"}},
        {"SELECT E'\\b\\f\\n\\r\\t|\\101\\7\\0101|\\x41\\x4g\\xg|\\u0041\\U00000041|\\q\\\\\\'''{Pct}'",
         SqlExpanded, "SELECT ?", {"\b\f\n\r\t|A\a\b1|A\x04gxg|AA|q\\''50%"}},
        {"SELECT e'it''s {Name}'", SqlExpanded, "SELECT ?", {"it's O'Brien"}},
        // Escapes that the bound text could not reproduce: a byte of the
        // server's encoding, one the server refuses, one a value completes.
        {"SELECT E'\\xe9{Name}'", SqlEscapeRefused, "", {}},
        {"SELECT E'\\u00e9{Name}'", SqlEscapeRefused, "", {}},
        {"SELECT E'\\351{Name}'", SqlEscapeRefused, "", {}},
        {"SELECT E'\\000{Name}'", SqlEscapeRefused, "", {}},
        {"SELECT E'\\u004{Name}'", SqlEscapeRefused, "", {}},
        {"SELECT E'\\x{Name}'", SqlEscapeRefused, "", {}},
        {"SELECT E'\\1{Name}'", SqlEscapeRefused, "", {}},
        {"SELECT E'\\{Name}'", SqlEscapeRefused, "", {}},
        {"SELECT E'{Name}\\", SqlEscapeRefused, "", {}},
        // ... which do not matter in a literal that is sent as written.
        {"SELECT E'\\xe9', {Name}", SqlExpanded, "SELECT E'\\xe9', ?", {"O'Brien"}},
        // A plain literal's backslash: the two readings differ in where the
        // literal ends or in what a bound one holds.
        {"UPDATE eq SET txt = 'it\\'s', form = {Name} WHERE form = 'q?'", SqlBackslashAmbiguous, "", {}},
        {"INSERT INTO eq VALUES('a\\\\b{Name}')", SqlBackslashAmbiguous, "", {}},
        {"SELECT 1 WHERE p = 'a\\' AND n = '{Path}'", SqlBackslashAmbiguous, "", {}},
        {"SELECT 'it\\'s -- ', {Name}", SqlBackslashAmbiguous, "", {}},
        // ... and where both readings agree, or no value is placed, the
        // statement goes as written.
        {"INSERT INTO eq VALUES('C:\\data', 'a\\\\b', {Name})", SqlExpanded,
         "INSERT INTO eq VALUES('C:\\data', 'a\\\\b', ?)", {"O'Brien"}},
        {"UPDATE eq SET txt = 'it\\'s' WHERE form = 'q?'", SqlExpanded,
         "UPDATE eq SET txt = 'it\\'s' WHERE form = 'q?'", {}},
        {"SELECT 'a\\\\b' -- {Name}", SqlValueRefused, "", {}},
        // Backslashes mean nothing in dollar quotes, quoted names and comments.
        {"SELECT $$a\\'$$, $q$x\\t{Name}$q$", SqlExpanded, "SELECT $$a\\'$$, ?", {"x\\tO'Brien"}},
        {"SELECT \"a\\\" FROM t /* it\\'s */ WHERE n = {Name} -- it\\'s", SqlExpanded,
         "SELECT \"a\\\" FROM t /* it\\'s */ WHERE n = ? -- it\\'s", {"O'Brien"}},
        // A name that ends in E before a quote is no escape prefix.
        {"SELECT typE'a\\' AND n = '{Path}'", SqlBackslashAmbiguous, "", {}},
    };
    ExpectExpansions(cases);
}

// A statement that does not fit, with its bound texts, gives nothing.
TEST(OdbcStatement, TooLongGivesNothing) {
    RUN_CONTEXT context;
    FillContext(&context);
    SQL_PARAMETERS parameters;
    char buffer[30];
    EXPECT_EQ(ExpandSqlStatement(&context, "DELETE FROM t WHERE n = 'xyz{Name}'", buffer,
                                 sizeof buffer, &parameters),
              SqlTooLong);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(parameters.Count(), 0);
    EXPECT_EQ(ExpandSqlStatement(&context, "SELECT 1 WHERE n = {Quote}", buffer, sizeof buffer,
                                 &parameters),
              SqlTooLong);
    EXPECT_EQ(ExpandSqlStatement(nullptr, "SELECT 1", buffer, sizeof buffer, &parameters),
              SqlExpanded);
    EXPECT_STREQ(buffer, "SELECT 1");
}

// Outside text that an assignment put into a process-wide variable is bound
// as well: the mark lives with the text, not with the list that holds it.
TEST(OdbcStatement, OutsideTextInAProcessWideVariableIsBound) {
    variablefixture::ProcessWideListsScope lists;
    variablefixture::ProcessWideListsScope::AddText(ParVariableList(), "Par.Filter", "own");
    RUN_CONTEXT context;
    SQL_PARAMETERS parameters;
    char buffer[200];
    ASSERT_EQ(ExpandSqlStatement(&context, "SELECT '{Par.Filter}'", buffer, sizeof buffer, &parameters),
              SqlExpanded);
    EXPECT_STREQ(buffer, "SELECT 'own'");
    ASSERT_EQ(context.SetTextVariable("Par.Filter", kHostile, OriginOutside), 0);
    for (RUN_CONTEXT* from : {&context, static_cast<RUN_CONTEXT*>(nullptr)}) {
        ASSERT_EQ(ExpandSqlStatement(from, "INSERT INTO notes VALUES('P', '{Par.Filter}')", buffer,
                                     sizeof buffer, &parameters),
                  SqlExpanded);
        EXPECT_STREQ(buffer, "INSERT INTO notes VALUES('P', ?)");
        EXPECT_EQ(Bound(parameters), std::vector<std::string>{kHostile});
    }
}

}  // namespace
