// The saved plans of WKOR52 run end to end as ADMIN, with the report server in the work centre and
// on the application server: one login saves the cost months as a plan through the save dialog;
// a second login finds it in the plan list, opens it onto the screen, changes it and saves it
// again under the same name, which the dialog confirms as a replacement; a third opens the
// replacement and deletes it. The plans are the report server's rows, of ADMIN and WKOR52.
#include "ServerPlaces.h"

#include <gtest/gtest.h>

#include <string>

namespace kvtest {
namespace {

using kv::erpdb::SqlText;

const char* const PlanName = "一季度成本";

class SavedPlanScript : public ::testing::TestWithParam<TServerPlace> {
protected:
    std::string Plans() const
    {
        return place.Demo().Scalar("SELECT COUNT(*) FROM GENES WHERE CREATOR = 'ADMIN' AND PROGRAMME = 'WKOR52'");
    }
    std::string PlanOfName() const
    {
        return place.Demo().Scalar("SELECT CREATOR || ' ' || PROGRAMME FROM GENES WHERE NCONDITION = ?",
                                   {SqlText(PlanName)});
    }

    PlacedInstallation place{GetParam()};
};

// Selects the list's first plan (focusing the list makes it the current item, Space selects it)
// and opens it.
const char* const OpenFirstPlan = "keys lstCondition Space\n"
                                  "click btnOpen\n";

TEST_P(SavedPlanScript, APlanSavedInOneLoginIsOpenedReplacedAndDeletedInTheNext)
{
    ASSERT_TRUE(place.Ready());
    const ReportInstallation& demo = place.Demo();
    const std::string name = std::string("\"") + PlanName + "\"";
    ASSERT_EQ(Plans(), "0");

    const ScriptRun saved = demo.RunScript("login DEMO ADMIN\n"
                                           "open WKOR52\n"
                                           "set sp01.edBegin.Text \"2025/01\"\n"
                                           "set sp01.edFinal.Text \"2025/03\"\n"
                                           "answer btnOk edConName.Text " + name + "\n"
                                           "click btnInsert\n"
                                           "close\n",
                                           "admin");
    ASSERT_EQ(saved.ExitCode, 0) << saved.Err << saved.Out;
    EXPECT_EQ(PlanOfName(), "ADMIN WKOR52") << saved.Out;

    const ScriptRun replaced = demo.RunScript(std::string("login DEMO ADMIN\n"
                                                          "open WKOR52\n"
                                                          "set sp01.edBegin.Text \"2024/07\"\n"
                                                          "set sp01.edFinal.Text \"2024/09\"\n")
                                                  + OpenFirstPlan
                                                  + "get sp01.edBegin.Text\n"
                                                    "get sp01.edFinal.Text\n"
                                                    "set sp01.edFinal.Text \"2025/06\"\n"
                                                    "answer btnOk edConName.Text " + name + "\n"
                                                    "answer OK\n"
                                                    "click btnInsert\n"
                                                    "close\n",
                                              "admin");
    ASSERT_EQ(replaced.ExitCode, 0) << replaced.Err << replaced.Out;
    EXPECT_NE(replaced.Out.find("get sp01.edBegin.Text = \"2025/01\"\nget sp01.edFinal.Text = \"2025/03\"\n"),
              std::string::npos)
        << "the plan fills the screen\n" << replaced.Out;
    EXPECT_NE(replaced.Out.find(": \"此方案名已存在！是否将原来的方案替换为此方案?"), std::string::npos)
        << "the replacement is confirmed\n" << replaced.Out;
    EXPECT_EQ(Plans(), "1") << "replaced, not added";

    const ScriptRun deleted = demo.RunScript(std::string("login DEMO ADMIN\n"
                                                         "open WKOR52\n")
                                                 + OpenFirstPlan
                                                 + "get sp01.edFinal.Text\n"
                                                   "answer Yes\n"
                                                   "click btnDelete\n"
                                                   "close\n",
                                             "admin");
    ASSERT_EQ(deleted.ExitCode, 0) << deleted.Err << deleted.Out;
    EXPECT_NE(deleted.Out.find("get sp01.edFinal.Text = \"2025/06\"\n"), std::string::npos)
        << "the replacement was saved\n" << deleted.Out;
    EXPECT_EQ(Plans(), "0") << deleted.Out;
}

INSTANTIATE_TEST_SUITE_P(Places, SavedPlanScript, ::testing::Values(TServerPlace::Local, TServerPlace::Remote),
                         PlaceName);

} // namespace
} // namespace kvtest
