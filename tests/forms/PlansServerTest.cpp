// Saved condition plans on the report server library itself, created through the registry as the
// condition form creates it, on a fresh generated demo database: a plan saved with a moved date,
// listed, opened in a fresh form, renamed and deleted.
#include "GeneFixture.h"

#include "erp/reportserver/ReportServerFixture.h"

#include "common/ScopedFormatSettings.h"

#include "controls/SelectPnl.h"
#include "forms/GeneConditionCF.h"
#include "platform/ole/ComObj.h"
#include "platform/os/FormatSettings.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Mask.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

using namespace kv;

namespace {

// Runs plan handling against the registered report server library and copied SQLite files, where
// the sibling tests use a recording double. The constructor prepares folders, registry entries and
// the modal hook, then OpenFormWithDates opens the form and gives it two date controls. A test
// puts its dialog actions in OnPlanDialog, which the hook runs when the save dialog is shown,
// while message captions collect in DialogTexts. Stored reads the database without going through
// the form, so a result can be checked both on screen and on disk.
class PlansServerTest : public genetest::GeneTest {
protected:
    PlansServerTest() : formats_(PinnedFormats())
    {
        const std::string serverFolder = install.Root() + "/server/";
        dataFolder_ = serverFolder + "Data";
        install.WriteTessaroKey(ClientPath(), serverFolder);
        kvtest::TempInstallation::WriteFile(install.Root() + "/registry/classes.reg",
                                            "REGEDIT4\n\n[HKEY_CLASSES_ROOT\\ReportCounterS.dmReportCounter\\"
                                            "InprocServer32]\n@=\"" KV_REPORT_SERVER_FILE "\"\n");
        // MainDBName is the folder that dataFolder_ points to. If the two differed, Stored would
        // look in another database than the server writes.
        kvtest::TempInstallation::WriteFile(serverFolder + "TessaroS.ini",
                                            "[DBE Setting]\nMainDBType=SQLite\nMainDBName=Data\n");
        // copy_file makes no folders and throws when the target exists, so the folder comes first.
        // The tests write to the copies, and the template stays unchanged.
        std::filesystem::create_directories(dataFolder_);
        for (const char* file : {erpdb::SystemDatabaseFile, "DEMO.sqlite"})
            std::filesystem::copy_file(kvtest::DemoTemplateFolder() + "/" + file, dataFolder_ + "/" + file);
        // The form creates the report server by its ProgID: the registry's library, not the double.
        UnregisterOleFactory(kvtest::kReportServerProgId);
        // A plan dialog without a handler is cancelled. Whatever else opens is answered Yes, which
        // lets the delete question through.
        Application->SetModalHook([this](TForm& shown) {
            if (auto* dialog = qobject_cast<TfrmGeneCondition*>(&shown))
                return OnPlanDialog ? OnPlanDialog(*dialog) : mrCancel;
            if (auto* message = qobject_cast<TMessageForm*>(&shown))
                DialogTexts.push_back(message->Message()->Caption());
            return mrYes;
        });
    }

    // Static because the constructor's initializer list calls it before the members are built.
    static TFormatSettings PinnedFormats()
    {
        TFormatSettings settings = FormatSettings();
        // A slash in a Delphi date format stands for DateSeparator, so both are pinned to get
        // 2025/01/31 under any locale.
        settings.DateSeparator = '/';
        settings.ShortDateFormat = "yyyy/mm/dd";
        return settings;
    }

    /// A freshly opened form with a date range panel and a date edit among its plan's options.
    void OpenFormWithDates()
    {
        // A failed ASSERT leaves this helper but not the test that called it.
        ASSERT_TRUE(OpenForm(HostParameters()));
        ASSERT_TRUE(form->AppServer.IsDispatch());
        auto* panel = new TSelectPanel(form);
        panel->SetName("sp02");
        panel->SetParent(form->tsOption1);
        panel->SetText("业务日期");
        auto* edit = new TMaskEdit(form);
        edit->SetName("edDay");
        edit->SetParent(form->tsOption1);
        // Token order fixes the line order of the stored values: the panel's range first, then the
        // day.
        form->OptionProps = "sp02.style;edDay.text;";
        form->SetDateFields("sp02,edDay");
        form->LoadPlanList();
    }
    // Looked up by name at each call, so after the form is reopened it finds the new form's
    // control.
    TSelectPanel* Panel() const { return static_cast<TSelectPanel*>(form->FindComponent("sp02")); }
    TMaskEdit* Day() const { return static_cast<TMaskEdit*>(form->FindComponent("edDay")); }

    std::vector<std::string> ListedNames() const
    {
        std::vector<std::string> names;
        for (int i = 0; i < form->lstCondition->Items()->Count(); ++i)
            names.push_back(form->lstCondition->Items()->Item(i)->Caption());
        return names;
    }

    // Gives the first column of the first row. The marker "<no row>" keeps a missing row apart
    // from an empty text.
    std::string Stored(const std::string& sql)
    {
        const auto connection = erpdb::TConnection::OpenFolder(dataFolder_);
        const erpdb::TRows rows = connection->Select(sql, {});
        return rows.empty() ? std::string("<no row>") : erpdb::TextOf(rows.front()[0]);
    }

