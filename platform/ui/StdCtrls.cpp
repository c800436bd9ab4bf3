/*
 * Implements the standard controls as model objects that hold the state, with a Qt widget, the
 * peer, showing it for all but the group box, which paints itself. State set before a peer exists
 * is kept and pushed by PeerCreated. Changes made in code reach the peer inside a PeerUpdate
 * scope, and the handlers for peer changes do nothing while UpdatingPeer is true, so a push does
 * not come back as user input. User actions travel the other way, from a Qt signal into the model
 * and then to events. Combo and list boxes hold their items in TItemStrings, whose change records
 * decide between editing the peer in place and refilling it.
 */
#include "platform/ui/StdCtrls.h"

#include "platform/ui/Forms.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/QtPeer.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QStyleOptionComboBox>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QStylePainter>
#include <QtGui/QTextBlock>

#include <algorithm>

namespace kv {

namespace {

// The initialiser runs as the program starts, so the classes are registered without a call from
// elsewhere.
const bool registered = [] {
    RegisterClass<TLabel>();
    RegisterClass<TEdit>();
    RegisterClass<TMemo>();
    RegisterClass<TComboBox>();
    RegisterClass<TListBox>();
    RegisterClass<TCheckBox>();
    RegisterClass<TRadioButton>();
    RegisterClass<TButton>();
    RegisterClass<TGroupBox>();
    return true;
}();

// While a component is loading, its properties arrive one by one; callers use this to hold back
// events and work that needs the complete state.
bool loading(const TComponent& component) { return component.ComponentState().testFlag(csLoading); }

Qt::Alignment horizontalAlignment(TAlignment alignment)
{
    switch (alignment) {
    case taRightJustify: return Qt::AlignRight;
    case taCenter: return Qt::AlignHCenter;
    default: return Qt::AlignLeft;
    }
}

// Line breaks of a memo's text are CR LF whatever the caller used.
std::string withCrLf(const std::string& text)
{
    // "a\nb\rc" becomes "a\r\nb\r\nc". Text that already has CR LF comes out unchanged, so
    // applying this twice does no harm.
    std::string result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r') {
            result += "\r\n";
            // Skips the LF of a CR LF pair, which would otherwise count as a second break.
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else if (c == '\n') {
            result += "\r\n";
        } else {
            result += c;
        }
    }
    return result;
}

// Turns CR LF into the single LF that QPlainTextEdit works with. A CR standing alone is removed
// too, so "a\rb" becomes "ab".
std::string withoutCr(const std::string& text)
{
    std::string result = text;
    result.erase(std::remove(result.begin(), result.end(), '\r'), result.end());
    return result;
}

// The item texts as the combo and list box peers take them.
QStringList itemTexts(const TStrings& items)
{
    QStringList texts;
    texts.reserve(items.Count());
    for (int i = 0; i < items.Count(); ++i)
        texts.push_back(ToQString(items.Get(i)));
    return texts;
}

// An owner-drawn item without a draw handler: the background, then the item's text.
void drawItemText(TCanvas& canvas, const TStrings& items, int index, const TRect& rect)
{
    // The brush and font are those PrepareCanvas has just set. The index is checked because a
    // combo box with no selection draws its edit part with index -1.
    canvas.FillRect(rect);
    if (index >= 0 && index < items.Count())
        canvas.TextOut(rect.Left + 2, rect.Top, items.Get(index));
}

// Owner-drawn items of combo and list boxes: the control draws each on its canvas.
class OwnerDrawDelegate : public QStyledItemDelegate {
public:
    // The delegate keeps references to the control and its canvas, so both must outlive it.
    // Drawing and measuring come in as callbacks, which lets combo and list boxes share the class.
    OwnerDrawDelegate(QObject* parent, TControl& control, TCanvas& canvas,
                      std::function<void(int, const TRect&, TOwnerDrawState)> draw, std::function<int(int)> measure)
        : QStyledItemDelegate(parent), control_(control), canvas_(canvas), draw_(std::move(draw)),
          measure_(std::move(measure))
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        TOwnerDrawState state;
        if (option.state & QStyle::State_Selected)
            state |= odSelected;
        if (!(option.state & QStyle::State_Enabled))
            state |= odDisabled;
        if (option.state & QStyle::State_HasFocus)
            state |= odFocused;
        // A draw handler may change the painter's pen, font or clipping; saving and restoring
        // keeps that away from the next item.
        painter->save();
        {
            // The inner block ends this scope before the painter is restored, so the canvas is
            // tied to the painter only while the item is drawn.
            TCanvasPaintScope scope(canvas_, *painter);
            PrepareCanvas(canvas_, control_, state);
            draw_(index.row(), FromQRect(option.rect), state);
        }
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Only the height is the control's to decide; the width is passed back as the view offered
        // it.
        return QSize(option.rect.width(), measure_(index.row()));
    }

    // The platform prepares the canvas in the selection colours for a selected item.
    static void PrepareCanvas(TCanvas& canvas, TControl& control, TOwnerDrawState state)
    {
        // Font and brush are set afresh for each item, so colours a handler chose for the previous
        // one do not carry over.
        canvas.Font().Assign(control.Font());
        canvas.Brush().Style = bsSolid;
        if (state.testFlag(odSelected)) {
            canvas.Brush().Color = clHighlight;
            canvas.Font().SetColor(clHighlightText);
        } else {
            canvas.Brush().Color = control.Color();
        }
    }

private:
    TControl& control_;
    TCanvas& canvas_;
    std::function<void(int, const TRect&, TOwnerDrawState)> draw_;
    std::function<int(int)> measure_;
};

// An owner-drawn combo box draws its edit part through the control as well.
class ComboPeer : public QComboBox {
public:
    // The owner-drawn flag is fixed for the life of the widget, which is one reason a change of
    // style builds a new peer.
    ComboPeer(QWidget* parent, TCustomComboBox& combo, bool ownerDrawn)
        : QComboBox(parent), combo_(combo), ownerDrawn_(ownerDrawn)
    {
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        if (!ownerDrawn_) {
            QComboBox::paintEvent(event);
            return;
        }
        QStylePainter painter(this);
        QStyleOptionComboBox option;
        initStyleOption(&option);
        // The style draws the frame and the arrow; the content of the edit field is left to
        // DrawItem below.
        option.currentText.clear();
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        const QRect edit = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
        TOwnerDrawState state(odComboBoxEdit);
        // With the focus, the edit part counts as selected, so PrepareCanvas gives it the
        // highlight colours.
        if (hasFocus())
            state |= TOwnerDrawState(odSelected) | odFocused;
        if (!isEnabled())
            state |= odDisabled;
        TCanvasPaintScope scope(combo_.Canvas(), painter);
        OwnerDrawDelegate::PrepareCanvas(combo_.Canvas(), combo_, state);
        // The index is -1 when nothing is selected, so OnDrawItem handlers have to expect that
        // value as well as real items.
        combo_.DrawItem(currentIndex(), FromQRect(edit), state);
    }

private:
    TCustomComboBox& combo_;
    bool ownerDrawn_;
};

} // namespace

