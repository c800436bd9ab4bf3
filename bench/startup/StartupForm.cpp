// A small program of ours for bench_Startup: the runtime's application, one form with one
// label, shown; it quits as soon as the event loop has run once.
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    kv::Application->SetUICodePage("936");
    kv::TForm* form = kv::Create<kv::TForm>(nullptr);
    form->SetCaption("工单成本分析表");
    auto* label = new kv::TLabel(form);
    label->SetParent(form);
    label->SetCaption("成本年月");
    form->Show();
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    const int result = QApplication::exec();
    form->Free();
    return result;
}
