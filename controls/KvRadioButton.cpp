/*
 * Keeps the checked state in the control and treats the Qt window as a display of it. A window
 * click goes through WindowClicked to SetChecked, which stores the state, updates the window,
 * unchecks the siblings and then fires the click. Caption painting follows the window's own
 * painting, using a canvas that is bound to the painter for that time. State set before the window
 * exists is applied once it is created.
 */
#include "controls/KvRadioButton.h"

#include "platform/ui/Graphics.h"
#include "platform/ui/QtPeer.h"

#include <QtCore/QEvent>
#include <QtGui/QKeySequence>
#include <QtGui/QPainter>
#include <QtGui/QShortcut>
#include <QtWidgets/QRadioButton>

namespace kv {

namespace {

const bool registered = [] {
    RegisterClass<TKvRadioButton>();
    return true;
}();

bool Loading(const TComponent& component)
{
    return component.ComponentState().testFlag(csLoading);
}

} // namespace

int RadioCaptionOffset(int fontSize)
{
    struct Step {
        int UpTo;
        int Offset;
    };
    // The first row whose limit is not exceeded wins, so the limits must stay in ascending order.
    // Size 16 passes over 8 and 15, stops at 17 and gives 20.
    static constexpr Step steps[] = {{8, 17},  {15, 19}, {17, 20}, {23, 21}, {29, 23},
                                     {35, 25}, {41, 27}, {43, 29}, {60, 31}, {80, 39}};
    if (fontSize < 1)
        return 44;
    for (const Step& step : steps)
        if (fontSize <= step.UpTo)
            return step.Offset;
    return 44;
}

/// The radio button window: not automatic (the model decides the check mark), its caption
/// painted over by the control after the window's own painting.
class RadioPeer : public QRadioButton {
public:
    RadioPeer(QWidget* parent, TKvRadioButton& control) : QRadioButton(parent), control_(control)
    {
        setAutoExclusive(false);
    }

protected:
    // Empty so that a click leaves Qt's check mark alone; the clicked signal still comes, and
    // SetChecked then sets the mark.
    void nextCheckState() override {}
    // The whole window answers clicks, the caption painted by the control included.
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
    void paintEvent(QPaintEvent* event) override
    {
        // The order is essential: the window's own painting would otherwise cover the caption.
        QRadioButton::paintEvent(event);
        QPainter painter(this);
        TCanvasPaintScope scope(control_.Canvas(), painter);
        control_.PaintCaption();
    }

private:
    TKvRadioButton& control_;
};

TKvRadioButton::TKvRadioButton(TComponent* AOwner)
    : TWinControl(AOwner), canvas_(std::make_unique<TCanvas>())
{
    // SetChecked fires the click itself, so the inherited click style is switched off.
    SetControlStyle(ControlStyle() & ~TControlStyle(csClickEvents));
    SetBounds(0, 0, 113, 17);
}

TKvRadioButton::~TKvRadioButton() = default;

void TKvRadioButton::SetChecked(bool value)
{
    if (value == checked_)
        return;
    // Stored before anything else runs, so that a handler reading Checked sees the new value and a
    // nested call with the same value returns at once.
    checked_ = value;
    SetTabStop(value);
    ApplyToPeer();
    if (!value)
        return;
    // Unchecking a sibling returns above before this loop, so the calls do not recurse further.
    // The cast also accepts derived buttons.
    if (TWinControl* parent = Parent())
        for (int i = 0; i < parent->ControlCount(); ++i)
            if (auto* sibling = qobject_cast<TKvRadioButton*>(parent->Controls(i)); sibling && sibling != this)
                sibling->SetChecked(false);
    // Last, so that handlers find the siblings already unchecked.
    if (!clicksDisabled_ && !Loading(*this))
        Click();
}

void TKvRadioButton::SetAlignment(TAlignment value)
{
    if (value == alignment_)
        return;
    alignment_ = value;
    ApplyToPeer();
}

void TKvRadioButton::WindowClicked()
{
    SetChecked(true);
}

QWidget* TKvRadioButton::CreatePeer(QWidget* parentWidget)
{
    auto* button = new RadioPeer(parentWidget, *this);
    connect(button, &QRadioButton::clicked, this, [this] {
        if (!UpdatingPeer())
            WindowClicked();
    });
    // A child of the window, so it is destroyed with it and the guarded pointer becomes null.
    accelerator_ = new QShortcut(button);
    connect(accelerator_, &QShortcut::activated, this, [this] { AcceleratorPressed(); });
    return button;
}

void TKvRadioButton::PeerCreated()
{
    TWinControl::PeerCreated();
    ApplyToPeer();
    UpdateAccelerator();
}

bool TKvRadioButton::PeerEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange)
        Invalidate();
    return TWinControl::PeerEvent(event);
}

void TKvRadioButton::TextChanged()
{
    TWinControl::TextChanged();
    UpdateAccelerator();
    Invalidate();
}

void TKvRadioButton::EnabledChanged()
{
    TWinControl::EnabledChanged();
    Invalidate();
}

void TKvRadioButton::ApplyToPeer()
{
    if (!HasPeer())
        return;
    // Marks the window as being updated by the control; the clicked handler tests this to tell
    // such changes from the user's clicks.
    PeerUpdate update(*this);
    auto* button = PeerAs<QRadioButton>();
    button->setChecked(checked_);
    button->setLayoutDirection(alignment_ == taLeftJustify ? Qt::RightToLeft : Qt::LeftToRight);
}

void TKvRadioButton::UpdateAccelerator()
{
    // A caption "&Yes" gives Alt+Y; one without a mnemonic gives an empty sequence, which removes
    // the former shortcut.
    if (accelerator_)
        accelerator_->setKey(QKeySequence::mnemonic(ToQString(GetText())));
}

void TKvRadioButton::AcceleratorPressed()
{
    if (CanFocus())
        SetFocus();
}

void TKvRadioButton::PaintCaption()
{
    TCanvas& canvas = Canvas();
    canvas.Font().Assign(Font());
    const int offset = RadioCaptionOffset(Font()->Size());
    const int width = ClientWidth();
    const int height = ClientHeight();
    // Left-justified buttons have their circle at the right: the same rule, mirrored.
    const bool mirrored = alignment_ == taLeftJustify;
    // The cover reaches 4 pixels beyond the text area to hide the edges of the window's own
    // caption. With a client area of 113 x 17 and offset 17 it runs from 13 to 117 and the text
    // from 17 to 113; mirrored, the cover runs from -4 to 100 and the text from 0 to 96.
    TRect cover = mirrored ? TRect{-4, -4, width - offset + 4, height + 4}
                           : TRect{offset - 4, -4, width + 4, height + 4};
    canvas.Brush().Color = Color();
    canvas.Brush().Style = bsSolid;
    canvas.FillRect(cover);
    TRect text = mirrored ? TRect{0, 0, width - offset, height} : TRect{offset, 0, width, height};
    // The background is already filled, so the text is drawn without one.
    canvas.Brush().Style = bsClear;
    canvas.DrawText(GetText(), text, DT_SINGLELINE | DT_VCENTER | (mirrored ? DT_RIGHT : DT_LEFT));
}

} // namespace kv
