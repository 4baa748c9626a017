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
        {"SELECT 1 WHERE p = 'a\\' AND n = '{Path}'", SqlExpanded,
         "SELECT 1 WHERE p = 'a\\' AND n = ?", {"C:\\x"}},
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
