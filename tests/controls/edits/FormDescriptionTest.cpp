// The controls read from a form description: registered classes, their published properties
// by name, companions placed once the description is read, and events bound by name.
#include "EditFixture.h"

#include "controls/DBLabel.h"
#include "controls/GSpdBtn.h"
#include "controls/KvcEdit.h"

#include <gtest/gtest.h>

namespace kvedits {

using namespace kv;

/// The condition form of this test, read from TEditsConditionForm.dfm.
class TEditsConditionForm : public TLookupForm {
    Q_OBJECT
    Q_PROPERTY(kv::TKvBtnEdit* ed08 MEMBER ed08 DESIGNABLE false)
    Q_PROPERTY(kv::TKvComboBox* cbo05 MEMBER cbo05 DESIGNABLE false)
    Q_PROPERTY(kv::TDBLabel* lblPrintDate MEMBER lblPrintDate DESIGNABLE false)
    Q_PROPERTY(kv::TDBLabel* lblMode MEMBER lblMode DESIGNABLE false)
public:
    explicit TEditsConditionForm(TComponent* AOwner) : TLookupForm(AOwner) {}

    // Invokable, so that the meta-object can find the handler by the name the description gives.
    // It keeps the sender to show which object the event names.
    Q_INVOKABLE void ed08Dialog(kv::TObject* Sender) { dialogSenders.push_back(Sender); }

    TKvBtnEdit* ed08 = nullptr;
    TKvComboBox* cbo05 = nullptr;
    TDBLabel* lblPrintDate = nullptr;
    TDBLabel* lblMode = nullptr;
    std::vector<TObject*> dialogSenders;
};

namespace {

TEST(EditsFormDescription, ControlsComeWithTheirCompanionsInPlace)
{
    DialogRecorder dialogs;
    TEditsConditionForm* form = Create<TEditsConditionForm>(nullptr);
    // Nothing in the class sets these pointers, so a value other than null shows that reading the
    // description filled the property of the same name.
    ASSERT_NE(form->ed08, nullptr);
    ASSERT_NE(form->cbo05, nullptr);
    ASSERT_NE(form->lblPrintDate, nullptr);

    TKvBtnEdit& ed08 = *form->ed08;
    EXPECT_EQ(ed08.Text(), "60");
    EXPECT_EQ(ed08.Caption(), "每页打印行数");
    EXPECT_EQ(ed08.EditLabel()->Parent(), form);
    // The label ends 6 pixels before the edit's left edge at 120.
    EXPECT_EQ(ed08.EditLabel()->Left() + ed08.EditLabel()->Width() + 6, 120);
    EXPECT_EQ(ed08.F2Button()->Parent(), form);
    // The button starts at 208: the edit's left 120, its width 85 and a spacing of 3.
    EXPECT_EQ(ed08.F2Button()->Left(), 120 + 85 + 3);
    EXPECT_EQ(ed08.F2Button()->Hint(), "开窗查询");
    EXPECT_EQ(ed08.F2Button()->GlyphIndex(), 8);

    TKvComboBox& cbo05 = *form->cbo05;
    EXPECT_EQ(cbo05.Caption(), "分析模式");
    EXPECT_EQ(cbo05.Items()->Count(), 2);
    EXPECT_EQ(cbo05.EditLabel()->Left(), 120);
    EXPECT_EQ(cbo05.EditLabel()->Top(), 60 - cbo05.EditLabel()->Height() - 4);

    TDBLabel& label = *form->lblPrintDate;
    EXPECT_EQ(label.FocusControl(), &ed08);
    EXPECT_EQ(label.Caption(), "打印日期");
    EXPECT_EQ(label.Left(), 120 + 85 + 6);
    // Each half is truncated by itself: 8 + 10 - 6 = 12.
    EXPECT_EQ(label.Top(), 8 + 21 / 2 - 13 / 2);

    // Sized by its caption only after reading, and placed with that size.
    TDBLabel& mode = *form->lblMode;
    // A label without width would still satisfy the next check, at 120 - 0 - 4 = 116, so an
    // unsized label has to stop the test here.
    ASSERT_GT(mode.Width(), 0);
    EXPECT_EQ(mode.Left(), 120 - mode.Width() - 4);
    EXPECT_EQ(mode.Top(), 60 + cbo05.Height() / 2 - mode.Height() / 2);

    // The description binds this edit's event to ed08Dialog. With a handler present the click ends
    // there, naming the edit and not the button as sender, and the form gets no lookup request.
    ed08.F2Button()->Click();
    ASSERT_EQ(form->dialogSenders.size(), 1u);
    EXPECT_EQ(form->dialogSenders[0], &ed08);
    EXPECT_TRUE(form->Requests.empty());
    EXPECT_TRUE(dialogs.Messages.empty());
    // The form was created without an owner, so the test frees it, while the dialog recorder is
    // still in place.
    form->Free();
}

} // namespace
} // namespace kvedits

#include "FormDescriptionTest.moc"
