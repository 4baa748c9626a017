// Values from outside may stand in a query only as data; the pool's own
// text and numbers are used as they stand.
#include "actions/odbc_statement.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/run_context.h"

namespace {

// The context every case expands with: Name, Quote and Pct come from
// outside, Table and Where are the pool's own, Id is a number.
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
    context->SetTextVariable("Fence", "a\x02 b", OriginOutside);
    context->SetBlobVariable("Blob", "b'y", 3, OriginOutside);
}

struct CASE {
    const char* statement;
    int result;
    const char* expanded;
};

TEST(OdbcStatement, OutsideValuesStandOnlyAsData) {
    const CASE cases[] = {
        // The pool's own texts and numbers, as they stand.
        {"SELECT * FROM {Table} WHERE id = {Id}", SqlExpanded, "SELECT * FROM items WHERE id = 42"},
        // Inside the statement's literal: quotes doubled.
        {"SELECT 1 WHERE n = '{Name}'", SqlExpanded, "SELECT 1 WHERE n = 'O''Brien'"},
        {"SELECT 1 WHERE n LIKE '%{Pct}%'", SqlExpanded, "SELECT 1 WHERE n LIKE '%50%%'"},
        {"SELECT 1 WHERE a = 'it''s {Name}'", SqlExpanded, "SELECT 1 WHERE a = 'it''s O''Brien'"},
        // In place of a value: a literal of its own.
        {"SELECT 1 WHERE n = {Quote}", SqlExpanded, "SELECT 1 WHERE n = 'x'' OR ''1''=''1'"},
        {"SELECT 1 WHERE a = 'it''s' AND n = {Name}", SqlExpanded,
         "SELECT 1 WHERE a = 'it''s' AND n = 'O''Brien'"},
        {"SELECT 1 WHERE n = {Blob}", SqlExpanded, "SELECT 1 WHERE n = 'b''y'"},
        // Through a pool text that refers to it; never scanned again itself.
        {"SELECT 1 WHERE {Where}", SqlExpanded, "SELECT 1 WHERE name = 'O''Brien'"},
        {"SELECT {Ref}", SqlExpanded, "SELECT '{Table}'"},
        // After a comment has ended the value is in code again.
        {"SELECT 1 -- note\nWHERE n = {Name}", SqlExpanded, "SELECT 1 -- note\nWHERE n = 'O''Brien'"},
        {"SELECT /* a */ {Name}", SqlExpanded, "SELECT /* a */ 'O''Brien'"},
        // Where a value could change the statement: refused.
        {"SELECT 1 -- {Line}", SqlValueRefused, ""},
        {"SELECT 1 /* {Name} */", SqlValueRefused, ""},
        {"SELECT \"{Name}\" FROM t", SqlValueRefused, ""},
        {"SELECT [{Name}] FROM t", SqlValueRefused, ""},
        {"SELECT `{Name}` FROM t", SqlValueRefused, ""},
        {"SELECT 1 WHERE p = '{Path}'", SqlValueRefused, ""},
        {"SELECT 1 WHERE p = 'a\\' AND n = '{Name}'", SqlValueRefused, ""},
        {"SELECT 1 WHERE n = {Fence}", SqlValueRefused, ""},
        // An outside value that is not referred to refuses nothing.
        {"SELECT 'it\\s'", SqlExpanded, "SELECT 'it\\s'"},
    };
    for (const CASE& c : cases) {
        RUN_CONTEXT context;
        FillContext(&context);
        char buffer[200] = "junk";
        EXPECT_EQ(ExpandSqlStatement(&context, c.statement, buffer, sizeof buffer), c.result)
            << c.statement;
        EXPECT_STREQ(buffer, c.expanded) << c.statement;
    }
}

// A statement that does not fit is not cut into another statement.
TEST(OdbcStatement, TooLongGivesNothing) {
    RUN_CONTEXT context;
    FillContext(&context);
    char buffer[24];
    EXPECT_EQ(ExpandSqlStatement(&context, "DELETE FROM t WHERE n = {Name}", buffer, sizeof buffer),
              SqlTooLong);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(ExpandSqlStatement(nullptr, "SELECT 1", buffer, sizeof buffer), SqlExpanded);
    EXPECT_STREQ(buffer, "SELECT 1");
}

}  // namespace
