/*
 * Implements the page control, status bar, tool bar, list view and tree view. The page control,
 * status bar and tool bar paint themselves on a canvas, while the list and tree views keep their
 * own items and mirror them into Qt item views. Sheets and tool buttons join and leave their
 * container through SetParent and their destructors. In the list and tree views the control's own
 * state leads: setters store first and then push to the Qt side if a peer exists, and PeerCreated
 * applies what was set earlier. Pushes run under a PeerUpdate, and the signal handlers that would
 * act on them test UpdatingPeer(), so a push is not mistaken for the user's input. Changes to the
 * list's items are also bracketed by the model's Begin and End calls.
 */
#include "platform/ui/ComCtrls.h"

#include "platform/ui/Forms.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/QtPeer.h"
#include "platform/ui/StdCtrls.h"

#include <QtCore/QAbstractTableModel>
#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtGui/QIcon>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QListView>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QTreeView>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <numeric>

namespace kv {

namespace {

// The lambda runs while the program's static objects are initialised; the constant merely gives it
// a place to run.
const bool registered = [] {
    RegisterClass<TTabSheet>();
    RegisterClass<TPageControl>();
    RegisterClass<TStatusBar>();
    RegisterClass<TToolButton>();
    RegisterClass<TToolBar>();
    RegisterClass<TListView>();
    RegisterClass<TTreeView>();
    return true;
}();

// Draws a one-pixel border, taking Right and Bottom as exclusive. For {0,0,10,5} the first colour
// goes from (0,4) up to (0,0) and across to (9,0), the second down to (9,4) and back to (-1,4).
// Ending at Left - 1 covers the bottom left corner even when LineTo leaves out its end point, so
// that corner gets the second colour.
void Frame(TCanvas& canvas, const TRect& r, TColor topLeft, TColor bottomRight)
{
    canvas.Pen().Color = topLeft;
    canvas.MoveTo(r.Left, r.Bottom - 1);
    canvas.LineTo(r.Left, r.Top);
    canvas.LineTo(r.Right - 1, r.Top);
    canvas.Pen().Color = bottomRight;
    canvas.LineTo(r.Right - 1, r.Bottom - 1);
    canvas.LineTo(r.Left - 1, r.Bottom - 1);
}

// Negative amounts shrink the rectangle: PaintTabs grows the display area by 2 for the outer
// border and shrinks that by 1 for the inner one.
TRect Inflate(const TRect& r, int dx, int dy) { return {r.Left - dx, r.Top - dy, r.Right + dx, r.Bottom + dy}; }

// The picture of an image list as a Qt pixmap with its hidden pixels transparent.
QPixmap PixmapOf(const TImageList* images, int index)
{
    // A missing list, a negative index or a picture the list cannot deliver gives a null pixmap;
    // callers test isNull() and then show no picture.
    TBitmap picture;
    if (!images || index < 0 || !images->GetBitmap(index, picture))
        return {};
    // The format needs an alpha channel, or writing 0 to a pixel would make it black instead of
    // transparent.
    QImage image = picture.Image().convertToFormat(QImage::Format_ARGB32);
    // The mask drops the alpha byte on both sides of the comparison, so an opaque 0xFFC0C0C0
    // matches a hidden colour of 0xC0C0C0.
    const QRgb hidden = ToQColor(picture.TransparentColor()).rgb() & 0xFFFFFF;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == hidden)
                image.setPixel(x, y, 0);
    return QPixmap::fromImage(image);
}

// Shows colour behind the items of an item view (its base colour).
void ApplyBaseColor(QWidget& view, TColor color)
{
    // A colour that gives no valid QColor leaves the view's palette as it is.
    const QColor base = ToQColor(color);
    if (!base.isValid())
        return;
    QPalette palette = view.palette();
    palette.setColor(QPalette::Base, base);
    view.setPalette(palette);
}

// Includes the vertical centring, because the result goes to Qt as a complete alignment;
// TextFlagsOf gives the horizontal part alone.
Qt::Alignment QtAlignmentOf(TAlignment alignment)
{
    switch (alignment) {
    case taRightJustify: return Qt::AlignRight | Qt::AlignVCenter;
    case taCenter: return Qt::AlignHCenter | Qt::AlignVCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

// Horizontal flag for TCanvas::DrawText; the caller adds the vertical and single-line flags.
unsigned TextFlagsOf(TAlignment alignment)
{
    switch (alignment) {
    case taRightJustify: return DT_RIGHT;
    case taCenter: return DT_CENTER;
    default: return DT_LEFT;
    }
}

// A mouse event of an item view's viewport, moved into the peer's coordinates (the control
// reports the mouse in its own); nullptr for other events.
std::unique_ptr<QMouseEvent> ViewportMouseInPeer(QWidget& peer, QObject& viewport, QEvent& event)
{
    // For other events, such as keys or the wheel, the null result makes the event filters return
    // false, so the view handles them itself.
    switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: break;
    default: return nullptr;
    }
    auto& mouse = static_cast<QMouseEvent&>(event);
    // The cast relies on the filter being installed on widgets, here the views' viewports, and
    // mapTo needs the peer to be an ancestor of the viewport. The offset covers whatever lies
    // between them, such as the report's header.
    const QPointF local = static_cast<QWidget&>(viewport).mapTo(&peer, mouse.position().toPoint());
    return std::make_unique<QMouseEvent>(mouse.type(), local, mouse.globalPosition(), mouse.button(), mouse.buttons(),
                                         mouse.modifiers());
}

} // namespace

// ---- TTabSheet ------------------------------------------------------------------------------

TTabSheet::TTabSheet(TComponent* AOwner) : TWinControl(AOwner)
{
    // A sheet starts hidden and becomes visible when its page control makes it the active page.
    SetVisible(false);
    SetControlStyle(ControlStyle() | csAcceptsControls);
}

TTabSheet::~TTabSheet()
{
    // Leaves while the sheet's members still exist, since RemovePage reads them. A page control
    // that is destroyed first has already cleared pageControl_, so its sheets do not call back
    // into it.
    if (pageControl_)
        pageControl_->RemovePage(this);
}

// Membership of a page control follows the parent. The sheet leaves the old control before the
// parent changes and joins the new one afterwards, so InsertPage sizes and shows a sheet that
// already has its parent. Setting the same parent again neither removes nor inserts, and a parent
// that is not a page control leaves the sheet without one.
void TTabSheet::SetParent(TWinControl* value)
{
    auto* pageControl = qobject_cast<TPageControl*>(value);
    if (pageControl_ && pageControl_ != pageControl)
        pageControl_->RemovePage(this);
    TWinControl::SetParent(value);
    if (pageControl && pageControl_ != pageControl)
        pageControl->InsertPage(this);
}

void TTabSheet::SetPageControl(TPageControl* value) { SetParent(value); }

// Position among all pages, with hidden tabs counted, unlike TabIndex; -1 without a page control.
int TTabSheet::PageIndex() const
{
    if (!pageControl_)
        return -1;
    const auto& pages = pageControl_->pages_;
    return static_cast<int>(std::find(pages.begin(), pages.end(), this) - pages.begin());
}

void TTabSheet::SetPageIndex(int value)
{
    if (!pageControl_)
        return;
    auto& pages = pageControl_->pages_;
    // The sheet is taken out first, so the clamp works on the shortened list. With three pages the
    // valid targets are 0 to 2, and a value of 9 puts the sheet at 2, the end. The active page is
    // held by pointer and so stays active through the move.
    pages.erase(std::find(pages.begin(), pages.end(), this));
    value = std::clamp(value, 0, static_cast<int>(pages.size()));
    pages.insert(pages.begin() + value, this);
    pageControl_->Invalidate();
}

void TTabSheet::SetTabVisible(bool value)
{
    if (value == tabVisible_)
        return;
    // Has to be read before the flag changes, because TabIndex gives -1 for a hidden tab and
    // TabShowingChanged needs the old place to pick a neighbour.
    const int oldTabIndex = TabIndex();
    tabVisible_ = value;
    if (pageControl_)
        pageControl_->TabShowingChanged(this, oldTabIndex);
}

// Counts the visible tabs in front of this one. With pages A, B (tab hidden) and C, C has page
// index 2 but tab index 1, and B has -1.
int TTabSheet::TabIndex() const
{
    if (!pageControl_ || !tabVisible_)
        return -1;
    int index = 0;
    for (TTabSheet* page : pageControl_->pages_) {
        if (page == this)
            return index;
        if (page->tabVisible_)
            ++index;
    }
    return -1;
}

void TTabSheet::SetImageIndex(int value)
{
    imageIndex_ = value;
    if (pageControl_)
        pageControl_->Invalidate();
}

void TTabSheet::TextChanged()
{
    TWinControl::TextChanged();
    if (pageControl_)
        pageControl_->Invalidate();
}

void TTabSheet::UpdateShowing()
{
    TWinControl::UpdateShowing();
    // Events fire on a change of visibility, not on each call. While loading, showing_ is left
    // alone, so a difference is still there for the first call after loading.
    if (ComponentState().testFlag(csLoading) || Visible() == showing_)
        return;
    // Recorded before the handler runs, so a handler that leads back here with the same visibility
    // does not fire the event again.
    showing_ = Visible();
    if (showing_)
        OnShow(this);
    else
        OnHide(this);
}

// ---- TPageControl ---------------------------------------------------------------------------

class TabStripPeer : public QWidget {
public:
    TabStripPeer(QWidget* parent, TPageControl& control) : QWidget(parent), control_(control)
    {
        setAutoFillBackground(true);
        setFocusPolicy(Qt::StrongFocus); // a click on the tabs focuses the control
    }

protected:
    // The widget does no drawing of its own; the control paints frame, tabs and background through
    // it.
    void paintEvent(QPaintEvent*) override { control_.PaintTabs(*this); }

private:
    TPageControl& control_;
};

TPageControl::TPageControl(TComponent* AOwner) : TWinControl(AOwner), canvas_(std::make_unique<TCanvas>())
{
    SetBounds(0, 0, 289, 193);
    SetTabStop(true);
}

TPageControl::~TPageControl()
{
    // The sheets may be destroyed after this body has run. Without the cleared back pointers their
    // destructors would call RemovePage on a control that is already gone.
    for (TTabSheet* page : pages_)
        page->pageControl_ = nullptr;
    pages_.clear();
    activePage_ = nullptr;
}

// Raises for an index out of range, whereas SetActivePageIndex takes such an index to mean no
// active page.
TTabSheet* TPageControl::Pages(int index) const
{
    if (index < 0 || index >= PageCount())
        throw EInvalidOperation("Page index out of bounds (" + std::to_string(index) + ")");
    return pages_[static_cast<size_t>(index)];
}

// Called by TTabSheet::SetParent once the parent is set. The page goes to the end of the list and
// gets the display area as its bounds.
void TPageControl::InsertPage(TTabSheet* page)
{
    page->pageControl_ = this;
    pages_.push_back(page);
    page->SetBounds(DisplayRect().Left, DisplayRect().Top, DisplayRect().Width(), DisplayRect().Height());
    // The first page with a shown tab becomes active when there is no active page; a page added
    // later, or one with a hidden tab, starts hidden.
    if (!activePage_ && page->TabVisible())
        ShowPage(page);
    else
        page->SetVisible(page == activePage_);
    Invalidate();
}

void TPageControl::RemovePage(TTabSheet* page)
{
    // The successor must be found before the page leaves pages_, because the search starts from
    // its index. It wraps round: with A, B and C, removing an active C activates A.
    TTabSheet* next = page == activePage_ ? FindNextPage(page, true, true) : activePage_;
    // The search can come back to the page itself when no other tab is shown; then no page is
    // active afterwards.
    if (next == page)
        next = nullptr;
    pages_.erase(std::remove(pages_.begin(), pages_.end(), page), pages_.end());
    page->pageControl_ = nullptr;
    if (page == activePage_) {
        // Cleared before ShowPage, so that ShowPage sees no old page and does not try to hide the
        // sheet that is leaving, which may be in its destructor.
        activePage_ = nullptr;
        ShowPage(next);
    }
    Invalidate();
}

// Keeps the active page and the shown tabs consistent after a tab was hidden or shown.
// SetTabVisible calls it after changing the flag, with the tab index from before the change.
void TPageControl::TabShowingChanged(TTabSheet* page, int oldTabIndex)
{
    if (!page->TabVisible() && page == activePage_) {
        const std::vector<TTabSheet*> shown = ShownTabs();
        TTabSheet* next = nullptr;
        // The tab that slid into the hidden one's place takes over, or the last tab if there is
        // none. With A, B and C shown, hiding an active B (index 1) activates C; hiding an active
        // C (index 2) is cut to 1 and activates B. The old index is not negative here, since the
        // tab was shown until now.
        if (!shown.empty())
            next = shown[static_cast<size_t>(std::min(oldTabIndex, static_cast<int>(shown.size()) - 1))];
        ShowPage(next);
    } else if (page->TabVisible() && !activePage_) {
        // A tab that becomes visible while no page is active becomes the active one.
        ShowPage(page);
    }
    Invalidate();
}

// Shows page and hides the one before; on a shown form their visibility fires the new page's
// OnShow, then the old one's OnHide.
void TPageControl::ShowPage(TTabSheet* page)
{
    if (page == activePage_)
        return;
    // A guarded pointer, because the new page's show handler may delete the old page; then there
    // is nothing left to hide.
    const QPointer<TTabSheet> old = activePage_;
    const QPointer<TPageControl> self(this);
    // Set before visibility changes, so the show and hide handlers already read the new active
    // page.
    activePage_ = page;
    if (page) {
        const TRect r = DisplayRect();
        // The new page is sized, raised and shown before the old one hides, so the area is not
        // empty in between.
        page->SetBounds(r.Left, r.Top, r.Width(), r.Height());
        page->BringToFront();
        page->SetVisible(true);
    }
    if (old && old != activePage_) // a show handler may have made it active again
        old->SetVisible(false);
    // The old page's hide handler may have freed this control.
    if (self)
        Invalidate();
}

// Setting the page from code neither asks OnChanging nor fires OnChange; those belong to
// ChangeToTab and SelectNextPage. A null page is accepted and leaves no page active, while a page
// of another control raises.
void TPageControl::SetActivePage(TTabSheet* page)
{
    if (page && page->pageControl_ != this)
        throw EInvalidOperation("The tab sheet does not belong to this page control");
    ShowPage(page);
}

int TPageControl::ActivePageIndex() const { return activePage_ ? activePage_->PageIndex() : -1; }

void TPageControl::SetActivePageIndex(int value)
{
    SetActivePage(value >= 0 && value < PageCount() ? pages_[static_cast<size_t>(value)] : nullptr);
}

// The tabs in display order. A tab index is a position in this list, so it shifts when a tab
// before it is hidden or shown.
std::vector<TTabSheet*> TPageControl::ShownTabs() const
{
    std::vector<TTabSheet*> shown;
    for (TTabSheet* page : pages_)
        if (page->TabVisible())
            shown.push_back(page);
    return shown;
}

int TPageControl::TabIndex() const { return activePage_ ? activePage_->TabIndex() : -1; }
int TPageControl::TabCount() const { return static_cast<int>(ShownTabs().size()); }

TTabSheet* TPageControl::PageOfTab(int tabIndex) const
{
    const std::vector<TTabSheet*> shown = ShownTabs();
    if (tabIndex < 0 || tabIndex >= static_cast<int>(shown.size()))
        return nullptr;
    return shown[static_cast<size_t>(tabIndex)];
}

TTabSheet* TPageControl::FindNextPage(TTabSheet* current, bool goForward, bool checkTabVisible) const
{
    if (pages_.empty())
        return nullptr;
    const int count = PageCount();
    int start = current ? current->PageIndex() : -1;
    // Without a starting page the start is chosen so that the first step lands on an end. With
    // three pages, forward starts at 2 and steps to 0; backward starts at 0 and steps to 2.
    if (start < 0)
        start = goForward ? count - 1 : 0;
    int i = start;
    // The start page is examined last, so the result can be the current page itself; RemovePage
    // and SelectNextPage test for that. Null is returned when not even that page qualifies.
    do {
        i = goForward ? (i + 1) % count : (i + count - 1) % count;
        TTabSheet* page = pages_[static_cast<size_t>(i)];
        if (!checkTabVisible || page->TabVisible())
            return page;
    } while (i != start);
    return nullptr;
}

void TPageControl::SelectNextPage(bool goForward)
{
    TTabSheet* page = FindNextPage(activePage_, goForward, true);
    // OnChanging is asked once there is a different page to go to. If it agrees, the pages' show
    // and hide events come next and OnChange last.
    if (page && page != activePage_ && CanChange()) {
        ShowPage(page);
        Change();
    }
}

bool TPageControl::CanChange()
{
    // The handler gets allow by reference; if it leaves it alone, the change goes ahead.
    bool allow = true;
    OnChanging(this, allow);
    return allow;
}

void TPageControl::Change() { OnChange(this); }

void TPageControl::ChangeToTab(int tabIndex)
{
    TTabSheet* page = PageOfTab(tabIndex);
    // The order of the tests matters: a click on the active tab or beside the tabs does not reach
    // OnChanging.
    if (!page || page == activePage_ || !CanChange())
        return;
    ShowPage(page);
    Change();
}

void TPageControl::SetOwnerDraw(bool value)
{
    ownerDraw_ = value;
    Invalidate();
}

void TPageControl::SetTabHeight(int value)
{
    // 0 means the height follows the font and the pictures (see RowHeight). Realign is needed
    // because the pages' area starts below the tabs.
    tabHeight_ = std::max(0, value);
    Realign();
    Invalidate();
}

void TPageControl::SetTabWidth(int value)
{
    // 0 means each tab is as wide as its text and picture. The pages' area does not depend on tab
    // widths, so a repaint is enough.
    tabWidth_ = std::max(0, value);
    Invalidate();
}

void TPageControl::SetImages(TImageList* value)
{
    images_ = value;
    // Asks to be told when the image list is destroyed; Notification then clears images_, which
    // would otherwise dangle.
    if (value)
        value->FreeNotification(this);
    Realign();
    Invalidate();
}

void TPageControl::Notification(TComponent* component, TOperation operation)
{
    TWinControl::Notification(component, operation);
    if (operation == opRemove && component == images_)
        images_ = nullptr;
}

// A set tab height wins. Otherwise it is the text height plus 5 or the picture height plus 4,
// whichever is larger: a 13 pixel font with 16 pixel pictures gives max(18, 20) = 20. The canvas
// gets the control's font first, as measuring also happens outside painting.
int TPageControl::RowHeight()
{
    if (tabHeight_ > 0)
        return tabHeight_;
    canvas_->Font().Assign(Font());
    int height = canvas_->TextHeight("Wg") + 5;
    if (images_)
        height = std::max(height, images_->Height() + 4);
    return height;
}

// Adds up the widths of the shown tabs before this one. With a fixed width of 50 and a row height
// of 18, tab 2 is {102, 2, 152, 20}. An index out of range gives an empty rectangle.
TRect TPageControl::TabRect(int tabIndex)
{
    const std::vector<TTabSheet*> shown = ShownTabs();
    if (tabIndex < 0 || tabIndex >= static_cast<int>(shown.size()))
        return {};
    canvas_->Font().Assign(Font());
    // The two pixels left of the first tab, like the two above the row, are the room into which
    // PaintTabs grows the active tab.
    int left = 2;
    // Needs no end condition: tabIndex was checked above, so the loop returns when it reaches that
    // tab.
    for (int i = 0;; ++i) {
        TTabSheet* page = shown[static_cast<size_t>(i)];
        int width = tabWidth_;
        if (width == 0) {
            width = canvas_->TextWidth(StripAccelChars(page->Caption())) + 12;
            if (images_ && page->ImageIndex() >= 0)
                width += images_->Width() + 3;
        }
        if (i == tabIndex)
            return {left, 2, left + width, 2 + RowHeight()};
        left += width;
    }
}

// Tests the plain tab rectangles, without the two pixels by which the active tab is drawn wider.
int TPageControl::IndexOfTabAt(int x, int y)
{
    for (int i = 0; i < TabCount(); ++i)
        if (PtInRect(TabRect(i), {x, y}))
            return i;
    return -1;
}

TRect TPageControl::DisplayRect()
{
    // The area of the pages, inside the border and below the tabs. A control of 289 by 193 with a
    // row height of 18 gives {4, 24, 285, 189}. The max calls keep width and height from turning
    // negative when the control is smaller than its borders.
    return {4, 2 + RowHeight() + 4, std::max(4, Width() - 4), std::max(2 + RowHeight() + 4, Height() - 4)};
}

void TPageControl::AlignControls(TRect rect)
{
    // Hidden pages are sized too, so a page already has the right bounds when it becomes active.
    const TRect display = DisplayRect();
    for (TTabSheet* page : pages_)
        page->SetBounds(display.Left, display.Top, display.Width(), display.Height());
    TWinControl::AlignControls(rect);
}

void TPageControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    // The page changes before the base class handles the press, so what follows from there finds
    // the new page active.
    if (button == mbLeft) {
        const int tab = IndexOfTabAt(x, y);
        if (tab >= 0)
            ChangeToTab(tab);
    }
    TWinControl::MouseDown(button, shift, x, y);
}

