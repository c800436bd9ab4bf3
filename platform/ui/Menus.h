#pragma once
// Menus: menu items in a tree, the pop-up menu shown at a point and the form's main menu.
//
// Items are components of the form (form descriptions nest them inside their menu or parent
// item, and fields bind to them by name); a parent item frees its sub-items.
// Events: Click() and the user's choice fire the item's OnClick; Checked set in code fires
// nothing (checking a radio item unchecks the radio items of its group beside it). Popup fires
// the menu's OnPopup before the menu shows.
#include "platform/ui/Classes.h"
#include "platform/ui/Events.h"
#include "platform/ui/ImgList.h"

#include <memory>
#include <string>
#include <vector>

class QMenu;

namespace kv {

class TMenu;

class TMenuItem : public TComponent {
    Q_OBJECT
    Q_PROPERTY(std::string Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(bool Checked READ Checked WRITE SetChecked)
    Q_PROPERTY(bool RadioItem READ RadioItem WRITE SetRadioItem)
    Q_PROPERTY(int GroupIndex READ GroupIndex WRITE SetGroupIndex)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(bool Default READ Default WRITE SetDefault)
    Q_PROPERTY(int ImageIndex READ ImageIndex WRITE SetImageIndex)
    Q_PROPERTY(std::string Hint READ Hint WRITE SetHint)
    Q_PROPERTY(kv::TNotifyEvent OnClick MEMBER OnClick)
public:
    explicit TMenuItem(TComponent* AOwner);
    /// Leaves its parent item and frees its sub-items.
    ~TMenuItem() override;

    /// "-" makes the item a separator line.
    std::string Caption() const { return caption_; }
    void SetCaption(const std::string& value) { caption_ = value; }
    bool Checked() const { return checked_; }
    /// Fires nothing; checking a radio item unchecks the other radio items of its GroupIndex
    /// under the same parent.
    void SetChecked(bool value);
    bool RadioItem() const { return radioItem_; }
    void SetRadioItem(bool value) { radioItem_ = value; }
    int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int value) { groupIndex_ = value; }
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool value) { enabled_ = value; }
    bool Visible() const { return visible_; }
    void SetVisible(bool value) { visible_ = value; }
    /// The item shown in bold, chosen by a double click on the owning control.
    bool Default() const { return default_; }
    void SetDefault(bool value) { default_ = value; }
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int value) { imageIndex_ = value; }
    std::string Hint() const { return hint_; }
    void SetHint(const std::string& value) { hint_ = value; }
    bool IsLine() const { return caption_ == "-"; }

    int Count() const { return static_cast<int>(items_.size()); }
    /// The sub-item at index; raises EComponentError out of range.
    TMenuItem* Items(int index) const;
    /// Appends (inserts) a sub-item, taking it from its former parent.
    void Add(TMenuItem* item);
    void Insert(int index, TMenuItem* item);
    /// Takes the sub-item out without freeing it.
    void Remove(TMenuItem* item);
    /// Frees the sub-item at index.
    void Delete(int index);
    void Clear();
    int IndexOf(const TMenuItem* item) const;
    TMenuItem* Parent() const { return parent_; }
    /// The position in the parent item, -1 without one.
    int MenuIndex() const;
    /// The menu the item belongs to, found through its parents; nullptr if none.
    TMenu* GetParentMenu() const;

    /// Fires OnClick (when enabled).
    Q_INVOKABLE virtual void Click();

    TNotifyEvent OnClick;

    bool HasParent() const override { return true; }
    TComponent* GetParentComponent() const override;
    void SetParentComponent(TComponent* value) override;

private:
    friend class TMenu;
    std::string caption_;
    bool checked_ = false;
    bool radioItem_ = false;
    int groupIndex_ = 0;
    bool enabled_ = true;
    bool visible_ = true;
    bool default_ = false;
    int imageIndex_ = -1;
    std::string hint_;
    std::vector<TMenuItem*> items_;
    TMenuItem* parent_ = nullptr;
    TMenu* menu_ = nullptr; // set on the root item of a menu
};

/// A tree of menu items under a root item.
class TMenu : public TComponent {
    Q_OBJECT
    Q_PROPERTY(bool OwnerDraw READ OwnerDraw WRITE SetOwnerDraw)
    Q_PROPERTY(kv::TImageList* Images READ Images WRITE SetImages)
public:
    explicit TMenu(TComponent* AOwner);
    ~TMenu() override;

    /// The root item; its sub-items are the menu's entries.
    TMenuItem* Items() const { return items_.get(); }
    /// Owner-drawn menus show their items in the screen's menu font.
    bool OwnerDraw() const { return ownerDraw_; }
    void SetOwnerDraw(bool value) { ownerDraw_ = value; }
    TImageList* Images() const { return images_; }
    void SetImages(TImageList* value);
    /// The item (at any depth) whose caption without accelerator marks is text, or nullptr.
    TMenuItem* FindItem(const std::string& caption) const;

protected:
    void Notification(TComponent* component, TOperation operation) override;
    /// Builds the Qt menu of item's sub-items.
    void FillMenu(QMenu& menu, TMenuItem& item) const;

private:
    std::unique_ptr<TMenuItem> items_;
    bool ownerDraw_ = false;
    TImageList* images_ = nullptr;
};

/// A menu that pops up at a point of the screen.
class TPopupMenu : public TMenu {
    Q_OBJECT
    Q_PROPERTY(bool AutoPopup READ AutoPopup WRITE SetAutoPopup)
    Q_PROPERTY(kv::TNotifyEvent OnPopup MEMBER OnPopup)
public:
    explicit TPopupMenu(TComponent* AOwner);
    ~TPopupMenu() override;

    /// Whether a right click on a control showing this menu pops it up.
    bool AutoPopup() const { return autoPopup_; }
    void SetAutoPopup(bool value) { autoPopup_ = value; }
    /// The control the menu was last popped up for; nullptr once that control is freed.
    TComponent* PopupComponent() const { return popupComponent_; }
    void SetPopupComponent(TComponent* value);

    /// Fires OnPopup and shows the menu with its top-left corner at the screen point (x, y).
    /// It returns at once; the item the user chooses fires its OnClick.
    void Popup(int x, int y);
    /// The Qt menu while it is shown, nullptr otherwise.
    QMenu* PopupWidget() const;

    TNotifyEvent OnPopup;

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    bool autoPopup_ = true;
    TComponent* popupComponent_ = nullptr;
    std::unique_ptr<QMenu> shown_;
};

/// The main menu of a form: its item tree, for code and form descriptions (the runtime draws no
/// menu bar).
class TMainMenu : public TMenu {
    Q_OBJECT
public:
    explicit TMainMenu(TComponent* AOwner) : TMenu(AOwner) {}
};

} // namespace kv
