#pragma once
// The database navigator: a row of buttons that move through a data source's data set and
// edit its current record.
//
// Events: a button's click (or BtnClick in code) runs its action, then fires OnClick with the
// button. The client data set moves forward only and keeps its records, so the previous,
// insert, delete and refresh buttons stay disabled.
#include "platform/ui/DB.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Strings.h"

#include <memory>
#include <vector>

namespace kv {

class TSpeedButton;

namespace DBCtrlsTypes {
Q_NAMESPACE

enum TNavigateBtn {
    nbFirst = 0x1, nbPrior = 0x2, nbNext = 0x4, nbLast = 0x8, nbInsert = 0x10, nbDelete = 0x20,
    nbEdit = 0x40, nbPost = 0x80, nbCancel = 0x100, nbRefresh = 0x200
};
Q_DECLARE_FLAGS(TButtonSet, TNavigateBtn)
Q_FLAG_NS(TButtonSet)

} // namespace DBCtrlsTypes
using namespace DBCtrlsTypes;

using TNavClickEvent = TEvent<TObject*, TNavigateBtn>;

class TDBNavigator : public TCustomPanel {
    Q_OBJECT
    Q_PROPERTY(kv::TDataSource* DataSource READ DataSource WRITE SetDataSource)
    Q_PROPERTY(kv::TButtonSet VisibleButtons READ VisibleButtons WRITE SetVisibleButtons)
    Q_PROPERTY(kv::TStrings* Hints READ Hints WRITE SetHints)
    Q_PROPERTY(bool Flat READ Flat WRITE SetFlat)
    Q_PROPERTY(kv::TNavClickEvent OnClick MEMBER OnNavClick)
public:
    /// 240 x 25 with all ten buttons.
    explicit TDBNavigator(TComponent* AOwner);
    ~TDBNavigator() override;

    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* value);
    TButtonSet VisibleButtons() const { return visibleButtons_; }
    void SetVisibleButtons(TButtonSet value);
    /// The buttons' hints in button order ("First record", "Prior record", ... at first); a
    /// missing or empty line keeps the default.
    TStrings* Hints() const { return hints_.get(); }
    void SetHints(const TStrings* value) { hints_->Assign(value); }
    bool Flat() const { return flat_; }
    void SetFlat(bool value);
    /// The speed button of a navigator button.
    TSpeedButton* Button(TNavigateBtn button) const;
    /// Runs the button's action on the data set (when the button is enabled), then OnClick.
    void BtnClick(TNavigateBtn button);

    TNavClickEvent OnNavClick;

protected:
    void BoundsChanged() override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    class Link;
    void UpdateButtons();
    void ArrangeButtons();
    void ApplyHints();

    std::unique_ptr<Link> link_;
    TButtonSet visibleButtons_;
    std::unique_ptr<TStringList> hints_;
    bool flat_ = false;
    std::vector<TSpeedButton*> buttons_;
};

} // namespace kv

Q_DECLARE_OPERATORS_FOR_FLAGS(kv::TButtonSet)
KV_DECLARE_EVENT(kv::TNavClickEvent)
