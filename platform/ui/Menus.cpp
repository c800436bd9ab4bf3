/*
 * Holds menus as trees of items and shows a popup by building a Qt menu from its tree. Each TMenu
 * owns an unseen root item that links back to it, and an item finds its menu by climbing to that
 * root. Parents delete their sub-items, and a dying item unlinks itself from its parent, so the
 * tree holds no dangling pointers whichever goes first. Popup fires OnPopup and then copies the
 * items' current state into a new QMenu, whose choices come back through Click; changing an item
 * later does not alter a menu already showing.
 */
#include "platform/ui/Menus.h"

#include "platform/ui/Forms.h"
#include "platform/ui/QtPeer.h"
#include "platform/ui/StdCtrls.h"

#include <QtGui/QAction>
#include <QtGui/QIcon>
#include <QtGui/QPixmap>
#include <QtWidgets/QMenu>

#include <algorithm>

namespace kv {

namespace {

const bool registered = [] {
    RegisterClass<TMenuItem>();
    RegisterClass<TPopupMenu>();
    RegisterClass<TMainMenu>();
    return true;
}();

} // namespace

// ---- TMenuItem ------------------------------------------------------------------------------

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner) {}

TMenuItem::~TMenuItem()
{
    // The loop ends because each deleted item calls Remove on this one and so shortens items_;
    // without that unlinking it would delete the same pointer again.
    while (!items_.empty())
        delete items_.back(); // each sub-item leaves this one in its destructor
    if (parent_)
        parent_->Remove(this);
}

void TMenuItem::SetChecked(bool value)
{
    checked_ = value;
    if (!value || !radioItem_ || !parent_)
        return;
    // Checking a radio item clears the other radio items of its group under the same parent. With
    // A and B in group 1 and C in group 2, checking B clears A and leaves C. Unchecking returns
    // above, so a group may have none checked.
    for (TMenuItem* sibling : parent_->items_)
        if (sibling != this && sibling->radioItem_ && sibling->groupIndex_ == groupIndex_)
            sibling->checked_ = false;
}

TMenuItem* TMenuItem::Items(int index) const
{
    if (index < 0 || index >= Count())
        throw EComponentError("Menu index out of range (" + std::to_string(index) + ")");
    return items_[static_cast<size_t>(index)];
}

void TMenuItem::Add(TMenuItem* item) { Insert(Count(), item); }

void TMenuItem::Insert(int index, TMenuItem* item)
{
    if (!item || item == this)
        return;
    // Walks up from this item so that an ancestor cannot become its own descendant, which would
    // make the climbs and recursions endless. It runs before any change, so a raise leaves both
    // trees as they were.
    for (TMenuItem* p = this; p; p = p->parent_)
        if (p == item)
            throw EComponentError("A menu item cannot hold itself");
    if (item->parent_)
        item->parent_->Remove(item);
    // Clamped after the removal, which may have shortened this very list: moving A to 3 in A, B, C
    // first leaves B, C, so 3 becomes 2 and the result is B, C, A.
    index = std::clamp(index, 0, Count());
    items_.insert(items_.begin() + index, item);
    item->parent_ = this;
}

// Unlinks the item without deleting it, and ignores one that is not a direct sub-item.
void TMenuItem::Remove(TMenuItem* item)
{
    auto it = std::find(items_.begin(), items_.end(), item);
    if (it == items_.end())
        return;
    items_.erase(it);
    item->parent_ = nullptr;
}

// Items raises for a bad index, and the item's destructor takes it out of the list.
void TMenuItem::Delete(int index) { delete Items(index); }

void TMenuItem::Clear()
{
    while (!items_.empty())
        delete items_.back();
}

int TMenuItem::IndexOf(const TMenuItem* item) const
{
    auto it = std::find(items_.begin(), items_.end(), item);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

int TMenuItem::MenuIndex() const { return parent_ ? parent_->IndexOf(this) : -1; }

TMenu* TMenuItem::GetParentMenu() const
{
    const TMenuItem* item = this;
    while (item->parent_)
        item = item->parent_;
    // The link is set on a menu's root item by the TMenu constructor, hence the climb to the top.
    return item->menu_;
}

void TMenuItem::Click()
{
    if (enabled_)
        OnClick(this);
}

TComponent* TMenuItem::GetParentComponent() const
{
    // A top-level item names the menu as its parent, not the unseen root. SetParentComponent
    // mirrors this by adding to the menu's Items().
    if (parent_ && parent_->menu_)
        return parent_->menu_;
    return parent_;
}

void TMenuItem::SetParentComponent(TComponent* value)
{
    if (auto* menu = qobject_cast<TMenu*>(value))
        menu->Items()->Add(this);
    else if (auto* item = qobject_cast<TMenuItem*>(value))
        item->Add(this);
}

// ---- TMenu ----------------------------------------------------------------------------------

TMenu::TMenu(TComponent* AOwner) : TComponent(AOwner), items_(std::make_unique<TMenuItem>(nullptr))
{
    // The root is created without an owner, so items_ alone frees it.
    items_->menu_ = this;
}

TMenu::~TMenu() = default;

void TMenu::SetImages(TImageList* value)
{
    images_ = value;
    if (value)
        value->FreeNotification(this);
}

void TMenu::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    if (operation == opRemove && component == images_)
        images_ = nullptr;
}

