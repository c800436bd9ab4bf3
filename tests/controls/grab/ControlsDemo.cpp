// A work-order cost analysis condition screen made of the in-house controls: selection panels
// of each style, glyph check boxes in their three states, a radio group in two columns, a
// labelled edit with its lookup button, a spin edit, glyph speed buttons and a page control
// with owner-drawn tabs. It is a form of the module's base class and shows its texts in the
// interface language of the client installation, from its language files (TfrmControlsDemo.Lng).
//
//     kvcontrols-demo               shows the form until it is closed
//     kvcontrols-demo --grab FILE   saves a PNG picture of the form and exits
//
// The installation is the one the registry store $KV_REGISTRY names; without it, the build
// tree's (simplified Chinese).
#include "controls/BtChkBox.h"
#include "controls/ExtPage.h"
#include "controls/GSpdBtn.h"
#include "controls/GlyphLibrary.h"
#include "controls/KvRadioGroup.h"
#include "controls/KvSpin.h"
#include "controls/KvcEdit.h"
#include "controls/SelectPnl.h"
#include "forms/KVForm.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/StdCtrls.h"

#include <QtCore/QElapsedTimer>
#include <QtGui/QPixmap>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <cstring>
#include <iostream>
#include <string>

using namespace kv;

namespace {

template <typename T>
T* Place(TComponent* owner, TWinControl* parent, const char* name, int left, int top, int width, int height)
{
    auto* control = new T(owner);
    control->SetName(name);
    control->SetParent(parent);
    control->SetBounds(left, top, width, height);
    return control;
}

TSelectPanel* AddPanel(TForm* form, TWinControl* parent, const char* name, const char* caption,
                       TSelectStyle style, int top, int height)
{
    // The style first: switching to or from the range takes the panel's other size.
    auto* panel = new TSelectPanel(form);
    panel->SetName(name);
    panel->SetParent(parent);
    panel->SetStyle(style);
    panel->SetBounds(8, top, 330, height);
    panel->SetText(caption);
    return panel;
}

TBitCheckBox* AddCheckBox(TForm* form, TWinControl* parent, const char* name, const char* caption,
                          TCheckBoxState state, int top)
{
    auto* box = Place<TBitCheckBox>(form, parent, name, 16, top, 232, 17);
    box->SetCaption(caption);
    box->SetAllowGrayed(state == cbGrayed);
    box->SetState(state);
    return box;
}

// A toolbar button showing picture number of the glyph library.
void AddToolButton(TForm* form, TWinControl* bar, const char* name, int number, const char* hint, int left)
{
    auto* button = Place<TGSpeedButton>(form, bar, name, left, 2, 23, 22);
    button->SetFlat(true);
    button->SetGlyphIndex(number);
    button->SetHint(hint);
    button->SetShowHint(true);
}

// A push button with a picture of the glyph library beside its caption.
void AddCommandButton(TForm* form, TWinControl* parent, const char* name, const char* caption, int glyph,
                      int left, int top)
{
    auto* button = Place<TBitBtn>(form, parent, name, left, top, 96, 27);
    button->SetText(caption);
    if (glyph > 0) {
        TBitmap picture;
        if (GlyphLoadBmp(picture, glyph))
            button->SetGlyph(&picture);
    }
}

void BuildForm(TForm* form)
{
    form->SetCaption("工单成本分析表 [WKOR52]");
    form->SetBounds(40, 40, 640, 484);

    auto* toolbar = Place<TPanel>(form, form, "pnlToolbar", 0, 0, 640, 28);
    toolbar->SetAlign(alTop);
    AddToolButton(form, toolbar, "btnFirstPlan", 28, "第一个方案", 4);
    AddToolButton(form, toolbar, "btnPriorPlan", 29, "上一个方案", 27);
    AddToolButton(form, toolbar, "btnNextPlan", 30, "下一个方案", 50);
    AddToolButton(form, toolbar, "btnLastPlan", 31, "最后一个方案", 73);
    AddToolButton(form, toolbar, "btnSavePlan", 68, "存储查询条件", 104);
    AddToolButton(form, toolbar, "btnDeletePlan", 47, "删除查询条件", 127);
    AddToolButton(form, toolbar, "btnFont", 89, "字型设置", 158);

    auto* pages = Place<TExtPageControl>(form, form, "pgOption", 6, 34, 628, 378);
    pages->SetTabWidth(96);
    pages->SetTabHeight(22);
    auto addPage = [&](const char* name, const char* caption) {
        auto* page = new TTabSheet(form);
        page->SetName(name);
        page->SetPageControl(pages);
        page->SetCaption(caption);
        return page;
    };
    TTabSheet* conditions = addPage("tsOption1", "查询条件");
    addPage("tsOption2", "进阶选项");
    addPage("tsOption3", "排程设定");
    pages->SetActivePage(conditions);

    TSelectPanel* month = AddPanel(form, conditions, "spYearMonth", "成本年月", sp_Range, 4, 62);
    month->edBegin->SetText("202601");
    month->edFinal->SetText("202612");
    TSelectPanel* dates = AddPanel(form, conditions, "spBizDate", "工单营业日期", sp_Range, 70, 62);
    dates->edBegin->SetText("2026/01/01");
    dates->edFinal->SetText("2026/12/31");
    TSelectPanel* items = AddPanel(form, conditions, "spItem", "料号", sp_UserChoice, 136, 100);
    items->edBegin->SetText("A01-0001");
    items->edFinal->SetText("A01-9999");
    TSelectPanel* orders = AddPanel(form, conditions, "spWorkOrder", "工单号码", sp_Discrete, 240, 96);
    orders->ListBox->AddRow({"WO260001"});
    orders->ListBox->AddRow({"WO260017"});
    orders->ListBox->AddRow({"WO260042"});

    auto* analysis = Place<TKvRadioGroup>(form, conditions, "rdoAnalysis", 348, 4, 264, 96);
    analysis->SetText("分析方式");
    analysis->SetColumns(2);
    for (const char* item : {"汇总分析", "明细分析", "依料号", "依工单", "依成本中心"})
        analysis->Items()->Add(item);
    analysis->SetItemIndex(0);

    auto* quantities = Place<TGroupBox>(form, conditions, "gbCost", 348, 106, 264, 96);
    quantities->SetText("成本计算");
    AddCheckBox(form, quantities, "chkStandardCost", "与标准成本比较", cbChecked, 24);
    AddCheckBox(form, quantities, "chkScrapQty", "报废数量计入单位成本", cbGrayed, 47);
    AddCheckBox(form, quantities, "chkDestroyQty", "销毁数量计入单位成本", cbUnchecked, 70);

    auto* print = Place<TGroupBox>(form, conditions, "gbPrint", 348, 208, 264, 136);
    print->SetText("列印设定");
    auto* lines = Place<TKvBtnEdit>(form, print, "edLinesPerPage", 120, 24, 64, 21);
    lines->SetCaption("每页打印行数");
    lines->SetGlyphIndex(89);
    lines->SetButtonHint("[F2]字型设置开窗");
    lines->SetText("50");
    auto* copiesLabel = Place<TLabel>(form, print, "lblCopies", 40, 60, 76, 13);
    copiesLabel->SetCaption("列印份数");
    auto* copies = Place<TKvSpinEdit>(form, print, "seCopies", 120, 56, 64, 21);
    copies->SetValue(1);
    auto* pageNumbers = Place<TBitCheckBox>(form, print, "chkPageNumbers", 16, 92, 200, 17);
    pageNumbers->SetCaption("每页列印页码");
    pageNumbers->SetChecked(true);
    auto* footer = Place<TBitCheckBox>(form, print, "chkSignOff", 16, 112, 200, 17);
    footer->SetCaption("列印签核栏位");
    footer->SetEnabled(false);

    AddCommandButton(form, form, "btnOk", "直接查询", 8, 230, 420);
    AddCommandButton(form, form, "btnBackground", "后台处理", 9, 332, 420);
    AddCommandButton(form, form, "btnSave", "存储条件", 68, 434, 420);
    AddCommandButton(form, form, "btnExit", "离开", 0, 536, 420);
}

} // namespace

