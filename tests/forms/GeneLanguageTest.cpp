// The condition form's shipped language files: shown in each interface language, the form takes
// its pages', pane's and menus' texts, and the plan columns their titles.
#include "GeneFixture.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace kv;
using genetest::GeneTest;

namespace {

// The shipped folder is linked rather than copied into the client directory, so the form reads the
// real language files. Each row then configures an interface code page, opens and shows the form,
// and compares its texts.
TEST_F(GeneTest, ShippedLanguageFilesTranslateTheFormsTexts)
{
    struct Row {
        const char* uiCodePage;
        const char* page;
        const char* saveButton;
        const char* viewItem;
        const char* dateHint;
        const char* planColumn;
        const char* caption;
    } const rows[] = {
        {"936", "基本选项", "保存(&S)", "详细信息(&D)", "[F2]日期快手", "方案名称", "工单成本分析表[示范精密电器有限公司]"},
        {"950", "基本選項", "儲存(&S)", "詳細資料(&D)", "[F2]日期快手", "方案名稱", "工单成本分析表[示范精密电器有限公司]"},
        {"437", "Basic Options", "&Save", "&Details", "[F2]Date picker", "Plan Name",
         "Work Order Cost Analysis[示范精密电器有限公司]"},
    };
    std::filesystem::create_directories(ClientPath());
    // The client directory has to exist first, because a link cannot be made in a missing
    // directory. This overload throws if the link is already there, so it stands outside the loop.
    std::filesystem::create_directory_symlink(std::string(KV_CLIENT_DIR) + "/MultiLanguage/",
                                              ClientPath() + "MultiLanguage");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.uiCodePage);
        Configure("936", row.uiCodePage);
        // An assertion, not an expectation: the lines below use the form, so the test must stop
        // when opening fails.
        ASSERT_TRUE(OpenForm(HostParameters()));
        form->Show();
        EXPECT_EQ(form->tsOption1->Caption(), row.page);
        EXPECT_EQ(form->btnInsert->Caption(), row.saveButton);
        EXPECT_EQ(form->miViewReport->Caption(), row.viewItem);
        EXPECT_EQ(form->edPrintDate->Hint(), row.dateHint);
        EXPECT_EQ(form->lstCondition->Column(0)->Caption(), row.planColumn);
        EXPECT_EQ(form->Caption(), row.caption) << "the caption is the program's";
    }
}

} // namespace
