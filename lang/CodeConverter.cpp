/*
 * Converts the texts of forms and single values between BIG5 and GB, and sets fonts and character
 * sets to match. The constructor reads modes and code pages from the configuration and makes a
 * translator if either mode is not 0; without one, conversions hand their input back. Mode 1 turns
 * BIG5 into GB, mode 2 GB into BIG5. ConvertForm walks a form's components and runs two passes on
 * each through FormConversion: rules for properties found by name and type, then rules for the
 * kind of component. Values go through ConvertValue, and RevertValue runs it in the opposite
 * direction.
 */
#include "lang/CodeConverter.h"

#include "controls/SelectPnl.h"
#include "lang/TranslatorU.h"
#include "platform/os/StrUtils.h"
#include "platform/ui/AlignGrid.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/Font.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Tabs.h"
#include "platform/ui/TypInfo.h"

#include <functional>

namespace kv {

namespace {

// The initializer runs at static initialization for its side effects. The two lambdas turn names
// into numbers and back, and nullopt says that a name or number is neither of the two.
const bool registered = [] {
    RegisterClass<TCodeConverter>();
    RegisterIntegerConsts(
        "TDesignType",
        [](std::string_view ident) -> std::optional<int> {
            if (SameText(ident, "dtClient"))
                return dtClient;
            if (SameText(ident, "dtServer"))
                return dtServer;
            return std::nullopt;
        },
        [](int value) -> std::optional<std::string> {
            if (value == dtClient)
                return "dtClient";
            if (value == dtServer)
                return "dtServer";
            return std::nullopt;
        });
    return true;
}();

constexpr const char* kFontFace = "SimSun";

// The object a component's property holds, when the property exists with that type name.
template <typename T>
T* TypedObjectProp(QObject* component, const char* name, const char* typeName)
{
    // Both the declared type name and the actual class must fit. A property that is missing or of
    // another type gives nullptr, and the calling rule then skips the component.
    const TPropInfo* info = GetPropInfo(component, name);
    if (!info || !SameText(info->TypeName, typeName))
        return nullptr;
    return qobject_cast<T*>(GetObjectProp(component, name));
}

bool HasPropOfType(const QObject* component, const char* name, const char* typeName)
{
    const TPropInfo* info = GetPropInfo(component, name);
    return info && SameText(info->TypeName, typeName);
}

// The lines converted as one text, and put back when that changed them.
void ConvertLinesAsOneText(TStrings& lines, const std::function<std::string(const std::string&)>& convert)
{
    // The comparison spares an unchanged list the rewrite. SetText replaces the whole list, which
    // may cost its control the selection, so ConvertItems and ConvertTabSet save the index and put
    // it back.
    const std::string text = lines.Text();
    const std::string converted = convert(text);
    if (converted != text)
        lines.SetText(converted);
}

// Each line converted by itself.
void ConvertEachLine(TStrings& lines, const std::function<std::string(const std::string&)>& convert)
{
    lines.BeginUpdate();
    for (int i = 0; i < lines.Count(); ++i)
        lines.Put(i, convert(lines.Get(i)));
    lines.EndUpdate();
}

// The lines converted one by one into another list.
void AddConverted(const TStrings& lines, TStrings& into, const std::function<std::string(const std::string&)>& convert)
{
    for (int i = 0; i < lines.Count(); ++i)
        into.Add(convert(lines.Get(i)));
}

// The conversion of one form's components for one mode: the property rules, which any
// component with such a property follows, then the rules of its kind.
class FormConversion {
public:
    // The object keeps references to the converter and the translator and must not outlive them;
    // ConvertForm holds it as a local.
    FormConversion(const TCodeConverter& converter, std::uint8_t mode, const TTranslator& translator)
        : converter_(converter), mode_(mode), translator_(translator)
    {
    }

    void ConvertProperties(TComponent& component) const
    {
        // In mode 4 this pass still sets fonts and owner drawing, while texts come back unchanged,
        // because ConvertValue translates in modes 1 and 2 alone.
        for (const char* name : {"Font", "TitleFont"})
            if (TFont* font = TypedObjectProp<TFont>(&component, name, "TFont"))
                TCodeConverter::ApplyModeFont(mode_, *font);
        for (const char* name : {"Caption", "Hint", "ButtonHint"})
            ConvertTextProp(component, name);
        ConvertItems(component);
        if (TStrings* lines = TypedObjectProp<TStrings>(&component, "Lines", "TStrings"))
            ConvertLinesAsOneText(*lines, Value());
        ConvertStyle(component);
        if (auto* panels = TypedObjectProp<TStatusPanels>(&component, "Panels", "TStatusPanels"))
            for (int i = 0; i < panels->Count(); ++i)
                panels->Items(i)->SetText(Value()(panels->Items(i)->Text()));
    }