// Removes accelerator marks and turns a doubled mark into one ampersand: "&Save && Exit" gives
// "Save & Exit". A single mark at the very end is dropped.
std::string StripAccelChars(const std::string& caption)
{
    std::string result;
    for (size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&') {
            if (i + 1 < caption.size() && caption[i + 1] == '&')
                result += '&';
            else
                continue;
            ++i;
        } else {
            result += caption[i];
        }
    }
    return result;
}

// ---- TLabel ---------------------------------------------------------------------------------

TLabel::TLabel(TComponent* AOwner) : TGraphicControl(AOwner) { SetBounds(0, 0, 65, 17); }

void TLabel::SetAutoSize(bool value)
{
    autoSize_ = value;
    AdjustBounds();
}

// The label does not own the control. It asks for a free notification so that Notification can
// clear the pointer when the control goes away, and gives up the one for the previous control.
void TLabel::SetFocusControl(TWinControl* value)
{
    if (value == focusControl_)
        return;
    if (focusControl_)
        RemoveFreeNotification(focusControl_);
    focusControl_ = value;
    if (focusControl_)
        FreeNotification(focusControl_);
    ApplyToPeer();
}

void TLabel::SetTransparent(bool value)
{
    transparent_ = value;
    ApplyToPeer();
}

void TLabel::SetAlignment(TAlignment value)
{
    alignment_ = value;
    ApplyToPeer();
}

void TLabel::SetLayout(TTextLayout value)
{
    layout_ = value;
    ApplyToPeer();
}

void TLabel::SetWordWrap(bool value)
{
    wordWrap_ = value;
    ApplyToPeer();
    AdjustBounds();
}

void TLabel::SetShowAccelChar(bool value)
{
    showAccelChar_ = value;
    ApplyToPeer();
    AdjustBounds();
}

QWidget* TLabel::CreatePeer(QWidget* parentWidget)
{
    auto* label = new QLabel(parentWidget);
    label->setFocusPolicy(Qt::NoFocus);
    return label;
}

void TLabel::PeerCreated()
{
    TGraphicControl::PeerCreated();
    ApplyToPeer();
}

// Writes the label's whole state each time, so each setter can call it without knowing what the
// others changed. With no peer it does nothing, and PeerCreated calls it again.
void TLabel::ApplyToPeer()
{
    if (!HasPeer())
        return;
    PeerUpdate update(*this);
    auto* label = PeerAs<QLabel>();
    // The accelerator works through the buddy; without one the marks are only shown away.
    QWidget* buddy = nullptr;
    // The control's peer is asked for only once its parent has one. Until then the label has no
    // buddy, and a later call tries again.
    if (focusControl_ && focusControl_->Parent() && focusControl_->Parent()->HasPeer())
        buddy = focusControl_->Peer();
    QString text = ToQString(Caption());
    if (!showAccelChar_)
        text.replace('&', QStringLiteral("&&"));
    if (!buddy && showAccelChar_)
        text = ToQString(StripAccelChars(Caption()));
    label->setText(text);
    label->setBuddy(buddy);
    Qt::Alignment vertical = Qt::AlignTop;
    if (layout_ == tlCenter)
        vertical = Qt::AlignVCenter;
    else if (layout_ == tlBottom)
        vertical = Qt::AlignBottom;
    label->setAlignment(horizontalAlignment(alignment_) | vertical);
    label->setWordWrap(wordWrap_);
    label->setAutoFillBackground(!transparent_);
}

void TLabel::AdjustBounds()
{
    // Measuring is put off while loading, since caption, font and alignment may still be on their
    // way; Loaded calls this again.
    if (!autoSize_ || loading(*this))
        return;
    const QFontMetrics metrics(ToQFont(*Font()));
    const QString text = ToQString(showAccelChar_ ? StripAccelChars(Caption()) : Caption());
    int width = Width();
    int height = metrics.height();
    // Wrapped text keeps the label's width and only its height follows the text. The tall
    // rectangle leaves room for the lines, and the lower bound of 1 covers a label of zero width.
    if (wordWrap_)
        height = metrics.boundingRect(QRect(0, 0, std::max(1, width), 100000), Qt::TextWordWrap, text).height();
    else
        width = metrics.horizontalAdvance(text);
    int left = Left();
    // Keeps the aligned edge in place. A right-justified label at left 10 and width 65 whose text
    // needs 45 moves to left 30, so its right edge stays at 75; a centred one would move to 20.
    if (alignment_ == taRightJustify)
        left += Width() - width;
    else if (alignment_ == taCenter)
        left += (Width() - width) / 2;
    SetBounds(left, Top(), width, height);
}

void TLabel::TextChanged()
{
    TGraphicControl::TextChanged();
    ApplyToPeer();
    AdjustBounds();
}

void TLabel::FontChanged()
{
    TGraphicControl::FontChanged();
    AdjustBounds();
}

void TLabel::Notification(TComponent* component, TOperation operation)
{
    TGraphicControl::Notification(component, operation);
    if (operation == opRemove && component == focusControl_) {
        // Cleared before ApplyToPeer, which would otherwise ask the departing control for its
        // peer.
        focusControl_ = nullptr;
        ApplyToPeer();
    }
}

void TLabel::Loaded()
{
    TGraphicControl::Loaded();
    ApplyToPeer();
    // AdjustBounds returned early for each property set during loading, so the size is worked out
    // here from the final values.
    AdjustBounds();
}

// ---- TCustomEdit ----------------------------------------------------------------------------

TCustomEdit::TCustomEdit(TComponent* AOwner) : TWinControl(AOwner)
{
    SetBounds(0, 0, 121, 21);
    SetColor(clWindow);
    SetTabStop(true);
}

// Applies CharCase before the model stores the text; PeerTextEdited does the same for typed text.
void TCustomEdit::SetText(const std::string& value) { TWinControl::SetText(CasedText(value)); }

// Changes from code and from typing both end here, so this one place brings the peer up to date
// and calls Change.
void TCustomEdit::TextChanged()
{
    TWinControl::TextChanged();
    if (HasPeer()) {
        PeerUpdate update(*this);
        auto* edit = PeerAs<QLineEdit>();
        const QString text = ToQString(GetText());
        if (edit->text() != text) // the user's own edit is already there, caret and all
            edit->setText(text);
    }
    Change();
}

void TCustomEdit::SetReadOnly(bool value)
{
    readOnly_ = value;
    if (HasPeer()) {
        PeerUpdate update(*this);
        PeerAs<QLineEdit>()->setReadOnly(value);
    }
}

