/*
 * Gives the edit tests a form that logs lookup messages and a modal hook that answers dialogs and
 * logs their texts. FormTest::SetUp installs the hook before it makes the form, and TearDown frees
 * the form before the hook goes back, so a dialog raised while either runs is recorded instead of
 * waiting for a user. The form starts hidden, so a test that depends on focus calls ShowForm
 * first.
 */
#include "EditFixture.h"

#include "controls/KvcEdit.h"
#include "platform/ui/Dialogs.h"

#include <QtTest/QTest>
#include <QtWidgets/QWidget>

namespace kvedits {

using namespace kv;

TLookupForm::TLookupForm(TComponent* AOwner) : TForm(AOwner)
{
    SetBounds(0, 0, 400, 300);
}

void TLookupForm::WndProc(TMessage& message)
{
    if (message.Msg == WM_KVLOOKUP) {
        // The active control is read now because the focus can move again before a test looks at
        // the request.
        Requests.push_back({message.WParam, reinterpret_cast<TObject*>(message.LParam),
                            Screen->ActiveControl()});
        return;
    }
    TForm::WndProc(message);
}

TTestDataSet::TTestDataSet(TComponent* AOwner, TDataPacket packet)
    : TDataSet(AOwner), packet_(std::move(packet))
{
}

DialogRecorder::DialogRecorder() : saved_(Application->ModalHook())
{
    Application->SetModalHook([this](TForm& form) {
        auto* dialog = qobject_cast<TMessageForm*>(&form);
        // A form that is not a message dialog leaves its name in parentheses, so an unexpected one
        // still shows up in the count.
        Messages.push_back(dialog ? dialog->Message()->Caption() : "(" + form.Name() + ")");
        return mrOk;
    });
}

DialogRecorder::~DialogRecorder() { Application->SetModalHook(saved_); }

void FormTest::SetUp()
{
    dialogs = new DialogRecorder;
    form = new TLookupForm(nullptr);
}

void FormTest::TearDown()
{
    form->Free();
    delete dialogs;
}

void FormTest::ShowForm()
{
    form->Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form->Peer()));
}

} // namespace kvedits