void TPageControl::FontChanged()
{
    // Without a set tab height the row grows or shrinks with the font, which moves the top of the
    // pages.
    TWinControl::FontChanged();
    Realign();
    Invalidate();
}

void TPageControl::Loaded()
{
    TWinControl::Loaded();
    Realign();
}

QWidget* TPageControl::CreatePeer(QWidget* parentWidget) { return new TabStripPeer(parentWidget, *this); }

// Used in owner-draw mode. With a handler assigned the tab's inside is left entirely to it;
// without one the inside is filled with the control's colour.
void TPageControl::DrawTab(int tabIndex, const TRect& rect, bool active)
{
    if (OnDrawTab) {
        OnDrawTab(this, tabIndex, rect, active);
        return;
    }
    canvas_->Brush().Style = bsSolid;
    canvas_->Brush().Color = Color();
    canvas_->FillRect(rect);
}

void TPageControl::PaintTabs(QWidget& widget)
{
    QPainter painter(&widget);
    TCanvas& canvas = *canvas_;
    // Declared after the painter and therefore destroyed before it, so the painter is still there
    // when the scope ends.
    TCanvasPaintScope scope(canvas, painter);
    canvas.Font().Assign(Font());
    canvas.Brush().Style = bsSolid;
    canvas.Brush().Color = Color();
    canvas.FillRect(ClientRect());
    // Two one-pixel borders fill the gap around the pages. With a display area starting at row 24,
    // the outer one lies on row 22 and the inner one on row 23.
    const TRect frame = Inflate(DisplayRect(), 2, 2);
    Frame(canvas, frame, clBtnHighlight, cl3DDkShadow);
    Frame(canvas, Inflate(frame, -1, -1), clBtnFace, clBtnShadow);
    const std::vector<TTabSheet*> shown = ShownTabs();
    int activeTab = -1;
    for (int i = 0; i < static_cast<int>(shown.size()); ++i) {
        const bool active = shown[static_cast<size_t>(i)] == activePage_;
        if (active) {
            // The active tab is held back and drawn after the loop, because it is two pixels wider
            // on both sides and must cover the edges of its neighbours.
            activeTab = i;
            continue;
        }
        const TRect r = TabRect(i);
        // Leaves out the edge that Frame draws below. Its bottom is r.Bottom and not one less,
        // because the frame reaches one row further down than the tab rectangle.
        const TRect inside{r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom};
        if (ownerDraw_) {
            DrawTab(i, inside, false);
        } else {
            TTabSheet* page = shown[static_cast<size_t>(i)];
            canvas.Brush().Style = bsSolid;
            canvas.Brush().Color = Color();
            canvas.FillRect(inside);
            TRect text{inside.Left, inside.Top + 1, inside.Right, inside.Bottom};
            if (images_ && page->ImageIndex() >= 0) {
                images_->Draw(canvas, text.Left + 4, text.Top + (text.Height() - images_->Height()) / 2,
                              page->ImageIndex(), page->Enabled());
                // The text is centred in what remains beside the picture; TabRect added the same
                // picture width plus 3 when measuring the tab.
                text.Left += images_->Width() + 3;
            }
            // A clear brush keeps the text from painting a background over the picture and the
            // filled tab.
            canvas.Brush().Style = bsClear;
            canvas.DrawText(page->Caption(), text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        }
        Frame(canvas, {r.Left, r.Top, r.Right, r.Bottom + 1}, clBtnHighlight, clBtnShadow);
    }
    // No active page, or one whose tab is not among the shown ones: there is nothing to draw on
    // top.
    if (activeTab < 0)
        return;
    const TRect r = TabRect(activeTab);
    // The raised tab grows by two pixels left, up and right: {2, 2, 52, 20} becomes {0, 0, 54,
    // 21}.
    const TRect big{r.Left - 2, r.Top - 2, r.Right + 2, r.Bottom + 1};
    const TRect inside{big.Left + 1, big.Top + 1, big.Right - 1, big.Bottom + 1};
    if (ownerDraw_) {
        DrawTab(activeTab, inside, true);
    } else {
        canvas.Brush().Style = bsSolid;
        canvas.Brush().Color = Color();
        canvas.FillRect(inside);
        TRect text = inside;
        if (images_ && activePage_->ImageIndex() >= 0) {
            images_->Draw(canvas, text.Left + 4, text.Top + (text.Height() - images_->Height()) / 2,
                          activePage_->ImageIndex(), activePage_->Enabled());
            text.Left += images_->Width() + 3;
        }
        canvas.Brush().Style = bsClear;
        canvas.DrawText(activePage_->Caption(), text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    // Three sides are drawn; the bottom stays open towards the page, which sets the active tab
    // apart from the others with their full frames.
    canvas.Pen().Color = clBtnHighlight;
    canvas.MoveTo(big.Left, big.Bottom);
    canvas.LineTo(big.Left, big.Top);
    canvas.LineTo(big.Right - 1, big.Top);
    canvas.Pen().Color = cl3DDkShadow;
    canvas.LineTo(big.Right - 1, big.Bottom);
}

// ---- TStatusBar -----------------------------------------------------------------------------

void TStatusPanel::SetText(const std::string& value)
{
    text_ = value;
    Changed(false);
}

void TStatusPanel::SetWidth(int value)
{
    // A new width moves the panels to its right, so the change is reported for the whole
    // collection rather than for this panel.
    width_ = std::max(0, value);
    Changed(true);
}

void TStatusPanel::SetAlignment(TAlignment value)
{
    alignment_ = value;
    Changed(false);
}

void TStatusPanel::SetBevel(TStatusPanelBevel value)
{
    bevel_ = value;
    Changed(false);
}

void TStatusPanel::Assign(const TPersistent* source)
{
    if (auto* panel = qobject_cast<const TStatusPanel*>(source)) {
        // The fields are copied directly, so the bar hears of one change instead of four. A source
        // of another type is left to the base class.
        text_ = panel->text_;
        width_ = panel->width_;
        alignment_ = panel->alignment_;
        bevel_ = panel->bevel_;
        Changed(true);
        return;
    }
    TCollectionItem::Assign(source);
}

TStatusPanels::TStatusPanels(TStatusBar* statusBar)
    : TCollection(ItemClass<TStatusPanel>(), statusBar), statusBar_(statusBar)
{
}

// Whichever panel changed, the whole bar is repainted.
void TStatusPanels::Update(TCollectionItem*) { statusBar_->Invalidate(); }

TStatusBar::TStatusBar(TComponent* AOwner) : TCustomControl(AOwner), panels_(std::make_unique<TStatusPanels>(this))
{
    SetBounds(0, 0, 200, 19);
    SetAlign(alBottom);
}

TStatusBar::~TStatusBar() = default;

void TStatusBar::SetSimplePanel(bool value)
{
    simplePanel_ = value;
    Invalidate();
}

void TStatusBar::SetSimpleText(const std::string& value)
{
    simpleText_ = value;
    Invalidate();
}

// Adds up the widths before the panel and leaves a gap of two pixels on its right. The last panel
// reaches to the edge of the bar whatever its own width: in a bar of 200 with panels of 50, 60 and
// 40, panel 1 spans 50 to 108 and panel 2 spans 110 to 198. The index must be valid, as Paint's
// loop ensures.
TRect TStatusBar::PanelRect(int index) const
{
    int left = 0;
    for (int i = 0; i < index; ++i)
        left += panels_->Items(i)->Width();
    const int right = index == panels_->Count() - 1 ? Width() : left + panels_->Items(index)->Width();
    return {left, 2, std::max(left, right - 2), Height()};
}

void TStatusBar::Paint()
{
    TCanvas& canvas = Canvas();
    canvas.Brush().Style = bsSolid;
    canvas.Brush().Color = Color();
    canvas.FillRect(ClientRect());
    const auto drawPanel = [&canvas](TRect r, const std::string& text, TAlignment alignment,
                                     TStatusPanelBevel bevel) {
        if (bevel == pbLowered)
            Frame(canvas, r, clBtnShadow, clBtnHighlight);
        else if (bevel == pbRaised)
            Frame(canvas, r, clBtnHighlight, clBtnShadow);
        // Two pixels at the sides and one above and below keep the text off the bevel.
        TRect text_rect{r.Left + 2, r.Top + 1, r.Right - 2, r.Bottom - 1};
        canvas.Brush().Style = bsClear;
        canvas.DrawText(text, text_rect, TextFlagsOf(alignment) | DT_VCENTER | DT_SINGLELINE);
    };
    // Simple mode wins over existing panels. Without simple mode and without panels, an empty text
    // with no bevel is drawn, which leaves the plain background.
    if (simplePanel_ || panels_->Count() == 0) {
        drawPanel({0, 2, Width(), Height()}, simplePanel_ ? simpleText_ : std::string(), taLeftJustify,
                  simplePanel_ ? pbLowered : pbNone);
        return;
    }
    for (int i = 0; i < panels_->Count(); ++i) {
        TStatusPanel* panel = panels_->Items(i);
        drawPanel(PanelRect(i), panel->Text(), panel->Alignment(), panel->Bevel());
    }
}

// ---- TToolBar and TToolButton ---------------------------------------------------------------

TToolButton::TToolButton(TComponent* AOwner) : TGraphicControl(AOwner) { SetBounds(0, 0, 23, 22); }

TToolButton::~TToolButton()
{
    // The bar lists its buttons by plain pointer, so a button has to take itself out. It does so
    // here, while Parent() can still be asked.
    if (TToolBar* bar = ToolBar())
        bar->RemoveButton(this);
}

// The bar is not stored but read from the parent; it is null when the button sits on something
// that is not a tool bar.
TToolBar* TToolButton::ToolBar() const { return qobject_cast<TToolBar*>(Parent()); }

void TToolButton::SetParent(TWinControl* value)
{
    // The old bar is left first, while ToolBar() still names it.
    if (TToolBar* old = ToolBar(); old && old != value)
        old->RemoveButton(this);
    // RemoveButton does not touch the parent, so this is still the old bar. Comparing with it
    // below keeps a repeated SetParent with the same bar from listing the button twice.
    TToolBar* before = ToolBar();
    TGraphicControl::SetParent(value);
    if (TToolBar* bar = ToolBar(); bar && bar != before)
        bar->AddButton(this);
}

void TToolButton::SetImageIndex(int value)
{
    imageIndex_ = value;
    Invalidate();
}

void TToolButton::SetStyle(TToolButtonStyle value)
{
    if (value == style_)
        return;
    style_ = value;
    // Separators and dividers keep their own width in ArrangeButtons, so a change of style gives
    // them a narrow one. While loading, the width is left as it is.
    if ((value == tbsSeparator || value == tbsDivider) && !ComponentState().testFlag(csLoading))
        SetWidth(8);
    if (TToolBar* bar = ToolBar())
        bar->ArrangeButtons();
    Invalidate();
}

void TToolButton::SetDropdownMenu(TPopupMenu* value)
{
    dropdownMenu_ = value;
    if (value)
        value->FreeNotification(this);
}

void TToolButton::Notification(TComponent* component, TOperation operation)
{
    TGraphicControl::Notification(component, operation);
    if (operation == opRemove && component == dropdownMenu_)
        dropdownMenu_ = nullptr;
}

// Finds the run of neighbouring grouped check buttons around this one in the bar's order. In A, B,
// separator, C, with A, B and C grouped check buttons, the group of A is {A, B}, as the separator
// ends the run. The result is empty for a button that is not a grouped check button on a bar.
std::vector<TToolButton*> TToolButton::GroupOf()
{
    std::vector<TToolButton*> group;
    TToolBar* bar = ToolBar();
    if (!bar || !grouped_ || style_ != tbsCheck)
        return group;
    const auto& buttons = bar->buttons_;
    const auto at = std::find(buttons.begin(), buttons.end(), this);
    if (at == buttons.end())
        return group;
    auto first = at;
    // Walks back to the start of the run; the loop below then goes forward through this button to
    // its end.
    while (first != buttons.begin() && (*(first - 1))->grouped_ && (*(first - 1))->style_ == tbsCheck)
        --first;
    for (auto it = first; it != buttons.end() && (*it)->grouped_ && (*it)->style_ == tbsCheck; ++it)
        group.push_back(*it);
    return group;
}

void TToolButton::SetDown(bool value)
{
    if (value == down_)
        return;
    // Pressing a button releases the others of its group by writing their flag directly, so the
    // group has one button down. Releasing from code is not restricted here; the rule that one
    // must stay down is in Click.
    down_ = value;
    if (value)
        for (TToolButton* other : GroupOf())
            if (other != this && other->down_) {
                other->down_ = false;
                other->Invalidate();
            }
    Invalidate();
}

bool TToolButton::CheckMenuDropdown()
{
    if (!dropdownMenu_)
        return false;
    // The menu opens at the button's lower left corner. The result says whether there was a menu,
    // not what was chosen from it.
    const TPoint at = ClientToScreen({0, Height()});
    dropdownMenu_->SetPopupComponent(this);
    dropdownMenu_->Popup(at.X, at.Y);
    return true;
}

void TToolButton::Click()
{
    if (style_ == tbsCheck) {
        const std::vector<TToolButton*> group = GroupOf();
        // Clicking the pressed button of a group leaves it down unless allowAllUp_ is set. With A
        // down and B up, a click on A changes nothing, while a click on B presses B and releases
        // A. A check button outside a group has an empty group and toggles freely.
        const bool stayDown = down_ && !allowAllUp_ && !group.empty();
        if (!stayDown)
            SetDown(!down_);
    }
    // The state has changed by now, so what the base class runs for the click reads the new Down.
    TGraphicControl::Click();
}

void TToolButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    arrowPressed_ = false;
    if (button == mbLeft && Enabled()) {
        // The rightmost DropDownWidth pixels are the arrow. Pressing it opens the menu, pressing
        // the rest of such a button does not; buttons of other styles open their menu, if they
        // have one, wherever they are pressed.
        if (style_ == tbsDropDown && x >= Width() - DropDownWidth) {
            arrowPressed_ = true;
            CheckMenuDropdown();
        } else {
            pressed_ = true;
            if (style_ != tbsDropDown)
                CheckMenuDropdown();
        }
        Repaint();
    }
    TGraphicControl::MouseDown(button, shift, x, y);
}

void TToolButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    pressed_ = false;
    // Kept aside, because the flag must be cleared before the repaint while the release still has
    // to be told apart below.
    const bool arrow = arrowPressed_;
    arrowPressed_ = false;
    Repaint();
    if (arrow) {
        // The arrow showed the menu; the release is no click of the button.
        const TControlStyle style = ControlStyle();
        // With the click style off, the base class handles the release without treating it as a
        // click.
        SetControlStyle(style & ~TControlStyle(csClickEvents));
        TGraphicControl::MouseUp(button, shift, x, y);
        QPointer<TToolButton> self = this;
        // The old style comes back when the event loop runs again, after this release is dealt
        // with. The button may be gone by then, hence the guarded pointer.
        QMetaObject::invokeMethod(this, [self, style] {
            if (self)
                self->SetControlStyle(style);
        }, Qt::QueuedConnection);
        return;
    }
    TGraphicControl::MouseUp(button, shift, x, y);
}

void TToolButton::TextChanged()
{
    TGraphicControl::TextChanged();
    // The caption influences the button's width only while the bar shows captions.
    if (TToolBar* bar = ToolBar(); bar && bar->ShowCaptions())
        bar->ArrangeButtons();
    Invalidate();
}

void TToolButton::Paint()
{
    TCanvas& canvas = Canvas();
    TToolBar* bar = ToolBar();
    const TRect client = ClientRect();
    canvas.Brush().Style = bsSolid;
    canvas.Brush().Color = bar ? bar->Color() : Color();
    canvas.FillRect(client);
    if (style_ == tbsSeparator)
        return;
    if (style_ == tbsDivider) {
        // A two-pixel groove in the middle: a divider 8 wide has it at 3 to 5.
        const int x = client.Width() / 2 - 1;
        Frame(canvas, {x, client.Top, x + 2, client.Bottom}, clBtnShadow, clBtnHighlight);
        return;
    }
    const bool sunken = pressed_ || down_;
    const bool flat = bar && bar->Flat();
    // The main part of the button; a drop-down button leaves its right end to the arrow, which has
    // a frame of its own.
    const TRect face{client.Left, client.Top, style_ == tbsDropDown ? client.Right - DropDownWidth : client.Right,
                     client.Bottom};
    if (sunken)
        Frame(canvas, face, clBtnShadow, clBtnHighlight);
    else if (!flat)
        Frame(canvas, face, clBtnHighlight, clBtnShadow);
    // Picture and caption move one pixel right and down with a pressed button.
    const int offset = sunken ? 1 : 0;
    TImageList* images = bar ? bar->Images() : nullptr;
    const bool showCaption = bar && bar->ShowCaptions() && !Caption().empty();
    // Stays 0 without a caption, which centres the picture over the full height. With a caption
    // the pair is centred: in a face 40 high, a picture of 16 and text of 13 put the picture at
    // (40 - 16 - 13) / 2 = 5.
    const int textHeight = showCaption ? canvas.TextHeight("Wg") : 0;
    if (images && imageIndex_ >= 0) {
        const int x = face.Left + (face.Width() - images->Width()) / 2 + offset;
        const int y = face.Top + (face.Height() - images->Height() - textHeight) / 2 + offset;
        images->Draw(canvas, x, y, imageIndex_, Enabled());
    }
    // Without an image list the caption is drawn even if the bar shows none, so the button is not
    // blank. With both, the caption takes a strip at the bottom; alone it fills the face.
    if (showCaption || !images) {
        TRect text{face.Left + offset, showCaption && images ? face.Bottom - textHeight - 2 + offset : face.Top + offset,
                   face.Right + offset, face.Bottom - 1 + offset};
        canvas.Brush().Style = bsClear;
        canvas.Font().SetColor(Enabled() ? Font()->Color() : clGrayText);
        canvas.DrawText(Caption(), text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    if (style_ == tbsDropDown) {
        const TRect arrow{client.Right - DropDownWidth, client.Top, client.Right, client.Bottom};
        if (arrowPressed_)
            Frame(canvas, arrow, clBtnShadow, clBtnHighlight);
        else if (!flat)
            Frame(canvas, arrow, clBtnHighlight, clBtnShadow);
        const int cx = arrow.Left + arrow.Width() / 2;
        const int cy = arrow.Top + arrow.Height() / 2;
        canvas.Brush().Style = bsSolid;
        canvas.Brush().Color = Enabled() ? clBtnText : clGrayText;
        canvas.Pen().Color = canvas.Brush().Color;
        // A small triangle pointing down, six pixels wide and three high, around the middle of the
        // arrow part.
        canvas.Polygon({{cx - 3, cy - 1}, {cx + 3, cy - 1}, {cx, cy + 2}});
    }
}

TToolBar::TToolBar(TComponent* AOwner) : TCustomControl(AOwner)
{
    SetBounds(0, 0, 150, 29);
    SetAlign(alTop);
}

TToolBar::~TToolBar()
{
    // Drops the pointers without deleting the buttons; the list does not own them.
    buttons_.clear();
}

TToolButton* TToolBar::Buttons(int index) const
{
    if (index < 0 || index >= ButtonCount())
        throw EInvalidOperation("Button index out of bounds (" + std::to_string(index) + ")");
    return buttons_[static_cast<size_t>(index)];
}

void TToolBar::AddButton(TToolButton* button)
{
    buttons_.push_back(button);
    ArrangeButtons();
}

void TToolBar::RemoveButton(TToolButton* button)
{
    // Closes the gap at once, as ArrangeButtons places the remaining buttons anew.
    buttons_.erase(std::remove(buttons_.begin(), buttons_.end(), button), buttons_.end());
    ArrangeButtons();
}

void TToolBar::SetButtonWidth(int value)
{
    buttonWidth_ = std::max(1, value);
    ArrangeButtons();
}

void TToolBar::SetButtonHeight(int value)
{
    buttonHeight_ = std::max(1, value);
    ArrangeButtons();
}

void TToolBar::SetImages(TImageList* value)
{
    images_ = value;
    if (value)
        value->FreeNotification(this);
    // The buttons paint the bar's pictures themselves, so they need repainting and not the bar.
    for (TToolButton* button : buttons_)
        button->Invalidate();
}

void TToolBar::SetFlat(bool value)
{
    flat_ = value;
    Invalidate();
    for (TToolButton* button : buttons_)
        button->Invalidate();
}

void TToolBar::SetShowCaptions(bool value)
{
    showCaptions_ = value;
    ArrangeButtons();
}

void TToolBar::Notification(TComponent* component, TOperation operation)
{
    TCustomControl::Notification(component, operation);
    if (operation == opRemove && component == images_)
        images_ = nullptr;
}

void TToolBar::Loaded()
{
    TCustomControl::Loaded();
    // A description stores each button's place; the bar keeps them in that order.
    std::stable_sort(buttons_.begin(), buttons_.end(),
                     [](TToolButton* a, TToolButton* b) { return a->Left() < b->Left(); });
    // Sorting has to come first, since this overwrites the Left values the order was taken from.
    ArrangeButtons();
}

// Lays the visible buttons side by side from the left, two pixels below the bar's top. With a
// button width of 23 and a separator of 8, button, separator, button start at 0, 23 and 31. Hidden
// buttons take no room.
void TToolBar::ArrangeButtons()
{
    // While loading, the stored positions must survive until Loaded has sorted by them. arranging_
    // stops a nested call caused by moving a button.
    if (arranging_ || ComponentState().testFlag(csLoading))
        return;
    arranging_ = true;
    TCanvas measure;
    measure.Font().Assign(Font());
    int x = 0;
    for (TToolButton* button : buttons_) {
        if (!button->Visible())
            continue;
        int width = buttonWidth_;
        switch (button->Style()) {
        case tbsSeparator:
        case tbsDivider: width = button->Width(); break;
        case tbsDropDown: width = buttonWidth_ + TToolButton::DropDownWidth; break;
        default: break;
        }
        // The set button width is a minimum here: a longer caption widens its own button, with 8
        // pixels to spare.
        if (showCaptions_ && button->Style() != tbsSeparator && button->Style() != tbsDivider)
            width = std::max(width, measure.TextWidth(StripAccelChars(button->Caption())) + 8);
        button->SetBounds(x, 2, width, buttonHeight_);
        x += width;
    }
    arranging_ = false;
}

// ---- TListView ------------------------------------------------------------------------------

// The Qt model over the list view's items: rows are items, columns the report's columns.
class ListViewModel : public QAbstractTableModel {
public:
    explicit ListViewModel(TListView& listView) : listView_(listView) {}

    int rowCount(const QModelIndex& parent) const override
    {
        // The model is a flat table, so a valid parent, meaning a cell, has no rows.
        return parent.isValid() ? 0 : listView_.Items()->Count();
    }
    int columnCount(const QModelIndex& parent) const override
    {
        // At least one column even without report columns, or the captions could not show in the
        // other styles. Code that turns a section into a column must therefore check it against
        // Columns()->Count().
        return parent.isValid() ? 0 : std::max(1, listView_.Columns()->Count());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // A view may ask for a row that the list no longer has; it gets an empty value.
        if (!index.isValid() || index.row() >= listView_.Items()->Count())
            return {};
        TListItem* item = listView_.Items()->Item(index.row());
        const int column = index.column();
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            if (column == 0)
                return ToQString(item->Caption());
            // Column 1 shows sub-item 0, and so on. An item with fewer sub-items than columns has
            // empty cells.
            if (column - 1 < item->SubItems()->Count())
                return ToQString(item->SubItems()->Get(column - 1));
            return QString();
        case Qt::DecorationRole: {
            if (column != 0)
                return {};
            const TImageList* images =
                listView_.ViewStyle() == vsIcon ? listView_.LargeImages() : listView_.SmallImages();
            const QPixmap pixmap = PixmapOf(images, item->ImageIndex());
            return pixmap.isNull() ? QVariant() : QVariant(QIcon(pixmap));
        }
        case Qt::TextAlignmentRole:
            // The column test covers the one column the model reports when the list view has none.
            if (listView_.ViewStyle() == vsReport && column < listView_.Columns()->Count())
                return static_cast<int>(QtAlignmentOf(listView_.Column(column)->Alignment()));
            return {};
        default:
            return {};
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || section >= listView_.Columns()->Count())
            return {};
        if (role == Qt::DisplayRole)
            return ToQString(listView_.Column(section)->Caption());
        if (role == Qt::TextAlignmentRole)
            return static_cast<int>(QtAlignmentOf(listView_.Column(section)->Alignment()));
        return {};
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        if (!index.isValid())
            return Qt::NoItemFlags;
        Qt::ItemFlags flags = Qt::ItemIsEnabled;
        // Without row selection only the caption cell can be selected; in-place editing is limited
        // to the caption in either case.
        if (index.column() == 0 || listView_.RowSelect())
            flags |= Qt::ItemIsSelectable;
        if (index.column() == 0 && !listView_.ReadOnly())
            flags |= Qt::ItemIsEditable;
        return flags;
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (role != Qt::EditRole || index.column() != 0 || index.row() >= listView_.Items()->Count())
            return false;
        // Guarded, because the handler called by Edit may delete the item.
        QPointer<TListItem> item = listView_.Items()->Item(index.row());
        std::string text = FromQString(value.toString());
        // OnEdited gets the text by reference and may change it, so the caption is set from it
        // afterwards.
        listView_.Edit(item, text);
        if (item) // OnEdited may have freed it
            item->SetCaption(text);
        return true;
    }

    // These make the model's protected notifications callable from the item list. A Begin call
    // goes before the items change and its End call after, or the views would hold rows that do
    // not match.
    void BeginInsert(int row) { beginInsertRows(QModelIndex(), row, row); }
    void EndInsert() { endInsertRows(); }
    void BeginRemove(int row) { beginRemoveRows(QModelIndex(), row, row); }
    void EndRemove() { endRemoveRows(); }
    void BeginReset() { beginResetModel(); }
    void EndReset() { endResetModel(); }
    void BeginLayout() { emit layoutAboutToBeChanged(); }
    void EndLayout() { emit layoutChanged(); }
    void RowChanged(int row)
    {
        emit dataChanged(index(row, 0), index(row, columnCount(QModelIndex()) - 1));
    }
    void HeaderChanged() { emit headerDataChanged(Qt::Horizontal, 0, std::max(0, columnCount(QModelIndex()) - 1)); }

private:
    TListView& listView_;
};

namespace {

// The two views of a list view: they ask the list before an in-place edit starts.
template <typename View>
class ListViewPeerView : public View {
public:
    explicit ListViewPeerView(std::function<bool(int)> canEdit) : canEdit_(std::move(canEdit)) {}
    bool Editing() const { return this->state() == QAbstractItemView::EditingState; }

protected:
    bool edit(const QModelIndex& index, QAbstractItemView::EditTrigger trigger, QEvent* event) override
    {
        // An edit call without a trigger opens no editor, so the list is not asked then and
        // OnEditing does not fire for it.
        if (trigger != QAbstractItemView::NoEditTriggers && index.isValid() && !canEdit_(index.row()))
            return false;
        return View::edit(index, trigger, event);
    }

private:
    std::function<bool(int)> canEdit_;
};

using ReportView = ListViewPeerView<QTreeView>;
using IconView = ListViewPeerView<QListView>;

// Both views exist as long as the peer, and the stack shows one of them. They belong to the
// stack's parent widget as Qt children; CreatePeer fills in the pointers.
struct ListViewPeer : public QWidget {
    ListViewPeer(QWidget* parent) : QWidget(parent), Stack(new QStackedLayout(this)) {}
    QStackedLayout* Stack;
    ReportView* Report = nullptr;
    IconView* Icons = nullptr;
};

} // namespace

// Marks the columns as receiving a column under construction (see TListColumns::Update).
TCollection* TListColumn::MarkConstructing(TCollection* collection)
{
    // Runs as the argument of the base constructor, so the counter is up before the base class
    // sees the collection. An update raised from there is held back, because the column's own
    // fields are not initialised yet.
    if (auto* columns = qobject_cast<TListColumns*>(collection))
        ++columns->constructing_;
    return collection;
}

TListColumn::TListColumn(TCollection* collection) : TCollectionItem(MarkConstructing(collection))
{
    if (auto* columns = qobject_cast<TListColumns*>(collection)) {
        // Lowered before Changed, or TListColumns::Update would swallow this notice as well.
        --columns->constructing_;
        Changed(true); // the count changed
    }
}

TListView* TListColumn::ListView() const
{
    auto* columns = qobject_cast<TListColumns*>(Collection());
    return columns ? columns->ListView() : nullptr;
}

void TListColumn::SetCaption(const std::string& value)
{
    caption_ = value;
    Changed(false);
}

void TListColumn::SetWidth(int value)
{
    TListView* view = ListView();
    // -1 fits the column to its items, -2 to its items and caption. Without a list view there is
    // nothing to measure and it becomes 50.
    if (value == -1 || value == -2)
        value = view ? view->FitWidth(Index(), value == -2) : 50;
    value = std::max(0, value);
    if (value == width_)
        return;
    width_ = value;
    // Goes straight to the widths and not through Changed, as a width alone needs no header or
    // layout refresh.
    WidthChanged();
}

void TListColumn::WidthChanged()
{
    // Within the columns' BeginUpdate the view takes everything again at EndUpdate.
    TListView* view = ListView();
    if (view && Collection()->UpdateCount() == 0)
        view->ApplyColumnWidths();
}

void TListColumn::SetAlignment(TAlignment value)
{
    alignment_ = value;
    Changed(false);
}

void TListColumn::SetAutoSize(bool value)
{
    autoSize_ = value;
    Changed(false);
}

void TListColumn::SetMinWidth(int value)
{
    minWidth_ = std::max(0, value);
    Changed(false);
}

void TListColumn::Assign(const TPersistent* source)
{
    if (auto* column = qobject_cast<const TListColumn*>(source)) {
        // Copied directly, so the view refreshes once for the whole column.
        caption_ = column->caption_;
        width_ = column->width_;
        alignment_ = column->alignment_;
        autoSize_ = column->autoSize_;
        minWidth_ = column->minWidth_;
        Changed(false);
        return;
    }
    TCollectionItem::Assign(source);
}

TListColumns::TListColumns(TListView* listView) : TCollection(ItemClass<TListColumn>(), listView), listView_(listView) {}

void TListColumns::Update(TCollectionItem* item)
{
    // A null item stands for a change of the collection as a whole, which the view treats as a
    // changed column count.
    if (constructing_ == 0)
        listView_->ColumnsChanged(item == nullptr);
}

// The sub-items tell their item of every change, whatever OnChange the program gives them.
class TListItem::TSubItems : public TStringList {
public:
    explicit TSubItems(TListItem& item) : item_(item) {}

protected:
    void Changed() override
    {
        // Between BeginUpdate and EndUpdate of the strings the item is not told of single lines.
        if (UpdateCount() == 0)
            item_.SubItemsChanged();
        TStringList::Changed();
    }

private:
    TListItem& item_;
};

TListItem::TListItem(TListItems* owner) : owner_(owner), subItems_(std::make_unique<TSubItems>(*this)) {}

TListItem::~TListItem()
{
    // owner_ is null when the list has already let go of the item, as in Clear, DeleteMany and the
    // list's destructor; then there is nothing to unlink.
    if (owner_)
        owner_->Unlink(Index());
}

TListView* TListItem::ListView() const { return owner_ ? owner_->Owner() : nullptr; }

int TListItem::Index() const { return owner_ ? owner_->IndexOf(this) : -1; }

void TListItem::SetCaption(const std::string& value)
{
    if (value == caption_)
        return;
    TListView* view = ListView();
    // OnChanging may refuse the new text, and the caption then stays as it was. An item without a
    // list just stores it.
    if (view && !view->CanChange(this, ctText))
        return;
    caption_ = value;
    if (owner_)
        owner_->Changed();
    if (view) {
        view->ItemChanged(this);
        view->Change(this, ctText);
        // Last, because with a text sort type it may move the item to another row.
        view->SortIfNeeded(true, false);
    }
}

// The sub-items have changed already, so OnChanging is not asked; the row is redrawn and OnChange
// fires. Sorting goes by the caption or the data, so no sort follows.
void TListItem::SubItemsChanged()
{
    if (owner_)
        owner_->Changed();
    if (TListView* view = ListView()) {
        view->ItemChanged(this);
        view->Change(this, ctText);
    }
}

void TListItem::SetImageIndex(int value)
{
    if (value == imageIndex_)
        return;
    TListView* view = ListView();
    if (view && !view->CanChange(this, ctImage))
        return;
    imageIndex_ = value;
    if (view) {
        view->ItemChanged(this);
        view->Change(this, ctImage);
    }
}

void TListItem::SetData(void* value)
{
    data_ = value;
    // Data is not displayed and fires no event, but it can decide the order when the sort type
    // includes data.
    if (TListView* view = ListView())
        view->SortIfNeeded(false, true);
}

void TListItem::SetSelected(bool value)
{
    // In a list the selection goes through ApplySelected, with its events, a possible refusal and
    // the single-selection rule. An item without a list just keeps the flag.
    if (TListView* view = ListView())
        view->ApplySelected(this, value);
    else
        selected_ = value;
}

bool TListItem::Focused() const
{
    TListView* view = ListView();
    return view && view->ItemFocused() == this;
}

void TListItem::SetFocused(bool value)
{
    TListView* view = ListView();
    if (!view)
        return;
    // Taking the focus away has an effect only on the item that has it.
    if (value)
        view->SetItemFocused(this);
    else if (view->ItemFocused() == this)
        view->SetItemFocused(nullptr);
}

// The item no longer exists when this returns.
void TListItem::Delete()
{
    if (owner_)
        owner_->Delete(Index());
    else
        delete this;
}

bool TListItem::EditCaption()
{
    TListView* view = ListView();
    if (!view || view->ReadOnly())
        return false;
    QAbstractItemView* peerView = view->CurrentView();
    if (!peerView)
        return false;
    const QModelIndex index = peerView->model()->index(Index(), 0);
    // The row is made current before its editor opens. Since edit() returns nothing, the editing
    // state tells whether an editor came up; OnEditing may have refused it.
    peerView->setCurrentIndex(index);
    peerView->edit(index);
    return view->IsEditing();
}

void TListItem::MakeVisible()
{
    TListView* view = ListView();
    if (QAbstractItemView* peerView = view ? view->CurrentView() : nullptr)
        peerView->scrollTo(peerView->model()->index(Index(), 0));
}

TListItems::TListItems(TListView* listView) : listView_(listView) {}

TListItems::~TListItems()
{
    for (TListItem* item : items_) {
        // Without an owner the item's destructor does not unlink itself, which would change items_
        // during this loop.
        item->owner_ = nullptr;
        delete item;
    }
}

TListItem* TListItems::Item(int index) const
{
    if (index < 0 || index >= Count())
        throw EStringListError("List index out of bounds (" + std::to_string(index) + ")");
    return items_[static_cast<size_t>(index)];
}

TListItem* TListItems::Add() { return Insert(Count()); }

// The index is cut to 0..Count(), so any value is accepted. BeginInsert comes before the item
// enters the vector and EndInsert after its index is recorded, so views that ask at that moment
// find a complete row.
TListItem* TListItems::Insert(int index)
{
    index = std::clamp(index, 0, Count());
    auto* item = new TListItem(this);
    listView_->model_->BeginInsert(index);
    items_.insert(items_.begin() + index, item);
    item->index_ = index;
    // numberedUpTo_ counts the leading items whose index_ is known to be right. With 5 numbered
    // items, inserting at 2 leaves 3 right, and the rest are numbered when needed. Appending at 5
    // raises it to 6, so filling a list from the end needs no renumbering.
    if (numberedUpTo_ >= index)
        numberedUpTo_ = index + 1; // the items after it moved
    Changed();
    listView_->model_->EndInsert();
    return item;
}

void TListItems::Delete(int index)
{
    // Raises for an index out of range, before anything changes.
    TListItem* item = Item(index);
    item->index_ = index; // where its destructor, which takes it out of the list, finds it
    delete item;
}

void TListItems::DeleteMany(const std::vector<int>& indexes)
{
    // One flag for each row makes the order of the indexes and duplicates among them irrelevant.
    std::vector<bool> doomed(items_.size());
    for (int index : indexes) {
        Item(index); // out of range: raises before anything changes
        doomed[static_cast<size_t>(index)] = true;
    }
    const auto count = std::count(doomed.begin(), doomed.end(), true);
    // A single item is removed as one row, which spares the views a full reset.
    if (count <= 1) {
        const auto first = std::find(doomed.begin(), doomed.end(), true);
        if (first != doomed.end())
            Delete(static_cast<int>(first - doomed.begin()));
        return;
    }
    std::vector<TListItem*> kept, gone;
    kept.reserve(items_.size() - static_cast<size_t>(count));
    gone.reserve(static_cast<size_t>(count));
    for (size_t i = 0; i < items_.size(); ++i)
        (doomed[i] ? gone : kept).push_back(items_[i]);
    {
        // Signals that the views raise during the reset are not taken for the user's.
        TListView::PeerUpdate update(*listView_);
        // One reset replaces a removal notice for each item; the kept items stay in their order.
        listView_->model_->BeginReset();
        items_.swap(kept);
        Moved(0);
        Changed();
        for (TListItem* item : gone) {
            if (listView_->focused_ == item)
                listView_->focused_ = nullptr;
            // The removed items lose their owner, so their destructors do not try to unlink them
            // from a list they have already left.
            item->owner_ = nullptr;
        }
        listView_->model_->EndReset();
    }
    // Freed after the reset has ended, when the model no longer reaches them.
    for (TListItem* item : gone)
        delete item;
    listView_->ItemsReset();
}

// Called by the item's destructor. ItemRemoved comes first, because it looks the item up by its
// index; BeginRemove must likewise precede the erase.
void TListItems::Unlink(int index)
{
    listView_->ItemRemoved(index);
    listView_->model_->BeginRemove(index);
    items_.erase(items_.begin() + index);
    Moved(index);
    Changed();
    listView_->model_->EndRemove();
}

void TListItems::Clear()
{
    if (items_.empty())
        return;
    listView_->model_->BeginReset();
    std::vector<TListItem*> gone;
    // The list is empty before the first item is deleted, so code that looks at it meanwhile finds
    // no half-deleted entries.
    gone.swap(items_);
    Moved(0);
    Changed();
    listView_->focused_ = nullptr;
    listView_->model_->EndReset();
    for (TListItem* item : gone) {
        item->owner_ = nullptr;
        delete item;
    }
    listView_->ItemsReset();
}

int TListItems::IndexOf(const TListItem* item) const
{
    if (!item || item->owner_ != this)
        return -1;
    // The stored index is a hint, verified against the vector. If it is stale, Number() refreshes
    // the outdated part and the check is repeated, so a lookup is usually immediate.
    const int hint = item->index_;
    if (hint < 0 || hint >= Count() || items_[static_cast<size_t>(hint)] != item) {
        Number();
        if (item->index_ < 0 || item->index_ >= Count() || items_[static_cast<size_t>(item->index_)] != item)
            return -1; // made for this list and not yet in it, or already out of it
    }
    return item->index_;
}

// Continues where the numbering is still right: with 6 items of which 3 are numbered, it sets 3, 4
// and 5. It changes cached values only, hence const.
void TListItems::Number() const
{
    for (size_t i = static_cast<size_t>(numberedUpTo_); i < items_.size(); ++i)
        items_[i]->index_ = static_cast<int>(i);
    numberedUpTo_ = Count();
}

void TListItems::BeginUpdate() { listView_->BeginUpdate(); }
void TListItems::EndUpdate() { listView_->EndUpdate(); }

void TListItems::Assign(const TPersistent* source)
{
    auto* other = qobject_cast<const TListItems*>(source);
    if (!other) {
        TPersistent::Assign(source);
        return;
    }
    // Repainting stops while the items are replaced one by one.
    BeginUpdate();
    Clear();
    for (TListItem* from : other->items_) {
        TListItem* item = Add();
        // With a text sort type this may already move the new item, but the pointer stays valid
        // for the lines below.
        item->SetCaption(from->Caption());
        item->SubItems()->Assign(from->SubItems());
        item->SetImageIndex(from->ImageIndex());
        // The pointer is copied, not what it points to, so both items refer to the same data.
        item->SetData(from->Data());
    }
    EndUpdate();
}

TListView::TListView(TComponent* AOwner)
    : TWinControl(AOwner), columns_(std::make_unique<TListColumns>(this)),
      items_(std::make_unique<TListItems>(this)), model_(std::make_unique<ListViewModel>(*this))
{
    SetBounds(0, 0, 250, 150);
    SetColor(clWindow);
    SetTabStop(true);
}

TListView::~TListView()
{
    // The peer's views go first: they hold the model.
    if (HasPeer()) {
        auto* peer = static_cast<ListViewPeer*>(Peer());
        peer->Report->setModel(nullptr);
        peer->Icons->setModel(nullptr);
    }
}

QAbstractItemView* TListView::CurrentView() const
{
    // Null until the peer exists, so callers must test the result. The cast is needed because
    // Peer() is not const.
    if (!HasPeer())
        return nullptr;
    auto* peer = static_cast<ListViewPeer*>(const_cast<TListView*>(this)->Peer());
    return viewStyle_ == vsReport ? static_cast<QAbstractItemView*>(peer->Report) : peer->Icons;
}

QWidget* TListView::CreatePeer(QWidget* parentWidget)
{
    auto* peer = new ListViewPeer(parentWidget);
    peer->Stack->setContentsMargins(0, 0, 0, 0);
    // The row is checked first, as Item() would raise for a row that is gone.
    const auto canEdit = [this](int row) { return row < items_->Count() && CanEdit(items_->Item(row)); };
    peer->Report = new ReportView(canEdit);
    peer->Icons = new IconView(canEdit);
    peer->Stack->addWidget(peer->Report);
    peer->Stack->addWidget(peer->Icons);
    // Only the report gets the model here; ApplyViewOptions gives it to the icon view while that
    // one shows.
    peer->Report->setModel(model_.get());
    peer->Report->setRootIsDecorated(false);
    peer->Report->setUniformRowHeights(true);
    peer->Report->setAllColumnsShowFocus(true);
    peer->Report->header()->setStretchLastSection(false);
    peer->Report->header()->setSectionsMovable(false);
    peer->Report->header()->setSectionsClickable(true);
    peer->Icons->setResizeMode(QListView::Adjust);
    // The mouse goes to the viewports, not to the peer, so eventFilter has to watch them.
    peer->Report->viewport()->installEventFilter(this);
    peer->Icons->viewport()->installEventFilter(this);
    // Must follow setModel, which gives the view a new selection model. The icon view shares this
    // one, so a single connection serves both views.
    QObject::connect(peer->Report->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                     [this] { PeerSelectionChanged(); });
    QObject::connect(peer->Report->selectionModel(), &QItemSelectionModel::currentChanged, this,
                     [this](const QModelIndex& current) {
                         if (!UpdatingPeer())
                             focused_ = current.isValid() && current.row() < items_->Count()
                                            ? items_->Item(current.row())
                                            : nullptr;
                     });
    QObject::connect(peer->Report->header(), &QHeaderView::sectionClicked, this, [this](int section) {
        // The model has one section even without columns, so a click may have no column to report.
        if (section >= 0 && section < columns_->Count())
            ColClick(columns_->Items(section));
    });
    QObject::connect(peer->Report->header(), &QHeaderView::sectionResized, this, [this](int section, int, int size) {
        if (!UpdatingPeer() && section < columns_->Count())
            columns_->Items(section)->width_ = size;
    });
    return peer;
}

void TListView::PeerCreated()
{
    TWinControl::PeerCreated();
    // First, because it gives the icon view its model and the shared selection model, into which
    // PushSelectionToPeer then writes.
    ApplyViewOptions();
    ColorChanged();
    ApplyColumnWidths();
    PushSelectionToPeer();
}

void TListView::ApplyViewOptions()
{
    if (!HasPeer())
        return;
    // Applies the whole set of options whichever one changed; changes of selection that the views
    // report meanwhile are not the user's.
    PeerUpdate update(*this);
    auto* peer = static_cast<ListViewPeer*>(Peer());
    const QAbstractItemView::EditTriggers triggers =
        readOnly_ ? QAbstractItemView::NoEditTriggers
                  : QAbstractItemView::EditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(peer->Report), static_cast<QAbstractItemView*>(peer->Icons)}) {
        view->setSelectionMode(multiSelect_ ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
        view->setEditTriggers(triggers);
        QPalette palette = view->palette();
        // Hiding gives the inactive highlight the colours of ordinary rows, so the selection
        // blends in while the view is inactive. Otherwise it keeps the active highlight's colours.
        if (hideSelection_) {
            palette.setColor(QPalette::Inactive, QPalette::Highlight, palette.color(QPalette::Inactive, QPalette::Base));
            palette.setColor(QPalette::Inactive, QPalette::HighlightedText, palette.color(QPalette::Inactive, QPalette::Text));
        } else {
            palette.setColor(QPalette::Inactive, QPalette::Highlight, palette.color(QPalette::Active, QPalette::Highlight));
            palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                             palette.color(QPalette::Active, QPalette::HighlightedText));
        }
        view->setPalette(palette);
    }
    peer->Report->setSelectionBehavior(rowSelect_ ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    peer->Report->setHeaderHidden(!showColumnHeaders_);
    switch (viewStyle_) {
    case vsIcon:
        peer->Icons->setViewMode(QListView::IconMode);
        peer->Icons->setFlow(QListView::LeftToRight);
        peer->Icons->setWrapping(true);
        break;
    case vsSmallIcon:
        peer->Icons->setViewMode(QListView::ListMode);
        peer->Icons->setFlow(QListView::LeftToRight);
        peer->Icons->setWrapping(true);
        break;
    case vsList:
        peer->Icons->setViewMode(QListView::ListMode);
        peer->Icons->setFlow(QListView::TopToBottom);
        peer->Icons->setWrapping(true);
        break;
    case vsReport: break;
    }
    // Pictures show at their image list's size.
    const TImageList* icons = viewStyle_ == vsIcon ? largeImages_ : smallImages_;
    if (icons)
        peer->Icons->setIconSize(QSize(icons->Width(), icons->Height()));
    if (smallImages_)
        peer->Report->setIconSize(QSize(smallImages_->Width(), smallImages_->Height()));
    // The icon view follows the items only while it shows: each change would reach two views.
    const bool iconsShow = viewStyle_ != vsReport;
    if (iconsShow && peer->Icons->model() != model_.get()) {
        peer->Icons->setModel(model_.get());
        // After setModel, since that installs a fresh selection model and a selection model must
        // belong to the same model as its view.
        peer->Icons->setSelectionModel(peer->Report->selectionModel());
    } else if (!iconsShow && peer->Icons->model() == model_.get()) {
        peer->Icons->setModel(nullptr);
    }
    QWidget* current = viewStyle_ == vsReport ? static_cast<QWidget*>(peer->Report) : peer->Icons;
    peer->Stack->setCurrentWidget(current);
    // Focus given to the peer goes on to the view that shows.
    peer->setFocusProxy(current);
    // A view that comes to the front between BeginUpdate and EndUpdate must hold its repainting
    // too; EndUpdate switches it on again.
    if (updateCount_ > 0)
        current->setUpdatesEnabled(false);
}

void TListView::SetViewStyle(TViewStyle value)
{
    if (value == viewStyle_)
        return;
    // Asked before the switch, which hides the view that may have the focus; the new view gets it
    // at the end.
    const bool focused = Focused();
    viewStyle_ = value;
    ApplyViewOptions();
    model_->BeginLayout(); // the pictures follow the style
    model_->EndLayout();
    PushSelectionToPeer();
    if (focused && CurrentView())
        CurrentView()->setFocus();
}

void TListView::SetMultiSelect(bool value)
{
    multiSelect_ = value;
    ApplyViewOptions();
}

void TListView::SetRowSelect(bool value)
{
    rowSelect_ = value;
    ApplyViewOptions();
    if (HasPeer()) {
        // Row selection changes which cells can be selected, so the views ask for the flags again.
        // The selection is then pushed anew, over the full row or the first column.
        model_->BeginLayout();
        model_->EndLayout();
        PushSelectionToPeer();
    }
}

void TListView::SetReadOnly(bool value)
{
    readOnly_ = value;
    ApplyViewOptions();
}

void TListView::SetShowColumnHeaders(bool value)
{
    showColumnHeaders_ = value;
    ApplyViewOptions();
}

void TListView::SetHideSelection(bool value)
{
    hideSelection_ = value;
    ApplyViewOptions();
}

void TListView::SetSortType(TSortType value)
{
    sortType_ = value;
    // Sorts at once, also when the same type is set again; stNone leaves the present order.
    if (value != stNone)
        AlphaSort();
}

void TListView::SetLargeImages(TImageList* value)
{
    largeImages_ = value;
    if (value)
        value->FreeNotification(this);
    ApplyViewOptions();
    // The layout notices make the views ask for the pictures again.
    model_->BeginLayout();
    model_->EndLayout();
}

void TListView::SetSmallImages(TImageList* value)
{
    smallImages_ = value;
    if (value)
        value->FreeNotification(this);
    ApplyViewOptions();
    model_->BeginLayout();
    model_->EndLayout();
}

void TListView::SetPopupMenu(TPopupMenu* value)
{
    popupMenu_ = value;
    if (value)
        value->FreeNotification(this);
}

void TListView::Notification(TComponent* component, TOperation operation)
{
    TWinControl::Notification(component, operation);
    if (operation != opRemove)
        return;
    // Separate tests, because the same image list may serve as large and small pictures.
    if (component == largeImages_)
        largeImages_ = nullptr;
    if (component == smallImages_)
        smallImages_ = nullptr;
    if (component == popupMenu_)
        popupMenu_ = nullptr;
}

// The first selected item in row order; the selection is held in the items' flags and not read
// from the view.
TListItem* TListView::Selected() const
{
    for (TListItem* item : items_->items_)
        if (item->selected_)
            return item;
    return nullptr;
}

void TListView::SetSelected(TListItem* item)
{
    // Loops over a copy, since ApplySelected runs handlers that may change or sort the list. The
    // others are deselected before the new item is selected.
    for (TListItem* other : std::vector<TListItem*>(items_->items_))
        if (other != item && other->selected_)
            ApplySelected(other, false);
    if (item)
        ApplySelected(item, true);
}

int TListView::SelCount() const
{
    return static_cast<int>(std::count_if(items_->items_.begin(), items_->items_.end(),
                                          [](TListItem* item) { return item->selected_; }));
}

TListItem* TListView::ItemFocused() const { return focused_; }

void TListView::SetItemFocused(TListItem* item)
{
    focused_ = item;
    if (QAbstractItemView* view = CurrentView()) {
        PeerUpdate update(*this);
        // NoUpdate moves the current row without touching the selection. Under PeerUpdate the
        // resulting signal does not write focused_ again.
        view->selectionModel()->setCurrentIndex(item ? model_->index(item->Index(), 0) : QModelIndex(),
                                                QItemSelectionModel::NoUpdate);
    }
}

int TListView::ItemIndex() const
{
    TListItem* item = Selected();
    return item ? item->Index() : -1;
}

// An index out of range, such as -1, clears the selection.
void TListView::SetItemIndex(int value) { SetSelected(value >= 0 && value < items_->Count() ? items_->Item(value) : nullptr); }

void TListView::SelectAll()
{
    for (TListItem* item : std::vector<TListItem*>(items_->items_))
        ApplySelected(item, true);
}

void TListView::ClearSelection() { SetSelected(nullptr); }

TListItem* TListView::GetItemAt(int x, int y)
{
    QAbstractItemView* view = CurrentView();
    if (!view)
        return nullptr;
    // The point is given relative to the control, while indexAt expects it relative to the
    // viewport.
    const QPoint local = view->viewport()->mapFrom(Peer(), QPoint(x, y));
    const QModelIndex index = view->indexAt(local);
    return index.isValid() && index.row() < items_->Count() ? items_->Item(index.row()) : nullptr;
}

bool TListView::IsEditing() const
{
    if (!HasPeer())
        return false;
    auto* peer = static_cast<ListViewPeer*>(const_cast<TListView*>(this)->Peer());
    return viewStyle_ == vsReport ? peer->Report->Editing() : peer->Icons->Editing();
}

int TListView::CompareItems(TListItem* a, TListItem* b, int data) const
{
    // An assigned handler decides alone, and a result it leaves untouched counts as equal.
    // Otherwise captions are compared by the locale's rules, ignoring case.
    if (OnCompare) {
        int result = 0;
        OnCompare(const_cast<TListView*>(this), a, b, data, result);
        return result;
    }
    return QString::localeAwareCompare(ToQString(a->Caption()).toLower(), ToQString(b->Caption()).toLower());
}

bool TListView::AlphaSort() { return CustomSort({}, 0); }

bool TListView::CustomSort(const std::function<int(TListItem*, TListItem*)>& compare, int data)
{
    // A comparison handler that changes a caption would start another sort through SortIfNeeded;
    // sorting_ refuses it while this one is moving the items.
    if (sorting_)
        return false;
    sorting_ = true;
    model_->BeginLayout();
    // Stable, so items that compare equal keep their order.
    std::stable_sort(items_->items_.begin(), items_->items_.end(), [&](TListItem* a, TListItem* b) {
        return (compare ? compare(a, b) : CompareItems(a, b, data)) < 0;
    });
    items_->Moved(0);
    items_->Changed();
    model_->EndLayout();
    sorting_ = false;
    // The model reports a new layout but not where each row went, so the view's selection is
    // rebuilt from the items' flags.
    PushSelectionToPeer();
    return true;
}

void TListView::DeleteSelected()
{
    // The rows are collected first, as deleting during the scan would shift them.
    std::vector<int> selected;
    for (int row = 0; row < items_->Count(); ++row)
        if (items_->items_[static_cast<size_t>(row)]->selected_)
            selected.push_back(row);
    items_->DeleteMany(selected);
}

void TListView::SortIfNeeded(bool captionChanged, bool dataChanged)
{
    if (sorting_)
        return;
    // stText reacts to captions, stData to data and stBoth to either.
    if ((captionChanged && (sortType_ == stText || sortType_ == stBoth))
        || (dataChanged && (sortType_ == stData || sortType_ == stBoth)))
        AlphaSort();
}

void TListView::BeginUpdate()
{
    // Calls nest, and only the outermost one acts. The count rises without a peer too, and
    // ApplyViewOptions takes account of it once there is one.
    if (updateCount_++ == 0 && CurrentView())
        CurrentView()->setUpdatesEnabled(false);
}

void TListView::EndUpdate()
{
    // An EndUpdate without a matching BeginUpdate is ignored.
    if (updateCount_ == 0)
        return;
    if (--updateCount_ == 0) {
        ApplyColumnWidths();
        if (QAbstractItemView* view = CurrentView())
            view->setUpdatesEnabled(true);
    }
}

bool TListView::CanChange(TListItem* item, TItemChange change)
{
    bool allow = true;
    OnChanging(this, item, change, allow);
    return allow;
}

void TListView::Change(TListItem* item, TItemChange change) { OnChange(this, item, change); }
void TListView::SelectItem(TListItem* item, bool selected) { OnSelectItem(this, item, selected); }

bool TListView::CanEdit(TListItem* item)
{
    if (readOnly_)
        return false;
    bool allow = true;
    OnEditing(this, item, allow);
    return allow;
}

void TListView::Edit(TListItem* item, std::string& text) { OnEdited(this, item, text); }
void TListView::ColClick(TListColumn* column) { OnColumnClick(this, column); }

// Changes one item's selection: asks OnChanging, updates the flag and the view, then fires
// OnChange and OnSelectItem. Returns false only if OnChanging refused; an item already in the
// wanted state counts as success and fires nothing.
bool TListView::ApplySelected(TListItem* item, bool value)
{
    if (item->selected_ == value)
        return true;
    if (!CanChange(item, ctState))
        return false;
    // The handlers called below may free the list view, so it is tested before it is used again.
    QPointer<TListView> self = this;
    // In single selection the others are dropped first, each with its own events; OnChanging is
    // asked for the new item only.
    if (value && !multiSelect_)
        for (TListItem* other : std::vector<TListItem*>(items_->items_))
            if (other != item && other->selected_) {
                other->selected_ = false;
                PushItemSelectionToPeer(other);
                Change(other, ctState);
                SelectItem(other, false);
                if (!self)
                    return true;
            }
    item->selected_ = value;
    PushItemSelectionToPeer(item);
    Change(item, ctState);
    if (self)
        SelectItem(item, value);
    return true;
}

void TListView::PushSelectionToPeer()
{
    QAbstractItemView* view = CurrentView();
    if (!view)
        return;
    PeerUpdate update(*this);
    QItemSelection selection;
    // With row selection the range spans all columns, 0 to 2 for three of them; otherwise it is
    // the caption cell.
    const int lastColumn = rowSelect_ ? std::max(0, model_->columnCount(QModelIndex()) - 1) : 0;
    for (int row = 0; row < items_->Count(); ++row)
        if (items_->Item(row)->selected_)
            selection.select(model_->index(row, 0), model_->index(row, lastColumn));
    view->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

void TListView::PushItemSelectionToPeer(TListItem* item)
{
    QAbstractItemView* view = CurrentView();
    const int row = view ? item->Index() : -1;
    // No view shows, or the item is not in the list; the flag alone then holds the state until the
    // next full push.
    if (row < 0)
        return;
    PeerUpdate update(*this);
    const int lastColumn = rowSelect_ ? std::max(0, model_->columnCount(QModelIndex()) - 1) : 0;
    view->selectionModel()->select(QItemSelection(model_->index(row, 0), model_->index(row, lastColumn)),
                                   item->selected_ ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
}

// Brings the items' flags in line with what the user selected in the view. The first column stands
// for the row. Differences are collected before any handler runs, and items are deselected before
// others are selected.
void TListView::PeerSelectionChanged()
{
    QAbstractItemView* view = CurrentView();
    if (UpdatingPeer() || !view)
        return;
    QItemSelectionModel* selection = view->selectionModel();
    std::vector<TListItem*> unselect;
    std::vector<TListItem*> select;
    for (int row = 0; row < items_->Count(); ++row) {
        TListItem* item = items_->Item(row);
        const bool now = selection->isSelected(model_->index(row, 0));
        if (now != item->selected_)
            (now ? select : unselect).push_back(item);
    }
    QPointer<TListView> self = this;
    bool refused = false;
    for (TListItem* item : unselect) {
        if (!self)
            return;
        refused |= !ApplySelected(item, false);
    }
    for (TListItem* item : select) {
        if (!self)
            return;
        refused |= !ApplySelected(item, true);
    }
    // The view already shows the user's choice, so after a refusal the items' flags are pushed
    // back into it.
    if (self && refused)
        PushSelectionToPeer();
}

// A model reset makes the views forget the selection and the current row; both are restored from
// the list view's own state.
void TListView::ItemsReset()
{
    ApplyColumnWidths();
    PushSelectionToPeer();
    SetItemFocused(focused_);
}

void TListView::ItemRemoved(int index)
{
    // Compares by index, so it must run while the item is still in the list.
    if (focused_ == items_->Item(index))
        focused_ = nullptr;
}

void TListView::ItemChanged(TListItem* item)
{
    const int row = item->Index();
    if (row >= 0)
        model_->RowChanged(row);
}

void TListView::ColumnsChanged(bool countChanged)
{
    // A new column count needs a full reset, after which selection and focus are put back. For a
    // changed caption or alignment, notices to the header and the cells are enough.
    if (countChanged) {
        // The views read the model again.
        PeerUpdate update(*this);
        model_->BeginReset();
        model_->EndReset();
    } else {
        model_->HeaderChanged();
        model_->BeginLayout(); // alignments
        model_->EndLayout();
    }
    ApplyColumnWidths();
    if (countChanged) {
        PushSelectionToPeer();
        SetItemFocused(focused_);
    }
}

// The widest text plus 14 pixels. In column 0 the picture width plus 2 is added when small images
// are set: a text of 60 with pictures of 16 needs 60 + 14 + 18 = 92. Without caption and items the
// result is 14.
int TListView::FitWidth(int column, bool withCaption) const
{
    TCanvas measure;
    measure.Font().Assign(Font());
    int width = withCaption && column < columns_->Count()
                    ? measure.TextWidth(StripAccelChars(columns_->Items(column)->Caption())) + 14
                    : 0;
    for (TListItem* item : items_->items_) {
        std::string text;
        if (column == 0)
            text = item->Caption();
        else if (column - 1 < item->SubItems()->Count())
            text = item->SubItems()->Get(column - 1);
        int w = measure.TextWidth(text) + 14;
        if (column == 0 && smallImages_)
            w += smallImages_->Width() + 2;
        width = std::max(width, w);
    }
    return std::max(width, withCaption ? 0 : 14);
}

// Auto-sized columns share the room the fixed ones leave, but not below their minimum. With a
// client width of 250, fixed columns of 100 in total and two auto-sized ones, each gets (250 - 4 -
// 100) / 2 = 73; with fixed columns of 150 it would be 48, and a minimum of 60 applies.
void TListView::ApplyColumnWidths()
{
    const int count = columns_->Count();
    int fixed = 0;
    int autoCount = 0;
    for (int i = 0; i < count; ++i) {
        TListColumn* column = columns_->Items(i);
        if (column->autoSize_)
            ++autoCount;
        else
            fixed += column->width_;
    }
    if (autoCount > 0) {
        const int room = std::max(0, ClientWidth() - 4 - fixed);
        for (int i = 0; i < count; ++i) {
            TListColumn* column = columns_->Items(i);
            if (column->autoSize_)
                column->width_ = std::max(column->minWidth_, room / autoCount);
        }
    }
    // The widths are computed and stored even without a peer; PeerCreated calls this again to hand
    // them over.
    if (!HasPeer())
        return;
    // Resizing a section raises sectionResized, whose handler would otherwise take it for the
    // user's dragging.
    PeerUpdate update(*this);
    auto* peer = static_cast<ListViewPeer*>(Peer());
    for (int i = 0; i < count; ++i)
        peer->Report->header()->resizeSection(i, columns_->Items(i)->width_);
}

bool TListView::eventFilter(QObject* watched, QEvent* event)
{
    if (!HasPeer() || watched == Peer())
        return TWinControl::eventFilter(watched, event);
    // The views' viewports get the mouse; the list view reports it in its own coordinates.
    const std::unique_ptr<QMouseEvent> mapped = ViewportMouseInPeer(*Peer(), *watched, *event);
    // The base class gets the moved event as if the peer had received it. A false result, also
    // given for events other than the mouse, lets the view handle the event as usual.
    return mapped && TWinControl::eventFilter(Peer(), mapped.get());
}

void TListView::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TWinControl::MouseUp(button, shift, x, y);
    // The menu opens after the base class has handled the release, at the mouse position in screen
    // coordinates.
    if (button == mbRight && popupMenu_ && popupMenu_->AutoPopup()) {
        const TPoint at = ClientToScreen({x, y});
        popupMenu_->SetPopupComponent(this);
        popupMenu_->Popup(at.X, at.Y);
    }
}

void TListView::BoundsChanged()
{
    TWinControl::BoundsChanged();
    // The room for auto-sized columns depends on the client width.
    ApplyColumnWidths();
}

void TListView::FontChanged()
{
    TWinControl::FontChanged();
    ApplyColumnWidths();
}

void TListView::ColorChanged()
{
    TWinControl::ColorChanged();
    if (!HasPeer())
        return;
    PeerUpdate update(*this);
    auto* peer = static_cast<ListViewPeer*>(Peer());
    ApplyBaseColor(*peer->Report, Color());
    ApplyBaseColor(*peer->Icons, Color());
}

// ---- TTreeView ------------------------------------------------------------------------------

namespace {

TTreeNode* NodeOf(QTreeWidgetItem* item)
{
    // BuildPeerItems stores the node's address in the item's user data; a null item gives a null
    // node.
    return item ? reinterpret_cast<TTreeNode*>(item->data(0, Qt::UserRole).value<quintptr>()) : nullptr;
}

} // namespace

TTreeNode::TTreeNode(TTreeNodes* owner, TTreeNode* parent) : owner_(owner), parent_(parent) {}

TTreeNode::~TTreeNode()
{
    // Only the top of a deleted branch unlinks itself. Its children lose their owner first, so the
    // branch leaves the tree and the view in one step.
    if (owner_)
        owner_->Unlink(this);
    for (TTreeNode* child : children_) {
        child->owner_ = nullptr; // it goes with this node, already out of the tree
        delete child;
    }
}

void TTreeNode::SetText(const std::string& value)
{
    text_ = value;
    owner_->treeView_->NodeChanged(this);
}

void TTreeNode::SetImageIndex(int value)
{
    imageIndex_ = value;
    owner_->treeView_->NodeChanged(this);
}

void TTreeNode::SetExpanded(bool value)
{
    expanded_ = value;
    owner_->treeView_->NodeChanged(this);
}

void TTreeNode::Expand(bool recurse)
{
    SetExpanded(true);
    if (recurse)
        for (TTreeNode* child : children_)
            child->Expand(true);
}

void TTreeNode::Collapse(bool recurse)
{
    SetExpanded(false);
    if (recurse)
        for (TTreeNode* child : children_)
            child->Collapse(true);
}

// The selection is kept once, in the tree view, and not as a flag in each node.
bool TTreeNode::Selected() const { return owner_->treeView_->Selected() == this; }

void TTreeNode::SetSelected(bool value)
{
    if (value)
        owner_->treeView_->SetSelected(this);
    else if (Selected())
        owner_->treeView_->SetSelected(nullptr);
}

TTreeNode* TTreeNode::Item(int index) const
{
    if (index < 0 || index >= Count())
        throw EStringListError("List index out of bounds (" + std::to_string(index) + ")");
    return children_[static_cast<size_t>(index)];
}

int TTreeNode::Index() const
{
    const auto& siblings = owner_->SiblingsOf(parent_);
    return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

namespace {

// Counts the nodes with everything below them: A with children B and C, and D below C, makes 4.
int CountNodes(const std::vector<TTreeNode*>& nodes)
{
    int count = 0;
    for (TTreeNode* node : nodes) {
        ++count;
        for (int i = 0; i < node->Count(); ++i)
            count += CountNodes({node->Item(i)});
    }
    return count;
}

// Walks the tree in display order, a node before its children, counting index down across the
// recursion. For A(B, C(D)) and index 3, A, B and C bring it to 0 and D is returned. The caller
// must not pass a negative index, which would not reach 0.
TTreeNode* NodeAt(const std::vector<TTreeNode*>& nodes, int& index)
{
    for (TTreeNode* node : nodes) {
        if (index-- == 0)
            return node;
        std::vector<TTreeNode*> children;
        for (int i = 0; i < node->Count(); ++i)
            children.push_back(node->Item(i));
        if (TTreeNode* found = NodeAt(children, index))
            return found;
    }
    return nullptr;
}

} // namespace

int TTreeNode::AbsoluteIndex() const
{
    int index = 0;
    const auto& siblings = owner_->SiblingsOf(parent_);
    for (TTreeNode* sibling : siblings) {
        if (sibling == this)
            break;
        // An earlier sibling counts with its whole branch. In A(B, C(D)), C has B before it and A
        // at 0 above it, so it is 0 + 1 + 1 = 2, the index under which NodeAt finds it.
        index += CountNodes({sibling});
    }
    return parent_ ? parent_->AbsoluteIndex() + 1 + index : index;
}

int TTreeNode::Level() const { return parent_ ? parent_->Level() + 1 : 0; }

void TTreeNode::Delete() { owner_->Delete(this); }

TTreeNodes::TTreeNodes(TTreeView* treeView) : treeView_(treeView) {}

TTreeNodes::~TTreeNodes()
{
    for (TTreeNode* node : roots_) {
        node->owner_ = nullptr; // the whole tree goes; nothing to leave
        delete node;
    }
}

int TTreeNodes::Count() const { return CountNodes(roots_); }

TTreeNode* TTreeNodes::Item(int absoluteIndex) const
{
    // A copy, because NodeAt counts it down and the message needs the value asked for.
    int index = absoluteIndex;
    TTreeNode* node = absoluteIndex >= 0 ? NodeAt(roots_, index) : nullptr;
    if (!node)
        throw EStringListError("List index out of bounds (" + std::to_string(absoluteIndex) + ")");
    return node;
}

// The common way in for the Add methods; a null parent means the top level, and the index is cut
// to the valid range. The text and the place among the siblings are set before NodeAdded, which
// builds the view's item from both.
TTreeNode* TTreeNodes::InsertNode(TTreeNode* parent, int index, const std::string& text)
{
    auto* node = new TTreeNode(this, parent);
    node->text_ = text;
    auto& siblings = SiblingsOf(parent);
    index = std::clamp(index, 0, static_cast<int>(siblings.size()));
    siblings.insert(siblings.begin() + index, node);
    treeView_->NodeAdded(node);
    return node;
}

TTreeNode* TTreeNodes::Add(TTreeNode* sibling, const std::string& text)
{
    // The new node becomes the last one on the sibling's level, not its direct neighbour.
    TTreeNode* parent = sibling ? sibling->Parent() : nullptr;
    return InsertNode(parent, static_cast<int>(SiblingsOf(parent).size()), text);
}

TTreeNode* TTreeNodes::AddFirst(TTreeNode* sibling, const std::string& text)
{
    return InsertNode(sibling ? sibling->Parent() : nullptr, 0, text);
}

TTreeNode* TTreeNodes::AddChild(TTreeNode* parent, const std::string& text)
{
    return InsertNode(parent, static_cast<int>(SiblingsOf(parent).size()), text);
}

TTreeNode* TTreeNodes::AddChildFirst(TTreeNode* parent, const std::string& text) { return InsertNode(parent, 0, text); }

TTreeNode* TTreeNodes::GetFirstNode() const { return roots_.empty() ? nullptr : roots_.front(); }

void TTreeNodes::Delete(TTreeNode* node)
{
    delete node; // the node leaves the tree in its destructor
}

void TTreeNodes::Unlink(TTreeNode* node)
{
    // Before the erase, so the selection is cleared and the view's item removed while the node
    // still has its place in the tree.
    treeView_->NodeRemoving(node);
    auto& siblings = SiblingsOf(node->parent_);
    siblings.erase(std::remove(siblings.begin(), siblings.end(), node), siblings.end());
}

void TTreeNodes::Clear()
{
    // Each deletion takes a whole branch, and its node leaves roots_ in its destructor, which ends
    // the loop.
    while (!roots_.empty())
        Delete(roots_.back());
}

void TTreeNodes::BeginUpdate()
{
    if (updateCount_++ == 0 && treeView_->HasPeer())
        treeView_->Peer()->setUpdatesEnabled(false);
}

void TTreeNodes::EndUpdate()
{
    if (updateCount_ > 0 && --updateCount_ == 0 && treeView_->HasPeer())
        treeView_->Peer()->setUpdatesEnabled(true);
}

TTreeView::TTreeView(TComponent* AOwner) : TWinControl(AOwner), items_(std::make_unique<TTreeNodes>(this))
{
    SetBounds(0, 0, 121, 97);
    SetColor(clWindow);
    SetTabStop(true);
}

TTreeView::~TTreeView()
{
    selected_ = nullptr;
}

namespace {

// Copies depth first, each node before its children. Data pointers are shared with the source, and
// the expanded state is not copied.
void CopyChildren(TTreeNodes& to, TTreeNode* target, const TTreeNode& source)
{
    for (int i = 0; i < source.Count(); ++i) {
        const TTreeNode* child = source.Item(i);
        TTreeNode* copy = to.AddChild(target, child->Text());
        copy->SetImageIndex(child->ImageIndex());
        copy->SetData(child->Data());
        CopyChildren(to, copy, *child);
    }
}

} // namespace

void TTreeView::SetItems(const TTreeNodes* value)
{
    // The tree's own nodes are left alone; Clear would otherwise empty the source before it is
    // copied.
    if (value == items_.get())
        return;
    items_->BeginUpdate();
    // Dropped once up front, so clearing finds no selected node. A null value then leaves the tree
    // empty.
    SetSelected(nullptr);
    items_->Clear();
    if (value) {
        for (const TTreeNode* top = value->GetFirstNode(); top;) {
            TTreeNode* copy = items_->AddChild(nullptr, top->Text());
            copy->SetImageIndex(top->ImageIndex());
            copy->SetData(top->Data());
            CopyChildren(*items_, copy, *top);
            const int next = top->Index() + 1;
            top = next < value->TopCount() ? value->roots_[static_cast<size_t>(next)] : nullptr;
        }
    }
    items_->EndUpdate();
}

void TTreeView::SetSelected(TTreeNode* node)
{
    if (node == selected_)
        return;
    selected_ = node;
    if (HasPeer()) {
        // The view's signal is ignored during the push, so Change runs once, from the call below,
        // for a selection made in code.
        PeerUpdate update(*this);
        PeerAs<QTreeWidget>()->setCurrentItem(node ? static_cast<QTreeWidgetItem*>(node->peerItem_) : nullptr);
    }
    Change(node);
}

void TTreeView::Change(TTreeNode* node) { OnChange(this, node); }

void TTreeView::SetReadOnly(bool value)
{
    readOnly_ = value;
    if (HasPeer())
        PeerAs<QTreeWidget>()->setEditTriggers(readOnly_ ? QAbstractItemView::NoEditTriggers
                                                         : QAbstractItemView::EditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed));
}

void TTreeView::SetShowLines(bool value)
{
    showLines_ = value;
    if (HasPeer())
        PeerAs<QTreeWidget>()->setRootIsDecorated(showRoot_ || showLines_);
}

void TTreeView::SetShowRoot(bool value)
{
    showRoot_ = value;
    if (HasPeer())
        PeerAs<QTreeWidget>()->setRootIsDecorated(showRoot_);
}

void TTreeView::SetHideSelection(bool value)
{
    hideSelection_ = value;
    if (!HasPeer())
        return;
    auto* tree = PeerAs<QTreeWidget>();
    QPalette palette = tree->palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight,
                     palette.color(hideSelection_ ? QPalette::Inactive : QPalette::Active,
                                   hideSelection_ ? QPalette::Base : QPalette::Highlight));
    tree->setPalette(palette);
}

void TTreeView::SetImages(TImageList* value)
{
    images_ = value;
    if (value)
        value->FreeNotification(this);
    // The pictures are put into the view's items when these are built, so a new list needs new
    // items.
    Rebuild();
}

void TTreeView::Notification(TComponent* component, TOperation operation)
{
    TWinControl::Notification(component, operation);
    if (operation == opRemove && component == images_)
        images_ = nullptr;
}

void TTreeView::FullExpand()
{
    for (TTreeNode* node : items_->roots_)
        node->Expand(true);
}

void TTreeView::FullCollapse()
{
    for (TTreeNode* node : items_->roots_)
        node->Collapse(true);
}

QWidget* TTreeView::CreatePeer(QWidget* parentWidget)
{
    auto* tree = new QTreeWidget(parentWidget);
    tree->viewport()->installEventFilter(this);
    tree->setHeaderHidden(true);
    tree->setColumnCount(1);
    QObject::connect(tree, &QTreeWidget::currentItemChanged, this, [this] { PeerSelectionChanged(); });
    QObject::connect(tree, &QTreeWidget::itemExpanded, this, [](QTreeWidgetItem* item) {
        if (TTreeNode* node = NodeOf(item))
            node->expanded_ = true;
    });
    QObject::connect(tree, &QTreeWidget::itemCollapsed, this, [](QTreeWidgetItem* item) {
        if (TTreeNode* node = NodeOf(item))
            node->expanded_ = false;
    });
    QObject::connect(tree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) {
        // Qt also raises this signal when NodeChanged sets a text or picture; only an edit made in
        // the view should reach the node.
        if (UpdatingPeer())
            return;
        if (TTreeNode* node = NodeOf(item))
            node->text_ = FromQString(item->text(0));
    });
    return tree;
}