    void ConvertKind(TComponent& component) const
    {
        // Menus come before the mode test, so they become owner-drawn in mode 4 as well. The rules
        // after the test translate through Text, which would treat a mode other than 1 as 2.
        if (auto* menu = qobject_cast<TMenu*>(&component)) {
            menu->SetOwnerDraw(true);
            return;
        }
        if (mode_ != 1 && mode_ != 2)
            return;
        // The first match wins, so a derived class must stand before its base: with TStringGrid
        // tested first, the hints, own fonts and edit lists of a TStringAlignGrid would stay
        // unconverted.
        if (auto* listView = qobject_cast<TListView*>(&component))
            ConvertListView(*listView);
        else if (auto* tabSet = qobject_cast<TTabSet*>(&component))
            ConvertTabSet(*tabSet);
        else if (auto* panel = qobject_cast<TSelectPanel*>(&component))
            ConvertSelectPanel(*panel);
        else if (auto* combo = qobject_cast<TComboBox*>(&component))
            MakeOwnerDrawn(*combo);
        else if (auto* navigator = qobject_cast<TDBNavigator*>(&component))
            ConvertEachLine(*navigator->Hints(), Text());
        else if (auto* tree = qobject_cast<TTreeView*>(&component))
            ConvertTreeView(*tree);
        else if (auto* alignGrid = qobject_cast<TStringAlignGrid*>(&component))
            ConvertAlignGrid(*alignGrid);
        else if (auto* grid = qobject_cast<TStringGrid*>(&component))
            ConvertCells(*grid);
    }

    /// A text property of the name, converted as a value of the mode unless it is empty.
    void ConvertTextProp(TComponent& component, const char* name) const
    {
        if (!HasPropOfType(&component, name, "String"))
            return;
        const std::string text = GetStrProp(&component, name);
        if (text.empty())
            return;
        const std::string converted = Value()(text);
        if (converted != text)
            SetStrProp(&component, name, converted);
    }

private:
    // Property rules convert values of the mode; kind rules use the translator directly.
    std::function<std::string(const std::string&)> Value() const
    {
        return [this](const std::string& text) { return converter_.ConvertValue(mode_, Variant(text)).AsString(); };
    }
    std::function<std::string(const std::string&)> Text() const
    {
        return [this](const std::string& text) {
            return mode_ == 1 ? translator_.BIG5toGB(text) : translator_.GBtoBIG5(text);
        };
    }

    void ConvertItems(TComponent& component) const
    {
        TStrings* items = TypedObjectProp<TStrings>(&component, "Items", "TStrings");
        if (!items)
            return;
        auto* combo = qobject_cast<TComboBox*>(&component);
        // The index is read before the items are rewritten: a combo at 2 is put back to 2, and one
        // without a selection to -1. An empty list has nothing to restore.
        const int index = combo && items->Count() > 0 ? combo->ItemIndex() : 0;
        ConvertLinesAsOneText(*items, Value());
        if (combo && items->Count() > 0 && combo->ItemIndex() != index)
            combo->SetItemIndex(index);
    }

    // Combo and list boxes become owner-drawn, so that they draw their texts in their fonts.
    void ConvertStyle(TComponent& component) const
    {
        if (HasPropOfType(&component, "Style", "TComboBoxStyle")) {
            const std::string style = GetEnumProp(&component, "Style");
            // csSimple and the styles that are owner-drawn already give nullptr and stay. In modes
            // 1 and 2 the csOwnerDrawVariable chosen here does not last for a TComboBox, since
            // MakeOwnerDrawn sets csOwnerDrawFixed in the later pass.
            const char* ownerDrawn = style == "csDropDown"       ? "csOwnerDrawVariable"
                                     : style == "csDropDownList" ? "csOwnerDrawFixed"
                                                                 : nullptr;
            if (!ownerDrawn)
                return;
            auto* combo = qobject_cast<TCustomComboBox*>(&component);
            const int index = combo ? combo->ItemIndex() : -1;
            SetEnumProp(&component, "Style", ownerDrawn);
            if (combo && combo->Items()->Count() > 0 && combo->ItemIndex() != index)
                combo->SetItemIndex(index);
        } else if (HasPropOfType(&component, "Style", "TListBoxStyle")) {
            if (GetEnumProp(&component, "Style") == "lbStandard")
                SetEnumProp(&component, "Style", "lbOwnerDrawFixed");
        }
    }

