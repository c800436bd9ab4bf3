/*
 * Renders a form into a PNG file. GrabForm first has Settle show the form and pump events until
 * its window is active or two seconds have passed, then grabs the widget.
 */
#include "host/FormGrab.h"

#include "platform/os/Exception.h"
#include "platform/ui/Forms.h"

#include <QtCore/QElapsedTimer>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

namespace kv {

namespace {

constexpr int ActivationTimeoutMs = 2000;
// Rounds of event handling after activation, for layouts and paints queued by it.
constexpr int SettleRounds = 5;

void Settle(TForm& form)
{
    if (!form.Visible())
        form.Show();
    QElapsedTimer timer;
    timer.start();
    // Running out of time is no error: the picture is then taken of an inactive window.
    while (!form.Peer()->isActiveWindow() && timer.elapsed() < ActivationTimeoutMs)
        Application->ProcessMessages();
    for (int i = 0; i < SettleRounds; ++i)
        Application->ProcessMessages();
}

} // namespace

void GrabForm(TForm& form, const std::string& fileName)
{
    Settle(form);
    if (!form.Peer()->grab().save(QString::fromStdString(fileName), "PNG"))
        throw Exception("Cannot write " + fileName);
}

} // namespace kv
