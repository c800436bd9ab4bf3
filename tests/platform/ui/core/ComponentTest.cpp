// Components: ownership in creation order, names, lookup, removal notices, the class registry.
#include "Samples.h"

#include "platform/ui/TypInfo.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace kv;
using kvtest::TSample;

TEST(Component, OwnerKeepsComponentsInCreationOrderAndFreesThem)
{
    auto owner = std::make_unique<TSample>(nullptr);
    auto* a = new TSample(owner.get());
    auto* b = new TSample(owner.get());
    a->SetName("edA");
    b->SetName("edB");
    ASSERT_EQ(owner->ComponentCount(), 2);
    EXPECT_EQ(owner->Components(0), a);
    EXPECT_EQ(owner->Components(1), b);
    EXPECT_EQ(b->ComponentIndex(), 1);
    EXPECT_EQ(a->Owner(), owner.get());
    // The owner is also the QObject parent, and the two must stay in step.
    EXPECT_EQ(a->parent(), owner.get());
    EXPECT_THROW(owner->Components(2), EComponentError);

    // Clears the pointer when the component goes, so the check after the reset does not need to
    // touch freed memory.
    QObject::connect(a, &QObject::destroyed, [&] { a = nullptr; });
    owner.reset();
    EXPECT_EQ(a, nullptr);
}

TEST(Component, FindComponentIgnoresCase)
{
    TSample owner(nullptr);
    auto* button = new TSample(&owner);
    button->SetName("btnOk");
    EXPECT_EQ(owner.FindComponent("BTNOK"), button);
    EXPECT_EQ(owner.FindComponent("btnCancel"), nullptr);
    // An empty name matches nothing, so it cannot be used to reach unnamed components.
    EXPECT_EQ(owner.FindComponent(""), nullptr);
}

TEST(Component, NamesMustBeIdentifiersAndUniqueInTheOwner)
{
    TSample owner(nullptr);
    auto* first = new TSample(&owner);
    auto* second = new TSample(&owner);
    first->SetName("edName");
    // Uniqueness ignores case just as the lookup does, otherwise FindComponent could match two
    // components.
    EXPECT_THROW(second->SetName("EDNAME"), EComponentError);
    EXPECT_THROW(second->SetName("1abc"), EComponentError);
    EXPECT_THROW(second->SetName("ab-c"), EComponentError);
    // A refused name changes nothing: the component is still unnamed after three failures.
    EXPECT_EQ(second->Name(), "");
    second->SetName("_ed2");
    EXPECT_EQ(second->Name(), "_ed2");
    // Giving up a name frees it for another component of the same owner.
    first->SetName("");
    second->SetName("edName");
    EXPECT_EQ(owner.FindComponent("edName"), second);
}

TEST(Component, RemovalIsToldToTheOwnerTreeAndToFreeNotifyListeners)
{
    TSample form(nullptr);
    auto* panel = new TSample(&form);
    // Owned by panel and not by form, so it hears of the removal only if the notice goes down the
    // whole tree.
    auto* inner = new TSample(panel);
    auto* doomed = new TSample(&form);
    TSample outsider(nullptr);
    // outsider shares no owner with doomed, so this link is its only way to be told.
    outsider.FreeNotification(doomed);

    delete doomed;
    ASSERT_EQ(form.Notified.size(), 1u);
    EXPECT_EQ(form.Notified[0], doomed);
    ASSERT_EQ(panel->Notified.size(), 1u);
    ASSERT_EQ(inner->Notified.size(), 1u);
    ASSERT_EQ(outsider.Notified.size(), 1u);
    // Only panel is left, as inner counts among the components of panel.
    EXPECT_EQ(form.ComponentCount(), 1);
}

TEST(Component, InsertComponentMovesBetweenOwners)
{
    TSample first(nullptr);
    TSample second(nullptr);
    auto* moving = new TSample(&first);
    moving->SetName("edMoving");
    second.InsertComponent(moving);
    EXPECT_EQ(first.ComponentCount(), 0);
    EXPECT_EQ(second.FindComponent("edMoving"), moving);
    EXPECT_EQ(moving->Owner(), &second);
    // The old owner is told once that the component has left.
    ASSERT_EQ(first.Notified.size(), 1u);

    auto* clash = new TSample(&first);
    clash->SetName("edMoving");
    EXPECT_THROW(second.InsertComponent(clash), EComponentError);
}