void TCustomEdit::SetMaxLength(int value)
{
    // Zero and negative values mean no limit in the model; the peer then gets 32767, the usual
    // maximum of a QLineEdit.
    maxLength_ = std::max(0, value);
    if (HasPeer()) {
        PeerUpdate update(*this);
        PeerAs<QLineEdit>()->setMaxLength(maxLength_ > 0 ? maxLength_ : 32767);
    }
}

void TCustomEdit::SetCharCase(TEditCharCase value)
{
    charCase_ = value;
    const std::string cased = CasedText(GetText());
    // Sets the text only if the new case alters it, so choosing a case that already fits does not
    // fire OnChange.
    if (cased != GetText())
        SetText(cased);
}

void TCustomEdit::SetPasswordChar(char value)
{
    passwordChar_ = value;
    if (HasPeer()) {
        PeerUpdate update(*this);
        PeerAs<QLineEdit>()->setEchoMode(value ? QLineEdit::Password : QLineEdit::Normal);
    }
}

// Qt reports a selection start of -1 when nothing is selected, so the caret position stands in for
// it.
int TCustomEdit::SelStart() { return PeerAs<QLineEdit>()->hasSelectedText() ? PeerAs<QLineEdit>()->selectionStart() : PeerAs<QLineEdit>()->cursorPosition(); }

// Moving the caret drops the selection, so a caller that wants a range sets SelStart first and
// SelLength after it.
void TCustomEdit::SetSelStart(int value)
{
    PeerUpdate update(*this);
    PeerAs<QLineEdit>()->setCursorPosition(value);
}

// Counts the UTF-16 units of the QString, not the bytes of the UTF-8 string that SelText returns.
// The two differ for text outside ASCII.
int TCustomEdit::SelLength() { return static_cast<int>(PeerAs<QLineEdit>()->selectedText().size()); }

void TCustomEdit::SetSelLength(int value)
{
    PeerUpdate update(*this);
    auto* edit = PeerAs<QLineEdit>();
    // An existing selection keeps its start and only its length changes. With the caret at 2 and
    // nothing selected, a length of 3 selects positions 2 to 4.
    const int start = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    edit->setSelection(start, value);
}

std::string TCustomEdit::SelText() { return FromQString(PeerAs<QLineEdit>()->selectedText()); }

void TCustomEdit::SelectAll()
{
    PeerUpdate update(*this);
    PeerAs<QLineEdit>()->selectAll();
}

void TCustomEdit::Change()
{
    // Text read in while loading is not a change by the user or the program, so it fires no event.
    if (!loading(*this))
        OnChange(this);
}

QWidget* TCustomEdit::CreatePeer(QWidget* parentWidget)
{
    auto* edit = new QLineEdit(parentWidget);
    // Qt sends textChanged for setText as well as for typing, so the guard is what tells the two
    // apart.
    connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!UpdatingPeer())
            PeerTextEdited(FromQString(text));
    });
    return edit;
}

void TCustomEdit::PeerCreated()
{
    TWinControl::PeerCreated();
    // Filling the new line edit changes its text; without this scope the signal would come back as
    // typed input.
    PeerUpdate update(*this);
    auto* edit = PeerAs<QLineEdit>();
    edit->setMaxLength(maxLength_ > 0 ? maxLength_ : 32767);
    edit->setText(ToQString(GetText()));
    edit->setReadOnly(readOnly_);
    edit->setEchoMode(passwordChar_ ? QLineEdit::Password : QLineEdit::Normal);
}

// Takes typed text into the model, correcting its case in the peer first. By the time TextChanged
// compares them, peer and model agree and the peer is not written again.
void TCustomEdit::PeerTextEdited(const std::string& text)
{
    const std::string cased = CasedText(text);
    if (cased != text) {
        PeerUpdate update(*this);
        auto* edit = PeerAs<QLineEdit>();
        // setText moves the caret to the end, so it is put back. Typing x between A and B in upper
        // case gives "AXB" with the caret still after the X.
        const int caret = edit->cursorPosition();
        edit->setText(ToQString(cased));
        edit->setCursorPosition(caret);
    }
    TWinControl::SetText(cased);
}

// The conversion goes through QString so that letters outside ASCII change case too, which a
// byte-by-byte conversion of UTF-8 would miss.
std::string TCustomEdit::CasedText(const std::string& text) const
{
    switch (charCase_) {
    case ecUpperCase: return FromQString(ToQString(text).toUpper());
    case ecLowerCase: return FromQString(ToQString(text).toLower());
    default: return text;
    }
}

// ---- TMemo ----------------------------------------------------------------------------------

std::vector<std::string> TMemoStrings::Lines() const
{
    // The lines have no store of their own and are split from the memo's text on each call.
    // "a\r\n\r\nb" gives three lines, the middle one empty; a break at the very end starts no
    // further line, and an empty text has no lines.
    std::vector<std::string> lines;
    const std::string text = updating_ ? pendingText_ : memo_.GetText();
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

void TMemoStrings::SetLines(const std::vector<std::string>& lines)
{
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            text += "\r\n";
        text += lines[i];
    }
    // During a batch the joined text goes to pendingText_, so the memo and its OnChange see one
    // change at the end instead of one for each line.
    if (updating_)
        pendingText_ = text;
    else
        memo_.SetText(text);
}

std::string TMemoStrings::Get(int index) const
{
    // Each read splits the whole text again, so a loop over many lines is cheaper over one copy of
    // them.
    const auto lines = Lines();
    if (index < 0 || index >= static_cast<int>(lines.size()))
        throw EStringListError("List index out of bounds (" + std::to_string(index) + ")");
    return lines[static_cast<size_t>(index)];
}

int TMemoStrings::GetCount() const { return static_cast<int>(Lines().size()); }

void TMemoStrings::Put(int index, const std::string& text)
{
    auto lines = Lines();
    if (index < 0 || index >= static_cast<int>(lines.size()))
        throw EStringListError("List index out of bounds (" + std::to_string(index) + ")");
    // A line break inside the new text survives as LF, and TMemo::SetText turns it into CR LF, so
    // "x\r\ny" put in one place then reads as two lines.
    lines[static_cast<size_t>(index)] = withoutCr(text);
    SetLines(lines);
}

void TMemoStrings::Insert(int index, const std::string& text)
{
    auto lines = Lines();
    // An index equal to the count is allowed here and appends; Put and Delete refuse it.
    if (index < 0 || index > static_cast<int>(lines.size()))
        throw EStringListError("List index out of bounds (" + std::to_string(index) + ")");
    lines.insert(lines.begin() + index, withoutCr(text));
    SetLines(lines);
}

void TMemoStrings::Delete(int index)
{
    auto lines = Lines();
    if (index < 0 || index >= static_cast<int>(lines.size()))
        throw EStringListError("List index out of bounds (" + std::to_string(index) + ")");
    lines.erase(lines.begin() + index);
    SetLines(lines);
}

