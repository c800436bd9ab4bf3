// The doubles as the module meets them: created by ProgID, called late-bound.
#include "tests/fakes/FakeServers.h"

#include "platform/ole/ComObj.h"

#include <gtest/gtest.h>

namespace kvtest {
namespace {

using kv::Variant;
using kv::VarArrayOf;

TEST(FakeServers, CreatingAProgIdHandsOutTheDoubleTheTestHolds)
{
    FakeServers servers;
    // The ProgID is spelled in a different case from the registered one, to show that creation
    // ignores case.
    const Variant manager = kv::CreateOleObject("varlenworkcenter.MANAGER");
    EXPECT_EQ(manager.AsDispatch(), servers.Manager);
    EXPECT_EQ(kv::CreateOleObject(kReportServerProgId).AsDispatch(), servers.ReportServer);
    // The counter is fetched as a method call and the validator as a property read; the manager
    // has to answer both forms with the test's own doubles.
    EXPECT_EQ(kv::OleInvoke(manager, "Com_Counter").AsDispatch(), servers.Counter);
    EXPECT_EQ(kv::OleGet(manager, "Com_Validator").AsDispatch(), servers.Validator);
    // Fetching the helpers through the manager does not count as a creation, so one per ProgID is
    // expected.
    EXPECT_EQ(servers.Creations(kManagerProgId), 1);
    EXPECT_EQ(servers.Creations(kReportServerProgId), 1);
}

TEST(FakeServers, TheProgIdsAreGoneWithTheServers)
{
    { FakeServers servers; }
    // The inner scope has ended, so the destructor has already unregistered the factories and
    // creation must fail like that of an unknown ProgID.
    EXPECT_THROW(kv::CreateOleObject(kManagerProgId), kv::EOleSysError);
    EXPECT_THROW(kv::CreateOleObject(kReportServerProgId), kv::EOleSysError);
}

TEST(FakeServers, AFailedCreationCarriesTheMessage)
{
    FakeServers servers;
    servers.FailCreation(kReportServerProgId, "server down");
    try {
        kv::CreateOleObject(kReportServerProgId);
        // Reached only if creation did not raise; without it the test would pass silently, as the
        // checks in the handler would never run.
        ADD_FAILURE() << "no error";
    } catch (const kv::EOleException& error) {
        EXPECT_EQ(error.Message(), "server down");
    }
    // The failed attempt must not be counted, since the factory raises before it increments.
    EXPECT_EQ(servers.Creations(kReportServerProgId), 0);
    servers.FailCreation(kReportServerProgId, "");
    EXPECT_NO_THROW(kv::CreateOleObject(kReportServerProgId));
}

TEST(FakeObject, RecordsTheArgumentsAsSentBeforeWritingBack)
{
    FakeServers servers;
    servers.Validator->SetCheckValue("ADMMB", "01", {"WKOR52"}, VarArrayOf({"成本分析", "", "", "", "Y"}));
    // The last element starts out empty and serves as the output slot that CheckValue fills.
    std::vector<Variant> args{"ADMMB", "01", "DEMO", VarArrayOf({u"WKOR52"}), Variant()};
    EXPECT_EQ(kv::OleInvoke(Variant(servers.Validator), "CheckValue", args), Variant(true));
    EXPECT_EQ(args[4], VarArrayOf({"成本分析", "", "", "", "Y"}));
    // The lower-case name still finds the call, which was registered as CheckValue.
    const auto calls = servers.Validator->CallsOf("checkvalue");
    ASSERT_EQ(calls.size(), 1u);
    // The caller's args[4] now holds the result, but the logged copy was taken earlier and must
    // still be empty there.
    EXPECT_TRUE(calls[0].Args[4].IsEmpty());
    EXPECT_EQ(calls[0].Args[3], VarArrayOf({u"WKOR52"}));
}

TEST(FakeObject, PropertyWritesAreCallsInOrder)
{
    FakeServers servers;
    const Variant validator(servers.Validator);
    kv::OleSet(validator, "BaseLimited", "WC");
    std::vector<Variant> args{"INVMB", "01", "DEMO", VarArrayOf({"A"}), Variant()};
    EXPECT_EQ(kv::OleInvoke(validator, "QueryData", args), Variant(false));
    // This is a reference to the live log, not a copy, so later calls would show up in it too.
    const auto& calls = servers.Validator->Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].Name, "BaseLimited");
    // A property write is logged with the written value as its single argument.
    EXPECT_EQ(calls[0].Args, std::vector<Variant>{Variant("WC")});
    EXPECT_EQ(calls[1].Name, "QueryData");
    // The write also has to reach the stored field, not just the log.
    EXPECT_EQ(kv::OleGet(validator, "BaseLimited"), Variant("WC"));
}