bool TTreeView::eventFilter(QObject* watched, QEvent* event)
{
    if (!HasPeer() || watched == Peer())
        return TWinControl::eventFilter(watched, event);
    // The viewport gets the mouse; the tree reports it in its own coordinates.
    const std::unique_ptr<QMouseEvent> mapped = ViewportMouseInPeer(*Peer(), *watched, *event);
    // Here the peer is the tree widget itself, so the position moves from its viewport to the
    // widget.
    return mapped && TWinControl::eventFilter(Peer(), mapped.get());
}

void TTreeView::ColorChanged()
{
    TWinControl::ColorChanged();
    if (HasPeer()) {
        PeerUpdate update(*this);
        ApplyBaseColor(*Peer(), Color());
    }
}

void TTreeView::PeerCreated()
{
    TWinControl::PeerCreated();
    ColorChanged();
    // The setters are called with their own stored values, because they reach the widget only once
    // it exists. Rebuild then fills it with the nodes.
    SetReadOnly(readOnly_);
    SetShowRoot(showRoot_);
    SetHideSelection(hideSelection_);
    Rebuild();
}

void TTreeView::Rebuild()
{
    if (!HasPeer())
        return;
    // Clearing the widget changes its current item; with the signal ignored, selected_ survives
    // and is set again at the end.
    PeerUpdate update(*this);
    auto* tree = PeerAs<QTreeWidget>();
    tree->clear();
    for (size_t i = 0; i < items_->roots_.size(); ++i)
        BuildPeerItems(items_->roots_[i], nullptr, static_cast<int>(i));
    if (selected_)
        tree->setCurrentItem(static_cast<QTreeWidgetItem*>(selected_->peerItem_));
}