void TMemoStrings::Clear() { SetLines({}); }

void TMemoStrings::SetUpdateState(bool updating)
{
    if (updating) {
        // The batch starts from the current text; until it ends, Lines and SetLines work on this
        // copy and leave the memo alone.
        pendingText_ = memo_.GetText();
        updating_ = true;
        return;
    }
    // Cleared before the text is set, because SetText can fire OnChange and a handler reading the
    // lines must get the memo's text, not the pending copy.
    updating_ = false;
    memo_.SetText(pendingText_);
}

TMemo::TMemo(TComponent* AOwner) : TWinControl(AOwner), lines_(std::make_unique<TMemoStrings>(*this))
{
    SetBounds(0, 0, 185, 89);
    SetColor(clWindow);
    SetTabStop(true);
}

TMemo::~TMemo() = default;

// Normalising here is what lets TMemoStrings::Lines split on CR LF alone.
void TMemo::SetText(const std::string& value) { TWinControl::SetText(withCrLf(value)); }

void TMemo::TextChanged()
{
    TWinControl::TextChanged();
    // This pushes the text as well as the options, but writes the text only where it differs, so
    // typing keeps its caret.
    ApplyOptionsToPeer();
    Change();
}

void TMemo::SetLines(const TStrings* value)
{
    // A null list leaves the lines as they are; it does not clear them.
    if (value)
        lines_->Assign(value);
}

void TMemo::SetReadOnly(bool value)
{
    readOnly_ = value;
    ApplyOptionsToPeer();
}

void TMemo::SetScrollBars(TScrollStyle value)
{
    scrollBars_ = value;
    ApplyOptionsToPeer();
}

void TMemo::SetWordWrap(bool value)
{
    wordWrap_ = value;
    ApplyOptionsToPeer();
}

TPoint TMemo::CaretPos()
{
    const QTextCursor cursor = PeerAs<QPlainTextEdit>()->textCursor();
    // X is the position within the line and Y the line's number, both from 0. A wrapped line
    // counts as one, however many rows it fills on screen.
    return {cursor.positionInBlock(), cursor.blockNumber()};
}

void TMemo::SetCaretPos(const TPoint& value)
{
    PeerUpdate update(*this);
    auto* edit = PeerAs<QPlainTextEdit>();
    // A negative Y means the first line; a Y past the last line finds no block, and the caret
    // stays where it is.
    const QTextBlock block = edit->document()->findBlockByNumber(std::max(0, value.Y));
    if (!block.isValid())
        return;
    QTextCursor cursor(block);
    // A block's length includes its separator, so the last caret position is one less: "abc" has
    // length 4 and takes X from 0 to 3.
    cursor.setPosition(block.position() + std::clamp(value.X, 0, block.length() - 1));
    edit->setTextCursor(cursor);
}

bool TMemo::WantsKey(uint16_t key, TShiftState) const
{
    // Return and Tab are claimed only when the memo is set to take them as text; for other keys
    // the answer is false.
    return (key == VK_RETURN && wantReturns_) || (key == VK_TAB && wantTabs_);
}

void TMemo::Change()
{
    if (!loading(*this))
        OnChange(this);
}

QWidget* TMemo::CreatePeer(QWidget* parentWidget)
{
    auto* edit = new QPlainTextEdit(parentWidget);
    connect(edit, &QPlainTextEdit::textChanged, this, [this, edit] {
        if (UpdatingPeer())
            return;
        // Qt returns the text with LF breaks, so it is put into the model's CR LF form before it
        // is stored.
        TWinControl::SetText(withCrLf(FromQString(edit->toPlainText())));
    });
    return edit;
}

void TMemo::PeerCreated()
{
    TWinControl::PeerCreated();
    ApplyOptionsToPeer();
}