    void ConvertListView(TListView& listView) const
    {
        const auto text = Text();
        const int columns = listView.Columns()->Count();
        for (int c = 0; c < columns; ++c)
            listView.Column(c)->SetCaption(text(listView.Column(c)->Caption()));
        listView.Items()->BeginUpdate();
        for (int i = 0; i < listView.Items()->Count(); ++i) {
            TListItem* item = listView.Items()->Item(i);
            item->SetCaption(text(item->Caption()));
            TStrings* subItems = item->SubItems();
            // Column 0 shows the item's caption, so subitem s belongs to column s + 1. With 3
            // columns and 5 subitems 2 are converted; with no columns the limit is -1 and the loop
            // does not run.
            const int shown = std::min(columns - 1, subItems->Count());
            for (int s = 0; s < shown; ++s)
                subItems->Put(s, text(subItems->Get(s)));
        }
        listView.Items()->EndUpdate();
    }

    void ConvertTabSet(TTabSet& tabSet) const
    {
        const int index = tabSet.TabIndex();
        ConvertLinesAsOneText(*tabSet.Tabs(), Text());
        if (tabSet.TabIndex() != index)
            tabSet.SetTabIndex(index);
    }

    void ConvertSelectPanel(TSelectPanel& panel) const
    {
        const auto text = Text();
        ConvertEachLine(*panel.ChildHints(), text);
        TStringList beginWords;
        AddConverted(*panel.BeginWords(), beginWords, text);
        panel.SetBeginWords(&beginWords);
        TStringList finalWords;
        AddConverted(*panel.FinalWords(), finalWords, text);
        panel.SetFinalWords(&finalWords);
        panel.SetHintWord(text(panel.HintWord()));
        if (panel.ListBox)
            ConvertListView(*panel.ListBox);
    }

    static void MakeOwnerDrawn(TComboBox& combo)
    {
        // This runs after ConvertItems and ConvertStyle, so the index tested below is the one they
        // restored. A combo without a selection, at -1, gets its first entry selected.
        if (combo.Style() != csSimple)
            combo.SetStyle(csOwnerDrawFixed);
        if (combo.ItemIndex() < 0)
            combo.SetItemIndex(0);
    }

    void ConvertTreeView(TTreeView& tree) const
    {
        const auto text = Text();
        TTreeNodes& nodes = *tree.Items();
        nodes.BeginUpdate();
        for (int i = 0; i < nodes.Count(); ++i)
            nodes.Item(i)->SetText(text(nodes.Item(i)->Text()));
        nodes.EndUpdate();
    }

    void ConvertCells(TStringGrid& grid) const
    {
        const auto text = Text();
        for (int c = 0; c < grid.ColCount(); ++c)
            for (int r = 0; r < grid.RowCount(); ++r)
                grid.SetCells(c, r, text(grid.Cells(c, r)));
    }

    // The fonts and item lists a grid has not made fall back to the grid's own font and to no
    // list, so only those it has are converted.
    void ConvertAlignGrid(TStringAlignGrid& grid) const
    {
        // The cells follow the rule for plain grids. Empty hints are skipped, so nothing is
        // written for a cell that has none.
        ConvertCells(grid);
        const auto text = Text();
        for (int c = 0; c < grid.ColCount(); ++c)
            for (int r = 0; r < grid.RowCount(); ++r)
                if (const std::string hint = grid.HintCell(c, r); !hint.empty())
                    grid.SetHintCell(c, r, text(hint));
        for (TFont* font : grid.OwnFonts())
            TCodeConverter::ApplyModeFont(mode_, *font);
        for (TStrings* items : grid.EditLists())
            ConvertLinesAsOneText(*items, text);
    }