// Makes the view's item for a node and, recursively, for its children. A null parentItem means the
// top level.
void TTreeView::BuildPeerItems(TTreeNode* node, void* parentItem, int index)
{
    auto* tree = PeerAs<QTreeWidget>();
    auto* item = new QTreeWidgetItem();
    item->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(node)));
    item->setText(0, ToQString(node->text_));
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    const QPixmap pixmap = PixmapOf(images_, node->imageIndex_);
    if (!pixmap.isNull())
        item->setIcon(0, QIcon(pixmap));
    if (parentItem)
        static_cast<QTreeWidgetItem*>(parentItem)->insertChild(index, item);
    else
        tree->insertTopLevelItem(index, item);
    // Set before the children are built and kept for later changes; the view owns the item.
    node->peerItem_ = item;
    for (size_t i = 0; i < node->children_.size(); ++i)
        BuildPeerItems(node->children_[i], item, static_cast<int>(i));
    // Comes last, because expanding has an effect only on an item that is already in a tree
    // widget.
    item->setExpanded(node->expanded_);
}

void TTreeView::NodeAdded(TTreeNode* node)
{
    // Without a peer nothing is lost: Rebuild makes the items from the nodes when it is created.
    if (!HasPeer())
        return;
    PeerUpdate update(*this);
    BuildPeerItems(node, node->parent_ ? node->parent_->peerItem_ : nullptr, node->Index());
}

