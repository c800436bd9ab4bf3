/*
 * The number has no store of its own: reading parses the edit's text, and writing puts the limited
 * value back as decimal text. Buttons and arrow keys step through SetValue and so keep to the
 * limits, while typed text passes a character filter and meets the limits in DoExit. The buttons
 * are child widgets of the line edit peer, so each new peer gets its own pair, which PlaceButtons
 * finds again by object name.
 */
#include "platform/ui/Spin.h"

#include "platform/os/FormatSettings.h"
#include "platform/ui/QtPeer.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolButton>

#include <algorithm>
#include <charconv>
#include <limits>
#include <optional>

namespace kv {

namespace {

const bool registered = [] {
    RegisterClass<TSpinEdit>();
    return true;
}();

constexpr int kButtonWidth = 15;

// value moved by step, held inside the int range (stepping past it would wrap round).
int SteppedBy(int value, long long step)
{
    // Widened before adding: 2147483647 plus 1 is 2147483648 here and is clamped back to
    // 2147483647.
    const long long stepped = static_cast<long long>(value) + step;
    return static_cast<int>(std::clamp<long long>(stepped, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Accepts spaces around the number and a leading plus, which from_chars would refuse. " +12 "
// gives 12; "1.5", an empty text or a number too large for int gives nothing.
std::optional<int> ParseInt(const std::string& text)
{
    const auto first = text.find_first_not_of(' ');
    const auto last = text.find_last_not_of(' ');
    if (first == std::string::npos)
        return std::nullopt;
    const char* begin = text.data() + first;
    const char* end = text.data() + last + 1;
    if (*begin == '+')
        ++begin;
    int value = 0;
    const auto [ptr, ec] = std::from_chars(begin, end, value);
    if (ec != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

} // namespace

TSpinEdit::TSpinEdit(TComponent* AOwner) : TCustomEdit(AOwner)
{
    SetBounds(0, 0, 121, 22);
    TCustomEdit::SetText("0");
}

void TSpinEdit::SetMinValue(int value) { minValue_ = value; }
void TSpinEdit::SetMaxValue(int value) { maxValue_ = value; }

int TSpinEdit::CheckValue(int value) const
{
    // Ordering the two limits keeps std::clamp defined while they are set one by one: MinValue 5
    // with MaxValue still 0 means 0 to 5.
    if (maxValue_ != minValue_)
        return std::clamp(value, std::min(minValue_, maxValue_), std::max(minValue_, maxValue_));
    return value;
}

int TSpinEdit::Value() const { return ParseInt(GetText()).value_or(minValue_); }

void TSpinEdit::SetValue(int value) { TCustomEdit::SetText(std::to_string(CheckValue(value))); }

void TSpinEdit::StepUp()
{
    if (!ReadOnly())
        SetValue(SteppedBy(Value(), increment_));
}

void TSpinEdit::StepDown()
{
    // Widened before the sign changes, because negating the smallest int would overflow.
    if (!ReadOnly())
        SetValue(SteppedBy(Value(), -static_cast<long long>(increment_)));
}

void TSpinEdit::SetEditorEnabled(bool value)
{
    editorEnabled_ = value;
    if (HasPeer()) {
        PeerUpdate update(*this);
        PeerAs<QLineEdit>()->setReadOnly(ReadOnly() || !editorEnabled_);
    }
}

void TSpinEdit::DoExit()
{
    // With limits 1 to 10, "25" becomes "10", while "007" is in range and stays as typed.
    if (CheckValue(Value()) != Value())
        SetValue(Value());
    TCustomEdit::DoExit();
}

void TSpinEdit::KeyDown(uint16_t& key, TShiftState shift)
{
    TCustomEdit::KeyDown(key, shift);
    if (key == VK_UP) {
        StepUp();
        key = 0;
    } else if (key == VK_DOWN) {
        StepDown();
        key = 0;
    }
}

void TSpinEdit::KeyPress(char& key)
{
    // The cast keeps bytes of 128 and above from counting as control characters where char is
    // signed.
    const auto isControl = static_cast<unsigned char>(key) < 32;
    bool valid = (key >= '0' && key <= '9') || key == '+' || key == '-' || key == FormatSettings().DecimalSeparator
                 || (isControl && key != '\r');
    // Backspace edits the text, so it is refused with the digits; other control characters still
    // pass.
    if (valid && !editorEnabled_ && (!isControl || key == '\b'))
        valid = false;
    if (!valid) {
        key = 0;
        QApplication::beep();
        return;
    }
    TCustomEdit::KeyPress(key);
}

QWidget* TSpinEdit::CreatePeer(QWidget* parentWidget)
{
    QWidget* peer = TCustomEdit::CreatePeer(parentWidget);
    auto* up = new QToolButton(peer);
    auto* down = new QToolButton(peer);
    up->setObjectName("up");
    down->setObjectName("down");
    up->setArrowType(Qt::UpArrow);
    down->setArrowType(Qt::DownArrow);
    for (QToolButton* button : {up, down}) {
        // Without focus of their own, the buttons leave it in the edit, so clicking them does not
        // count as leaving it.
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoRepeat(true);
        button->setCursor(Qt::ArrowCursor);
    }
    connect(up, &QToolButton::clicked, this, [this] { StepUp(); });
    connect(down, &QToolButton::clicked, this, [this] { StepDown(); });
    return peer;
}

void TSpinEdit::PeerCreated()
{
    TCustomEdit::PeerCreated();
    // The base class set read-only from ReadOnly alone; this adds EditorEnabled.
    SetEditorEnabled(editorEnabled_);
    PlaceButtons();
}

void TSpinEdit::BoundsChanged()
{
    TCustomEdit::BoundsChanged();
    PlaceButtons();
}

void TSpinEdit::PlaceButtons()
{
    if (!HasPeer())
        return;
    auto* edit = PeerAs<QLineEdit>();
    auto* up = edit->findChild<QToolButton*>("up");
    auto* down = edit->findChild<QToolButton*>("down");
    if (!up || !down)
        return;
    // At 121 x 22, half is 11: both buttons sit at x 104 and are 10 high, at y 1 and y 11.
    const int half = Height() / 2;
    up->setGeometry(Width() - kButtonWidth - 2, 1, kButtonWidth, half - 1);
    down->setGeometry(Width() - kButtonWidth - 2, half, kButtonWidth, Height() - half - 1);
    edit->setTextMargins(0, 0, kButtonWidth + 2, 0);
}

} // namespace kv
