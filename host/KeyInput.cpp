/*
 * Feeds synthetic key events to a control. KeyStrokeOf and TypedText build strokes, and PressKeys
 * plays them: it activates the form, focuses the control, and sends a press and a release per key,
 * pumping events after each pair. A stroke with a nonzero QtKey is a named key; zero means that
 * its Text is typed character by character.
 */
#include "host/KeyInput.h"

#include "platform/os/StrUtils.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <map>

namespace kv {

namespace {

constexpr int ActivationTimeoutMs = 2000;

// The names are in upper case because KeyOf converts its input before the lookup. The map is built
// once, at the first call.
const std::map<std::string, int>& NamedKeys()
{
    static const std::map<std::string, int> keys = {
        {"ENTER", Qt::Key_Return}, {"RETURN", Qt::Key_Return}, {"TAB", Qt::Key_Tab},
        {"ESCAPE", Qt::Key_Escape}, {"ESC", Qt::Key_Escape}, {"SPACE", Qt::Key_Space},
        {"BACKSPACE", Qt::Key_Backspace}, {"DELETE", Qt::Key_Delete}, {"INSERT", Qt::Key_Insert},
        {"HOME", Qt::Key_Home}, {"END", Qt::Key_End}, {"PAGEUP", Qt::Key_PageUp},
        {"PAGEDOWN", Qt::Key_PageDown}, {"UP", Qt::Key_Up}, {"DOWN", Qt::Key_Down},
        {"LEFT", Qt::Key_Left}, {"RIGHT", Qt::Key_Right},
    };
    return keys;
}

// Returns 0 when the name is no key, which KeyStrokeOf turns into an exception. A letter or digit
// is its own Qt key code, so "v" gives 'V'.
int KeyOf(const std::string& name)
{
    const std::string upper = UpperCase(name);
    if (const auto named = NamedKeys().find(upper); named != NamedKeys().end())
        return named->second;
    if (upper.size() == 1 && ((upper[0] >= 'A' && upper[0] <= 'Z') || (upper[0] >= '0' && upper[0] <= '9')))
        return upper[0];
    int number = 0;
    // "F5" reads the number 5 and gives Key_F1 + 4, which is Key_F5; "F13" falls through to 0. A
    // lone "F" was already taken as the letter above.
    if (upper.size() >= 2 && upper[0] == 'F' && TryStrToInt(upper.substr(1), number) && number >= 1 && number <= 12)
        return Qt::Key_F1 + number - 1;
    return 0;
}

// The text a key types without modifiers, as a keyboard would report it.
QString TextOf(int key, int modifiers)
{
    // An event with text could be inserted as typing, so Ctrl+V is sent with the key and modifiers
    // alone.
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier))
        return {};
    if (key >= 'A' && key <= 'Z')
        return QString(QChar((modifiers & Qt::ShiftModifier) ? key : key - 'A' + 'a'));
    if ((key >= '0' && key <= '9') || key == Qt::Key_Space)
        return QString(QChar(key));
    if (key == Qt::Key_Return)
        return QStringLiteral("\r");
    if (key == Qt::Key_Tab)
        return QStringLiteral("\t");
    if (key == Qt::Key_Escape)
        return QString(QChar(0x1B));
    if (key == Qt::Key_Backspace)
        return QString(QChar(0x08));
    return {};
}

// The key a character is typed with: Qt's key codes of printable ASCII are the upper-case
// characters; other characters come from an input method, with no key.
int TypedKey(QChar c)
{
    // Both 'a' and 'A' give 65; the text sent along with the event tells them apart. 'é' gives 0
    // and arrives through its text alone.
    return c.unicode() > 0x20 && c.unicode() < 0x7F ? c.toUpper().unicode() : (c == u' ' ? int(Qt::Key_Space) : 0);
}

// The widget that should get the keys: the focus widget when it lies inside the control.
QWidget* KeyTarget(TWinControl& control)
{
    QWidget* peer = control.Peer();
    QWidget* focused = QApplication::focusWidget();
    if (focused && (focused == peer || peer->isAncestorOf(focused)))
        return focused;
    return peer;
}

// Gives up silently after the time limit, and does nothing for a control without a parent form.
void WaitForActivation(TWinControl& control)
{
    TForm* form = GetParentForm(&control);
    if (!form)
        return;
    if (!form->Visible())
        form->Show();
    form->BringToFrontAndActivate();
    QElapsedTimer timer;
    timer.start();
    while (!form->Peer()->isActiveWindow() && timer.elapsed() < ActivationTimeoutMs)
        Application->ProcessMessages();
}

void Send(QPointer<QWidget> target, QEvent::Type type, int key, int modifiers, const QString& text)
{
    // The QPointer turns null when its widget is destroyed. A key press that closes the form may
    // do that, and the release then has nowhere to go.
    if (!target)
        return;
    QKeyEvent event(type, key, Qt::KeyboardModifiers(modifiers), text);
    QApplication::sendEvent(target, &event);
}

void Press(TWinControl& control, int key, int modifiers, const QString& text)
{
    // Looked up anew for each key, because the key before may have moved the focus. Press and
    // release share one target, even when the press itself moves the focus.
    QPointer<QWidget> target = KeyTarget(control);
    Send(target, QEvent::KeyPress, key, modifiers, text);
    Send(target, QEvent::KeyRelease, key, modifiers, text);
    Application->ProcessMessages();
}

} // namespace

TKeyStroke KeyStrokeOf(const std::string& name)
{
    TKeyStroke stroke;
    std::string rest = name;
    for (;;) {
        const std::size_t plus = rest.find('+');
        // A plus at the very end is no separator but part of the key name. So "Ctrl+" is refused
        // as an unknown key, while "+A" is refused for its empty modifier.
        if (plus == std::string::npos || plus + 1 == rest.size())
            break;
        const std::string modifier = UpperCase(rest.substr(0, plus));
        if (modifier == "CTRL")
            stroke.QtModifiers |= Qt::ControlModifier;
        else if (modifier == "SHIFT")
            stroke.QtModifiers |= Qt::ShiftModifier;
        else if (modifier == "ALT")
            stroke.QtModifiers |= Qt::AltModifier;
        else
            throw EKeyTextError("Unknown modifier " + rest.substr(0, plus) + " in " + name);
        // "Ctrl+Alt+V" becomes "Alt+V" and then "V", gathering one modifier flag per round.
        rest.erase(0, plus + 1);
    }
    stroke.QtKey = KeyOf(rest);
    if (stroke.QtKey == 0)
        throw EKeyTextError("Unknown key " + name);
    return stroke;
}

TKeyStroke TypedText(const std::string& text)
{
    TKeyStroke stroke;
    stroke.Text = text;
    return stroke;
}

// The control must outlive the whole list, since it is asked for its target before each key.
void PressKeys(TWinControl& control, const std::vector<TKeyStroke>& keys)
{
    WaitForActivation(control);
    control.SetFocus();
    Application->ProcessMessages();
    for (const TKeyStroke& stroke : keys) {
        if (stroke.QtKey != 0) {
            Press(control, stroke.QtKey, stroke.QtModifiers, TextOf(stroke.QtKey, stroke.QtModifiers));
            continue;
        }
        // No Shift is sent for capitals: 'A' goes out as key 65 with the text "A" and no modifier.
        for (const QChar c : QString::fromStdString(stroke.Text))
            Press(control, TypedKey(c), Qt::NoModifier, QString(c));
    }
}

} // namespace kv
