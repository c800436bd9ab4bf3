/*
 * Builds message dialogs as ordinary forms and runs them modally. CreateMessageDialog measures the
 * text, adds the icon, label and buttons as children owned by the form, and sizes the form last
 * from what was measured. MessageDlg and ShowMessage hand that form to ShowModalAndFree, which
 * returns the answer and disposes of it. The icon control keeps its message type itself and copies
 * it to its Qt label whenever one exists, so the type may be set before or after the peer is made.
 */
#include "platform/ui/Dialogs.h"

#include "platform/ui/QtPeer.h"

#include <QtCore/QPointer>
#include <QtCore/QScopeGuard>
#include <QtGui/QFontMetrics>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStyle>

#include <algorithm>

namespace kv {

namespace {

// One row per button: the flag that asks for it, the component name callers find it by, the
// caption with its accelerator, and the modal result. Row order is the left-to-right order on the
// form.
struct ButtonInfo {
    TMsgDlgBtn Button;
    const char* Name;
    const char* Caption;
    int Result;
};

// In the order the platform lays them out.
constexpr ButtonInfo kButtons[] = {
    {mbYes, "Yes", "&Yes", mrYes},
    {mbNo, "No", "&No", mrNo},
    {mbOK, "OK", "OK", mrOk},
    {mbCancel, "Cancel", "Cancel", mrCancel},
    {mbAbort, "Abort", "&Abort", mrAbort},
    {mbRetry, "Retry", "&Retry", mrRetry},
    {mbIgnore, "Ignore", "&Ignore", mrIgnore},
    {mbAll, "All", "&All", mrAll},
    {mbNoToAll, "NoToAll", "N&o to All", mrNoToAll},
    {mbYesToAll, "YesToAll", "Yes to &All", mrYesToAll},
    {mbHelp, "Help", "&Help", mrNone},
};

// Null for mtCustom tells the caller to fall back to the application's title.
const char* captionOf(TMsgDlgType type)
{
    switch (type) {
    case mtWarning: return "Warning";
    case mtError: return "Error";
    case mtInformation: return "Information";
    case mtConfirmation: return "Confirm";
    default: return nullptr;
    }
}

// Layout measures shared by the text, icon and button rows. With an icon the text starts at 8 + 32
// + 10 = 50, without one at 8.
constexpr int kMargin = 8;
constexpr int kSpacing = 10;
constexpr int kButtonGap = 4;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;
constexpr int kIconSize = 32;

} // namespace

// ---- TMessageIcon ---------------------------------------------------------------------------

TMessageIcon::TMessageIcon(TComponent* AOwner) : TGraphicControl(AOwner) { SetBounds(0, 0, kIconSize, kIconSize); }

void TMessageIcon::SetDlgType(TMsgDlgType value)
{
    type_ = value;
    ApplyToPeer();
}

QWidget* TMessageIcon::CreatePeer(QWidget* parentWidget)
{
    auto* label = new QLabel(parentWidget);
    label->setFocusPolicy(Qt::NoFocus);
    return label;
}

void TMessageIcon::PeerCreated()
{
    // A type set before the peer existed was only stored, so it is applied here.
    TGraphicControl::PeerCreated();
    ApplyToPeer();
}

void TMessageIcon::ApplyToPeer()
{
    if (!HasPeer())
        return;
    QStyle::StandardPixmap pixmap = QStyle::SP_MessageBoxInformation;
    switch (type_) {
    case mtWarning: pixmap = QStyle::SP_MessageBoxWarning; break;
    case mtError: pixmap = QStyle::SP_MessageBoxCritical; break;
    case mtConfirmation: pixmap = QStyle::SP_MessageBoxQuestion; break;
    case mtInformation: break;
    // Returns early, or the information picture preset above would be shown for a custom message.
    case mtCustom: PeerAs<QLabel>()->clear(); return;
    }
    PeerAs<QLabel>()->setPixmap(QApplication::style()->standardIcon(pixmap).pixmap(kIconSize, kIconSize));
}

// ---- message dialogs ------------------------------------------------------------------------

TMessageForm::TMessageForm(TComponent* AOwner) : TForm(AOwner) {}

TForm* CreateMessageDialog(const std::string& msg, TMsgDlgType type, TMsgDlgButtons buttons)
{
    // No owner is given, so nothing else frees the form: the caller must. The controls below name
    // the form as their owner.
    auto* form = Create<TMessageForm>(nullptr);
    form->SetBorderStyle(bsDialog);
    form->SetBorderIcons(biSystemMenu);
    form->SetPosition(poScreenCenter);
    form->SetKeyPreview(true);
    // The font has to be set before the text is measured, because the metrics below are taken from
    // it.
    form->Font()->SetName(Application->FontFamily());
    form->Font()->SetHeight(-12);
    const char* caption = captionOf(type);
    form->SetCaption(caption ? caption : Application->Title());

    int textLeft = kMargin;
    if (type != mtCustom) {
        auto* icon = new TMessageIcon(form);
        icon->SetName("Image");
        icon->SetParent(form);
        icon->SetDlgType(type);
        icon->SetBounds(kMargin, kMargin, kIconSize, kIconSize);
        textLeft += kIconSize + kSpacing;
    }

    // The text wraps at half the screen's width, as the platform's dialogs do.
    const QFontMetrics metrics(ToQFont(*form->Font()));
    // Half of a 1920 pixel screen gives 960; a very narrow screen still leaves 200 for the text.
    const int maxTextWidth = std::max(200, Screen->Width() / 2);
    // The height of 100000 is only room to wrap in; the returned rectangle has the size the text
    // really needs.
    const QRect textRect = metrics.boundingRect(QRect(0, 0, maxTextWidth, 100000),
                                                Qt::TextWordWrap | Qt::TextExpandTabs, ToQString(msg));
    auto* label = new TLabel(form);
    label->SetName("Message");
    label->SetParent(form);
    label->SetWordWrap(true);
    // An "&" in the message is shown as it is instead of underlining the next letter.
    label->SetShowAccelChar(false);
    label->SetAutoSize(false);
    label->SetCaption(msg);
    // The 2 extra pixels of width are counted again in clientWidth below, so the two must change
    // together.
    label->SetBounds(textLeft, kMargin, textRect.width() + 2, textRect.height());
    form->message_ = label;

    std::vector<TButton*> made;
    // If none of the three is among the buttons, as with No and Cancel, no button becomes the
    // default. A dialog with OK alone makes it both the default and the cancel button.
    TMsgDlgBtn defaultButton = buttons.testFlag(mbOK) ? mbOK : buttons.testFlag(mbYes) ? mbYes : mbRetry;
    TMsgDlgBtn cancelButton = buttons.testFlag(mbCancel) ? mbCancel : buttons.testFlag(mbNo) ? mbNo : mbOK;
    for (const ButtonInfo& info : kButtons) {
        if (!buttons.testFlag(info.Button))
            continue;
        auto* button = new TButton(form);
        button->SetName(info.Name);
        button->SetParent(form);
        button->SetText(info.Caption);
        button->SetModalResult(info.Result);
        button->SetDefault(info.Button == defaultButton);
        button->SetCancel(info.Button == cancelButton);
        made.push_back(button);
    }

    // Three buttons take 3 * 75 + 2 * 4 = 233. The max keeps the gap count from going negative
    // when there are no buttons.
    const int buttonsWidth = static_cast<int>(made.size()) * kButtonWidth
                             + std::max(0, static_cast<int>(made.size()) - 1) * kButtonGap;
    // The button row starts below the taller of icon and text. With an icon and a text 15 high
    // this is 8 + 32 = 40, which puts the buttons at 50 and makes the client height 83.
    const int contentBottom = kMargin + std::max(type != mtCustom ? kIconSize : 0, textRect.height());
    // The wider of the text row and the button row decides, and the buttons are then centred in
    // that width.
    const int clientWidth = std::max(textLeft + textRect.width() + 2 + kMargin, buttonsWidth + 2 * kMargin);
    int left = (clientWidth - buttonsWidth) / 2;
    for (TButton* button : made) {
        button->SetBounds(left, contentBottom + kSpacing, kButtonWidth, kButtonHeight);
        left += kButtonWidth + kButtonGap;
    }
    form->SetClientWidth(clientWidth);
    form->SetClientHeight(contentBottom + kSpacing + kButtonHeight + kMargin);
    for (TButton* button : made)
        if (button->Default())
            form->SetActiveControl(button);
    return form;
}

int ShowModalAndFree(TForm* form)
{
    // The pointer turns null if the form is destroyed while it is shown, which keeps the guard
    // from freeing it twice. The guard runs after the result has been taken, and also when
    // ShowModal throws.
    const QPointer<TForm> alive(form);
    const auto freeAfterwards = qScopeGuard([&alive] {
        if (alive)
            alive->Free();
    });
    return form->ShowModal();
}

int MessageDlg(const std::string& msg, TMsgDlgType type, TMsgDlgButtons buttons)
{
    return ShowModalAndFree(CreateMessageDialog(msg, type, buttons));
}

void ShowMessage(const std::string& msg)
{
    ShowModalAndFree(CreateMessageDialog(msg, mtCustom, mbOK));
}

} // namespace kv
