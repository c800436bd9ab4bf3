// When a page control's sheets fire OnShow and OnHide, by the original platform's rules: as a
// sheet comes on screen or goes from it. A sheet made active on a hidden form waits for the
// form's show, which fires the active sheet's OnShow before the form's own; a form that hides
// hides no sheet, and showing it again shows none. Switching in code on a shown form fires the
// sheets' events only; a tab click fires OnChanging and OnChange around them.
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Forms.h"

#include <QtCore/QPointer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

using namespace kv;

namespace {

// A hidden form with a page control of three sheets A, B and C; the form's, the page control's
// and the sheets' events are logged as "form OnShow", "OnChanging", "B.OnShow", ...
class PagesForm {
public:
    PagesForm()
    {
        form_ = Create<TForm>(nullptr);
        form_->SetBounds(0, 0, 420, 320);
        form_->OnShow = TNotifyEvent([this](TObject*) { log.push_back("form OnShow"); });
        form_->OnHide = TNotifyEvent([this](TObject*) { log.push_back("form OnHide"); });
        pages = new TPageControl(form_);
        pages->SetParent(form_);
        pages->SetBounds(8, 8, 300, 200);
        for (const char* name : {"A", "B", "C"}) {
            auto* sheet = new TTabSheet(form_);
            sheet->SetCaption(std::string("页") + name);
            sheet->SetPageControl(pages);
            const std::string tag = name;
            sheet->OnShow = TNotifyEvent([this, tag](TObject*) { log.push_back(tag + ".OnShow"); });
            sheet->OnHide = TNotifyEvent([this, tag](TObject*) { log.push_back(tag + ".OnHide"); });
        }
        pages->OnChanging = TTabChangingEvent([this](TObject*, bool&) { log.push_back("OnChanging"); });
        pages->OnChange = TNotifyEvent([this](TObject*) { log.push_back("OnChange"); });
    }
    ~PagesForm()
    {
        if (form_)
            form_->Free();
        Application->ProcessMessages();
    }
    PagesForm(const PagesForm&) = delete;
    PagesForm& operator=(const PagesForm&) = delete;

    TForm& Form() { return *form_; }

    TPageControl* pages = nullptr;
    std::vector<std::string> log;

private:
    QPointer<TForm> form_;
};

// One step of a row; each logs itself first, so a row's log shows what fired at which step.
enum class Step { ShowForm, HideForm, ActivateB, ActivateC, ClickTabB, HidePages, ShowPages };

void runStep(PagesForm& f, Step step)
{
    switch (step) {
    case Step::ShowForm:
        f.log.push_back("show form");
        f.Form().Show();
        break;
    case Step::HideForm:
        f.log.push_back("hide form");
        f.Form().Hide();
        break;
    case Step::ActivateB:
        f.log.push_back("activate B");
        f.pages->SetActivePageIndex(1);
        break;
    case Step::ActivateC:
        f.log.push_back("activate C");
        f.pages->SetActivePageIndex(2);
        break;
    case Step::ClickTabB: {
        f.log.push_back("click tab B");
        const TRect tab = f.pages->TabRect(1);
        QTest::mouseClick(f.pages->Peer(), Qt::LeftButton, Qt::NoModifier, QPoint(tab.Left + 4, tab.Top + 4));
        break;
    }
    case Step::HidePages:
        f.log.push_back("hide pages");
        f.pages->Hide();
        break;
    case Step::ShowPages:
        f.log.push_back("show pages");
        f.pages->Show();
        break;
    }
}

struct PageShowRow {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::string> expected;
};

void PrintTo(const PageShowRow& row, std::ostream* os) { *os << row.name; }

const std::vector<PageShowRow>& Rows()
{
    using S = Step;
    static const std::vector<PageShowRow> rows = {
        {"FirstShowShowsTheActiveSheetBeforeTheForm", {S::ShowForm}, {"show form", "A.OnShow", "form OnShow"}},
        {"SheetMadeActiveOnAHiddenFormWaitsForTheShow",
         {S::ActivateB, S::ShowForm},
         {"activate B", "show form", "B.OnShow", "form OnShow"}},
        {"SheetMadeActiveInCodeOnAShownForm",
         {S::ShowForm, S::ActivateC},
         {"show form", "A.OnShow", "form OnShow", "activate C", "C.OnShow", "A.OnHide"}},
        {"TabClickOnAShownForm",
         {S::ShowForm, S::ClickTabB},
         {"show form", "A.OnShow", "form OnShow", "click tab B", "OnChanging", "B.OnShow", "A.OnHide", "OnChange"}},
        {"HidingTheFormHidesNoSheet",
         {S::ShowForm, S::HideForm},
         {"show form", "A.OnShow", "form OnShow", "hide form", "form OnHide"}},
        {"ShowingTheFormAgainShowsNoSheetAgain",
         {S::ShowForm, S::HideForm, S::ShowForm},
         {"show form", "A.OnShow", "form OnShow", "hide form", "form OnHide", "show form", "form OnShow"}},
        // The sheet left while the form was hidden goes from the screen at the next show.
        {"SheetSwitchedWhileTheFormWasHiddenShowsAtTheNextShow",
         {S::ShowForm, S::HideForm, S::ActivateB, S::ShowForm},
         {"show form", "A.OnShow", "form OnShow", "hide form", "form OnHide", "activate B", "show form", "A.OnHide",
          "B.OnShow", "form OnShow"}},
        {"HiddenPageControlShowsItsSheetWhenItIsShown",
         {S::HidePages, S::ShowForm, S::ShowPages},
         {"hide pages", "show form", "form OnShow", "show pages", "A.OnShow"}},
        {"HidingThePageControlHidesNoSheet",
         {S::ShowForm, S::HidePages, S::ShowPages},
         {"show form", "A.OnShow", "form OnShow", "hide pages", "show pages"}},
    };
    return rows;
}

class PageShow : public ::testing::TestWithParam<PageShowRow> {};

TEST_P(PageShow, FollowsWhatIsOnScreen)
{
    const PageShowRow& row = GetParam();
    PagesForm form;
    for (Step step : row.steps)
        runStep(form, step);
    EXPECT_EQ(form.log, row.expected);
}

INSTANTIATE_TEST_SUITE_P(Forms, PageShow, ::testing::ValuesIn(Rows()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
