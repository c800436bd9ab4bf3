// The validator: keys of the lookup catalogue looked up in their tables, the rows it answers,
// the data restriction, and the errors of requests that do not fit the catalogue.
#include "ManagerInstallation.h"

#include "platform/text/CodePage.h"

namespace kvtest {
namespace {

using kv::OleInvoke;
using kv::Variant;
using kv::VarArrayOf;
using kv::erpdb::SqlText;
using kv::erpdb::TextOf;

// One allowed value, W04, for the kind WC. The literal is split so that the digit 1 is not read as
// part of the hex escape before it.
const std::string RestrictedToW04 = "WC\x03" "1\x03W04\x03";

// Fixture that reaches the validator through its late-bound operations and compares its answers
// with rows read directly from the demo database. Check and CheckError both go through Call, so
// each request sets the restriction and replaces result_ in the same way.
class Validator : public ManagerTest {
protected:
    Validator() : validator_(HandedOut("Com_Validator")) {}

    // CheckValue or QueryData; the result goes to result_.
    bool Call(const char* operation, const std::string& table, const std::string& kind, std::vector<Variant> key,
              const std::string& baseLimited = "")
    {
        // Set on every call, even to an empty text, because the validator object lives for the
        // whole test and would otherwise be asked with the restriction of the call before.
        kv::OleSet(validator_, "BaseLimited", Variant(kv::Utf8ToUtf16(baseLimited)));
        // The order of the arguments is table, kind, company, key array, output. The output starts
        // as an empty Variant, so whatever args[4] holds afterwards was put there by the call.
        std::vector<Variant> args{table, kind, "DEMO", VarArrayOf(std::move(key)), Variant()};
        const Variant found = OleInvoke(validator_, operation, args);
        result_ = args[4];
        return found.AsBoolean();
    }
    bool Check(const std::string& table, const std::string& kind, std::vector<Variant> key,
               const std::string& baseLimited = "")
    {
        return Call("CheckValue", table, kind, std::move(key), baseLimited);
    }
    std::string CheckError(const std::string& table, const std::string& kind, std::vector<Variant> key,
                           const std::string& baseLimited = "")
    {
        // The lambda moves the key out of the parameter, so it is good for one run only; a second
        // run would send an emptied key.
        return ErrorOf([&] { Check(table, kind, std::move(key), baseLimited); });
    }

    // A work order of the demo with its work centre, and one at another centre.
    static kv::erpdb::TValues WorkOrder(const char* condition)
    {
        // The ordering with LIMIT 1 makes the choice repeatable. At least one row must match the
        // condition, since front() is called without a check.
        return DemoConnection()
            .Select(std::string("SELECT TA001, TA002, TA003, TA006, TA009, TA011 FROM MOCTA WHERE ") + condition
                    + " ORDER BY TA001, TA002 LIMIT 1")
            .front();
    }

