/*
 * The forms expose their controls and handlers by name through Qt's meta-object system: fields as
 * MEMBER properties, handlers as Q_INVOKABLE methods. The descendant inherits the base's fields,
 * handlers and settings and adds its own, so a lookup on it finds both levels. Handlers report to
 * the shared Log(), and the base's public settings steer what some of them do.
 */
#pragma once
// A base form and a descendant read from form descriptions, with fields, published handlers and
// a log of what they saw.
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

#include <string>
#include <vector>

namespace kvforms {

/// What the sample forms saw, in order: "enter edName", "exit grpName", "form key 113", ...
std::vector<std::string>& Log();

// A field is found by its property's name, so renaming one means changing the Q_PROPERTY line with
// it.
class TfrmCostBase : public kv::TForm {
    Q_OBJECT
    Q_PROPERTY(kv::TGroupBox* grpName MEMBER grpName DESIGNABLE false)
    Q_PROPERTY(kv::TLabel* lblName MEMBER lblName DESIGNABLE false)
    Q_PROPERTY(kv::TEdit* edName MEMBER edName DESIGNABLE false)
    Q_PROPERTY(kv::TEdit* edCode MEMBER edCode DESIGNABLE false)
    Q_PROPERTY(kv::TButton* btnOk MEMBER btnOk DESIGNABLE false)
    Q_PROPERTY(kv::TButton* btnCancel MEMBER btnCancel DESIGNABLE false)
public:
    explicit TfrmCostBase(kv::TComponent* owner) : kv::TForm(owner) {}

    // The control pointers start null and are written through the properties above; this class
    // declares no destructor that frees them.
    kv::TGroupBox* grpName = nullptr;
    kv::TLabel* lblName = nullptr;
    kv::TEdit* edName = nullptr;
    kv::TEdit* edCode = nullptr;
    kv::TButton* btnOk = nullptr;
    kv::TButton* btnCancel = nullptr;

    /// What FormClose answers; what FormKeyDown swallows (0: nothing).
    kv::TCloseAction CloseAction = kv::caHide;
    uint16_t SwallowKey = 0;
    /// Posts a close request from inside the OK handler.
    bool PostCloseOnOk = false;
    // Goes up by one at each Loaded() call, so a form loaded twice shows 2.
    int LoadedCount = 0;
    // Set by the latest Loaded(): true when edName and btnOk are bound and edName's parent is
    // grpName.
    bool FieldsBoundWhenLoaded = false;

    Q_INVOKABLE void FormCreate(kv::TObject* Sender);
    Q_INVOKABLE void FormShow(kv::TObject* Sender);
    Q_INVOKABLE void FormHide(kv::TObject* Sender);
    // Action is a reference, so the handler answers by writing to it, as FormKeyDown does with
    // Key.
    Q_INVOKABLE void FormClose(kv::TObject* Sender, kv::TCloseAction& Action);
    Q_INVOKABLE void FormKeyDown(kv::TObject* Sender, uint16_t& Key, kv::TShiftState Shift);
    Q_INVOKABLE void ControlEnter(kv::TObject* Sender);
    Q_INVOKABLE void ControlExit(kv::TObject* Sender);
    Q_INVOKABLE void edNameChange(kv::TObject* Sender);
    Q_INVOKABLE void edNameKeyDown(kv::TObject* Sender, uint16_t& Key, kv::TShiftState Shift);
    Q_INVOKABLE void btnOkClick(kv::TObject* Sender);

protected:
    void Loaded() override;
};

class TfrmCostChild : public TfrmCostBase {
    Q_OBJECT
    Q_PROPERTY(kv::TGroupBox* grpKind MEMBER grpKind DESIGNABLE false)
    Q_PROPERTY(kv::TRadioButton* rbSummary MEMBER rbSummary DESIGNABLE false)
    Q_PROPERTY(kv::TRadioButton* rbDetail MEMBER rbDetail DESIGNABLE false)
    Q_PROPERTY(kv::TComboBox* cboStyle MEMBER cboStyle DESIGNABLE false)
    Q_PROPERTY(kv::TCheckBox* chkScrap MEMBER chkScrap DESIGNABLE false)
public:
    explicit TfrmCostChild(kv::TComponent* owner) : TfrmCostBase(owner) {}

    kv::TGroupBox* grpKind = nullptr;
    kv::TRadioButton* rbSummary = nullptr;
    kv::TRadioButton* rbDetail = nullptr;
    kv::TComboBox* cboStyle = nullptr;
    kv::TCheckBox* chkScrap = nullptr;

    Q_INVOKABLE void FormResize(kv::TObject* Sender);
    Q_INVOKABLE void rbClick(kv::TObject* Sender);
    Q_INVOKABLE void cboStyleChange(kv::TObject* Sender);
    Q_INVOKABLE void chkScrapClick(kv::TObject* Sender);
};

} // namespace kvforms