// The controls are made before the base class's description is read, so that the base form
// prepares them when it is created.
class TfrmControlsDemo : public TKVForm {
    Q_OBJECT
public:
    explicit TfrmControlsDemo(TComponent* AOwner) : TKVForm(AOwner) { BuildForm(this); }
};

namespace {

// Lets the window show and paint before it is grabbed.
void Settle(TForm& form)
{
    QElapsedTimer timer;
    timer.start();
    while (!form.Peer()->isActiveWindow() && timer.elapsed() < 2000)
        Application->ProcessMessages();
    for (int i = 0; i < 5; ++i)
        Application->ProcessMessages();
}

} // namespace

int main(int argc, char** argv)
{
    const char* grabFile = nullptr;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--grab") == 0)
            grabFile = argv[i + 1];
    if (grabFile && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("KV_REGISTRY"))
        qputenv("KV_REGISTRY", KV_BUILD_REGISTRY);
    QApplication app(argc, argv);
    TForm* form = Create<TfrmControlsDemo>(nullptr);
    form->Show();
    if (!grabFile)
        return QApplication::exec();
    Settle(*form);
    if (!form->Peer()->grab().save(QString::fromLocal8Bit(grabFile), "PNG")) {
        std::cerr << "kvcontrols-demo: cannot write " << grabFile << "\n";
        return 1;
    }
    form->Free();
    return 0;
}

#include "ControlsDemo.moc"