TEST(FakeObject, AFailingOperationIsRecordedAndRaisesAsTheServer)
{
    FakeServers servers;
    servers.Manager->Fail("Com_Counter", "no counter today");
    try {
        kv::OleInvoke(servers.ManagerObject(), "Com_Counter");
        ADD_FAILURE() << "no error";
    } catch (const kv::EOleException& error) {
        EXPECT_EQ(error.Message(), "no counter today");
        // The error names the double by the source given at its construction, which for the
        // manager equals its ProgID.
        EXPECT_EQ(error.Source, kManagerProgId);
    }
    // The call count is checked before the failure is lifted, because the successful call below
    // adds another entry.
    EXPECT_EQ(servers.Manager->CallsOf("Com_Counter").size(), 1u);
    servers.Manager->Fail("Com_Counter", "");
    EXPECT_EQ(kv::OleInvoke(servers.ManagerObject(), "Com_Counter").AsDispatch(), servers.Counter);
}

TEST(FakeObject, AWrongNumberOfArgumentsIsRecordedAndRefused)
{
    FakeServers servers;
    // GetMessage is called with one argument where a kind and a code are expected. The call is
    // logged first, so the refused attempt still counts as one.
    EXPECT_THROW(kv::OleInvoke(servers.ManagerObject(), "GetMessage", {"E"}), kv::EOleSysError);
    ASSERT_EQ(servers.Manager->CallsOf("GetMessage").size(), 1u);
}

TEST(FakeManager, MessagesComeFromTheTableOrNameTheirCode)
{
    FakeServers servers;
    servers.Manager->SetMessage("E", "000038", "参数不足");
    EXPECT_EQ(kv::OleInvoke(servers.ManagerObject(), "GetMessage", {"E", "000038"}), Variant(u"参数不足"));
    // No text was set for this pair, so the answer is built from the kind and code, which lets a
    // test recognise a missing message.
    EXPECT_EQ(kv::OleInvoke(servers.ManagerObject(), "GetMessage", {"W", "000014"}),
              Variant(u"Message W 000014"));
}

TEST(FakeManager, WithoutAHelperObjectTheManagerHandsOutNothing)
{
    FakeServers servers;
    // Only the manager's pointer is dropped; the answer must be an empty Variant rather than an
    // error.
    servers.Manager->LookupWindow.reset();
    EXPECT_TRUE(kv::OleInvoke(servers.ManagerObject(), "Com_F2Window").IsEmpty());
}

TEST(FakeCounter, SystemParametersAreRowsOfNameAndValue)
{
    FakeServers servers;
    servers.Counter->SetSysInfo("KVC002", "示范公司");
    servers.Counter->SetSysInfo("SYS001", "1");
    // Setting KVC002 again replaces its value and keeps its row: two names give rows 0 and 1, with
    // "演示公司" in row 0 and SYS001 still in row 1.
    servers.Counter->SetSysInfo("KVC002", "演示公司");
    std::vector<Variant> args{"C01"};
    const Variant table = kv::OleInvoke(Variant(servers.Counter), "GetSysInfo", args);
    ASSERT_EQ(kv::VarArrayDimCount(table), 2);
    // Bounds start at 0, so an upper bound of 1 means two rows.
    EXPECT_EQ(kv::VarArrayHighBound(table, 1), 1);
    EXPECT_EQ(table(0, 0), Variant(u"KVC002"));
    EXPECT_EQ(table(0, 1), Variant(u"演示公司"));
    EXPECT_EQ(table(1, 0), Variant(u"SYS001"));
}

TEST(FakeCounter, CountersAnswerByNameAndArgument)
{
    FakeServers servers;
    // The first answer has no argument filter and serves as the fallback; the second applies to
    // arguments that mention StartupPortal. The names differ in case on purpose, as both belong to
    // one counter.
    servers.Counter->SetCounter("SimpleSQL", VarArrayOf({VarArrayOf({"any"})}));
    servers.Counter->SetCounter("SIMPLESQL", VarArrayOf({VarArrayOf({"Y"})}), "StartupPortal");
    const auto counter = [&](const Variant& argument) {
        std::vector<Variant> args{"SIMPLESQL", argument, VarArrayOf({"C01", "DEMO"})};
        return kv::OleInvoke(Variant(servers.Counter), "GetCounter", args);
    };
    // The query text contains StartupPortal, so the specific answer "Y" wins; the next query does
    // not and gets "any".
    EXPECT_EQ(counter(VarArrayOf({"SELECT MA003 FROM KVCINTMA WHERE MA001='StartupPortal' ", "MA003"})),
              VarArrayOf({VarArrayOf({"Y"})}));
    EXPECT_EQ(counter(VarArrayOf({"SELECT MA003 FROM KVCINTMA WHERE MA001='Portal WS' ", "MA003"})),
              VarArrayOf({VarArrayOf({"any"})}));
    std::vector<Variant> unknown{"JOBNO", Variant(), VarArrayOf({"C01", "DEMO"})};
    // A counter that was never set answers empty instead of raising.
    EXPECT_TRUE(kv::OleInvoke(Variant(servers.Counter), "GetCounter", unknown).IsEmpty());
}

