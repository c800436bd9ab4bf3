#include "host/ShellForm.h"

#include "platform/os/StrUtils.h"

namespace kv {

namespace {

// The runtime leaves the status bar out of the classes descriptions may name.
const bool statusBarRegistered = (RegisterClass<TStatusBar>(), true);

} // namespace

TfrmWorkCenter::TfrmWorkCenter(TComponent* AOwner) : TForm(AOwner) {}

void TfrmWorkCenter::Log(const std::string& line)
{
    // The module's messages may hold line breaks; the log keeps one line per report.
    const std::string flat = StringReplace(StringReplace(line, "\r\n", " ", rfReplaceAll), "\r", " ", rfReplaceAll);
    mmoLog->Lines()->Add(flat);
    sbStatus->SetSimpleText(flat);
}

void TfrmWorkCenter::btnOpenClick(TObject*)
{
    if (OnOpenProgram)
        OnOpenProgram(Trim(edProgram->Text()));
}

void TfrmWorkCenter::btnCloseClick(TObject*)
{
    if (OnCloseProgram)
        OnCloseProgram();
}

} // namespace kv
