/*
 * Gives a form description something to bind to by name. Qt's meta-object exposes each control
 * pointer as a property and each handler as an invokable method, so a reader can fill and connect
 * them from text. The test then looks at the pointers to see what was built and at log to see what
 * fired.
 */
#pragma once
// A form publishing the fields and handlers of the description test.
#include "platform/ui/Buttons.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Grids.h"
#include "platform/ui/Mask.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Spin.h"

#include <string>
#include <vector>

namespace kvctrls {

using namespace kv;

class TCtrlsTestForm : public TForm {
    Q_OBJECT
    Q_PROPERTY(kv::TPageControl* pgOption MEMBER pgOption DESIGNABLE false)
    Q_PROPERTY(kv::TTabSheet* tsOption2 MEMBER tsOption2 DESIGNABLE false)
    Q_PROPERTY(kv::TMaskEdit* edPrintDate MEMBER edPrintDate DESIGNABLE false)
    Q_PROPERTY(kv::TBitBtn* btnOk MEMBER btnOk DESIGNABLE false)
    Q_PROPERTY(kv::TSpeedButton* btnPeriod MEMBER btnPeriod DESIGNABLE false)
    Q_PROPERTY(kv::TToolButton* ToolButton1 MEMBER ToolButton1 DESIGNABLE false)
    Q_PROPERTY(kv::TStatusBar* StatusBar1 MEMBER StatusBar1 DESIGNABLE false)
    Q_PROPERTY(kv::TListView* lstCondition MEMBER lstCondition DESIGNABLE false)
    Q_PROPERTY(kv::TPopupMenu* mnList MEMBER mnList DESIGNABLE false)
    Q_PROPERTY(kv::TMenuItem* miIcon MEMBER miIcon DESIGNABLE false)
    Q_PROPERTY(kv::TAnimate* Animate1 MEMBER Animate1 DESIGNABLE false)
    Q_PROPERTY(kv::TSpinEdit* kv03 MEMBER kv03 DESIGNABLE false)
    Q_PROPERTY(kv::TStringGrid* grReceive MEMBER grReceive DESIGNABLE false)
public:
    explicit TCtrlsTestForm(TComponent* AOwner) : TForm(AOwner) {}

    /// The handlers record their names in log.
    Q_INVOKABLE void pgOptionChange(kv::TObject* Sender);
    Q_INVOKABLE void tsOption2Show(kv::TObject* Sender);
    Q_INVOKABLE void ViewIconExecute(kv::TObject* Sender);
    // The kv:: prefixes stay although the namespace is imported, because moc records signatures as
    // text. S is a reference, and this handler leaves it unchanged.
    Q_INVOKABLE void lstConditionEdited(kv::TObject* Sender, kv::TListItem* Item, std::string& S);

    // Each pointer is null until a description is read, is never deleted here, and shares its name
    // with its property and with the described object.
    TPageControl* pgOption = nullptr;
    TTabSheet* tsOption2 = nullptr;
    TMaskEdit* edPrintDate = nullptr;
    TBitBtn* btnOk = nullptr;
    TSpeedButton* btnPeriod = nullptr;
    TToolButton* ToolButton1 = nullptr;
    TStatusBar* StatusBar1 = nullptr;
    TListView* lstCondition = nullptr;
    TPopupMenu* mnList = nullptr;
    TMenuItem* miIcon = nullptr;
    TAnimate* Animate1 = nullptr;
    TSpinEdit* kv03 = nullptr;
    TStringGrid* grReceive = nullptr;
    // Grows in call order and is never emptied by the form, so a test clears it between steps.
    std::vector<std::string> log;
};

} // namespace kvctrls
