#pragma once
// The page control with owner-drawn tabs of a fixed size: OnDrawTab draws them when assigned;
// otherwise the active tab shows its caption bold in the active-caption colours, the others in
// the inactive-caption colours.
#include "platform/ui/ComCtrls.h"

namespace kv {

class TExtPageControl : public TPageControl {
    Q_OBJECT
public:
    /// Tabs drawn by the control, all of one fixed width: 96 pixels until TabWidth is set.
    explicit TExtPageControl(TComponent* AOwner);

protected:
    /// OnDrawTab when assigned, else the default drawing: the active tab's rectangle shrunk by
    /// 2 pixels on every side, filled with clActiveCaption, its caption bold in clCaptionText;
    /// an inactive tab filled with clInactiveCaption, its caption in clInactiveCaptionText and
    /// 2 pixels lower. The caption is that of the page shown by the tab, in one line, centred.
    void DrawTab(int tabIndex, const TRect& rect, bool active) override;
};

} // namespace kv
