/*
 * Handlers append a line of text to one process-wide log, so a test can compare the exact order in
 * which a form's events arrive. Both form classes are registered during static initialization, and
 * Loaded() records whether the fields were bound by then. FormClose, FormKeyDown and btnOkClick
 * also consult CloseAction, SwallowKey and PostCloseOnOk, which must be set before the event
 * comes.
 */
#include "SampleForms.h"

namespace kvforms {

namespace {

std::string nameOf(kv::TObject* sender)
{
    return sender ? sender->objectName().toStdString() : std::string("?");
}

const bool registered = [] {
    kv::RegisterClass<TfrmCostBase>();
    kv::RegisterClass<TfrmCostChild>();
    return true;
}();

} // namespace

std::vector<std::string>& Log()
{
    // Built on the first call, so it exists whenever a handler needs it. Entries from all forms
    // pile up until a caller clears them.
    static std::vector<std::string> log;
    return log;
}

void TfrmCostBase::Loaded()
{
    kv::TForm::Loaded();
    ++LoadedCount;
    // edName is tested before its Parent() is read; a field still null gives false instead of a
    // crash.
    FieldsBoundWhenLoaded = edName && btnOk && edName->Parent() == grpName;
}

void TfrmCostBase::FormCreate(kv::TObject*) { Log().push_back("create " + Caption()); }
void TfrmCostBase::FormShow(kv::TObject*) { Log().push_back("show"); }
void TfrmCostBase::FormHide(kv::TObject*) { Log().push_back("hide"); }

void TfrmCostBase::FormClose(kv::TObject*, kv::TCloseAction& Action)
{
    Log().push_back("close");
    Action = CloseAction;
}

void TfrmCostBase::FormKeyDown(kv::TObject*, uint16_t& Key, kv::TShiftState)
{
    Log().push_back("form key " + std::to_string(Key));
    // The key is logged before it is zeroed, so a swallowed key still shows its code. With
    // SwallowKey at 0 this changes nothing.
    if (Key == SwallowKey)
        Key = 0;
}

void TfrmCostBase::ControlEnter(kv::TObject* Sender) { Log().push_back("enter " + nameOf(Sender)); }
void TfrmCostBase::ControlExit(kv::TObject* Sender) { Log().push_back("exit " + nameOf(Sender)); }
void TfrmCostBase::edNameChange(kv::TObject*) { Log().push_back("change edName " + edName->Text()); }

void TfrmCostBase::edNameKeyDown(kv::TObject*, uint16_t& Key, kv::TShiftState)
{
    Log().push_back("edName key " + std::to_string(Key));
}

void TfrmCostBase::btnOkClick(kv::TObject*)
{
    Log().push_back("click btnOk");
    if (PostCloseOnOk) {
        // The request is queued, not handled here, so "posted close" goes into the log ahead of
        // "close".
        kv::PostMessage(Handle(), kv::WM_CLOSE, 0, 0);
        Log().push_back("posted close");
    }
}

void TfrmCostChild::FormResize(kv::TObject*)
{
    Log().push_back("resize " + std::to_string(Width()) + "x" + std::to_string(Height()));
}

void TfrmCostChild::rbClick(kv::TObject* Sender) { Log().push_back("click " + nameOf(Sender)); }
void TfrmCostChild::cboStyleChange(kv::TObject*) { Log().push_back("change cboStyle"); }
void TfrmCostChild::chkScrapClick(kv::TObject*) { Log().push_back("click chkScrap"); }

} // namespace kvforms
