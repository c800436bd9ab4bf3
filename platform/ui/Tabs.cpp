/*
 * Draws a row of tabs, finds the tab under the mouse and keeps the index of the selected one.
 * Clicks and SelectNext go through SetTabIndex, which checks the range and asks CanChange before
 * it stores the index, repaints and calls Click. Tab positions are not stored: ItemRect measures
 * them anew from texts and font, for painting and hit testing alike.
 */
#include "platform/ui/Tabs.h"

#include "platform/ui/Graphics.h"
#include "platform/ui/StdCtrls.h"

#include <algorithm>

namespace kv {

namespace {

const bool registered = [] {
    RegisterClass<TTabSet>();
    return true;
}();

constexpr int kTabPadding = 8; // each side of a tab's text

} // namespace

TTabSet::TTabSet(TComponent* AOwner) : TCustomControl(AOwner), tabs_(std::make_unique<TStringList>())
{
    SetBounds(0, 0, 185, 21);
    // With five tabs, index 4 and a change that leaves three, the index becomes 2; an emptied list
    // gives -1. The index is stored directly, so CanChange is not asked.
    tabs_->OnChange = TNotifyEvent([this](TObject*) {
        if (tabIndex_ >= tabs_->Count())
            tabIndex_ = tabs_->Count() - 1;
        Invalidate();
    });
}

TTabSet::~TTabSet() = default;

void TTabSet::SetTabs(const TStrings* value) { tabs_->Assign(value); }

bool TTabSet::CanChange(int newTab)
{
    bool allow = true;
    OnChange(this, newTab, allow);
    return allow;
}

void TTabSet::SetTabIndex(int value)
{
    if (value == tabIndex_)
        return;
    if (ComponentState().testFlag(csLoading)) {
        tabIndex_ = value; // the tabs may not have been read yet
        return;
    }
    // -1 passes and clears the selection. The equality test above comes first, so choosing the
    // selected tab again does not click.
    if (value < -1 || value >= tabs_->Count())
        throw EInvalidOperation("Tab index out of bounds");
    if (!CanChange(value))
        return;
    tabIndex_ = value;
    Invalidate();
    Click();
}

void TTabSet::SetStartMargin(int value)
{
    startMargin_ = std::max(0, value);
    Invalidate();
}

void TTabSet::SetSelectedColor(TColor value)
{
    selectedColor_ = value;
    Invalidate();
}

void TTabSet::SetUnselectedColor(TColor value)
{
    unselectedColor_ = value;
    Invalidate();
}

void TTabSet::SelectNext(bool goForward)
{
    const int count = tabs_->Count();
    if (count == 0)
        return;
    // Adding count before subtracting keeps the operand from going negative: with three tabs,
    // going back from 0 gives (0 + 3 - 1) % 3 = 2.
    const int next = tabIndex_ < 0 ? (goForward ? 0 : count - 1)
                                   : (goForward ? (tabIndex_ + 1) % count : (tabIndex_ + count - 1) % count);
    SetTabIndex(next);
}

TRect TTabSet::ItemRect(int index)
{
    if (index < 0 || index >= tabs_->Count())
        return {};
    TCanvas measure;
    measure.Font().Assign(Font());
    int left = startMargin_;
    // Needs no end condition, as index was checked above. With a margin of 5 and texts 30 and 40
    // wide, tab 0 spans 5 to 51 and tab 1 spans 51 to 107.
    for (int i = 0;; ++i) {
        const int width = measure.TextWidth(StripAccelChars(tabs_->Get(i))) + 2 * kTabPadding;
        if (i == index)
            return {left, 0, left + width, Height()};
        left += width;
    }
}

int TTabSet::ItemAtPos(int x, int y)
{
    for (int i = 0; i < tabs_->Count(); ++i)
        if (PtInRect(ItemRect(i), {x, y}))
            return i;
    return -1;
}

void TTabSet::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (button == mbLeft) {
        const int tab = ItemAtPos(x, y);
        if (tab >= 0)
            SetTabIndex(tab);
    }
    TCustomControl::MouseDown(button, shift, x, y);
}

void TTabSet::FontChanged()
{
    TCustomControl::FontChanged();
    Invalidate();
}

// Tabs hang from the top edge, the selected one joined to the page above.
void TTabSet::Paint()
{
    TCanvas& canvas = Canvas();
    canvas.Brush().Style = bsSolid;
    canvas.Brush().Color = Color();
    canvas.FillRect(ClientRect());
    canvas.Pen().Color = clBtnShadow;
    canvas.MoveTo(0, 0);
    canvas.LineTo(Width(), 0);
    for (int i = 0; i < tabs_->Count(); ++i) {
        const TRect r = ItemRect(i);
        const bool selected = i == tabIndex_;
        canvas.Brush().Style = bsSolid;
        canvas.Brush().Color = selected ? selectedColor_ : unselectedColor_;
        canvas.Pen().Color = clBtnShadow;
        canvas.Polygon({{r.Left, selected ? 0 : 1}, {r.Left + 4, r.Bottom - 2}, {r.Right - 4, r.Bottom - 2},
                        {r.Right, selected ? 0 : 1}});
        TRect text{r.Left, r.Top + 1, r.Right, r.Bottom - 2};
        // Keeps the text from filling its background; the loop sets bsSolid again for the next
        // tab.
        canvas.Brush().Style = bsClear;
        canvas.DrawText(tabs_->Get(i), text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
}

} // namespace kv