TEST(FakeLookupWindow, AnswersByTableAndKeyKind)
{
    FakeServers servers;
    servers.LookupWindow->SetF2GetData("INVMB", "01", VarArrayOf({VarArrayOf({"A01", "螺丝"})}));
    const Variant window(servers.LookupWindow);
    // The request array runs from 0 to 18, and only the table at index 0 and the key kind at index
    // 1 are filled for this lookup.
    Variant request = kv::VarArrayCreate({0, 18});
    request[0] = "INVMB";
    request[1] = "01";
    EXPECT_EQ(kv::OleInvoke(window, "F2GetData", {request}), VarArrayOf({VarArrayOf({"A01", "螺丝"})}));
    // The same table with another key kind has no data set, so both parts must match.
    request[1] = "02";
    EXPECT_TRUE(kv::OleInvoke(window, "F2GetData", {request}).IsEmpty());
    servers.LookupWindow->InputDay = "20240131";
    EXPECT_EQ(kv::OleInvoke(window, "ShowInputDay", {VarArrayOf({false, "20240101", "DEMO"})}),
              Variant(u"20240131"));
}

TEST(FakeReportServer, PlansAreSavedRenamedListedAndDeleted)
{
    FakeServers servers;
    const Variant server(servers.ReportServer);
    const auto insert = [&](const char* name, const char* values, bool replace) {
        return kv::OleInvoke(server, "InsertConTable",
                             {VarArrayOf({name, "U01", "20240105", "WKOR52", "sp01.style;", values, replace})});
    };
    // The three inserts share one key. The first adds the plan, the second is turned down because
    // replace is false, and the third overwrites the values with "c\r\n".
    EXPECT_EQ(insert("月报", "a\r\n", false), Variant(u""));
    EXPECT_EQ(insert("月报", "b\r\n", false), Variant(u"The plan already exists"));
    EXPECT_EQ(insert("月报", "c\r\n", true), Variant(u""));
    EXPECT_EQ(insert("季报", "d\r\n", false), Variant(u""));
    EXPECT_EQ(kv::OleInvoke(server, "ChangeConName",
                            {VarArrayOf({"季报", "U01", "WKOR52"}), VarArrayOf({"年报", "U01", "WKOR52"})}),
              Variant(u""));
    EXPECT_EQ(kv::OleInvoke(server, "DeleteConTable", {VarArrayOf({"月报", "U01", "WKOR52"})}), Variant(u""));
    // Of the two plans, 季报 was renamed to 年报 and 月报 was deleted, so one remains, with the values
    // "d\r\n" of the renamed plan.
    ASSERT_EQ(servers.ReportServer->Plans.size(), 1u);
    EXPECT_EQ(servers.ReportServer->Plans[0],
              (FakeReportServer::Plan{"年报", "U01", "WKOR52", "sp01.style;", "d\r\n", "20240105"}));

    // A plan exists, but LoadTable has not been called yet, so the provider lists nothing.
    EXPECT_TRUE(kv::GetProviderRecords(server, "pvdConSave").Records.empty());
    kv::OleInvoke(server, "LoadTable", {VarArrayOf({"U01", "WKOR52"})});
    const kv::TDataPacket plans = kv::GetProviderRecords(server, "pvdConSave");
    ASSERT_EQ(plans.Records.size(), 1u);
    EXPECT_EQ(plans.Records[0][0], Variant("年报"));
    // The new choice replaces U01, and U02 has no plans, so the list is empty again.
    kv::OleInvoke(server, "LoadTable", {VarArrayOf({"U02", "WKOR52"})});
    EXPECT_TRUE(kv::GetProviderRecords(server, "pvdConSave").Records.empty());
}

TEST(FakeReportServer, ARefusedPlanOperationChangesNothing)
{
    FakeServers servers;
    // The operation is named in lower case here and still matches. A refusal comes back as the
    // answer text and is not raised as an error.
    servers.ReportServer->Refuse("insertcontable", "磁盘已满");
    EXPECT_EQ(kv::OleInvoke(Variant(servers.ReportServer), "InsertConTable",
                            {VarArrayOf({"月报", "U01", "20240105", "WKOR52", "", "", false})}),
              Variant(u"磁盘已满"));
    // The refusal is checked before the plan is built, so nothing was added.
    EXPECT_TRUE(servers.ReportServer->Plans.empty());
}

} // namespace
} // namespace kvtest
