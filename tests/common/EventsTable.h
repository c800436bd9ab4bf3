#pragma once
// The shared harness of the events tables. Each row makes a control on a shown, active form and
// prepares it; then every notify event of the control is recorded (and whatever typed events the
// row hooks up through RecordEvent) while the row's change in code or user action runs.
#include "platform/ui/Forms.h"

#include <QtCore/QMetaProperty>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace kv::test {

struct EventRow {
    const char* name;
    /// Makes the control on the form (and whatever else the row needs) and prepares it.
    std::function<TControl*(TForm& form)> make;
    /// The change in code or the user action.
    std::function<void(TControl& control)> act;
    /// The events fired during the action, in order (property names, or the row's own tags).
    std::vector<std::string> expected;
    /// Notify events left unassigned while recording (to see what fires in their place).
    std::vector<std::string> unassigned = {};
};

inline void PrintTo(const EventRow& row, std::ostream* os) { *os << row.name; }

// Row builders: a control of class T on the form at (8, top), optionally prepared, and an action
// on it as a T.
template <typename T>
T* makeOn(TForm& form, int top = 8)
{
    auto* control = new T(&form);
    control->SetParent(&form);
    control->SetTop(top);
    control->SetLeft(8);
    return control;
}

template <typename T>
std::function<TControl*(TForm&)> plain()
{
    return [](TForm& form) { return makeOn<T>(form); };
}

template <typename T>
std::function<TControl*(TForm&)> prepared(std::function<void(T&)> prepare)
{
    return [prepare](TForm& form) {
        T* control = makeOn<T>(form);
        prepare(*control);
        return control;
    };
}

template <typename T>
std::function<void(TControl&)> doing(std::function<void(T&)> action)
{
    return [action](TControl& control) { action(static_cast<T&>(control)); };
}

/// What fired during the action of the row being run.
inline std::vector<std::string>& FiredEvents()
{
    static std::vector<std::string> fired;
    return fired;
}

inline void RecordEvent(const std::string& name) { FiredEvents().push_back(name); }

/// Assigns every notify event of the control, but the unassigned ones, to the recorder.
inline void RecordNotifyEvents(TControl& control, const std::vector<std::string>& unassigned)
{
    const QMetaObject* meta = control.metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        if (property.metaType() != QMetaType::fromType<TNotifyEvent>())
            continue;
        const std::string name = property.name();
        const bool left = std::find(unassigned.begin(), unassigned.end(), name) != unassigned.end();
        const TNotifyEvent recorder = left ? TNotifyEvent() : TNotifyEvent([name](TObject*) { RecordEvent(name); });
        property.write(&control, QVariant::fromValue(recorder));
    }
}

/// One shown form for the whole table; each row's controls and components go after the row.
class EventsTableFixture : public ::testing::TestWithParam<EventRow> {
protected:
    static void SetUpTestSuite()
    {
        form_ = Create<TForm>(nullptr);
        form_->SetBounds(0, 0, 420, 320);
        form_->Show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form_->Peer()));
    }
    static void TearDownTestSuite() { form_->Free(); }
    void TearDown() override
    {
        while (form_->ControlCount() > 0)
            delete form_->Controls(0);
        while (form_->ComponentCount() > 0)
            delete form_->Components(0);
    }

    /// Runs the row: make, record, act, and compare what fired with what the row expects.
    void RunRow()
    {
        const EventRow& row = GetParam();
        TControl* control = row.make(*form_);
        Application->ProcessMessages();
        RecordNotifyEvents(*control, row.unassigned);
        FiredEvents().clear();
        row.act(*control);
        Application->ProcessMessages();
        EXPECT_EQ(FiredEvents(), row.expected);
    }

    static inline TForm* form_ = nullptr;
};

} // namespace kv::test