TEST(Component, InsertComponentOfAClashingNameLeavesItWithItsOwner)
{
    TSample first(nullptr);
    TSample second(nullptr);
    (new TSample(&second))->SetName("edMoving");
    auto* clash = new TSample(&first);
    clash->SetName("edMoving");
    try {
        second.InsertComponent(clash);
        FAIL();
    } catch (const EComponentError& error) {
        EXPECT_STREQ(error.what(), "A component named edMoving already exists");
    }
    EXPECT_EQ(clash->Owner(), &first);
    EXPECT_EQ(first.FindComponent("edMoving"), clash);
    // No removal was told, so the clash must be found before the component leaves its old owner.
    // Checking later would leave it with no owner, or with notices that have to be taken back.
    EXPECT_TRUE(first.Notified.empty());
    EXPECT_EQ(second.ComponentCount(), 1);

    // The form has a field called edField, and a component of that name must fit the type of the
    // field. The refusal has to come before anything is moved, as with a clash of names.
    kvtest::TFieldForm form;
    auto* handler = new kvtest::TSampleHandler(&first);
    handler->SetName("edField");
    try {
        form.InsertComponent(handler);
        FAIL();
    } catch (const EComponentError& error) {
        EXPECT_STREQ(error.what(), "Field TFieldForm.edField cannot hold a TSampleHandler");
    }
    EXPECT_EQ(handler->Owner(), &first);
    EXPECT_EQ(form.ComponentCount(), 0);
    EXPECT_EQ(form.edField, nullptr);
}

TEST(Component, RenameRefusedByTheOwnersFieldKeepsTheOldName)
{
    kvtest::TFieldForm form;
    auto* handler = new kvtest::TSampleHandler(&form);
    handler->SetName("hdlMain");
    // The field is checked before the old name is given up, so both the name and the lookup still
    // answer to hdlMain.
    EXPECT_THROW(handler->SetName("edField"), EComponentError);
    EXPECT_EQ(handler->Name(), "hdlMain");
    EXPECT_EQ(form.FindComponent("hdlMain"), handler);
    EXPECT_EQ(form.FindComponent("edField"), nullptr);
}

namespace {

// Refuses every component it is asked to take.
struct TRefusingOwner : TComponent {
    using TComponent::TComponent;

protected:
    void Notification(TComponent* component, TOperation operation) override
    {
        // The base class handles the notice first, so the refusal comes when the insertion is
        // already under way and must be undone.
        TComponent::Notification(component, operation);
        if (operation == opInsert)
            throw EComponentError("Refused");
    }
};

} // namespace

TEST(Component, OwnerRaisingOnInsertKeepsNoComponentFreedByItsConstructor)
{
    auto owner = std::make_unique<TRefusingOwner>(nullptr);
    // When a constructor raises, the language destroys the parts already built and frees the
    // memory, so no caller is left holding the component. The owner must have dropped it by then.
    EXPECT_THROW(new TSample(owner.get()), EComponentError);
    EXPECT_EQ(owner->ComponentCount(), 0);
    EXPECT_TRUE(owner->children().isEmpty());
    // Frees the owner within the test: a pointer still kept in its list would be freed a second
    // time here.
    owner.reset();
}

TEST(Component, FindComponentFollowsRenamesMovesAndFrees)
{
    TSample first(nullptr);
    TSample second(nullptr);
    auto* edit = new TSample(&first);
    edit->SetName("edCode");
    edit->SetName("edName");
    // The lookup must forget the old name at once and not only when the component goes.
    EXPECT_EQ(first.FindComponent("edCode"), nullptr);
    EXPECT_EQ(first.FindComponent("EDNAME"), edit);

    second.InsertComponent(edit);
    EXPECT_EQ(first.FindComponent("edName"), nullptr);
    EXPECT_EQ(second.FindComponent("edName"), edit);
    auto* other = new TSample(&first);
    other->SetName("edName"); // the name is free again in the first owner
    EXPECT_EQ(first.FindComponent("edName"), other);

    // Leaves the component without an owner, which is why the test frees it itself further down.
    second.RemoveComponent(edit);
    EXPECT_EQ(second.FindComponent("edName"), nullptr);
    first.InsertComponent(new TSample(nullptr)); // unnamed components are not found by name
    EXPECT_EQ(first.FindComponent(""), nullptr);
    delete edit;
    delete other;
    EXPECT_EQ(first.FindComponent("edName"), nullptr);
}

namespace {

// Logs its name when told that the traced component was inserted; its handler may then free,
// move or add components of the same owner.
struct TListener : TComponent {
    using TComponent::TComponent;
    // Points at the pointer of the fixture and not at the component, because listeners are added
    // before the traced component exists. Until then it reads null and no insertion matches.
    const TComponent* const* traced = nullptr;
    std::vector<std::string>* log = nullptr;
    std::function<void()> onInsert;

protected:
    void Notification(TComponent* component, TOperation operation) override
    {
        TComponent::Notification(component, operation);
        // Insertions of other listeners come through here as well and must stay out of the log.
        if (operation != opInsert || component != *traced)
            return;
        log->push_back(Name());
        // The handler is taken out before it runs, so it runs once even if its own changes bring
        // further notices.
        if (onInsert)
            std::exchange(onInsert, nullptr)();
    }
};

class NotificationOrder : public ::testing::Test {
protected:
    TListener* Add(const std::string& name)
    {
        auto* listener = new TListener(&owner_);
        listener->traced = &traced_;
        listener->log = &log_;
        listener->SetName(name);
        return listener;
    }

