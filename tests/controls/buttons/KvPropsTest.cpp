// Property functions: present properties read and written by kind, absent ones quiet.
#include "controls/KvProps.h"

#include "platform/ui/Classes.h"
#include "platform/ui/Colors.h"
#include "platform/ui/TypInfo.h"

#include <gtest/gtest.h>

namespace kv {

/// A component with one property of each kind the functions handle.
class TPropSample : public TComponent {
    Q_OBJECT
    Q_PROPERTY(std::string Caption MEMBER Caption)
    Q_PROPERTY(int Count MEMBER Count)
    Q_PROPERTY(bool Checked MEMBER Checked)
    Q_PROPERTY(kv::TColor Color MEMBER Color)
    Q_PROPERTY(kv::TNotifyEvent OnExit MEMBER OnExit)
    Q_CLASSINFO("Color", "TColor")
public:
    using TComponent::TComponent;
    std::string Caption = "Start";
    int Count = 3;
    bool Checked = false;
    TColor Color = clWindow;
    TNotifyEvent OnExit;
    // Q_INVOKABLE enters the method in Qt's meta-object, which is what lets TNotifyEvent bind it
    // by the name "SampleExit".
    Q_INVOKABLE void SampleExit(kv::TObject*) { ++exits; }
    int exits = 0;
};

} // namespace kv

using namespace kv;

TEST(KvProps, PresentPropertiesReadAndWriteByKind)
{
    TPropSample sample(nullptr);
    // The three spellings "caption", "Caption" and "CAPTION" reach the same property, so letter
    // case in a name does not matter.
    EXPECT_TRUE(HasProp(&sample, "caption"));
    EXPECT_EQ(GetPropText(&sample, "Caption"), "Start");
    SetPropText(&sample, "CAPTION", "区间选择");
    EXPECT_EQ(sample.Caption, "区间选择");

    EXPECT_EQ(GetPropOrd(&sample, "Count"), 3);
    // Int, bool and TColor share the ordinal pair of functions: the 1 written here arrives in
    // Checked as true.
    SetPropOrd(&sample, "Checked", 1);
    EXPECT_TRUE(sample.Checked);
    SetPropOrd(&sample, "Color", clRed);
    EXPECT_EQ(GetPropOrd(&sample, "Color"), clRed);
}

TEST(KvProps, EventsMoveBetweenComponentsAndStillRun)
{
    TPropSample from(nullptr);
    TPropSample to(nullptr);
    from.OnExit = TNotifyEvent(&from, "SampleExit");
    const TMethod saved = GetPropEvent(&from, "OnExit");
    EXPECT_TRUE(saved.Assigned());
    // The saved method still carries from as its target. Running to.OnExit therefore counts in
    // from.exits, which shows that the handler moved and not just its name.
    SetPropEvent(&to, "OnExit", saved);
    to.OnExit(&to);
    EXPECT_EQ(from.exits, 1);
    // Writing an empty TMethod is the way to unassign an event.
    SetPropEvent(&to, "OnExit", TMethod());
    EXPECT_FALSE(to.OnExit.Assigned());
}

TEST(KvProps, AbsentPropertiesReadEmptyAndIgnoreWrites)
{
    TPropSample sample(nullptr);
    struct Case {
        const char* what;
        TComponent* component;
        const char* name;
    } cases[] = {
        {"unknown name", &sample, "ImeName"},
        {"empty name", &sample, ""},
        {"no component", nullptr, "Caption"},
        {"path through nothing", &sample, "Font.Color"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(HasProp(c.component, c.name));
        EXPECT_EQ(GetPropText(c.component, c.name), "");
        EXPECT_EQ(GetPropOrd(c.component, c.name), 0);
        EXPECT_FALSE(GetPropEvent(c.component, c.name).Assigned());
        EXPECT_NO_THROW(SetPropText(c.component, c.name, "x"));
        EXPECT_NO_THROW(SetPropOrd(c.component, c.name, 5));
        // The handler itself is valid, so the absent property is the one reason for the write to
        // come to nothing.
        EXPECT_NO_THROW(SetPropEvent(c.component, c.name, TNotifyEvent(&sample, "SampleExit")));
    }
    // Had a write slipped through to the sample, Caption would now be "x" or Count 5.
    EXPECT_EQ(sample.Caption, "Start");
    EXPECT_EQ(sample.Count, 3);
}

TEST(KvProps, AWrongKindIsTheCallersFault)
{
    TPropSample sample(nullptr);
    // A property that exists but has another kind throws, unlike an absent one: Count is no text
    // and Caption no ordinal.
    EXPECT_THROW(GetPropText(&sample, "Count"), EPropertyError);
    EXPECT_THROW(SetPropOrd(&sample, "Caption", 1), EPropertyError);
}

#include "KvPropsTest.moc"
