/*
 * Keeps three copies of a masked edit's text in step: masked_ is the authority, the control's own
 * text mirrors masked_.Text(), and the line edit shows masked_.EditText(). A change made in code
 * or by the user notes the shown text, alters masked_ and ends in EditTextChanged, which updates
 * the mirror and fires Change if the shown text differs. Keys are taken in HandleKey before the
 * line edit sees them; other edits arrive afterwards through PeerTextEdited and are fitted to the
 * mask. Entering the control saves the text that Escape restores, and leaving it validates.
 * Without a mask, text handling falls back to TCustomEdit.
 */
#include "platform/ui/Mask.h"

#include "platform/ui/Forms.h"
#include "platform/ui/QtPeer.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

namespace kv {

namespace {

const bool registered = [] {
    RegisterClass<TMaskEdit>();
    return true;
}();

constexpr const char* kInvalidInput = "Invalid input value.  Use escape key to abandon changes";

} // namespace

TCustomMaskEdit::TCustomMaskEdit(TComponent* AOwner) : TCustomEdit(AOwner) {}

std::string TCustomMaskEdit::Text() const { return IsMasked() ? masked_.Text() : GetText(); }

void TCustomMaskEdit::SetText(const std::string& value)
{
    if (!IsMasked()) {
        TCustomEdit::SetText(value);
        modified_ = false;
        return;
    }
    const std::string before = masked_.EditText();
    masked_.SetText(value);
    // Cleared before EditTextChanged, so an OnChange handler already sees the text as unmodified.
    modified_ = false;
    EditTextChanged(before, false);
}

std::string TCustomMaskEdit::EditText() const { return IsMasked() ? masked_.EditText() : GetText(); }

void TCustomMaskEdit::SetEditText(const std::string& value)
{
    if (!IsMasked()) {
        TCustomEdit::SetText(value);
        return;
    }
    const std::string before = masked_.EditText();
    masked_.SetEditText(masked_.Mask().FitLiterals(value, masked_.Mask().Blank()));
    EditTextChanged(before, false);
}

void TCustomMaskEdit::SetEditMask(const std::string& value)
{
    if (value == EditMask())
        return;
    const std::string before = EditText();
    const bool wasMasked = IsMasked();
    masked_.SetEditMask(value);
    // While there was no mask the text lived in the control, not in masked_, so it has to be
    // brought over here.
    if (!wasMasked) // the plain text, literals or not, is laid into the mask
        masked_.SetText(GetText());
    EditTextChanged(before, false);
}

void TCustomMaskEdit::EditTextChanged(const std::string& before, bool byUser)
{
    // Writing the mirror brings control back to TextChanged; the flag stops it from laying the
    // text, which may lack its literals, into the mask a second time.
    syncing_ = true;
    TWinControl::SetText(masked_.Text());
    syncing_ = false;
    // For a user's change the caller has already pushed the text with the new caret, and a second
    // push is not needed.
    if (!byUser)
        PushToPeer();
    if (masked_.EditText() != before)
        Change();
}

void TCustomMaskEdit::TextChanged()
{
    if (syncing_) {
        TWinControl::TextChanged();
        return;
    }
    if (!IsMasked()) {
        TCustomEdit::TextChanged();
        return;
    }
    // The text was set through the plain edit: lay it into the mask.
    const std::string before = masked_.EditText();
    masked_.SetText(GetText());
    EditTextChanged(before, false);
}

void TCustomMaskEdit::Change()
{
    if (IsMasked() && HasPeer() && FromQString(PeerAs<QLineEdit>()->text()) != masked_.EditText())
        PushToPeer();
    TCustomEdit::Change();
}

void TCustomMaskEdit::PeerCreated()
{
    TCustomEdit::PeerCreated();
    PushToPeer();
}

void TCustomMaskEdit::PushToPeer(std::optional<std::size_t> caret)
{
    if (!HasPeer())
        return;
    PeerUpdate update(*this);
    auto* edit = PeerAs<QLineEdit>();
    // Read before setText, which moves the cursor to the end.
    const int oldCaret = edit->cursorPosition();
    const QString shown = ToQString(EditText());
    // The limit is set before the text because QLineEdit cuts text longer than its current
    // maximum. With a mask the limit is the mask's length, and MaxLength is not used.
    edit->setMaxLength(IsMasked() ? std::max<int>(1, static_cast<int>(masked_.Mask().Length()))
                                  : (MaxLength() > 0 ? MaxLength() : 32767));
    if (edit->text() != shown)
        edit->setText(shown);
    edit->setCursorPosition(caret ? static_cast<int>(*caret) : oldCaret);
}

void TCustomMaskEdit::PeerTextEdited(const std::string& text)
{
    if (!IsMasked()) {
        TCustomEdit::PeerTextEdited(text);
        modified_ = true;
        return;
    }
    const std::string before = masked_.EditText();
    // The line edit already shows what masked_ holds, so there is nothing to fit and the edit does
    // not count as modified.
    if (text == before)
        return;
    // A change the keys did not make (input methods, drops): fitted to the mask.
    const int caret = PeerAs<QLineEdit>()->cursorPosition();
    masked_.SetEditText(masked_.Mask().FitLiterals(text, masked_.Mask().Blank()));
    modified_ = true;
    PushToPeer(static_cast<std::size_t>(caret));
    EditTextChanged(before, true);
}

bool TCustomMaskEdit::PeerEvent(QEvent* event)
{
    // A key that HandleKey consumes stops here, so the line edit cannot insert it as well. Keys of
    // a read-only or unmasked edit go straight to the base.
    if (event->type() == QEvent::KeyPress && IsMasked() && !ReadOnly() && HandleKey(event))
        return true;
    return TCustomEdit::PeerEvent(event);
}

// The masked edit's keys: characters fill positions, Backspace and Delete blank them, paste
// lays the clipboard in, cut blanks the selection.
bool TCustomMaskEdit::HandleKey(QEvent* event)
{
    auto* key = static_cast<QKeyEvent*>(event);
    auto* edit = PeerAs<QLineEdit>();
    const bool hasSelection = edit->hasSelectedText();
    std::size_t caret = static_cast<std::size_t>(edit->cursorPosition());
    const std::size_t selStart = hasSelection ? static_cast<std::size_t>(edit->selectionStart()) : caret;
    const std::size_t selLength = hasSelection ? static_cast<std::size_t>(edit->selectedText().size()) : 0;
    const std::string before = masked_.EditText();
    // Ends each key that changed masked_. modified_ is set first so that OnChange handlers see it,
    // and the caret is placed by the push because EditTextChanged does not push for the user's
    // changes.
    const auto commit = [&](std::size_t newCaret) {
        modified_ = true;
        PushToPeer(newCaret);
        EditTextChanged(before, true);
        return true;
    };
    if (key->matches(QKeySequence::Paste)) {
        if (hasSelection)
            masked_.Delete(selStart, selLength);
        const std::string pasted = FromQString(QGuiApplication::clipboard()->text());
        return commit(masked_.InputString(selStart, pasted));
    }
    if (key->matches(QKeySequence::Cut)) {
        // The key is still consumed, so the line edit does not act on it.
        if (!hasSelection)
            return true;
        QGuiApplication::clipboard()->setText(edit->selectedText());
        return commit(masked_.Delete(selStart, selLength));
    }
    switch (key->key()) {
    case Qt::Key_Backspace:
        return commit(hasSelection ? masked_.Delete(selStart, selLength) : masked_.Backspace(caret));
    case Qt::Key_Delete:
        return commit(masked_.Delete(selStart, hasSelection ? selLength : 1));
    default: break;
    }
    // Shortcuts such as Ctrl+C are left to the base. Paste and Cut had to be matched above, since
    // with Ctrl held they would end here.
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QString typed = key->text();
    // Keys without printable text, such as Escape or the arrows, are not consumed, which lets
    // Escape get as far as KeyDown.
    if (typed.isEmpty() || !typed.at(0).isPrint())
        return false;
    if (hasSelection) {
        masked_.Delete(selStart, selLength);
        caret = selStart;
    }
    bool stored = false;
    // Going through UCS-4 makes a surrogate pair one character. The first refused character beeps
    // and ends the input, while those stored before it stay.
    for (const char32_t ch : typed.toUcs4()) {
        const MaskedText::InputResult result = masked_.InputChar(caret, ch);
        if (result.Outcome == MaskedText::InputOutcome::Refused) {
            QApplication::beep();
            break;
        }
        stored = true;
        caret = result.Caret;
    }
    // A refused character leaves the text alone unless a selection was blanked above; that
    // deletion still has to be shown, with the caret at selStart.
    if (!stored && !hasSelection)
        return true;
    return commit(caret);
}

bool TCustomMaskEdit::WantsKey(uint16_t key, TShiftState shift) const
{
    return (key == VK_ESCAPE && IsMasked() && modified_) || TCustomEdit::WantsKey(key, shift);
}

void TCustomMaskEdit::KeyDown(uint16_t& key, TShiftState shift)
{
    TCustomEdit::KeyDown(key, shift);
    // Tested after the base call, so a key cleared there restores nothing. SetText resets
    // modified_, so a second Escape is no longer claimed here and can reach the form.
    if (key == VK_ESCAPE && IsMasked() && modified_) {
        SetText(textOnEnter_);
        key = 0;
    }
}

void TCustomMaskEdit::ValidateEdit()
{
    // An incomplete text that the user has not touched passes, so an empty masked edit can be
    // tabbed through.
    if (!IsMasked() || !modified_)
        return;
    const std::optional<std::size_t> missing = masked_.FirstMissingPosition();
    if (!missing)
        return;
    if (HasPeer()) {
        PeerUpdate update(*this);
        PeerAs<QLineEdit>()->setCursorPosition(static_cast<int>(*missing));
    }
    throw EDBEditError(kInvalidInput);
}

void TCustomMaskEdit::DoEnter()
{
    // When focus returns after a refused exit, the saved text is kept; saving again would make
    // Escape restore the incomplete entry.
    if (!reEntering_)
        textOnEnter_ = Text();
    reEntering_ = false;
    TCustomEdit::DoEnter();
}

void TCustomMaskEdit::DoExit()
{
    try {
        ValidateEdit();
    } catch (const EDBEditError& error) {
        Application->ShowException(error);
        reEntering_ = true;
        QPointer<TCustomMaskEdit> self = this;
        // Worked out again because the exception does not carry the position, and passed along so
        // the push puts the caret there once focus is back.
        const std::size_t caret = masked_.FirstMissingPosition().value_or(0);
        // Back into the edit once the focus change that left it is over.
        QMetaObject::invokeMethod(this, [self, caret] {
            if (!self || !self->CanFocus())
                return;
            self->SetFocus();
            self->PushToPeer(caret);
        }, Qt::QueuedConnection);
        // Skips the base DoExit, so OnExit does not fire for a refused exit.
        return;
    }
    TCustomEdit::DoExit();
}

} // namespace kv
