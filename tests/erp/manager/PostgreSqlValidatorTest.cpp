// The validator of an installation whose server configuration names a PostgreSQL database: the
// same rows, kinds and restriction as over SQLite, with the catalogue's statements unchanged.
#include "ManagerInstallation.h"

#include "platform/text/CodePage.h"

#include "common/PostgresCluster.h"
#include "support/TessaroINI.h"

namespace kvtest {
namespace {

using kv::OleInvoke;
using kv::Variant;
using kv::VarArrayOf;
using kv::erpdb::TextOf;

// A small demo on the program's cluster, generated once.
const kv::erpdb::TConnectionSettings& PostgresDemo()
{
    // The initializer runs once, on the first call, and later tests in the same program get the
    // same settings, so they share one database and must leave its rows unchanged.
    static const kv::erpdb::TConnectionSettings settings = [] {
        const kv::erpdb::TConnectionSettings made = PostgresCluster::Shared().NewDatabase("en-US");
        kv::erpdb::TDemoOptions options;
        options.Months = 2;
        options.OrdersPerMonth = 20;
        kv::erpdb::GenerateDemo(made, options, false);
        return made;
    }();
    return settings;
}

class PostgreSqlValidator : public ManagerTest {
protected:
    PostgreSqlValidator()
    {
        // Members are initialized before this body, so validator_ is already handed out when the
        // ini is written. The ini can reach it only if the configuration is read later than that.
        const kv::erpdb::TConnectionSettings& demo = PostgresDemo();
        WriteServerIni("[DBE Setting]\nMainDBType=PostgreSQL\nMainDBName=" + demo.DatabaseName + "\nMainServerName="
                       + demo.Host + "\nMainServerPort=" + std::to_string(demo.Port) + "\nMainUserName="
                       + demo.UserName + "\nMainPassword="
                       + kv::ScramblePassword(demo.Password, kv::InstallationPasswordKey()) + "\n");
        // A second, direct connection supplies keys and expected values without going through the
        // validator. It is read-only because the database is shared, and the company is chosen
        // before any test selects from MOCTA.
        database_ = kv::erpdb::TConnection::Open(demo, kv::erpdb::TOpenMode::ReadOnly);
        database_->UseCompany(kv::erpdb::DemoDbName);
    }

    // BaseLimited is set on every call, so leaving out the last argument also clears a restriction
    // set by an earlier call. The fifth argument is the output: it goes in empty and is copied to
    // result_ afterwards.
    bool Check(const std::string& table, const std::string& kind, std::vector<Variant> key,
               const std::string& baseLimited = "")
    {
        kv::OleSet(validator_, "BaseLimited", Variant(kv::Utf8ToUtf16(baseLimited)));
        std::vector<Variant> args{table, kind, "DEMO", VarArrayOf(std::move(key)), Variant()};
        const Variant found = OleInvoke(validator_, "CheckValue", args);
        result_ = args[4];
        return found.AsBoolean();
    }
    kv::erpdb::TValues WorkOrder(const char* condition)
    {
        // The columns are addressed by position: 0 and 1 form the key, 2 is TA003, 3 is TA006, 4
        // is TA009 and 5 is TA011. The condition must match at least one row, since front() on an
        // empty result is undefined.
        return database_
            ->Select(std::string("SELECT TA001, TA002, TA003, TA006, TA009, TA011 FROM MOCTA WHERE ") + condition
                     + " ORDER BY TA001, TA002 LIMIT 1")
            .front();
    }

    std::unique_ptr<kv::erpdb::TConnection> database_;
    Variant validator_ = HandedOut("Com_Validator");
    Variant result_;
};

TEST_F(PostgreSqlValidator, RowsKindsAndMissingKeys)
{
    ASSERT_TRUE(Check("ADMMB", "01", {"WKOR52"}));
    EXPECT_EQ(TextsOf(result_), (std::vector<std::string>{"工单成本分析表", "WKO", "R", "N", "Y", "WKOR52S", "Y",
                                                          "Work Order Cost Analysis"}));
    ASSERT_TRUE(Check("CMSMA", "02", {""})) << "the empty key takes the first row of its order";
    EXPECT_EQ(TextsOf(result_)[2], "WEB01");

    // A non-zero TA009 keeps the currency comparison below from passing on two zeros.
    const kv::erpdb::TValues order = WorkOrder("TA009 <> 0");
    ASSERT_TRUE(Check("MOCTA", "66", {TextOf(order[0]), TextOf(order[1])}));
    EXPECT_EQ(result_[3].VarType(), kv::varCurrency);
    // Currency counts ten-thousandths, so an amount in hundredths is multiplied by 100: 12.34 is
    // 1234 in hundredths and 123400 scaled.
    EXPECT_EQ(result_[3].AsCurrency().Scaled, kv::erpdb::AmountOf(order[4]) * 100);
    EXPECT_EQ(TextsOf(result_)[0], TextOf(order[2]));

    ASSERT_TRUE(Check("INVMB", "01", {TextOf(order[3])}));
    EXPECT_EQ(result_[8].VarType(), kv::varInteger) << "MB010, the quantity decimals";

    // The quoted text has to be compared as a plain value. Were it pasted into the statement, its
    // OR would hold for every row and the check would find one.
    for (const std::vector<Variant>& key : {std::vector<Variant>{"' OR '1'='1"}, std::vector<Variant>{"9999999999"}})
        EXPECT_FALSE(Check("INVMB", "01", key));
    EXPECT_FALSE(Check("KVCMA", "04", {"admin"})) << "codes compare exactly";
}

TEST_F(PostgreSqlValidator, TheWorkCentreRestrictionKeepsOtherCentresOut)
{
    // The layout is the kind, the count and then the values, each closed by \x03. The literal is
    // split after the first \x03 because a hex escape takes all the hex digits that follow, so an
    // adjoining 1 would become part of it.
    const std::string restrictedToW04 = "WC\x03" "1\x03W04\x03";
    const kv::erpdb::TValues inside = WorkOrder("TA008 = 'W04'");
    const kv::erpdb::TValues outside = WorkOrder("TA008 <> 'W04'");
    EXPECT_TRUE(Check("MOCTA", "66", {TextOf(inside[0]), TextOf(inside[1])}, restrictedToW04));
    EXPECT_FALSE(Check("MOCTA", "66", {TextOf(outside[0]), TextOf(outside[1])}, restrictedToW04));
    // The same key is found without the restriction, which shows that the refusal above came from
    // the restriction and not from a missing row.
    EXPECT_TRUE(Check("MOCTA", "66", {TextOf(outside[0]), TextOf(outside[1])}));
}

} // namespace
} // namespace kvtest