    Variant validator_;
    Variant result_;
};

TEST_F(Validator, RowsOfTheCatalogueForAKey)
{
    // The loop below starts at 1 to skip MB001, which is the key and not part of the validator's
    // answer. This relies on MB001 being the first column of SELECT *.
    const kv::erpdb::TValues item = DemoConnection().Select("SELECT * FROM INVMB ORDER BY MB001 LIMIT 1").front();
    std::vector<std::string> itemRow;
    for (std::size_t i = 1; i < item.size(); ++i)
        itemRow.push_back(TextOf(item[i]));
    // Besides one row per table, the cases pin down that kinds 01 and 11 of ADMMB answer alike,
    // that an empty CMSMA key gives the same row as WEB01, that CMSMT joins two lines of six
    // values into one row of twelve, and that the table name may be in lower case.
    const struct {
        const char* table;
        const char* kind;
        std::vector<Variant> key;
        std::vector<std::string> row;
    } rows[] = {
        {"INVMB", "01", {TextOf(item[0])}, itemRow},
        {"ADMMB", "01", {"WKOR52"}, {"工单成本分析表", "WKO", "R", "N", "Y", "WKOR52S", "Y", "Work Order Cost Analysis"}},
        {"ADMMB", "11", {"WKOR52"}, {"工单成本分析表", "WKO", "R", "N", "Y", "WKOR52S", "Y", "Work Order Cost Analysis"}},
        {"KVCMA", "04", {"PROD01"}, {"生产主管", "13800000003", "prod@example.com", "W04"}},
        {"CMSMS", "01", {"1", "000002"}, {"金额单位：人民币元", "金额单位：人民币元", "", ""}},
        {"CMSMT", "01", {"WKOR52"},
         {"000001", "Y", "本报表仅供内部成本分析使用", "本报表仅供内部成本分析使用", "", "", "000001", "Y",
          "核准：　　　　审核：　　　　制表：", "核准：　　　　审核：　　　　制表：", "", ""}},
        {"CMSMA", "02", {"WEB01"}, {"http://127.0.0.1:8080", "示范报表网站", "WEB01"}},
        {"CMSMA", "02", {""}, {"http://127.0.0.1:8080", "示范报表网站", "WEB01"}},
        {"invmb", "01", {TextOf(item[0])}, itemRow},
    };
    for (const auto& row : rows) {
        // ASSERT ends the test on a key that is not found, because the bounds and texts below need
        // an array in result_.
        ASSERT_TRUE(Check(row.table, row.kind, row.key)) << row.table << " " << row.kind;
        EXPECT_EQ(kv::VarArrayLowBound(result_, 1), 0);
        EXPECT_EQ(TextsOf(result_), row.row) << row.table << " " << row.kind;
    }
}

TEST_F(Validator, NumbersKeepTheirKinds)
{
    // With the key MB001 left out of the answer, element 0 is MB002 and element 8 is MB010.
    ASSERT_TRUE(Check("INVMB", "01", {TextOf(DemoConnection().Select("SELECT MB001 FROM INVMB LIMIT 1").front()[0])}));
    EXPECT_EQ(result_[8].VarType(), kv::varInteger) << "MB010, the quantity decimals";
    EXPECT_TRUE(result_[0].IsWideString());

    // The answer's elements 0, 1, 3 and 4 are compared with TA003, TA006, TA009 and TA011, which
    // sit at positions 2 to 5 of the selected row. TA009 must not be zero, or the amount check
    // would prove little.
    const kv::erpdb::TValues order = WorkOrder("TA009 <> 0");
    ASSERT_TRUE(Check("MOCTA", "66", {TextOf(order[0]), TextOf(order[1])}));
    EXPECT_EQ(result_[3].VarType(), kv::varCurrency);
    // Hundredths become the ten-thousandths of a currency: 12.34 gives 1234 * 100 = 123400.
    EXPECT_EQ(result_[3].AsCurrency().Scaled, kv::erpdb::AmountOf(order[4]) * 100);
    EXPECT_EQ(TextsOf(result_)[0], TextOf(order[2]));
    EXPECT_EQ(TextsOf(result_)[1], TextOf(order[3]));
    EXPECT_EQ(TextsOf(result_)[4], TextOf(order[5]));
}

TEST_F(Validator, KeysThatMatchNothingAreNotFound)
{
    // The second and third cases carry quotes that would turn the condition into one that is
    // always true if the key became part of the SQL text. The MOCTA case does this in the second
    // key value, behind a valid first one.
    const struct {
        const char* table;
        const char* kind;
        std::vector<Variant> key;
    } rows[] = {
        {"INVMB", "01", {"9999999999"}},
        {"INVMB", "01", {"' OR '1'='1"}},
        {"MOCTA", "66", {"MO01", "' OR ''='"}},
        {"GENES", "01", {"方案", "ADMIN", "WKOR52"}},
        {"CMSMS", "01", {"3", "000001"}},
        {"KVCMA", "04", {"admin"}}, // codes compare exactly
    };
    for (const auto& row : rows) {
        // A known non-empty value goes in first, so that the empty result_ checked below can only
        // come from this call.
        result_ = "left over";
        EXPECT_FALSE(Check(row.table, row.kind, row.key)) << row.table << " " << TextsOf(VarArrayOf(row.key))[0];
        EXPECT_TRUE(result_.IsEmpty());
    }
}

TEST_F(Validator, TheWorkCentreRestrictionKeepsOtherCentresOut)
{
    const kv::erpdb::TValues inside = WorkOrder("TA008 = 'W04'");
    const kv::erpdb::TValues outside = WorkOrder("TA008 <> 'W04'");
    // The table below holds references to these two vectors, so they must outlive it. Check takes
    // its key by value, so each case works on a copy and the vectors stay intact.
    const std::vector<Variant> insideKey{TextOf(inside[0]), TextOf(inside[1])};
    const std::vector<Variant> outsideKey{TextOf(outside[0]), TextOf(outside[1])};
    // A count of 0 means no limit, whether or not a kind is named. The closing separator may be
    // missing: "WC", 1, W04 without it still shuts out the other centre's order. With W01 and W02
    // allowed, the W04 order is refused, so a longer list is applied as well.
    const struct {
        const char* name;
        std::string baseLimited;
        const std::vector<Variant>& key;
        bool found;
    } rows[] = {
        {"no restriction, W04", "", insideKey, true},
        {"no restriction, another centre", "", outsideKey, true},
        {"no kind and no values", "\x03" "0\x03", outsideKey, true},
        {"WC with no values", "WC\x03" "0\x03", outsideKey, true},
        {"W04, its own order", RestrictedToW04, insideKey, true},
        {"W04, another centre's order", RestrictedToW04, outsideKey, false},
        {"W04 without the last separator", "WC\x03" "1\x03W04", outsideKey, false},
        {"two other centres", "WC\x03" "2\x03W01\x03W02\x03", insideKey, false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(Check("MOCTA", "66", row.key, row.baseLimited), row.found) << row.name;
    // The restriction limits work orders only.
    EXPECT_TRUE(Check("KVCMA", "04", {"ADMIN"}, RestrictedToW04));
}

TEST_F(Validator, QueryDataAnswersTheRowsOfALeadingKey)
{
    // The CMSMS key has two values and only the first is given, so every row under "1" is
    // answered. The result is an array of rows, each itself an array; a high bound of 1 means two
    // rows.
    ASSERT_TRUE(Call("QueryData", "CMSMS", "01", {"1"}));
    ASSERT_EQ(kv::VarArrayHighBound(result_, 1), 1);
    EXPECT_EQ(TextsOf(result_[0])[0], "本报表仅供内部成本分析使用");
    EXPECT_EQ(TextsOf(result_[1])[0], "金额单位：人民币元");

    // A complete key still gives an array of rows, here with a single element, and not the bare
    // row that CheckValue answers.
    ASSERT_TRUE(Call("QueryData", "CMSMS", "01", {"2", "000001"}));
    ASSERT_EQ(kv::VarArrayHighBound(result_, 1), 0);
    EXPECT_EQ(TextsOf(result_[0])[0], "核准：　　　　审核：　　　　制表：");

    ASSERT_TRUE(Call("QueryData", "CMSMA", "02", {""}));
    EXPECT_EQ(kv::VarArrayHighBound(result_, 1), 0) << "the default site alone";

    // The expected number comes from a direct count using the same leading key and work centre
    // that the restricted query has to apply.
    const std::int64_t w04Orders = kv::erpdb::IntOf(
        DemoConnection().Select("SELECT COUNT(*) FROM MOCTA WHERE TA001 = 'MO01' AND TA008 = 'W04'").front()[0]);
    // With no such orders QueryData would answer false, so the comparison needs at least one. The
    // bound starts at 0, hence the + 1 below.
    ASSERT_GT(w04Orders, 0);
    ASSERT_TRUE(Call("QueryData", "MOCTA", "66", {"MO01"}, RestrictedToW04));
    EXPECT_EQ(kv::VarArrayHighBound(result_, 1) + 1, w04Orders);

    EXPECT_FALSE(Call("QueryData", "CMSMS", "01", {"9"}));
    EXPECT_TRUE(result_.IsEmpty());
}

TEST_F(Validator, RequestsOutsideTheCatalogueAreErrors)
{
    // The restriction cases give MOCTA a key of the right length, so that the key check passes and
    // the restriction is what fails. "WC" with count 2 and only W04 behind it is reported as
    // counting 2 but holding 1. An empty array counts as 0 values, unlike an array with one empty
    // text, which is a valid key for CMSMA.
    const struct {
        const char* name;
        const char* table;
        const char* kind;
        std::vector<Variant> key;
        std::string baseLimited;
        std::string error;
    } rows[] = {
        {"unknown table", "PURTA", "01", {"x"}, "", "The lookup catalogue has no table \"PURTA\" with key kind \"01\""},
        {"unknown kind", "INVMB", "02", {"x"}, "", "The lookup catalogue has no table \"INVMB\" with key kind \"02\""},
        {"short key", "MOCTA", "66", {"MO01"}, "", "The key of MOCTA 66 has 2 values, not 1"},
        {"long key", "INVMB", "01", {"a", "b"}, "", "The key of INVMB 01 has 1 values, not 2"},
        {"empty key", "INVMB", "01", {}, "", "The key of INVMB 01 has 1 values, not 0"},
        {"key value not a text", "INVMB", "01", {VarArrayOf({"x"})}, "",
         "The key of INVMB 01 element 0 is not a text"},
        {"count that is no number", "MOCTA", "66", {"MO01", "1"}, "WC\x03x\x03W04\x03",
         "The data restriction \"WC\" gives no count of values"},
        {"count that does not match", "MOCTA", "66", {"MO01", "1"}, "WC\x03" "2\x03W04\x03",
         "The data restriction \"WC\" counts 2 values but holds 1"},
        {"unknown restriction kind", "MOCTA", "66", {"MO01", "1"}, "XY\x03" "1\x03W04\x03",
         "The data restriction kind \"XY\" is not known"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(CheckError(row.table, row.kind, row.key, row.baseLimited), row.error) << row.name;

    // Called directly because Check wraps its key in an array, while this case needs a bare text
    // in the key's place.
    std::vector<Variant> args{"INVMB", "01", "DEMO", "3010000012", Variant()};
    EXPECT_EQ(ErrorOf([&] { OleInvoke(validator_, "CheckValue", args); }),
              "The key of INVMB 01 is not a one-dimensional array");
}

} // namespace
} // namespace kvtest
