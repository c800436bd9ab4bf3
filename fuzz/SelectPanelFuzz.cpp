// The selection panel restoring any saved value. The first byte sets up the panel (its style,
// its edit mask, how its list sorts and drops duplicates), the second the rules its range ends
// are ordered by; the rest is the saved value. A value the panel refuses must leave it as it was;
// one it takes must save as a value that restores to the same panel; ordering the restored
// range ends a second time changes nothing.
#include "fuzz/FuzzSupport.h"

#include "controls/SelectPnl.h"
#include "platform/os/Exception.h"
#include "platform/ui/Forms.h"

#include <memory>

using namespace kv;

namespace {

const TSelectStyle Styles[] = {sp_Range, sp_Discrete, sp_UserChoice, sp_Discrete};
const char* const Masks[] = {"", "9999/99/99;1;_", "!999.99;0; ", "LL-000;1;*"};
const TValueType ValueTypes[] = {vt_String, vt_Number, vt_Date, vt_Float};
const TDateType DateTypes[] = {dt_YYYYMMDD, dt_MMDDYYYY, dt_YYMMDD, dt_NoneCare};

struct PanelSetup {
    TSelectStyle Style;
    std::string Mask;
    bool Sorted;
    TCheckDuplicate Duplicates;
    TRangeOrderRules Rules;
};

PanelSetup SetupFor(unsigned char panelChoice, unsigned char rulesChoice)
{
    PanelSetup setup{Styles[panelChoice % 4], Masks[panelChoice / 4 % 4], (panelChoice & 0x10) != 0,
                     panelChoice & 0x20 ? cd_CaseInsensitive : cd_None, {}};
    setup.Rules.ValueType = ValueTypes[rulesChoice % 4];
    setup.Rules.DateType = DateTypes[rulesChoice / 4 % 4];
    setup.Rules.AutoChangeDateSite = (rulesChoice & 0x10) == 0;
    setup.Rules.UseDiscard = (rulesChoice & 0x20) != 0;
    setup.Rules.Discard = "*";
    return setup;
}

void CheckRestoring(TSelectPanel& panel, const std::string& value)
{
    const std::string before = panel.SavedValue();
    try {
        panel.ApplySavedValue(value);
    } catch (const Exception& error) {
        if (error.Message() != "parse spSaveValue error")
            kvfuzz::Fail("restoring " + kvfuzz::Escaped(value) + " raised " + kvfuzz::Escaped(error.Message()));
        if (panel.SavedValue() != before)
            kvfuzz::Fail("the refused value " + kvfuzz::Escaped(value) + " changed the panel from "
                         + kvfuzz::Escaped(before) + " to " + kvfuzz::Escaped(panel.SavedValue()));
        return;
    }
    const std::string saved = panel.SavedValue();
    panel.ApplySavedValue(saved);
    if (panel.SavedValue() != saved)
        kvfuzz::Fail("the value " + kvfuzz::Escaped(value) + " restored and saved as " + kvfuzz::Escaped(saved)
                     + " restores as " + kvfuzz::Escaped(panel.SavedValue()));
}

void CheckOrdering(const TSelectPanel& panel, TRangeOrderRules rules)
{
    rules.EmptyMaskText = panel.EmptyMaskText();
    std::string beginText = panel.edBegin->Text();
    std::string finalText = panel.edFinal->Text();
    ReorderRangeEnds(beginText, finalText, rules);
    const std::string orderedBegin = beginText, orderedFinal = finalText;
    if (ReorderRangeEnds(beginText, finalText, rules))
        kvfuzz::Fail("the ordered range " + kvfuzz::Escaped(orderedBegin) + " to " + kvfuzz::Escaped(orderedFinal)
                     + " was ordered again into " + kvfuzz::Escaped(beginText) + " to " + kvfuzz::Escaped(finalText));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    kvfuzz::StartQtApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const kvfuzz::WatchedInput watched(data, size);
    const PanelSetup setup = SetupFor(data[0], data[1]);
    const auto form = std::make_unique<TForm>(nullptr);
    auto* panel = new TSelectPanel(form.get());
    panel->SetParent(form.get());
    panel->SetStyle(setup.Style);
    panel->SetEditMask(setup.Mask);
    panel->SetSortListBox(setup.Sorted);
    panel->SetCheckDuplicate(setup.Duplicates);

    CheckRestoring(*panel, std::string(reinterpret_cast<const char*>(data) + 2, size - 2));
    CheckOrdering(*panel, setup.Rules);
    return 0;
}
