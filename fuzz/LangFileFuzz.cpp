// A language document from the input, applied to a small form made afresh for each input: a
// label, an edit, a combo box, a memo, a list view with columns and items, a tree view, and a
// status bar with panels. A document that does not parse is refused with the controller's error;
// anything else must apply without a crash, a hang or a leak.
#include "fuzz/FuzzSupport.h"

#include "lang/LanguageController.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

template <typename T>
T* Add(kv::TForm* form, const char* name)
{
    auto* control = new T(form);
    control->SetName(name);
    control->SetParent(form);
    return control;
}

kv::TForm* MakeForm()
{
    kv::TForm* form = kv::Create<kv::TForm>(nullptr);
    form->SetName("frmFuzz");
    Add<kv::TLabel>(form, "lblTitle");
    Add<kv::TEdit>(form, "edName");
    auto* combo = Add<kv::TComboBox>(form, "cboMode");
    combo->Items()->Add("a");
    combo->Items()->Add("b");
    combo->SetItemIndex(1);
    Add<kv::TMemo>(form, "memNote")->Lines()->Add("line");
    auto* list = Add<kv::TListView>(form, "lvItems");
    for (int i = 0; i < 3; ++i) {
        list->Columns()->Add()->SetCaption("c");
        list->Items()->Add()->SetCaption("i");
    }
    auto* tree = Add<kv::TTreeView>(form, "tvTree");
    kv::TTreeNode* root = tree->Items()->AddChild(nullptr, "r");
    tree->Items()->AddChild(tree->Items()->AddChild(root, "c"), "g");
    auto* status = Add<kv::TStatusBar>(form, "sbStatus");
    status->Panels()->Add();
    status->Panels()->Add();
    return form;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    kvfuzz::StartQtApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const kvfuzz::WatchedInput watched(data, size);
    kv::TForm* form = MakeForm();
    auto* controller = new kv::TKvLangController(form);
    controller->XMLLines()->SetText(std::string(reinterpret_cast<const char*>(data), size));
    try {
        controller->SetActive(true);
        controller->Reader()->ReadComponent(form);
    } catch (const kv::LanguageControllerError&) {
        // The document was refused, which is all a bad one may do.
    }
    form->Free();
    return 0;
}
