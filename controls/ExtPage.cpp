/*
 * Draws the tabs of a page control in the system's caption colours, the active one bold and inset,
 * unless an OnDrawTab handler is set, which sends the drawing to the base class.
 */
#include "controls/ExtPage.h"

#include "platform/ui/Graphics.h"
#include "platform/ui/StdCtrls.h"

namespace kv {

namespace {

// The width fixed-width tabs have when the form gives none.
constexpr int DefaultTabWidth = 96;

const bool registered = [] {
    RegisterClass<TExtPageControl>();
    return true;
}();

} // namespace

TExtPageControl::TExtPageControl(TComponent* AOwner) : TPageControl(AOwner)
{
    SetOwnerDraw(true);
    SetTabWidth(DefaultTabWidth);
}

void TExtPageControl::DrawTab(int tabIndex, const TRect& rect, bool active)
{
    if (OnDrawTab) {
        TPageControl::DrawTab(tabIndex, rect, active);
        return;
    }
    TCanvas& canvas = Canvas();
    TRect area = rect;
    TRect text = rect;
    if (active) {
        // The fill stays 2 pixels inside the tab on every side, leaving its rim as it was.
        area = {rect.Left + 2, rect.Top + 2, rect.Right - 2, rect.Bottom - 2};
        text = area;
        canvas.Brush().Color = clActiveCaption;
        canvas.Font().SetColor(clCaptionText);
        canvas.Font().SetStyle(canvas.Font().Style() | fsBold);
    } else {
        // Moving only the top by 2 lowers the centred text by 1 pixel.
        text.Top += 2;
        canvas.Brush().Color = clInactiveCaption;
        canvas.Font().SetColor(clInactiveCaptionText);
        // The canvas font keeps its style between calls, so bold from an active tab must be
        // removed here.
        canvas.Font().SetStyle(canvas.Font().Style() & ~TFontStyles(fsBold));
    }
    canvas.Brush().Style = bsSolid;
    canvas.FillRect(area);
    TTabSheet* page = PageOfTab(tabIndex);
    // A tab without a page gets its background only.
    if (!page)
        return;
    canvas.Brush().Style = bsClear;
    canvas.DrawText(page->Caption(), text, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
}

} // namespace kv