void TMemo::ApplyOptionsToPeer()
{
    if (!HasPeer())
        return;
    PeerUpdate update(*this);
    auto* edit = PeerAs<QPlainTextEdit>();
    const QString text = ToQString(withoutCr(GetText()));
    // Both sides are compared with LF breaks. Setting equal text again would still reset the caret
    // and the undo history, which matters because TextChanged calls this after each typed
    // character.
    if (edit->toPlainText() != text)
        edit->setPlainText(text);
    edit->setReadOnly(readOnly_);
    edit->setLineWrapMode(wordWrap_ ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    // The bars are shown permanently or not at all; they do not come and go with the length of the
    // text.
    const bool horizontal = scrollBars_ == ssHorizontal || scrollBars_ == ssBoth;
    const bool vertical = scrollBars_ == ssVertical || scrollBars_ == ssBoth;
    edit->setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    edit->setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

// ---- TItemStrings ---------------------------------------------------------------------------

bool TItemsChange::Follows(int mirrored, int count) const
{
    // Tells whether the peer holds exactly the items from before this change, judged by count.
    // After an insertion that makes 4 items, a peer with 3 can take the one new item; with another
    // count, or after a reset, it has to be refilled.
    switch (What) {
    case Inserted: return mirrored == count - 1;
    case Deleted: return mirrored == count + 1;
    case Replaced: return mirrored == count;
    case Reset: break;
    }
    return false;
}

void TItemStrings::CheckIndex(int index) const
{
    if (index < 0 || index >= static_cast<int>(items_.size()))
        throw EStringListError("List index out of bounds (" + std::to_string(index) + ")");
}

void TItemStrings::Changed(TItemsChange change)
{
    // Inside a batch only the fact of a change is remembered; the single records are dropped, and
    // SetUpdateState reports one reset instead.
    if (updating_)
        changedWhileUpdating_ = true;
    else
        changed_(change);
}

std::string TItemStrings::Get(int index) const
{
    CheckIndex(index);
    return items_[static_cast<size_t>(index)].Text;
}

int TItemStrings::GetCount() const { return static_cast<int>(items_.size()); }

void TItemStrings::Put(int index, const std::string& text)
{
    CheckIndex(index);
    items_[static_cast<size_t>(index)].Text = text;
    Changed({TItemsChange::Replaced, index});
}

TObject* TItemStrings::GetObject(int index) const
{
    CheckIndex(index);
    return items_[static_cast<size_t>(index)].Object;
}

void TItemStrings::PutObject(int index, TObject* object)
{
    CheckIndex(index);
    // Reports no change, because the peers show only the texts.
    items_[static_cast<size_t>(index)].Object = object;
}

void TItemStrings::Insert(int index, const std::string& text)
{
    if (index < 0 || index > static_cast<int>(items_.size()))
        throw EStringListError("List index out of bounds (" + std::to_string(index) + ")");
    items_.insert(items_.begin() + index, Item{text, nullptr});
    // Reported after the list has changed, as Delete does: Follows compares the peer with the new
    // count, and the listener reads the new text by this index.
    Changed({TItemsChange::Inserted, index});
}

void TItemStrings::Delete(int index)
{
    CheckIndex(index);
    items_.erase(items_.begin() + index);
    Changed({TItemsChange::Deleted, index});
}

void TItemStrings::Clear()
{
    // Clearing an empty list reports nothing, which spares the peer a refill.
    if (items_.empty())
        return;
    items_.clear();
    Changed({TItemsChange::Reset, -1});
}

void TItemStrings::SetUpdateState(bool updating)
{
    updating_ = updating;
    if (!updating && changedWhileUpdating_) {
        // Reset before the callback, so that a batch started from within it begins with a clean
        // flag.
        changedWhileUpdating_ = false;
        changed_({TItemsChange::Reset, -1});
    }
}

// ---- TCustomComboBox ------------------------------------------------------------------------

TCustomComboBox::TCustomComboBox(TComponent* AOwner)
    : TWinControl(AOwner), items_(std::make_unique<TItemStrings>([this](const TItemsChange& change) { ItemsChanged(change); })),
      canvas_(std::make_unique<TCanvas>())
{
    // Select calls Click itself when an item is chosen; with the general click events left on, one
    // choice could raise two.
    SetControlStyle(ControlStyle() & ~TControlStyle(csClickEvents));
    SetBounds(0, 0, 145, 21);
    SetColor(clWindow);
    SetTabStop(true);
}

TCustomComboBox::~TCustomComboBox() = default;

void TCustomComboBox::SetStyle(TComboBoxStyle value)
{
    if (value == style_)
        return;
    style_ = value;
    // Without an edit field the text can only be that of an item, so text typed under the old
    // style is dropped when no item is selected.
    if (!Editable() && itemIndex_ < 0)
        TWinControl::SetText("");
    // CreatePeer decides whether the widget is editable and owner-drawn, so a new style needs a
    // new widget.
    RecreatePeer();
}

void TCustomComboBox::SetItems(const TStrings* value)
{
    if (value)
        items_->Assign(value);
}

void TCustomComboBox::SetItemIndex(int value)
{
    // The items may not have been read yet, so the index cannot be checked; it is kept for Loaded.
    if (loading(*this)) {
        readItemIndex_ = value;
        return;
    }
    // An index out of range means no selection and raises no error. With 3 items, both 3 and -2
    // become -1.
    if (value < -1 || value >= items_->Count())
        value = -1;
    itemIndex_ = value;
    TWinControl::SetText(value >= 0 ? items_->Get(value) : "");
    PushSelectionToPeer();
}

void TCustomComboBox::SetText(const std::string& value)
{
    if (loading(*this)) {
        readText_ = value;
        return;
    }
    if (!Editable()) {
        // Without an edit field, setting the text means choosing the item that has it. A text that
        // matches no item changes nothing.
        const int index = items_->IndexOf(value);
        if (index >= 0)
            SetItemIndex(index);
        return;
    }
    TWinControl::SetText(value);
    PushSelectionToPeer();
}

void TCustomComboBox::SetDropDownCount(int value)
{
    dropDownCount_ = std::max(1, value);
    if (HasPeer()) {
        PeerUpdate update(*this);
        PeerAs<QComboBox>()->setMaxVisibleItems(dropDownCount_);
    }
}

void TCustomComboBox::SetItemHeight(int value)
{
    itemHeight_ = std::max(1, value);
    if (HasPeer() && OwnerDrawn())
        RecreatePeer();
}

void TCustomComboBox::SetMaxLength(int value)
{
    maxLength_ = std::max(0, value);
    // Only an editable combo box has a line edit. For the others the value is kept, and
    // PeerCreated applies it if the style changes.
    if (HasPeer() && PeerAs<QComboBox>()->lineEdit()) {
        PeerUpdate update(*this);
        PeerAs<QComboBox>()->lineEdit()->setMaxLength(maxLength_ > 0 ? maxLength_ : 32767);
    }
}

bool TCustomComboBox::DroppedDown() { return HasPeer() && PeerAs<QComboBox>()->view()->isVisible(); }

void TCustomComboBox::SetDroppedDown(bool value)
{
    if (value)
        PeerAs<QComboBox>()->showPopup();
    else if (HasPeer())
        PeerAs<QComboBox>()->hidePopup();
}

void TCustomComboBox::DrawItem(int index, const TRect& rect, TOwnerDrawState state)
{
    // A handler replaces the default drawing entirely, the background included.
    if (OnDrawItem)
        OnDrawItem(this, index, rect, state);
    else
        drawItemText(*canvas_, *items_, index, rect);
}

int TCustomComboBox::MeasureItem(int index)
{
    // The handler receives ItemHeight as its starting value and changes it by reference, so one
    // that leaves it alone gets the common height.
    int height = itemHeight_;
    if (style_ == csOwnerDrawVariable)
        OnMeasureItem(this, index, height);
    return height;
}

void TCustomComboBox::Change()
{
    if (!loading(*this))
        OnChange(this);
}

void TCustomComboBox::Select()
{
    // Click comes first, then either OnSelect or Change: when OnSelect is set, choosing an item
    // does not fire OnChange.
    Click();
    if (OnSelect)
        OnSelect(this);
    else
        Change();
}

QWidget* TCustomComboBox::CreatePeer(QWidget* parentWidget)
{
    auto* combo = new ComboPeer(parentWidget, *this, OwnerDrawn());
    combo->setEditable(Editable());
    // The combo box is the delegate's parent, so the delegate goes away with this peer and the
    // next peer gets a new one.
    if (OwnerDrawn())
        combo->setItemDelegate(new OwnerDrawDelegate(
            combo, *this, *canvas_, [this](int i, const TRect& r, TOwnerDrawState s) { DrawItem(i, r, s); },
            [this](int i) { return MeasureItem(i); }));
    // Qt sends activated when the user picks an item, even the current one again, but not when
    // code sets the index.
    connect(combo, &QComboBox::activated, this, [this](int index) {
        if (UpdatingPeer() || index < 0 || index >= items_->Count())
            return;
        // Index and text are stored before Select, so that event handlers read the new choice.
        itemIndex_ = index;
        TWinControl::SetText(items_->Get(index));
        Select();
    });
    // textEdited reports typing only, not setText. An editable box therefore fires OnChange for
    // what the user types and not for text pushed from the model.
    if (QLineEdit* edit = combo->lineEdit())
        connect(edit, &QLineEdit::textEdited, this, [this](const QString& text) {
            if (UpdatingPeer())
                return;
            TWinControl::SetText(FromQString(text));
            Change();
        });
    return combo;
}

void TCustomComboBox::PeerCreated()
{
    TWinControl::PeerCreated();
    PeerUpdate update(*this);
    auto* combo = PeerAs<QComboBox>();
    combo->setMaxVisibleItems(dropDownCount_);
    if (QLineEdit* edit = combo->lineEdit())
        edit->setMaxLength(maxLength_ > 0 ? maxLength_ : 32767);
    PushItemsToPeer();
}

void TCustomComboBox::Loaded()
{
    TWinControl::Loaded();
    // By now csLoading has to be off, or these setters would only store their values again. The
    // index goes first because it sets the text; the saved text then replaces it in an editable
    // box, while otherwise it counts only if no item was selected.
    SetItemIndex(readItemIndex_);
    if (!readText_.empty() && (Editable() || itemIndex_ < 0))
        SetText(readText_);
}

bool TCustomComboBox::WantsKey(uint16_t key, TShiftState) const
{
    // Return and Escape belong to the combo box only while its list is open; otherwise a dialog
    // can use them for its buttons. The cast is needed because Peer is not const.
    return (key == VK_RETURN || key == VK_ESCAPE) && HasPeer()
           && static_cast<QComboBox*>(const_cast<TCustomComboBox*>(this)->Peer())->view()->isVisible();
}

void TCustomComboBox::ItemsChanged(const TItemsChange& change)
{
    const int count = items_->Count();
    // An emptied list clears the text even in an editable box. If only the selected position is
    // gone, the editable box keeps what it shows.
    if (count == 0) {
        itemIndex_ = -1;
        TWinControl::SetText("");
    } else if (itemIndex_ >= count) {
        itemIndex_ = -1;
        if (!Editable())
            TWinControl::SetText("");
    } else if (itemIndex_ >= 0 && !Editable()) {
        // The index names a position, so after a change the text is read from it again: with index
        // 2 selected, deleting item 0 leaves index 2 and shows the item that moved there.
        TWinControl::SetText(items_->Get(itemIndex_));
    }
    PushItemsToPeer(change);
}

void TCustomComboBox::PushItemsToPeer(const TItemsChange& change)
{
    if (!HasPeer())
        return;
    PeerUpdate update(*this);
    auto* combo = PeerAs<QComboBox>();
    const int index = change.Index;
    // When the peer is out of step, as a new one is, it is cleared and refilled; otherwise one
    // item is touched, which keeps adding to a long list cheap.
    if (!change.Follows(combo->count(), items_->Count())) {
        combo->clear();
        combo->addItems(itemTexts(*items_));
    } else if (change.What == TItemsChange::Inserted) {
        combo->insertItem(index, ToQString(items_->Get(index)));
    } else if (change.What == TItemsChange::Deleted) {
        combo->removeItem(index);
    } else {
        combo->setItemText(index, ToQString(items_->Get(index)));
    }
    // A QComboBox moves its own selection as items come and go, for instance to the first item
    // added to an empty list, so the model's choice is put back last.
    PushSelectionToPeer();
}

void TCustomComboBox::PushSelectionToPeer()
{
    if (!HasPeer())
        return;
    PeerUpdate update(*this);
    auto* combo = PeerAs<QComboBox>();
    // Only what differs: setting the same edit text again costs as much as adding an item.
    if (combo->currentIndex() != itemIndex_)
        combo->setCurrentIndex(itemIndex_);
    // Done after the index, because changing the current item overwrites the edit text.
    if (combo->isEditable()) {
        const QString text = ToQString(GetText());
        if (combo->currentText() != text)
            combo->setEditText(text);
    }
}

// ---- TCustomListBox -------------------------------------------------------------------------

TCustomListBox::TCustomListBox(TComponent* AOwner)
    : TWinControl(AOwner), items_(std::make_unique<TItemStrings>([this](const TItemsChange& change) { ItemsChanged(change); })),
      canvas_(std::make_unique<TCanvas>())
{
    // A change of selection in the peer calls Click through PeerSelectionChanged, so the general
    // click events are turned off.
    SetControlStyle(ControlStyle() & ~TControlStyle(csClickEvents));
    SetBounds(0, 0, 121, 97);
    SetColor(clWindow);
    SetTabStop(true);
}

TCustomListBox::~TCustomListBox() = default;

void TCustomListBox::SetStyle(TListBoxStyle value)
{
    if (value == style_)
        return;
    style_ = value;
    // The delegate for owner-drawn items is installed only in CreatePeer, so the widget has to be
    // built again.
    RecreatePeer();
}

void TCustomListBox::SetItems(const TStrings* value)
{
    if (value)
        items_->Assign(value);
}

void TCustomListBox::SetItemIndex(int value)
{
    if (value < -1 || value >= items_->Count())
        value = -1;
    itemIndex_ = value;
    // With single selection the flags mirror ItemIndex, so the old one is cleared and the new one
    // set. With multiple selection ItemIndex is only the current row, and the flags stay as they
    // are.
    if (!multiSelect_) {
        std::fill(selected_.begin(), selected_.end(), false);
        if (value >= 0)
            selected_[static_cast<size_t>(value)] = true;
    }
    PushSelectionToPeer();
}

void TCustomListBox::SetMultiSelect(bool value)
{
    if (value == multiSelect_)
        return;
    multiSelect_ = value;
    // Going back to single selection reduces the flags to the one at ItemIndex before the new peer
    // is filled.
    if (!multiSelect_)
        SetItemIndex(itemIndex_);
    RecreatePeer();
}

bool TCustomListBox::Selected(int index) const
{
    if (index < 0 || index >= items_->Count())
        throw EStringListError("List index out of bounds (" + std::to_string(index) + ")");
    return selected_[static_cast<size_t>(index)];
}

void TCustomListBox::SetSelected(int index, bool value)
{
    if (index < 0 || index >= items_->Count())
        throw EStringListError("List index out of bounds (" + std::to_string(index) + ")");
    // With single selection, selecting moves ItemIndex. Deselecting counts only for the current
    // item; for another index it changes nothing.
    if (!multiSelect_) {
        if (value)
            SetItemIndex(index);
        else if (itemIndex_ == index)
            SetItemIndex(-1);
        return;
    }
    selected_[static_cast<size_t>(index)] = value;
    PushSelectionToPeer();
}

int TCustomListBox::SelCount() const
{
    // The value -1 says that counting does not apply to single selection, whether or not an item
    // is selected.
    if (!multiSelect_)
        return -1;
    return static_cast<int>(std::count(selected_.begin(), selected_.end(), true));
}

void TCustomListBox::SetItemHeight(int value)
{
    itemHeight_ = std::max(1, value);
    if (HasPeer() && style_ != lbStandard)
        RecreatePeer();
}

void TCustomListBox::DrawItem(int index, const TRect& rect, TOwnerDrawState state)
{
    if (OnDrawItem)
        OnDrawItem(this, index, rect, state);
    else
        drawItemText(*canvas_, *items_, index, rect);
}

int TCustomListBox::MeasureItem(int index)
{
    int height = itemHeight_;
    if (style_ == lbOwnerDrawVariable)
        OnMeasureItem(this, index, height);
    return height;
}

QWidget* TCustomListBox::CreatePeer(QWidget* parentWidget)
{
    auto* list = new QListWidget(parentWidget);
    list->setSelectionMode(multiSelect_ ? QAbstractItemView::MultiSelection : QAbstractItemView::SingleSelection);
    if (style_ != lbStandard) {
        list->setItemDelegate(new OwnerDrawDelegate(
            list, *this, *canvas_, [this](int i, const TRect& r, TOwnerDrawState s) { DrawItem(i, r, s); },
            [this](int i) { return MeasureItem(i); }));
        // Uniform sizes let the view measure one item and use that height for all, which holds
        // only for the style with a fixed height.
        list->setUniformItemSizes(style_ == lbOwnerDrawFixed);
    }
    connect(list, &QListWidget::itemSelectionChanged, this, [this] {
        if (!UpdatingPeer())
            PeerSelectionChanged();
    });
    connect(list, &QListWidget::itemDoubleClicked, this, [this] { DblClick(); });
    return list;
}

void TCustomListBox::PeerCreated()
{
    TWinControl::PeerCreated();
    PushItemsToPeer();
}

void TCustomListBox::ItemsChanged(const TItemsChange& change)
{
    const int count = items_->Count();
    // A change to the items, even a new text for one of them, drops a multiple selection. The
    // flags are made anew so that there is one for each item; single selection then marks
    // ItemIndex again.
    selected_.assign(static_cast<size_t>(count), false);
    if (itemIndex_ >= count)
        itemIndex_ = -1;
    if (!multiSelect_ && itemIndex_ >= 0)
        selected_[static_cast<size_t>(itemIndex_)] = true;
    PushItemsToPeer(change);
}

void TCustomListBox::PushItemsToPeer(const TItemsChange& change)
{
    if (!HasPeer())
        return;
    PeerUpdate update(*this);
    auto* list = PeerAs<QListWidget>();
    const int index = change.Index;
    if (!change.Follows(list->count(), items_->Count())) {
        list->clear();
        list->addItems(itemTexts(*items_));
        // The refilled items start unselected, so all the flags are written here; the in-place
        // path below needs only ItemIndex.
        PushSelectionToPeer();
        return;
    }
    if (change.What == TItemsChange::Inserted)
        list->insertItem(index, ToQString(items_->Get(index)));
    else if (change.What == TItemsChange::Deleted)
        delete list->takeItem(index);
    else
        list->item(index)->setText(ToQString(items_->Get(index)));
    // A change of the items leaves at most ItemIndex selected, so there is no need to visit
    // every item; the current row is where refilled items would have it.
    list->clearSelection();
    if (!multiSelect_ && itemIndex_ >= 0)
        list->item(itemIndex_)->setSelected(true);
    // NoUpdate moves the current row without touching the selection just set.
    list->setCurrentRow(itemIndex_, QItemSelectionModel::NoUpdate);
}

void TCustomListBox::PushSelectionToPeer()
{
    if (!HasPeer())
        return;
    PeerUpdate update(*this);
    auto* list = PeerAs<QListWidget>();
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setSelected(selected_[static_cast<size_t>(i)]);
    if (itemIndex_ >= 0)
        list->setCurrentRow(itemIndex_, QItemSelectionModel::NoUpdate);
}

// Copies the peer's selection into the model and calls Click last, so a handler already sees the
// new flags and ItemIndex.
void TCustomListBox::PeerSelectionChanged()
{
    auto* list = PeerAs<QListWidget>();
    for (int i = 0; i < list->count() && i < static_cast<int>(selected_.size()); ++i)
        selected_[static_cast<size_t>(i)] = list->item(i)->isSelected();
    itemIndex_ = list->currentRow();
    // The current row can remain on an item that is no longer selected, so single selection goes
    // by the selected item and gives -1 when there is none.
    if (!multiSelect_)
        itemIndex_ = list->selectedItems().isEmpty() ? -1 : list->row(list->selectedItems().front());
    Click();
}

// ---- TCheckBox ------------------------------------------------------------------------------

TCheckBox::TCheckBox(TComponent* AOwner) : TWinControl(AOwner)
{
    SetControlStyle(ControlStyle() & ~TControlStyle(csClickEvents));
    SetBounds(0, 0, 97, 17);
    SetTabStop(true);
}

void TCheckBox::SetState(TCheckBoxState value)
{
    // Returning on an equal value also keeps Click from running when nothing changed. A real
    // change runs it even when made by code.
    if (value == state_)
        return;
    state_ = value;
    ApplyToPeer();
    if (!loading(*this))
        Click();
}

void TCheckBox::SetAllowGrayed(bool value)
{
    allowGrayed_ = value;
    ApplyToPeer();
}

void TCheckBox::SetAlignment(TAlignment value)
{
    alignment_ = value;
    ApplyToPeer();
}

QWidget* TCheckBox::CreatePeer(QWidget* parentWidget)
{
    auto* box = new QCheckBox(parentWidget);
    connect(box, &QCheckBox::clicked, this, [this] {
        if (UpdatingPeer())
            return;
        // The platform's toggle: unchecked, grayed (when allowed), checked, unchecked.
        TCheckBoxState next = cbUnchecked;
        // The next state is worked out from the model, not from what Qt has just toggled. It
        // differs from state_ in each case, so SetState goes on to ApplyToPeer and corrects the
        // box.
        if (state_ == cbUnchecked)
            next = allowGrayed_ ? cbGrayed : cbChecked;
        else if (state_ == cbGrayed)
            next = cbChecked;
        SetState(next);
    });
    return box;
}

void TCheckBox::PeerCreated()
{
    TWinControl::PeerCreated();
    ApplyToPeer();
}

void TCheckBox::TextChanged()
{
    TWinControl::TextChanged();
    ApplyToPeer();
}

void TCheckBox::ApplyToPeer()
{
    if (!HasPeer())
        return;
    PeerUpdate update(*this);
    auto* box = PeerAs<QCheckBox>();
    box->setText(ToQString(GetText()));
    // Code may set the grayed state although the user may not reach it, so the box also has to be
    // three-state while it is grayed.
    box->setTristate(allowGrayed_ || state_ == cbGrayed);
    box->setCheckState(state_ == cbChecked ? Qt::Checked : state_ == cbGrayed ? Qt::PartiallyChecked : Qt::Unchecked);
    // The alignment is that of the text: taLeftJustify puts the caption on the left and the box on
    // the right, which Qt does by laying out from right to left.
    box->setLayoutDirection(alignment_ == taLeftJustify ? Qt::RightToLeft : Qt::LeftToRight);
}

// ---- TRadioButton ---------------------------------------------------------------------------

TRadioButton::TRadioButton(TComponent* AOwner) : TWinControl(AOwner)
{
    SetControlStyle(ControlStyle() & ~TControlStyle(csClickEvents));
    SetBounds(0, 0, 113, 17);
}

void TRadioButton::SetChecked(bool value)
{
    if (value == checked_)
        return;
    checked_ = value;
    // Only the checked button is a tab stop, so Tab enters a group at its current choice.
    SetTabStop(value);
    ApplyToPeer();
    // Unchecking stops here, without Click and without looking at siblings, which is also what
    // ends the calls made in the loop below.
    if (!value)
        return;
    // The group is made up of the radio buttons with the same parent; two groups on one form need
    // different parents. Without a parent there is nothing to uncheck.
    if (TWinControl* parent = Parent())
        for (int i = 0; i < parent->ControlCount(); ++i)
            if (auto* sibling = qobject_cast<TRadioButton*>(parent->Controls(i)); sibling && sibling != this)
                sibling->SetChecked(false);
    // Comes after the siblings are unchecked, so a handler finds one button of the group checked.
    if (!loading(*this))
        Click();
}

void TRadioButton::SetAlignment(TAlignment value)
{
    alignment_ = value;
    ApplyToPeer();
}

QWidget* TRadioButton::CreatePeer(QWidget* parentWidget)
{
    auto* button = new QRadioButton(parentWidget);
    button->setAutoExclusive(false); // the model unchecks the siblings
    connect(button, &QRadioButton::clicked, this, [this] {
        if (UpdatingPeer())
            return;
        // With Qt's own exclusion off, a click has just unchecked the widget, so the model's state
        // is written back.
        if (checked_)
            ApplyToPeer(); // a click on the checked button leaves it checked
        else
            SetChecked(true);
    });
    return button;
}

void TRadioButton::PeerCreated()
{
    TWinControl::PeerCreated();
    ApplyToPeer();
}

void TRadioButton::TextChanged()
{
    TWinControl::TextChanged();
    ApplyToPeer();
}

void TRadioButton::ApplyToPeer()
{
    if (!HasPeer())
        return;
    PeerUpdate update(*this);
    auto* button = PeerAs<QRadioButton>();
    button->setText(ToQString(GetText()));
    button->setChecked(checked_);
    button->setLayoutDirection(alignment_ == taLeftJustify ? Qt::RightToLeft : Qt::LeftToRight);
}

// ---- TButton --------------------------------------------------------------------------------

TButton::TButton(TComponent* AOwner) : TWinControl(AOwner)
{
    SetControlStyle(ControlStyle() & ~TControlStyle(csClickEvents));
    SetBounds(0, 0, 75, 25);
    SetTabStop(true);
}

void TButton::SetDefault(bool value)
{
    default_ = value;
    if (HasPeer()) {
        PeerUpdate update(*this);
        PeerAs<QPushButton>()->setDefault(value);
    }
}

void TButton::Click()
{
    // The form's result is set before the click is passed on, so code run by the click can still
    // replace it.
    if (TForm* form = GetParentForm(this))
        form->SetModalResult(modalResult_);
    TWinControl::Click();
}

// Answers a dialog key by clicking and returns whether it did. A key with a shift state, or a
// button that cannot take the focus, is left alone.
bool TButton::DialogKey(uint16_t key, TShiftState shift)
{
    if (shift != TShiftState() || !CanFocus())
        return false;
    bool answers = false;
    if (key == VK_RETURN) {
        TForm* form = GetParentForm(this);
        const bool buttonFocused = form && qobject_cast<TButton*>(form->ActiveControl());
        // Return goes to the focused button. The default button answers only while no TButton has
        // the focus, so with Cancel focused, Return clicks Cancel and not a default OK.
        answers = Focused() || (default_ && !buttonFocused);
    } else if (key == VK_ESCAPE) {
        // Escape reaches the cancel button wherever the focus is.
        answers = cancel_;
    }
    if (answers)
        Click();
    return answers;
}

QWidget* TButton::CreatePeer(QWidget* parentWidget)
{
    auto* button = new QPushButton(parentWidget);
    connect(button, &QPushButton::clicked, this, [this] {
        if (!UpdatingPeer())
            Click();
    });
    return button;
}

void TButton::PeerCreated()
{
    TWinControl::PeerCreated();
    PeerUpdate update(*this);
    auto* button = PeerAs<QPushButton>();
    button->setText(ToQString(GetText()));
    button->setDefault(default_);
    // In a dialog Qt would treat an auto-default button as the default when it gets the focus;
    // DialogKey makes that choice here.
    button->setAutoDefault(false);
}

void TButton::TextChanged()
{
    TWinControl::TextChanged();
    if (HasPeer()) {
        PeerUpdate update(*this);
        PeerAs<QPushButton>()->setText(ToQString(GetText()));
    }
}

// ---- TGroupBox ------------------------------------------------------------------------------

TGroupBox::TGroupBox(TComponent* AOwner) : TCustomControl(AOwner) { SetBounds(0, 0, 185, 105); }

// Paints in layers: background, frame, then caption, so that the caption lies over the frame's top
// line.
void TGroupBox::Paint()
{
    TCanvas& canvas = Canvas();
    canvas.Brush().Style = bsSolid;
    canvas.Brush().Color = Color();
    canvas.FillRect(ClientRect());
    // Measured on a fixed text, so the frame stays in the same place when the caption is empty.
    const int textHeight = canvas.TextHeight("0");
    // The etched frame: a highlight line one pixel right and down, the shadow line over it.
    TRect frame = Rect(1, textHeight / 2, Width(), Height());
    canvas.Brush().Color = clBtnHighlight;
    canvas.FrameRect(frame);
    // With a text height of 16, the highlight frame starts at y 8 and this one at y 7, so the top
    // line runs through the middle of the caption.
    frame = Rect(0, textHeight / 2 - 1, Width() - 1, Height() - 1);
    canvas.Brush().Color = clBtnShadow;
    canvas.FrameRect(frame);
    if (GetText().empty())
        return;
    TRect caption = Rect(8, 0, 8, textHeight);
    // The first call only fits the rectangle to the text and draws nothing; the second draws into
    // it.
    canvas.DrawText(GetText(), caption, DT_SINGLELINE | DT_CALCRECT);
    canvas.Brush().Color = Color();
    canvas.DrawText(GetText(), caption, DT_SINGLELINE);
}

void TGroupBox::TextChanged()
{
    TCustomControl::TextChanged();
    // The caption is painted by Paint, so a new text shows only after a repaint.
    Invalidate();
}

void TGroupBox::AdjustClientRect(TRect& rect) const
{
    // Leaves room for the caption and the frame: with a font height of 15, the area for child
    // controls starts 17 pixels lower and loses 2 on each of the other sides.
    const QFontMetrics metrics(ToQFont(*Font()));
    rect.Top += metrics.height();
    rect.Left += 2;
    rect.Top += 2;
    rect.Right -= 2;
    rect.Bottom -= 2;
}

} // namespace kv
