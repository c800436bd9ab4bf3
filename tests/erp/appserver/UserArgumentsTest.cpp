// The report server's operations that name a user are only served for the session's own user.
#include "erp/appserver/UserArguments.h"

#include <gtest/gtest.h>

namespace {

using kv::Variant;
using kv::VarArrayOf;
using kv::appserver::CheckUserArguments;
using kv::appserver::EForeignUserError;

const char* const ReportServer = "ReportCounterS.dmReportCounter";

// The first argument of Request and REQUEST1: an outer array whose element 0 is an environment of
// 14 elements counted from 1, with the user at index 5. Only the user is filled in, so nothing
// else can decide the outcome.
Variant Conditions(const std::u16string& user)
{
    Variant environment = kv::VarArrayCreate({1, 14});
    environment[5] = user;
    return VarArrayOf({environment, Variant(), Variant()});
}

// The two argument lists of a call differ in the user alone, so a refusal can only come from that.
struct TCall {
    const char* Operation;
    std::vector<Variant> OwnArgs;
    std::vector<Variant> ForeignArgs;
};

TEST(UserArguments, OperationsNamingAUserServeOnlyTheSessionsUser)
{
    // ChangeConName has the foreign user in its second array only, so both arrays must be looked
    // at. LoadTable differs in case only: cost01 is not COST01. The deletecontable row passes the
    // user as a narrow string, which must be read like a wide one.
    const std::vector<TCall> calls = {
        {"GetPower", {VarArrayOf({u"DEMO", u"COST01", u"WKOR52", u""})}, {VarArrayOf({u"DEMO", u"ADMIN", u"WKOR52", u""})}},
        {"InsertConTable", {VarArrayOf({u"p", u"COST01"})}, {VarArrayOf({u"p", u"ADMIN"})}},
        {"deletecontable", {VarArrayOf({u"p", "COST01", u"WKOR52"})}, {VarArrayOf({u"p", "ADMIN", u"WKOR52"})}},
        {"ChangeConName", {VarArrayOf({u"a", u"COST01"}), VarArrayOf({u"b", u"COST01"})},
         {VarArrayOf({u"a", u"COST01"}), VarArrayOf({u"b", u"ADMIN"})}},
        {"LoadTable", {VarArrayOf({u"COST01", u"WKOR52"})}, {VarArrayOf({u"cost01", u"WKOR52"})}},
        {"SignReportView", {u"00000001", u"COST01", u"DEMO", u"en"}, {u"00000001", u"ADMIN", u"DEMO", u"en"}},
        {"Request", {Conditions(u"COST01")}, {Conditions(u"ADMIN")}},
        {"REQUEST1", {Conditions(u"COST01"), u"PC1"}, {Conditions(u"ADMIN"), u"PC1"}},
    };
    for (const TCall& call : calls) {
        EXPECT_NO_THROW(CheckUserArguments(ReportServer, call.Operation, call.OwnArgs, "COST01")) << call.Operation;
        EXPECT_THROW(CheckUserArguments(ReportServer, call.Operation, call.ForeignArgs, "COST01"), EForeignUserError)
            << call.Operation;
    }
}

TEST(UserArguments, WhatNamesNoUserPasses)
{
    // Not a text where the user stands, or too few arguments: the server object refuses it itself.
    EXPECT_NO_THROW(CheckUserArguments(ReportServer, "GetPower", {VarArrayOf({u"DEMO", 5})}, "COST01"));
    EXPECT_NO_THROW(CheckUserArguments(ReportServer, "GetPower", {VarArrayOf({u"DEMO"})}, "COST01"));
    EXPECT_NO_THROW(CheckUserArguments(ReportServer, "Request", {u"not an array"}, "COST01"));
    EXPECT_NO_THROW(CheckUserArguments(ReportServer, "LoadTable", {}, "COST01"));
    // ADMIN is an ordinary argument here, because ListJobs is not an operation that names a user.
    EXPECT_NO_THROW(CheckUserArguments(ReportServer, "ListJobs", {u"ADMIN"}, "COST01"));
    // The server name counts too: the same operation on another server is not checked.
    EXPECT_NO_THROW(CheckUserArguments("Other.Server", "GetPower", {VarArrayOf({u"DEMO", u"ADMIN"})}, "COST01"));
}

} // namespace