    // The component is made without an owner so that traced_ is set before the first notice goes
    // out. Given the owner in its constructor, it would be announced while the listeners still
    // compare with the old value.
    void InsertTraced()
    {
        auto* component = new TComponent(nullptr);
        traced_ = component;
        owner_.InsertComponent(component);
    }

    // Declared first and so destroyed last. A listener told of a removal at that time returns
    // before it reads traced_ or the log.
    TComponent owner_{nullptr};
    const TComponent* traced_ = nullptr;
    std::vector<std::string> log_;
};

} // namespace

TEST_F(NotificationOrder, OwnedComponentsAreToldInCreationOrder)
{
    Add("a");
    Add("b");
    Add("c");
    InsertTraced();
    EXPECT_EQ(log_, (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(NotificationOrder, ComponentFreedOrAddedByAnEarlierHandlerIsNotTold)
{
    TListener* a = Add("a");
    Add("b");
    TListener* c = Add("c");
    Add("d");
    // Changes the list of the owner while the owner is still going through it: c must not be
    // called once freed, and e came too late for this round.
    a->onInsert = [&] {
        delete c;
        Add("e");
    };
    InsertTraced();
    EXPECT_EQ(log_, (std::vector<std::string>{"a", "b", "d"}));
    // The five are a, b, d, e and the traced component.
    EXPECT_EQ(owner_.ComponentCount(), 5);
}

TEST_F(NotificationOrder, ComponentPutBackByAnEarlierHandlerCountsAsAdded)
{
    TListener* a = Add("a");
    TListener* b = Add("b");
    Add("c");
    TComponent elsewhere(nullptr);
    // b leaves and returns before its turn. It then counts as a newcomer and is passed over,
    // although it was there when the round began.
    a->onInsert = [&] {
        elsewhere.InsertComponent(b);
        owner_.InsertComponent(b);
    };
    InsertTraced();
    EXPECT_EQ(log_, (std::vector<std::string>{"a", "c"}));
    // Coming back puts b at the end, so the order is a, c, the traced component, b.
    EXPECT_EQ(b->ComponentIndex(), owner_.ComponentCount() - 1);
}

// An owner passes over components made by class whose class keeps the inherited Notification,
// as long as they own nothing and have no links: these must still hear what they can act on.
static_assert(detail::InheritsNotification<TComponent>::Value);
// A class with a Notification of its own must be told each time, so it may not be passed over.
static_assert(!detail::InheritsNotification<TSample>::Value);
static_assert(!detail::InheritsNotification<kvtest::TRedeclared>::Value); // TSample's, inherited

TEST(Component, PlainComponentOwningOthersPassesRemovalsOn)
{
    RegisterClass<TSample>();
    TSample form(nullptr);
    auto* plain = Create<TComponent>(&form);
    // plain does nothing with a notice itself, but inner can be reached only through it.
    auto* inner = new TSample(plain);
    // Made from a registered name instead of a type known here. It must be told all the same,
    // since its class has its own Notification.
    auto* byName = qobject_cast<TSample*>(CreateComponent("TSample", &form));
    ASSERT_NE(byName, nullptr);

    // Made and freed at once, just to send one removal through the tree.
    delete Create<TComponent>(&form);
    EXPECT_EQ(inner->Notified.size(), 1u);
    EXPECT_EQ(byName->Notified.size(), 1u);

    // plain now owns nothing and may be passed over. The component added next must make it count
    // again, or later would hear nothing.
    delete inner;
    auto* later = new TSample(plain);
    delete Create<TComponent>(&form);
    EXPECT_EQ(later->Notified.size(), 1u);
}

TEST(Component, PlainComponentLinkedToAnotherIsToldOfItsRemoval)
{
    TSample form(nullptr);
    auto* plain = Create<TComponent>(&form);
    auto* target = new TSample(&form);
    plain->FreeNotification(target);
    form.RemoveComponent(target); // undoes the link: freeing the target later tells nobody
    // Added only after the removal above, so the list stays empty unless freeing target still
    // reaches plain through a leftover link.
    auto* inner = new TSample(plain);
    delete target;
    EXPECT_TRUE(inner->Notified.empty());
}

TEST(Component, StateFlagsLoadingUntilLoaded)
{
    TSample sample(nullptr);
    sample.SetLoadingState();
    EXPECT_TRUE(sample.ComponentState().testFlag(csLoading));
    sample.Loaded();
    EXPECT_TRUE(sample.WasLoading);
    EXPECT_FALSE(sample.ComponentState().testFlag(csLoading));
    EXPECT_FALSE(sample.ComponentState().testFlag(csDesigning));
}

TEST(Component, DestroyingIsSetOnOwnedComponentsBeforeTheyGo)
{
    struct TWatcher : TComponent {
        using TComponent::TComponent;
        bool* sawDestroying = nullptr;
        // Runs before the base class destructor, so the flag can be seen only if it was set before
        // destruction began. The result goes to a variable outside because the watcher is gone
        // when the test looks.
        ~TWatcher() override { *sawDestroying = ComponentState().testFlag(csDestroying); }
    };
    bool saw = false;
    auto owner = std::make_unique<TSample>(nullptr);
    (new TWatcher(owner.get()))->sawDestroying = &saw;
    owner.reset();
    EXPECT_TRUE(saw);
}

TEST(Component, OwnerRunsBeforeDestructionWhileTheWholeComponentExists)
{
    // label belongs to the derived class, so it can be read only while the whole object exists. A
    // call from the base class destructor would come too late: label would be destroyed and the
    // override no longer reached.
    struct TWatcher : TComponent {
        using TComponent::TComponent;
        std::string* seen = nullptr;
        std::string label = "whole";
        void BeforeDestruction() override
        {
            TComponent::BeforeDestruction();
            *seen += label + (ComponentState().testFlag(csDestroying) ? " destroying;" : ";");
        }
    };
    std::string seen;
    auto owner = std::make_unique<TSample>(nullptr);
    (new TWatcher(owner.get()))->seen = &seen;
    auto* second = new TWatcher(owner.get());
    second->seen = &seen;
    second->label = "second";
    owner.reset();
    // The component created last goes first, hence "second" before "whole".
    EXPECT_EQ(seen, "second destroying;whole destroying;");
}

TEST(ClassRegistry, CreatesRegisteredClassesByNameWithAnOwner)
{
    RegisterClass<TSample>();
    TSample owner(nullptr);
    // Class names are matched without regard to case, as component names are.
    TComponent* made = CreateComponent("tsample", &owner);
    ASSERT_NE(qobject_cast<TSample*>(made), nullptr);
    EXPECT_EQ(made->Owner(), &owner);
    EXPECT_EQ(FindClass("TSample").Meta, &TSample::staticMetaObject);
    // GetClass answers null for an unknown name where FindClass raises.
    EXPECT_EQ(GetClass("TNoSuchClass"), nullptr);
    try {
        FindClass("TNoSuchClass");
        FAIL();
    } catch (const EClassNotFound& error) {
        EXPECT_STREQ(error.what(), "Class TNoSuchClass not found");
    }
}

TEST(ClassNames, WalkTheClassChainWithoutNamespaces)
{
    TSample sample(nullptr);
    // The class is declared in kvtest, and the name is given without it.
    EXPECT_EQ(ClassName(&sample), "TSample");
    const QMetaObject* parent = ClassParent(sample.metaObject());
    EXPECT_EQ(ClassName(parent), "TComponent");
    EXPECT_EQ(ClassName(ClassParent(parent)), "TPersistent");
    EXPECT_TRUE(InheritsFrom(&sample, "tcomponent"));
    EXPECT_FALSE(InheritsFrom(&sample, "TFont"));
}

TEST(Persistent, AssignBetweenUnrelatedClassesNamesBoth)
{
    TFont font;
    TStringList list;
    try {
        list.Assign(&font);
        FAIL();
    } catch (const EConvertError& error) {
        // The source is named first and the target second.
        EXPECT_STREQ(error.what(), "Cannot assign a TFont to a TStringList");
    }
    EXPECT_THROW(font.Assign(nullptr), EConvertError);
}

TEST(Component, OwnerFieldFollowsTheComponentOfItsName)
{
    kvtest::TFieldForm form;
    auto* edit = new TSample(&form);
    // The field is matched without regard to case, so this spelling fills edField too.
    edit->SetName("EDFIELD");
    EXPECT_EQ(form.edField, edit);
    edit->SetName("edOther");
    // A rename away from the field must empty it, or the form would go on using a component that
    // no longer has its name.
    EXPECT_EQ(form.edField, nullptr);
    edit->SetName("edField");
    delete edit;
    // Freeing must empty it as well, since the pointer would otherwise lead to freed memory.
    EXPECT_EQ(form.edField, nullptr);

    auto* wrongClass = new kvtest::TSampleHandler(&form);
    EXPECT_THROW(wrongClass->SetName("edField"), EComponentError);
    // The refusal leaves both sides as they were: the component has no name and the field stays
    // null.
    EXPECT_EQ(wrongClass->Name(), "");
    EXPECT_EQ(form.edField, nullptr);
    EXPECT_FALSE(IsPublishedProp(&form, "edField")); // a field, not a property
}
