#pragma once
// The condition form as a module form uses it: a descendant with a year-month panel sp01, a date
// panel sp02, an item panel sp03 and a work-order panel sp04 on the first page, and an edit
// edNote, whose class level puts the four panels' condition texts and values in front of the
// print date; and a fixture that opens it with the manager's lookup window and the message texts
// of the conditions, lookups and date fields.
#include "GeneFixture.h"

#include "common/ScopedFormatSettings.h"
#include "controls/SelectPnl.h"
#include "platform/ui/StdCtrls.h"

#include <functional>
#include <string>

namespace genetest {

class TfrmConditionsTest : public TfrmGeneTest {
    Q_OBJECT
public:
    explicit TfrmConditionsTest(kv::TComponent* AOwner) : TfrmGeneTest(AOwner) {}

    /// The description, then the four panels and the edit.
    void AfterConstruction() override;
    /// The base's, then the lookup window, "sp01" as year-month field, "sp02" as date field and
    /// four condition entries of its own.
    void InitDefaults() override;
    bool PutConditionText(kv::Variant& texts, int index) override;
    bool PutConditionInfo(kv::Variant& values, int index) override;

    kv::TSelectPanel* sp01 = nullptr;
    kv::TSelectPanel* sp02 = nullptr;
    kv::TSelectPanel* sp03 = nullptr;
    kv::TSelectPanel* sp04 = nullptr;
    kv::TEdit* edNote = nullptr;
    /// The condition text this level leaves empty (0 for none).
    int EmptyTextEntry = 0;
    /// Whether this level shrinks the condition values by one entry.
    bool ShrinkValues = false;

private:
    kv::TSelectPanel* AddPanel(const char* name, const char* caption, int top);
};

class ConditionsTest : public GeneTest {
protected:
    ConditionsTest();

    /// A new module form, prepared by prepare before it opens, opened with the host parameters.
    TfrmConditionsTest* OpenConditionsForm(const std::function<void(TfrmConditionsTest&)>& prepare = {},
                                           kv::HWND hostWindow = 0);
    /// Shows the form and waits until it is active, so that focus moves.
    void ShowActive();

    ScopedFormatSettings formatSettings;
    QPointer<TfrmConditionsTest> cf;
};

} // namespace genetest