void TTreeView::NodeRemoving(TTreeNode* node)
{
    // The selection is cleared when the node itself or one of its ancestors goes, that is, when
    // the selected node is about to be freed. This also fires OnChange with a null node.
    if (selected_ && (selected_ == node || [&] {
            for (TTreeNode* p = selected_->parent_; p; p = p->parent_)
                if (p == node)
                    return true;
            return false;
        }()))
        SetSelected(nullptr);
    if (HasPeer() && node->peerItem_) {
        PeerUpdate update(*this);
        // Deleting the item takes its child items along and may move the view's current item,
        // which must not count as the user's choice.
        delete static_cast<QTreeWidgetItem*>(node->peerItem_);
    }
}

void TTreeView::NodeChanged(TTreeNode* node)
{
    if (!HasPeer() || !node->peerItem_)
        return;
    PeerUpdate update(*this);
    auto* item = static_cast<QTreeWidgetItem*>(node->peerItem_);
    item->setText(0, ToQString(node->text_));
    const QPixmap pixmap = PixmapOf(images_, node->imageIndex_);
    // An empty icon is set as well, so a picture the node no longer has disappears.
    item->setIcon(0, pixmap.isNull() ? QIcon() : QIcon(pixmap));
    item->setExpanded(node->expanded_);
}

void TTreeView::PeerSelectionChanged()
{
    if (UpdatingPeer())
        return;
    TTreeNode* node = NodeOf(PeerAs<QTreeWidget>()->currentItem());
    if (node == selected_)
        return;
    // Set directly and not through SetSelected, because the view already has this item as its
    // current one.
    selected_ = node;
    Change(node);
}

} // namespace kv
