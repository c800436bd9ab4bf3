// A saved plan as the condition form reads it back: the plan's structure (the option property
// list, "name.property;" per option) on the first line and its stored value text after it, one
// line per option ended by CR LF. The form holds what a module's form holds: date and plain
// selection panels, a date edit and a year-month edit, an edit, a check box, a list and a radio
// group. Whatever the stored text says, LoadPlan answers true or false and raises nothing, and
// the controls it filled can be read again.
#include "fuzz/FuzzSupport.h"

#include "controls/KvProps.h"
#include "controls/KvRadioGroup.h"
#include "controls/SelectPnl.h"
#include "forms/BaseGene.h"
#include "platform/ui/Mask.h"
#include "platform/ui/StdCtrls.h"

using namespace kv;

namespace {

TfrmBaseGene* Form()
{
    static TfrmBaseGene* form = [] {
        auto* made = Create<TfrmBaseGene>(nullptr);
        made->SetName("frmWKOR52");
        const auto place = [&](TControl* control, const char* name) {
            control->SetName(name);
            control->SetParent(made->tsOption1);
        };
        place(new TSelectPanel(made), "sp01");
        place(new TSelectPanel(made), "sp03");
        auto* list = new TComboBox(made);
        place(list, "cbo05");
        list->Items()->Add("汇总");
        list->Items()->Add("明细");
        place(new TCheckBox(made), "chk06");
        place(new TEdit(made), "ed08");
        place(new TMaskEdit(made), "edDate");
        place(new TMaskEdit(made), "edMonth");
        auto* group = new TKvRadioGroup(made);
        place(group, "rg09");
        group->Items()->Add("A");
        group->Items()->Add("B");
        made->SetDateFields("sp01,edDate");
        made->SetYearMonthFields("edMonth");
        return made;
    }();
    return form;
}

// Reads back what a plan may have set: nothing of it may raise.
void ReadControls(TfrmBaseGene& form)
{
    for (const char* name : {"sp01", "sp03"})
        static_cast<TSelectPanel*>(form.FindComponent(name))->SavedValue();
    for (const char* name : {"ed08", "edDate", "edMonth"})
        GetPropText(form.FindComponent(name), "Text");
    static_cast<TComboBox*>(form.FindComponent("cbo05"))->Text();
    static_cast<TKvRadioGroup*>(form.FindComponent("rg09"))->ItemIndex();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    kvfuzz::StartQtApplication(argc, argv);
    Form();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const kvfuzz::WatchedInput watched(data, size);
    const std::vector<std::string> parts = kvfuzz::Fields(std::string_view(reinterpret_cast<const char*>(data), size), 2);
    TfrmBaseGene& form = *Form();
    try {
        form.LoadPlan(parts[0], parts[1]);
        ReadControls(form);
    } catch (const std::exception& error) {
        kvfuzz::Fail("a stored plan raised " + kvfuzz::Escaped(error.what()));
    }
    return 0;
}
