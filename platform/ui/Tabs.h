#pragma once
// The tab set: a row of tabs under a page, one of them selected.
//
// Events: TabIndex set in code or a click on a tab fires OnChange (which may refuse the new
// tab) and then OnClick; Tabs changed in code fires nothing.
#include "platform/ui/Controls.h"
#include "platform/ui/Strings.h"

#include <memory>
#include <string>

namespace kv {

/// NewTab is the tab about to be selected; a handler may clear AllowChange.
using TTabChangeEvent = TEvent<TObject*, int, bool&>;

class TTabSet : public TCustomControl {
    Q_OBJECT
    Q_PROPERTY(kv::TStrings* Tabs READ Tabs WRITE SetTabs)
    Q_PROPERTY(int TabIndex READ TabIndex WRITE SetTabIndex)
    Q_PROPERTY(int StartMargin READ StartMargin WRITE SetStartMargin)
    Q_PROPERTY(kv::TColor SelectedColor READ SelectedColor WRITE SetSelectedColor)
    Q_PROPERTY(kv::TColor UnselectedColor READ UnselectedColor WRITE SetUnselectedColor)
    Q_PROPERTY(kv::TTabChangeEvent OnChange MEMBER OnChange)
    Q_CLASSINFO("SelectedColor", "TColor")
    Q_CLASSINFO("UnselectedColor", "TColor")
public:
    /// 185 x 21, no tabs.
    explicit TTabSet(TComponent* AOwner);
    ~TTabSet() override;

    TStrings* Tabs() const { return tabs_.get(); }
    void SetTabs(const TStrings* value);
    /// The selected tab, -1 for none. Setting another one fires OnChange, then OnClick; an
    /// index outside -1 ... Count - 1 raises EInvalidOperation "Tab index out of bounds".
    int TabIndex() const { return tabIndex_; }
    void SetTabIndex(int value);
    int StartMargin() const { return startMargin_; }
    void SetStartMargin(int value);
    TColor SelectedColor() const { return selectedColor_; }
    void SetSelectedColor(TColor value);
    TColor UnselectedColor() const { return unselectedColor_; }
    void SetUnselectedColor(TColor value);
    /// Selects the next (previous) tab, wrapping around.
    void SelectNext(bool goForward);
    /// The rectangle of a tab; the tab at a client point (-1 for none).
    TRect ItemRect(int index);
    int ItemAtPos(int x, int y);

    TTabChangeEvent OnChange;

protected:
    /// Asks OnChange whether newTab may become the selected tab.
    virtual bool CanChange(int newTab);
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void FontChanged() override;

private:
    std::unique_ptr<TStringList> tabs_;
    int tabIndex_ = -1;
    int startMargin_ = 5;
    TColor selectedColor_ = clBtnFace;
    TColor unselectedColor_ = clWindow;
};

} // namespace kv

KV_DECLARE_EVENT(kv::TTabChangeEvent)
