// A form of 150 components converted from GB to BIG5 by the code converter, against a bare loop
// that converts and sets the same texts, fonts and styles with the same OpenCC conversion.
#include "lang/CodeConverter.h"

#include "platform/text/ChineseConverter.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Grids.h"
#include "platform/ui/StdCtrls.h"

#include <benchmark/benchmark.h>

#include <QtCore/QTemporaryDir>

#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace kv;

// The texts may be added to or cut freely, since Word takes the length from the array itself.
const char* const kWords[] = {"报表条件", "工单成本分析", "查询", "直接查询", "料号", "品名", "开窗查询",
                              "说明", "总计", "明细", "标准成本", "实际成本", "系统用户", "打印日期"};

// Wraps round the list, so that each index from 0 up gives a text: with 14 words, Word(15) takes
// 15 % 14 = 1, the second one. Reset can therefore keep counting without a limit.
std::string Word(int i) { return kWords[i % (sizeof kWords / sizeof *kWords)]; }

// A client installation with a traditional interface on a simplified system, for the converter
// made while it exists.
class TraditionalInstallation {
public:
    TraditionalInstallation()
    {
        const std::string root = dir_.path().toStdString();
        std::filesystem::create_directories(root + "/registry");
        std::filesystem::create_directories(root + "/client");
        // The stream is a temporary, closed and written out at the end of its statement, so the
        // file is complete before the variables below point to its folder. ClientPath ends in a
        // slash and names the folder that gets TessaroC.ini.
        std::ofstream(root + "/registry/installation.reg")
            << "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\Software\\KVC\\Tessaro]\n"
            << "\"ClientPath\"=\"" << root << "/client/\"\n";
        std::ofstream(root + "/client/TessaroC.ini") << "[CodePage]\nUICodePage=950\nDBCodePage=936\n";
        // Environment variables belong to the whole process, so code run while this object lives
        // sees them. The last argument, 1, replaces a value that is already set.
        setenv("KV_REGISTRY", (root + "/registry").c_str(), 1);
        setenv("KV_ANSI_CODEPAGE", "936", 1);
    }
    ~TraditionalInstallation()
    {
        // This body runs before dir_ is destroyed, so the variables are gone by the time the
        // folder they refer to is deleted.
        unsetenv("KV_REGISTRY");
        unsetenv("KV_ANSI_CODEPAGE");
    }

private:
    // Deletes the folder with both files when it is destroyed.
    QTemporaryDir dir_;
};

// The form: 60 labels, 40 buttons with hints, 20 combo boxes, 20 edits with hints, 8 list boxes,
// a list view of 4 columns and 20 items, and a grid of 5 x 10 cells. Reset puts the simplified
// texts, fonts and styles back between runs.
class BenchForm {
public:
    // The controls get the form as owner and no parent. The vectors only keep pointers for the
    // loops below; the destructor frees the form alone and leaves its components to it. The counts
    // add up to 60 + 40 + 20 + 20 + 8 + 2 = 150.
    BenchForm() : form_(new TForm(nullptr))
    {
        for (int i = 0; i < 60; ++i)
            labels_.push_back(new TLabel(form_));
        for (int i = 0; i < 40; ++i)
            buttons_.push_back(new TButton(form_));
        for (int i = 0; i < 20; ++i)
            combos_.push_back(new TComboBox(form_));
        for (int i = 0; i < 20; ++i)
            edits_.push_back(new TEdit(form_));
        for (int i = 0; i < 8; ++i)
            lists_.push_back(new TListBox(form_));
        listView_ = new TListView(form_);
        for (int c = 0; c < 4; ++c)
            listView_->Columns()->Add();
        for (int i = 0; i < 20; ++i) {
            // The three sub-items must exist from the start, because Reset and ConvertBare write
            // them with Put at positions 0 to 2 and add none.
            TStrings* subItems = listView_->Items()->Add()->SubItems();
            for (int s = 0; s < 3; ++s)
                subItems->Add("");
        }
        grid_ = new TStringGrid(form_);
        // Only the rows are set. The number of columns is the grid's own default, which is why the
        // loops ask ColCount.
        grid_->SetRowCount(10);
        Reset();
    }
    ~BenchForm() { form_->Free(); }

    void Reset()
    {
        // One counter runs through the whole form, so neighbours get different texts and each
        // reset gives the same text to the same place. Labels take 0 to 59, buttons 60 to 139 with
        // a text and a hint each, and the first combo box starts at 140, which is word 0 again.
        int n = 0;
        for (TLabel* label : labels_) {
            label->SetCaption(Word(n++));
            ResetFont(*label->Font());
        }
        for (TButton* button : buttons_) {
            button->SetText(Word(n++));
            button->SetHint(Word(n++));
            ResetFont(*button->Font());
        }
        for (TComboBox* combo : combos_) {
            // The lines of the string become the items, so this replaces the whole list with five
            // entries instead of adding to the converted ones.
            combo->Items()->SetText(Word(n) + "\n" + Word(n + 1) + "\n" + Word(n + 2) + "\n" + Word(n + 3) + "\n" + Word(n + 4));
            n += 5;
            combo->SetStyle(csDropDownList);
            ResetFont(*combo->Font());
        }
        for (TEdit* edit : edits_) {
            edit->SetHint(Word(n++));
            ResetFont(*edit->Font());
        }
        for (TListBox* list : lists_) {
            list->Items()->SetText(Word(n) + "\n" + Word(n + 1) + "\n" + Word(n + 2));
            n += 3;
            list->SetStyle(lbStandard);
            ResetFont(*list->Font());
        }
        for (int c = 0; c < 4; ++c)
            listView_->Column(c)->SetCaption(Word(n++));
        for (int i = 0; i < listView_->Items()->Count(); ++i) {
            TListItem* item = listView_->Items()->Item(i);
            item->SetCaption(Word(n++));
            for (int s = 0; s < 3; ++s)
                item->SubItems()->Put(s, Word(n++));
        }
        ResetFont(*listView_->Font());
        for (int c = 0; c < grid_->ColCount(); ++c)
            for (int r = 0; r < grid_->RowCount(); ++r)
                grid_->SetCells(c, r, Word(n++));
        ResetFont(*grid_->Font());
    }