    ScopedFormatSettings formats_;
    std::string dataFolder_;
    std::function<int(TfrmGeneCondition&)> OnPlanDialog;
};

TEST_F(PlansServerTest, APlanIsSavedListedOpenedRenamedAndDeleted)
{
    OpenFormWithDates();
    EXPECT_TRUE(ListedNames().empty()) << "the demo has no plans";
    Panel()->edBegin->SetText("2025/01/31");
    Panel()->edFinal->SetText("2025/03/15");
    Day()->SetText("2025/03/05");
    OnPlanDialog = [](TfrmGeneCondition& dialog) {
        // The panel's final date goes to the last day of its month; the day to its week's Sunday.
        dialog.cbodatecondition->SetItemIndex(0);
        dialog.cbodateconditionChange(dialog.cbodatecondition);
        dialog.spDate_E->SetChecked(true);
        dialog.spDate_EClick(dialog.spDate_E);
        dialog.cboSetDay_E1->SetItemIndex(1);
        dialog.SetDayEnter(dialog.cboSetDay_E2);
        dialog.cboSetDay_E2->SetItemIndex(2);
        dialog.cboSetDay_E2Change(dialog.cboSetDay_E2);
        // Moving to the second field must not lose the settings of the first, since both shifts
        // are expected in the one stored text.
        dialog.cbodatecondition->SetItemIndex(1);
        dialog.cbodateconditionChange(dialog.cbodatecondition);
        dialog.edSetDate->SetChecked(true);
        dialog.edSetDateClick(dialog.edSetDate);
        dialog.SetDayEnter(dialog.cboSetDay2);
        dialog.cboSetDay2->SetItemIndex(1);
        dialog.cboSetDay2Change(dialog.cboSetDay2);
        dialog.edConName->SetText("季末");
        dialog.btnOk->Click();
        return mrNone;
    };
    form->btnInsertClick(form->btnInsert);
    form->SavePlanWithDialog(1);
    EXPECT_TRUE(DialogTexts.empty());
    EXPECT_EQ(ListedNames(), (std::vector<std::string>{"季末"}));
    EXPECT_EQ(form->lstCondition->Items()->Item(0)->SubItems()->Strings(0), DateToStr(Date()));
    // The final date moves from 15 to 31 March and the day from Wednesday 5 to Sunday 2 March; the
    // begin date's box is not ticked, so 31 January stays. The literal is split after \x03 because
    // a hex escape would otherwise swallow the digits that follow.
    EXPECT_EQ(Stored("SELECT VCONDITION FROM GENES WHERE NCONDITION = '季末' AND CREATOR = 'COST01'"),
              "sp_Range\x03" "20250131\x03" "20250331\r\n20250302\r\n");

    // A second form can know the plan only from the database.
    OpenFormWithDates();
    EXPECT_EQ(ListedNames(), (std::vector<std::string>{"季末"}));
    form->lstCondition->SetItemIndex(0);
    form->btnOpenClick(form->btnOpen);
    // The shifts were applied when the plan was saved, so opening shows the resulting dates and
    // does not move them again.
    EXPECT_EQ(Panel()->edBegin->Text(), "2025/01/31");
    EXPECT_EQ(Panel()->edFinal->Text(), "2025/03/31");
    EXPECT_EQ(Day()->Text(), "2025/03/02");
    EXPECT_TRUE(DialogTexts.empty());

    // The handler takes the name by reference and can put the old one back, so an unchanged text
    // means the rename was accepted.
    std::string renamed = "季度末";
    form->lstConditionEdited(form->lstCondition, form->lstCondition->Selected(), renamed);
    EXPECT_EQ(renamed, "季度末");
    EXPECT_EQ(Stored("SELECT COUNT(*) FROM GENES WHERE NCONDITION = '季度末'"), "1");
    // The handler is called directly, so the test sets the caption itself. Opening then searches
    // by that caption.
    form->lstCondition->Selected()->SetCaption(renamed);
    form->btnOpenClick(form->btnOpen);
    EXPECT_TRUE(DialogTexts.empty()) << "the renamed plan is found in the data set";

    form->btnDeleteClick(form->btnDelete);
    EXPECT_EQ(Stored("SELECT COUNT(*) FROM GENES"), "0");
    EXPECT_TRUE(ListedNames().empty());
}

// SavePlan is called without the dialog and its name checks, so these are the server's own
// answers. A refusal comes back as false and opens no message box.
TEST_F(PlansServerTest, TheServersRefusalOfAnOverlongNameIsReported)
{
    OpenFormWithDates();
    form->SavePlan(form->OptionProps, "短", false);
    form->LoadPlanList();
    form->lstCondition->SetItemIndex(0);
    // 21 bytes pass the list's own check only when measured otherwise; the server keeps its limit.
    EXPECT_FALSE(form->SavePlan(form->OptionProps, "一二三四五六七八九十A", false));
    EXPECT_FALSE(form->SavePlan(form->OptionProps, "短", false)) << "an existing plan without replace";
    EXPECT_TRUE(form->SavePlan(form->OptionProps, "短", true));
    EXPECT_TRUE(DialogTexts.empty());
}

} // namespace
