// The counter: the company's system parameters, and "SimpleSQL", which answers the settings
// queries clients send and runs nothing else.
#include "ManagerInstallation.h"

#include "platform/text/CodePage.h"

#include <QtCore/QCryptographicHash>

#include <map>

namespace kvtest {
namespace {

using kv::OleInvoke;
using kv::Variant;
using kv::VarArrayOf;

// Fixture for calls made the way a client makes them: the object comes from
// HandedOut("Com_Counter") and is driven by method name through OleInvoke. Rejected calls surface
// as raised errors whose text ErrorOf returns, so a refusal is checked by comparing its full
// message.
class Counter : public ManagerTest {
protected:
    // Builds the three values GetCounter takes: the counter's name, the [statement, column name]
    // pair, and a pair naming DEMO twice. A setting that is found comes back as an array of
    // one-element rows, a missing one as an empty Variant. A refused statement raises, so callers
    // testing refusals must wrap this in ErrorOf.
    static Variant SimpleSql(const std::string& statement, const char* column)
    {
        std::vector<Variant> args{"SIMPLESQL", VarArrayOf({statement, column}), VarArrayOf({"DEMO", "DEMO"})};
        return OleInvoke(HandedOut("Com_Counter"), "GetCounter", args);
    }
    // Hashes the file's whole content, so equal digests before and after a run show that not one
    // byte of it changed.
    static std::string Digest(const std::string& file)
    {
        return QCryptographicHash::hash(QByteArray::fromStdString(TempInstallation::ReadFile(file)),
                                        QCryptographicHash::Sha256)
            .toHex()
            .toStdString();
    }
};

TEST_F(Counter, SystemParametersAreNameValueRowsInNameOrder)
{
    // A named vector, not a temporary, because the last check looks at args[0] again to see that
    // the call left it alone.
    std::vector<Variant> args{"DEMO"};
    const Variant info = OleInvoke(HandedOut("Com_Counter"), "GetSysInfo", args);
    ASSERT_EQ(kv::VarArrayDimCount(info), 2);
    // The expected rows are read from the table itself and sorted by name, so comparing row by row
    // checks the order as well as the content.
    const kv::erpdb::TRows expected = DemoConnection().Select(
        "SELECT SP002, SP003 FROM ADMSP WHERE SP001 = 'DEMO' ORDER BY SP002");
    // These two must stop the test on failure: the loop below indexes rows 0 to 11 of both
    // results, which needs exactly 12 rows.
    ASSERT_EQ(expected.size(), 12u);
    ASSERT_EQ(kv::VarArrayHighBound(info, 1), 11);
    // The second dimension runs from 0 to 1: column 0 is the name, column 1 the value.
    EXPECT_EQ(kv::VarArrayLowBound(info, 2), 0);
    EXPECT_EQ(kv::VarArrayHighBound(info, 2), 1);
    std::map<std::string, std::string> byName;
    for (int row = 0; row <= 11; ++row) {
        EXPECT_EQ(kv::VarToStr(info(row, 0)), kv::erpdb::TextOf(expected[row][0]));
        EXPECT_TRUE(info(row, 1).IsWideString());
        byName[kv::VarToStr(info(row, 0))] = kv::VarToStr(info(row, 1));
    }
    EXPECT_EQ(byName["Sys001"], "1");
    EXPECT_EQ(byName["Sys002"], "/");
    EXPECT_EQ(byName["KVC002"], "示范精密电器有限公司");
    EXPECT_EQ(byName["SYS010"], "");
    EXPECT_EQ(args[0], Variant("DEMO")) << "the company stays as it was";
}

TEST_F(Counter, AnUnknownCompanyIsAnError)
{
    EXPECT_EQ(ErrorOf([] { OleInvoke(HandedOut("Com_Counter"), "GetSysInfo", {"NOPE"}); }),
              "The company \"NOPE\" does not exist");
}

TEST_F(Counter, SimpleSqlAnswersTheSettingsQueries)
{
    // An empty values list means no row matched, while {""} means one row whose value is an empty
    // text. "Portal WS" must therefore answer an array with high bound 0, and "NoSuchSetting" an
    // empty Variant.
    const struct {
        const char* name;
        std::string statement;
        const char* column;
        std::vector<std::string> values; // the rows' one value each
    } rows[] = {
        {"portal switch, as sent", "SELECT MA003 FROM KVCINTMA WHERE MA001='StartupPortal' ", "MA003", {"N"}},
        {"portal service, as sent", "SELECT MA003 FROM KVCINTMA WHERE MA001='Portal WS' ", "MA003", {""}},
        {"other spacing and case", "  select ma003\n from kvcintma where MA001 = 'ReportOutput'", "ma003", {"Report"}},
        {"the description column", "SELECT MA002 FROM KVCINTMA WHERE MA001='ReportOutput'", "MA002", {"报表输出目录"}},
        {"a setting that is missing", "SELECT MA003 FROM KVCINTMA WHERE MA001='NoSuchSetting'", "MA003", {}},
        {"names compare exactly", "SELECT MA003 FROM KVCINTMA WHERE MA001='startupportal'", "MA003", {}},
    };
    for (const auto& row : rows) {
        const Variant answer = SimpleSql(row.statement, row.column);
        if (row.values.empty()) {
            EXPECT_TRUE(answer.IsEmpty()) << row.name << ": " << answer;
            continue;
        }
        ASSERT_TRUE(answer.IsArray()) << row.name;
        ASSERT_EQ(kv::VarArrayHighBound(answer, 1), static_cast<int>(row.values.size()) - 1) << row.name;
        for (std::size_t i = 0; i < row.values.size(); ++i) {
            // A row is itself a one-element array. The expected text is widened from UTF-8 to
            // UTF-16 first, since the answer is compared as a Variant and not as a plain string.
            EXPECT_EQ(answer[static_cast<int>(i)], VarArrayOf({Variant(kv::Utf8ToUtf16(row.values[i]))})) << row.name;
        }
    }
}

TEST_F(Counter, SimpleSqlRunsNothingElseAndWritesNothing)
{
    const std::string system = DemoFolder() + "/KVSYS.sqlite";
    // Taken before the first statement runs, so that the comparison at the end covers all of them
    // together.
    const std::string before = Digest(system);
    // The common ending of a refusal. It begins with the quote that closes the statement, because
    // the statement is inserted between the opening quote and this text.
    const std::string refused = "\": it reads one KVCINTMA setting, as in SELECT MA003 FROM KVCINTMA WHERE "
                                "MA001='StartupPortal'";
    // An empty error selects the common refusal built from the row's own statement. The last row
    // brings its own message: its statement has the accepted form, but it selects MA003 while the
    // caller asks for MA001.
    const struct {
        const char* name;
        std::string statement;
        const char* column;
        std::string error;
    } rows[] = {
        {"a condition added", "SELECT MA003 FROM KVCINTMA WHERE MA001='x' OR '1'='1'", "MA003", ""},
        {"a second statement", "SELECT MA003 FROM KVCINTMA WHERE MA001='x'; DELETE FROM KVCINTMA", "MA003", ""},
        {"a quote in the name", "SELECT MA003 FROM KVCINTMA WHERE MA001='a''b'", "MA003", ""},
        {"another table", "SELECT PW002 FROM KVCPW WHERE PW001='ADMIN'", "PW002", ""},
        {"another column", "SELECT PW002 FROM KVCINTMA WHERE MA001='StartupPortal'", "PW002", ""},
        {"every column", "SELECT * FROM KVCINTMA WHERE MA001='StartupPortal'", "MA003", ""},
        {"another key", "SELECT MA003 FROM KVCINTMA WHERE MA003='N'", "MA003", ""},
        {"a change", "UPDATE KVCINTMA SET MA003='Y' WHERE MA001='StartupPortal'", "MA003", ""},
        {"a comment", "SELECT MA003 FROM KVCINTMA WHERE MA001='StartupPortal' --", "MA003", ""},
        {"the column asked for is not the one selected", "SELECT MA003 FROM KVCINTMA WHERE MA001='StartupPortal'",
         "MA001", "SimpleSQL is asked for the column \"MA001\" of a statement selecting MA003"},
    };
    for (const auto& row : rows) {
        const std::string expected
            = row.error.empty() ? "The counter SimpleSQL does not run \"" + row.statement + refused : row.error;
        EXPECT_EQ(ErrorOf([&] { SimpleSql(row.statement, row.column); }), expected) << row.name;
    }
    // The list holds a DELETE and an UPDATE, so either one getting through would change the file.
    EXPECT_EQ(Digest(system), before);
    // Reads the value back directly as well: the refused UPDATE would have turned this N into Y.
    EXPECT_EQ(DemoConnection().Select("SELECT MA003 FROM KVCINTMA WHERE MA001 = 'StartupPortal'").front()[0].toString(),
              "N");
}

TEST_F(Counter, MalformedCounterCallsAreErrors)
{
    // One object serves all the calls below, so it must still answer properly after a call that
    // raised an error.
    const Variant counter = HandedOut("Com_Counter");
    const Variant where = VarArrayOf({"DEMO", "DEMO"});
    // The rows go from the outside in: the counter's name, then the argument's shape, its length,
    // and the type of an element. A lone statement without a column name is a valid array of
    // length 1, hence "not 1 values".
    const struct {
        const char* name;
        std::vector<Variant> args;
        std::string error;
    } rows[] = {
        {"unknown counter", {"JOBNUMBER", VarArrayOf({"x"}), where}, "There is no counter \"JOBNUMBER\""},
        {"argument not an array", {"SIMPLESQL", "SELECT MA003 FROM KVCINTMA WHERE MA001='x'", where},
         "The argument of SimpleSQL is not a one-dimensional array"},
        {"no column name", {"SIMPLESQL", VarArrayOf({"SELECT MA003 FROM KVCINTMA WHERE MA001='x'"}), where},
         "The argument of SimpleSQL is [statement, column name], not 1 values"},
        {"a statement that is no text", {"SIMPLESQL", VarArrayOf({VarArrayOf({"x"}), "MA003"}), where},
         "The argument of SimpleSQL element 0 is not a text"},
    };
    for (const auto& row : rows) {
        // The table is const, so the call gets a vector of its own.
        std::vector<Variant> args = row.args;
        EXPECT_EQ(ErrorOf([&] { OleInvoke(counter, "GetCounter", args); }), row.error) << row.name;
    }
    // The parameter count is checked for the method as a whole, and the message gives both
    // numbers: 3 wanted, 1 sent.
    EXPECT_EQ(ErrorOf([&] { OleInvoke(counter, "GetCounter", {"SIMPLESQL"}); }), "Invalid number of parameters: GetCounter takes 3, got 1");
}

} // namespace
} // namespace kvtest