    // What the converter does to this form in mode 2, written out for these classes.
    void ConvertBare(const ChineseConverter& toBig5)
    {
        const auto convert = [&toBig5](const std::string& text) { return toBig5.Convert(text); };
        // These fonts belong to the global Screen and not to the form. Reset leaves them alone, so
        // from the second run on they already hold the values set here.
        for (TFont* font : {Screen->IconFont(), Screen->HintFont(), Screen->MenuFont()})
            SetBig5Font(*font);
        for (TLabel* label : labels_) {
            SetBig5Font(*label->Font());
            label->SetCaption(convert(label->Caption()));
        }
        for (TButton* button : buttons_) {
            SetBig5Font(*button->Font());
            button->SetText(convert(button->GetText()));
            button->SetHint(convert(button->Hint()));
        }
        for (TComboBox* combo : combos_) {
            SetBig5Font(*combo->Font());
            // The list is converted as one string with its line breaks, one call per combo box
            // instead of one per item. The list boxes below do the same.
            combo->Items()->SetText(convert(combo->Items()->Text()));
            combo->SetStyle(csOwnerDrawFixed);
            combo->SetItemIndex(0);
        }
        for (TEdit* edit : edits_) {
            SetBig5Font(*edit->Font());
            edit->SetHint(convert(edit->Hint()));
        }
        for (TListBox* list : lists_) {
            SetBig5Font(*list->Font());
            list->Items()->SetText(convert(list->Items()->Text()));
            list->SetStyle(lbOwnerDrawFixed);
        }
        SetBig5Font(*listView_->Font());
        for (int c = 0; c < listView_->Columns()->Count(); ++c)
            listView_->Column(c)->SetCaption(convert(listView_->Column(c)->Caption()));
        // The bracket spares the view a refresh after each of the 20 x 4 = 80 texts; EndUpdate
        // must follow on the same list.
        listView_->Items()->BeginUpdate();
        for (int i = 0; i < listView_->Items()->Count(); ++i) {
            TListItem* item = listView_->Items()->Item(i);
            item->SetCaption(convert(item->Caption()));
            for (int s = 0; s < 3; ++s)
                item->SubItems()->Put(s, convert(item->SubItems()->Get(s)));
        }
        listView_->Items()->EndUpdate();
        SetBig5Font(*grid_->Font());
        for (int c = 0; c < grid_->ColCount(); ++c)
            for (int r = 0; r < grid_->RowCount(); ++r)
                grid_->SetCells(c, r, convert(grid_->Cells(c, r)));
    }

    TForm* Form() const { return form_; }
    int ComponentCount() const { return form_->ComponentCount(); }

private:
    // Has to undo just what SetBig5Font changes, the name and the charset. A property added to one
    // belongs in the other too, or later runs would start from a converted font.
    static void ResetFont(TFont& font)
    {
        font.SetName("Tahoma");
        font.SetCharset(DEFAULT_CHARSET);
    }
    static void SetBig5Font(TFont& font)
    {
        font.SetName("SimSun");
        font.SetCharset(CHINESEBIG5_CHARSET);
    }

    TForm* form_;
    std::vector<TLabel*> labels_;
    std::vector<TButton*> buttons_;
    std::vector<TComboBox*> combos_;
    std::vector<TEdit*> edits_;
    std::vector<TListBox*> lists_;
    TListView* listView_ = nullptr;
    TStringGrid* grid_ = nullptr;
};

void ConvertForm(benchmark::State& state)
{
    // Must come before the converter, which has to be made while the settings are in place. Locals
    // are destroyed in reverse order, so the installation also outlasts the converter.
    const TraditionalInstallation installation;
    BenchForm form;
    TCodeConverter converter(nullptr);
    for (auto _ : state) {
        // Without the reset, the second run would convert texts that are already traditional. It
        // happens with the clock stopped, so only the conversion is timed.
        state.PauseTiming();
        form.Reset();
        state.ResumeTiming();
        converter.ConvertForm(form.Form());
    }
    // Makes the reported rate components per second, which can be compared with the bare loop's.
    state.SetItemsProcessed(state.iterations() * form.ComponentCount());
}

void ConvertForm_Bare(benchmark::State& state)
{
    // No installation is needed here, since the direction is given to the converter directly. It
    // is made once, outside the loop, so loading it is not timed.
    BenchForm form;
    const ChineseConverter toBig5(ChineseConversion::SimplifiedToTraditional);
    for (auto _ : state) {
        state.PauseTiming();
        form.Reset();
        state.ResumeTiming();
        form.ConvertBare(toBig5);
    }
    state.SetItemsProcessed(state.iterations() * form.ComponentCount());
}

// The 150 only shows in the result's name. Neither function reads state.range; the size of the
// form is fixed in the BenchForm constructor.
BENCHMARK(ConvertForm)->Arg(150)->Unit(benchmark::kMicrosecond);
BENCHMARK(ConvertForm_Bare)->Arg(150)->Unit(benchmark::kMicrosecond);

} // namespace