namespace {

TMenuItem* FindIn(const TMenuItem& item, const std::string& caption)
{
    // Searches depth first, testing an item before its sub-items, so the first match in reading
    // order wins. Accelerator marks are stripped from the items alone: "&Open" is found by "Open".
    for (int i = 0; i < item.Count(); ++i) {
        TMenuItem* child = item.Items(i);
        if (StripAccelChars(child->Caption()) == caption)
            return child;
        if (TMenuItem* found = FindIn(*child, caption))
            return found;
    }
    return nullptr;
}

} // namespace

TMenuItem* TMenu::FindItem(const std::string& caption) const { return FindIn(*items_, caption); }

void TMenu::FillMenu(QMenu& menu, TMenuItem& item) const
{
    for (int i = 0; i < item.Count(); ++i) {
        TMenuItem* child = item.Items(i);
        if (!child->Visible())
            continue;
        if (child->IsLine()) {
            menu.addSeparator();
            continue;
        }
        QAction* action = nullptr;
        // An item with sub-items opens its submenu and gets no triggered connection, so choosing
        // it here does not call its Click.
        if (child->Count() > 0) {
            QMenu* sub = menu.addMenu(ToQString(child->Caption()));
            FillMenu(*sub, *child);
            action = sub->menuAction();
        } else {
            action = menu.addAction(ToQString(child->Caption()));
            // The item may be deleted while the menu still shows; the QPointer then turns the
            // choice into nothing.
            QPointer<TMenuItem> target = child;
            QObject::connect(action, &QAction::triggered, &menu, [target] {
                if (target)
                    target->Click();
            });
        }
        action->setEnabled(child->Enabled());
        // Qt toggles a checkable action when it is chosen, so unchecked items are left uncheckable
        // and do not tick themselves. This has to come before setChecked, which has no effect on
        // an uncheckable action.
        action->setCheckable(child->Checked());
        action->setChecked(child->Checked());
        if (child->Default()) {
            QFont font = menu.font();
            font.setBold(true);
            action->setFont(font);
        }
        TBitmap picture;
        if (images_ && child->ImageIndex() >= 0 && images_->GetBitmap(child->ImageIndex(), picture)) {
            // The format needs an alpha channel, since the loop makes pixels transparent by
            // writing 0. The comparison masks alpha off and looks at the colour alone.
            QImage image = picture.Image().convertToFormat(QImage::Format_ARGB32);
            const QRgb hidden = ToQColor(picture.TransparentColor()).rgb();
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if ((image.pixel(x, y) & 0xFFFFFF) == (hidden & 0xFFFFFF))
                        image.setPixel(x, y, 0);
            action->setIcon(QIcon(QPixmap::fromImage(image)));
        }
    }
}

// ---- TPopupMenu -----------------------------------------------------------------------------

TPopupMenu::TPopupMenu(TComponent* AOwner) : TMenu(AOwner) {}
TPopupMenu::~TPopupMenu() = default;

void TPopupMenu::Notification(TComponent* component, TOperation operation)
{
    TMenu::Notification(component, operation);
    if (operation == opRemove && component == popupComponent_)
        popupComponent_ = nullptr;
}

void TPopupMenu::SetPopupComponent(TComponent* value)
{
    popupComponent_ = value;
    if (value) // it may belong to another owner than the menu
        value->FreeNotification(this);
}

void TPopupMenu::Popup(int x, int y)
{
    // An OnPopup handler may change the items, which is why the menu is filled afterwards, or even
    // delete this object, which is why self is tested before going on.
    QPointer<TPopupMenu> self = this;
    OnPopup(this);
    if (!self)
        return;
    if (shown_) // it may be the menu whose choice runs this very handler
        shown_.release()->deleteLater();
    shown_ = std::make_unique<QMenu>();
    if (OwnerDraw())
        shown_->setFont(ToQFont(*Screen->MenuFont()));
    FillMenu(*shown_, *Items());
    // QMenu::popup returns at once, so the menu must outlive this call, which is why shown_ keeps
    // it.
    shown_->popup(QPoint(x, y));
}

// A closed menu stays in shown_ until the next Popup, so visibility is what tells whether one is
// open.
QMenu* TPopupMenu::PopupWidget() const { return shown_ && shown_->isVisible() ? shown_.get() : nullptr; }

} // namespace kv