    const TCodeConverter& converter_;
    std::uint8_t mode_;
    const TTranslator& translator_;
};

} // namespace

TCodeConverter::TCodeConverter(TComponent* AOwner) : TComponent(AOwner)
{
    // The settings are read once, so later changes do not reach this object. The translator is
    // also made when only dbMode_ is set, which is why ConvertForm tests uiMode_ as well.
    const TTessaroIniC configuration;
    systemCodePage_ = configuration.SystemCodePage();
    uiCodePage_ = configuration.UICodePage();
    dbCodePage_ = configuration.DBCodePage();
    uiMode_ = configuration.UIMode();
    dbMode_ = configuration.DBMode();
    if (uiMode_ != 0 || dbMode_ != 0)
        translator_ = std::make_unique<TTranslator>();
}

TCodeConverter::~TCodeConverter() = default;

void TCodeConverter::ConvertForm(TForm* form)
{
    // Nothing marks a form as converted: a second call would run its converted texts through the
    // translator again.
    if (!form || !translator_ || uiMode_ == 0)
        return;
    // The caption follows the system's code page, not the mode: on "950" it is turned into BIG5
    // whichever mode is set. The loop below does not reach it, as a form is not among its own
    // components.
    if (systemCodePage_ == "950")
        form->SetCaption(translator_->GBtoBIG5(form->Caption()));
    const FormConversion conversion(*this, uiMode_, *translator_);
    conversion.ConvertTextProp(*form, "Hint");
    conversion.ConvertTextProp(*form, "ButtonHint");
    // These fonts belong to Screen, so the change reaches beyond this form.
    for (TFont* font : {Screen->IconFont(), Screen->HintFont(), Screen->MenuFont()})
        ApplyModeFont(uiMode_, *font);
    // Flipping the switch makes the hint window anew, in the new hint font.
    Application->SetShowHint(!Application->ShowHint());
    Application->SetShowHint(!Application->ShowHint());
    for (int i = 0; i < form->ComponentCount(); ++i) {
        TComponent& component = *form->Components(i);
        conversion.ConvertProperties(component);
        conversion.ConvertKind(component);
    }
}

Variant TCodeConverter::ConvertValue(std::uint8_t mode, const Variant& value) const
{
    if ((mode != 1 && mode != 2) || !translator_ || value.IsEmpty() || value.IsNull())
        return value;
    // Empty and null values have gone back as they are; any other single value comes out as text,
    // so the number 12 becomes "12".
    if (!value.IsArray())
        return Variant(Translate(mode, value.AsString()));
    // Starting from value carries the bounds and dimensions over. The elements are converted by
    // recursion, so nested arrays are covered and empty elements stay empty. An array of three or
    // more dimensions goes back unconverted.
    Variant result = value;
    switch (VarArrayDimCount(value)) {
    case 1:
        for (int i = VarArrayLowBound(value, 1); i <= VarArrayHighBound(value, 1); ++i)
            result[i] = ConvertValue(mode, value[i]);
        break;
    case 2:
        for (int i = VarArrayLowBound(value, 1); i <= VarArrayHighBound(value, 1); ++i)
            for (int j = VarArrayLowBound(value, 2); j <= VarArrayHighBound(value, 2); ++j)
                result(i, j) = ConvertValue(mode, value(i, j));
        break;
    default:
        break;
    }
    return result;
}

Variant TCodeConverter::ConvertUIValue(const Variant& value) const { return ConvertValue(uiMode_, value); }

Variant TCodeConverter::ConvertDBValue(const Variant& value) const { return ConvertValue(dbMode_, value); }

Variant TCodeConverter::RevertDBValue(const Variant& value) const { return RevertValue(dbMode_, value); }

Variant TCodeConverter::RevertUIValue(const Variant& value) const { return RevertValue(uiMode_, value); }

Variant TCodeConverter::RevertValue(std::uint8_t mode, const Variant& value) const
{
    if (mode != 1 && mode != 2)
        return value;
    // Mode 1 is undone by converting in mode 2, and the reverse. If one element of an array
    // raises, the caller gets value itself and not the partly filled result.
    try {
        return ConvertValue(mode == 1 ? 2 : 1, value);
    } catch (const std::exception&) {
        return value;
    }
}

std::string TCodeConverter::BIG5ToGBText(const std::string& text) const
{
    // The direction is fixed here and does not depend on the modes, yet with both modes 0 there is
    // no translator and the text comes back unchanged.
    return translator_ && !text.empty() ? translator_->BIG5toGB(text) : text;
}

std::string TCodeConverter::GBToBIG5Text(const std::string& text) const
{
    return translator_ && !text.empty() ? translator_->GBtoBIG5(text) : text;
}

std::string TCodeConverter::Translate(std::uint8_t mode, const std::string& text) const
{
    return mode == 1 ? translator_->BIG5toGB(text) : translator_->GBtoBIG5(text);
}

void TCodeConverter::ApplyModeFont(std::uint8_t mode, TFont& font)
{
    switch (mode) {
    // Mode 0 arrives here from ShowMessageDialog, since ConvertForm returns early for it. A mode
    // not listed, such as 3, leaves the font untouched.
    case 0:
    case 1:
    case 4:
        font.SetName(kFontFace);
        font.SetCharset(GB2312_CHARSET);
        break;
    case 2:
        font.SetName(kFontFace);
        font.SetCharset(CHINESEBIG5_CHARSET);
        break;
    default:
        break;
    }
}

int TCodeConverter::ShowMessageDialog(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons) const
{
    if (text.empty())
        return 0;
    // One of the two code pages being "936" is enough for the six added blanks.
    const bool gbSide = uiCodePage_ == "936" || systemCodePage_ == "936";
    TForm* dialog = CreateMessageDialog(gbSide ? text + "      " : text, type, buttons);
    // Only an owner that is a form lends its caption. A minimized one is restored first, so that
    // the dialog does not appear for a window the user cannot see.
    if (auto* owner = qobject_cast<TForm*>(Owner())) {
        if (owner->WindowState() == wsMinimized)
            owner->SetWindowState(wsNormal);
        dialog->SetCaption(owner->Caption());
    }
    ApplyModeFont(uiMode_, *dialog->Font());
    return ShowModalAndFree(dialog);
}

} // namespace kv
