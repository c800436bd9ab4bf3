// A job's condition array comes back from the job store exactly as it was sent, kind for kind
// and bound for bound; stored text that describes no variant is reported, naming the job, the
// fault and where it is.
#include "JobConditions.h"
#include "ReportServerFixture.h"

#include "erp/reportserver/VariantText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kvtest {
namespace {

using kv::Currency;
using kv::Variant;
using kv::VarArrayOf;

// Sends condition arrays through Request and reads them back through ListJobs, to show that
// storing them as text loses nothing. The valid cases put one value at a time into otherwise
// ordinary conditions and compare the whole array. The faulty cases either send an array nested
// too deeply, which must be refused before a job is stored, or overwrite the stored text by SQL
// and check the message that ListJobs then raises. StoredBack expects a single job in the table,
// so a test that files several must call ClearJobs between them.
class StoredConditions : public ReportServerEngineTest {
protected:
    // The conditions of the only job, as ListJobs reads them back.
    Variant StoredBack()
    {
        const Variant jobs = Call("ListJobs", {u""});
        // A high bound of 0 means one job. A job left over from an earlier row would make it
        // unclear whose conditions are read.
        EXPECT_EQ(kv::VarArrayHighBound(jobs, 1), 0);
        // Element 13 of a job's entry holds its conditions.
        return jobs[0][13];
    }
    // Conditions whose first condition value is the value.
    static Variant CarryingValue(const Variant& value)
    {
        Variant conditions = JobConditions();
        // The same place appears as [2][1] at the head of the path in the nesting test, so moving
        // the value means changing that path too.
        conditions[2][1] = value;
        return conditions;
    }
    void ClearJobs() { Database().Execute("DELETE FROM KVCJB"); }
};

INSTANTIATE_TEST_SUITE_P(Engines, StoredConditions, BothEngines, EngineName);

// Arrays inside arrays, depth levels in all, each with one element at index 1.
Variant Nested(int depth)
{
    Variant value = u"innermost";
    // Each pass wraps the value of the pass before, so Nested(2) is an array whose element 1 is an
    // array whose element 1 is the text; Nested(0) is the bare text.
    for (int level = 0; level < depth; ++level)
        value = ArrayFrom(1, {value});
    return value;
}

Variant TwoDimensional()
{
    // The pairs are low and high bounds: rows -1 to 1 and columns 2 to 3, six elements in all.
    // Neither dimension starts at 0, so a reader that assumes zero-based arrays is caught.
    Variant grid = kv::VarArrayCreate({-1, 1}, {2, 3});
    grid(-1, 2) = u"名称";
    grid(0, 2) = 7;
    // An empty value and the Null in the next column are different kinds and must stay apart
    // inside an array as well.
    grid(1, 2) = Variant();
    grid(-1, 3) = kv::Null();
    grid(0, 3) = VarArrayOf({true, 2.5});
    grid(1, 3) = std::string("值");
    return grid;
}

TEST_P(StoredConditions, EveryKindTheModuleSendsComesBackUnchanged)
{
    // Built character by character, because in a string literal the escape \x01 followed by a
    // would be read as the single character 0x1A.
    const std::u16string separators{char16_t(1), u'a', char16_t(3), u'b', char16_t(4), char16_t(5)};
    // Mostly the ends of each kind's range and values that a detour through another type would
    // change. 9007199254740993 is 2^53 + 1, which a double cannot hold and would turn into
    // 9007199254740992. FromScaled counts ten-thousandths, so -123456 is -12.3456. The deepest
    // nesting subtracts 2 because the conditions array and its element 2 already take up two
    // levels around the value.
    const struct {
        const char* name;
        Variant value;
    } rows[] = {
        {"wide string", u"工单成本分析表"},
        {"narrow string", std::string("工單成本分析表")},
        {"empty wide string", u""},
        {"empty narrow string", std::string()},
        {"separators of saved values", separators},
        {"line breaks, quotes, backslashes, tabs", u"line 1\r\nline 2 \"quoted\" C:\\Report\t!"},
        {"character outside the basic plane", u"报表🙂"},
        {"integer", 66},
        {"smallest integer", std::numeric_limits<int>::min()},
        {"largest integer", std::numeric_limits<int>::max()},
        {"smallint", static_cast<short>(-32768)},
        {"shortint", static_cast<signed char>(-128)},
        {"byte", static_cast<unsigned char>(255)},
        {"word", static_cast<unsigned short>(65535)},
        {"longword", 4294967295u},
        {"int64 beyond doubles", 9007199254740993LL},
        {"smallest int64", std::numeric_limits<long long>::min()},
        {"largest int64", std::numeric_limits<long long>::max()},
        {"true", true},
        {"false", false},
        {"double one tenth", 0.1},
        {"double one third", 1.0 / 3.0},
        {"largest double", std::numeric_limits<double>::max()},
        {"smallest subnormal double", std::numeric_limits<double>::denorm_min()},
        {"infinity", std::numeric_limits<double>::infinity()},
        {"negative infinity", -std::numeric_limits<double>::infinity()},
        {"single one tenth", 0.1f},
        {"largest single", std::numeric_limits<float>::max()},
        {"currency with four decimals", Currency::FromScaled(-123456)},
        {"whole currency", Currency::FromScaled(10000)},
        {"largest currency", Currency::FromScaled(std::numeric_limits<std::int64_t>::max())},
        {"smallest currency", Currency::FromScaled(std::numeric_limits<std::int64_t>::min())},
        {"date and time", Variant::FromDate(kv::EncodeDate(2025, 1, 19) + kv::EncodeTime(8, 5, 0, 0))},
        {"date with an odd fraction", Variant::FromDate(45676.123456789012)},
        {"date before 1899-12-30", Variant::FromDate(-1.25)},
        {"empty", Variant()},
        {"null", kv::Null()},
        {"error value", Variant::FromError(static_cast<std::int32_t>(0x80020004u))},
        {"array from 5", ArrayFrom(5, {u"a", 1, kv::Null()})},
        {"empty array from 3", kv::VarArrayCreate({3, 2})},
        {"two dimensions with negative bounds", TwoDimensional()},
        {"list of a selection panel", VarArrayOf({u"\x05", VarArrayOf({u"3010000012", u"落地扇"}),
                                                  VarArrayOf({u"3010000029", u"台扇"})})},
        {"deepest nesting a text holds", Nested(kv::reportserver::MaxVariantTextDepth - 2)},
    };
    for (const auto& row : rows) {
        const Variant sent = CarryingValue(row.value);
        // A job number has eight characters while a refusal answers ERROR, which has five. The
        // assertion ends the test there, since without a stored job StoredBack would have nothing
        // to index.
        ASSERT_EQ(Call("Request", {sent}).AsString().size(), 8u) << row.name << ": " << ErrorDescript();
        // Comparing the whole conditions also shows that the neighbours of the value were left
        // alone.
        EXPECT_EQ(StoredBack(), sent) << row.name;
        ClearJobs();
    }
}

TEST_P(StoredConditions, PeriodicJobsKeepTheirPeriodAndDynamicFields)
{
    Call("Request", {PeriodicJobConditions()});
    const Variant stored = StoredBack();
    EXPECT_EQ(stored, PeriodicJobConditions());
    // The bounds are also checked outright: the outer array reaches index 4, and the array at
    // index 1 starts at 1 rather than 0.
    EXPECT_EQ(kv::VarArrayHighBound(stored, 1), 4);
    EXPECT_EQ(kv::VarArrayLowBound(stored[1], 1), 1);
}

TEST_P(StoredConditions, NotANumberComesBackAsNotANumber)
{
    Call("Request", {CarryingValue(std::numeric_limits<double>::quiet_NaN())});
    const Variant stored = StoredBack()[2][1];
    // NaN compares unequal even to itself, so this value cannot be a row of the table above; its
    // kind and its NaN state are checked separately.
    EXPECT_EQ(stored.VarType(), kv::varDouble);
    EXPECT_TRUE(std::isnan(stored.AsDouble()));
}

TEST_P(StoredConditions, NestingDeeperThanATextHoldsIsRefused)
{
    // One level more than the deepest row that is accepted: with the two arrays around it the
    // value reaches level MaxVariantTextDepth + 1. Request does not raise the fault but answers
    // ERROR and leaves the reason to ErrorDescript.
    EXPECT_EQ(Call("Request", {CarryingValue(Nested(kv::reportserver::MaxVariantTextDepth - 1))}), Variant(u"ERROR"));
    std::string path = "[2][1]";
    // [2][1] leads to the array on level 3. Each further [1] goes one level down, so 98 of them
    // lead to the array on level 101, the first one too many when the limit is 100.
    for (int level = 0; level < kv::reportserver::MaxVariantTextDepth - 2; ++level)
        path += "[1]";
    EXPECT_EQ(ErrorDescript(), "Arrays nested deeper than 100 levels cannot be stored (at " + path + ")");
    // The refusal must come before the insert, leaving no half-made job behind.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM KVCJB"), "0");
}

TEST_P(StoredConditions, MalformedStoredTextIsReportedWithTheJobAndThePlace)
{
    std::string tooDeep = "[\"Empty\"]";
    // Builds 101 arrays around one Empty. The outermost needs no index, so the innermost array,
    // which breaks the limit, lies behind 100 indices; that is why the path below is one shorter.
    for (int level = 0; level < 101; ++level)
        tooDeep = "[\"Array\",[[0,0]],[" + tooDeep + "]]";
    std::string tooDeepPath;
    for (int level = 0; level < 100; ++level)
        tooDeepPath += "[0]";
    const std::string wholeNumbers = " wants a whole number from ";
    // Several rows sit just past a limit. A high bound of -2 over a low bound of 0 fails, as -1
    // already describes an empty array. The currency 922337203685477.5808 is one ten-thousandth
    // above the largest. The two huge dimensions hold 2^32 elements each, 2^64 together, a product
    // that wraps to 0 in 64 bits and would then match the empty element list.
    const struct {
        const char* name;
        std::string text;
        // The end of the message, with the place in brackets: the indices use the array's own
        // bounds, so the second element of [0, 1] by [5, 5] is reported at [1,5].
        std::string fault;
    } rows[] = {
        {"an object", R"({"kind":"Integer"})", "a value wants an array that starts with its kind (at the top level)"},
        {"an empty array", "[]", "a value wants an array that starts with its kind (at the top level)"},
        {"a kind that is not text", "[3, 1]", "a value wants an array that starts with its kind (at the top level)"},
        {"a misspelt kind", R"(["Integr", 1])", "unknown kind \"Integr\" (at the top level)"},
        {"a missing payload", R"(["Integer"])", "Integer takes one payload (at the top level)"},
        {"a payload too many", R"(["Null", 0])", "Null takes no payload (at the top level)"},
        {"an integer too large", R"(["Integer", 2147483648])",
         "Integer" + wholeNumbers + "-2147483648 to 2147483647 (at the top level)"},
        {"an integer with a fraction", R"(["Integer", 1.5])",
         "Integer" + wholeNumbers + "-2147483648 to 2147483647 (at the top level)"},
        {"an integer as text", R"(["Integer", "1"])",
         "Integer" + wholeNumbers + "-2147483648 to 2147483647 (at the top level)"},
        {"a negative byte", R"(["Byte", -1])", "Byte" + wholeNumbers + "0 to 255 (at the top level)"},
        {"an int64 as a number", R"(["Int64", 12])",
         "Int64 wants a whole number from -9223372036854775808 to 9223372036854775807 as text (at the top level)"},
        {"an int64 too large", R"(["Int64", "9223372036854775808"])",
         "Int64 wants a whole number from -9223372036854775808 to 9223372036854775807 as text (at the top level)"},
        {"a double as a number", R"(["Double", 0.5])", "Double wants a number as text (at the top level)"},
        {"a double with a comma", R"(["Double", "0,5"])", "Double wants a number as text (at the top level)"},
        {"an empty date", R"(["Date", ""])", "Date wants a number as text (at the top level)"},
        {"a single beyond its range", R"(["Single", "1e39"])", "Single wants a number as text (at the top level)"},
        {"a currency with five decimals", R"(["Currency", "1.23456"])",
         "Currency wants an amount with at most four decimals inside the range of Currency (at the top level)"},
        {"a currency beyond its range", R"(["Currency", "922337203685477.5808"])",
         "Currency wants an amount with at most four decimals inside the range of Currency (at the top level)"},
        {"a currency with a point and no decimals", R"(["Currency", "12."])",
         "Currency wants an amount with at most four decimals inside the range of Currency (at the top level)"},
        {"a Boolean as text", R"(["Boolean", "True"])", "Boolean wants true or false (at the top level)"},
        {"a wide string as a number", R"(["OleStr", 5])", "OleStr wants a JSON string (at the top level)"},
        {"an array without elements", R"(["Array", [[0, 0]]])",
         "Array wants its dimensions and its elements (at the top level)"},
        {"an array without dimensions", R"(["Array", [], []])", "Array wants one or two dimensions (at the top level)"},
        {"an array of three dimensions", R"(["Array", [[0, 0], [0, 0], [0, 0]], [["Empty"]]])",
         "Array wants one or two dimensions (at the top level)"},
        {"a dimension of three numbers", R"(["Array", [[0, 1, 2]], []])",
         "a dimension wants [low, high], two whole numbers (at the top level)"},
        {"a bound beyond integers", R"(["Array", [[0, 2147483648]], []])",
         "a dimension wants [low, high], two whole numbers (at the top level)"},
        {"a high bound below the low one", R"(["Array", [[0, -2]], []])",
         "a high bound is below its low bound minus one (at the top level)"},
        {"fewer elements than the bounds", R"(["Array", [[0, 1]], [["Integer", 1]]])",
         "the bounds call for another number of elements than the 1 given (at the top level)"},
        {"bounds too large to hold", R"(["Array", [[-2147483648, 2147483647], [-2147483648, 2147483647]], []])",
         "the bounds call for another number of elements than the 0 given (at the top level)"},
        {"a fault inside an array", R"(["Array", [[0, 1]], [["Integer", 1], ["Integer", "x"]]])",
         "Integer" + wholeNumbers + "-2147483648 to 2147483647 (at [1])"},
        {"a fault inside two dimensions", R"(["Array", [[0, 1], [5, 5]], [["Empty"], ["Bogus"]]])",
         "unknown kind \"Bogus\" (at [1,5])"},
        {"nesting too deep", tooDeep, "arrays are nested deeper than 100 levels (at " + tooDeepPath + ")"},
    };
    // One properly filed job serves all rows. Only its text is replaced, so its number stays
    // 00000001 in each message.
    Call("Request", {JobConditions()});
    for (const auto& row : rows) {
        // No WHERE clause is needed, because this is the only job in the table.
        Database().Execute("UPDATE KVCJB SET JB014 = ?", {kv::erpdb::SqlText(row.text)});
        const std::string error = CallError("ListJobs", {u""});
        EXPECT_EQ(error, "The conditions of job 00000001 cannot be read: The stored value is malformed: " + row.fault)
            << row.name;
    }
}

TEST_P(StoredConditions, TextThatIsNotJsonIsReportedAsSuch)
{
    Call("Request", {JobConditions()});
    // The text breaks off with two brackets still open, so it fails as JSON before any kind or
    // bound is looked at.
    Database().Execute("UPDATE KVCJB SET JB014 = ?", {kv::erpdb::SqlText(R"(["Array", [[0, 0]], [["Empty"])")});
    const std::string error = CallError("ListJobs", {u""});
    const std::string expected = "The conditions of job 00000001 cannot be read: The stored value is not JSON: ";
    // Only the fixed beginning is compared, since the wording after it describes the JSON fault;
    // the next check asks just that an offset is given.
    EXPECT_EQ(error.substr(0, expected.size()), expected) << error;
    EXPECT_NE(error.find(" at offset "), std::string::npos) << error;
}

} // namespace
} // namespace kvtest
