// Events as method pointers: binding by name, member pointers, callables, comparison, storage.
#include "Samples.h"

#include <gtest/gtest.h>

using namespace kv;
using kvtest::TSample;
using kvtest::TSampleHandler;

TEST(Events, UnassignedEventDoesNothing)
{
    TNotifyEvent event;
    EXPECT_FALSE(event);
    EXPECT_FALSE(Assigned(event));
    // Calling an empty event is allowed and does nothing, so callers need no check first.
    event(nullptr);
}

TEST(Events, BoundByNameCallsThePublishedMethod)
{
    TSampleHandler handler;
    TSample sender(nullptr);
    // The method is found without regard to case, while Code keeps the spelling it was given.
    sender.OnClick = TNotifyEvent(&handler, "sampleclick");
    sender.OnClick(&sender);
    ASSERT_EQ(handler.Calls.size(), 1u);
    EXPECT_EQ(handler.Calls[0], "SampleClick TSample");
    EXPECT_EQ(sender.OnClick.Data, &handler);
    EXPECT_EQ(sender.OnClick.Code, "sampleclick");
}

TEST(Events, ReferenceParametersReachTheHandlerAndBack)
{
    TSampleHandler handler;
    TKeyEvent event(&handler, "SampleKeyDown");
    // Passed by reference: the handler sees 113, and the 0 it writes must come back to the caller.
    uint16_t key = 113;
    event(nullptr, key, TShiftState(ssCtrl));
    EXPECT_EQ(key, 0);
    ASSERT_EQ(handler.Calls.size(), 1u);
    EXPECT_EQ(handler.Calls[0], "SampleKeyDown 113 ctrl");
}

TEST(Events, NameWithoutFittingMethodRaises)
{
    TSampleHandler handler;
    // The failure comes when the event is bound and not at the first call, where the cause would
    // be harder to trace.
    EXPECT_THROW(TNotifyEvent(&handler, "NoSuchMethod"), EMethodNotFound);
    // The method exists but takes other parameters.
    EXPECT_THROW(TNotifyEvent(&handler, "SampleKeyDown"), EMethodNotFound);
}

TEST(Events, EqualWhenTheSameMemberOfTheSameObject)
{
    TSampleHandler a;
    TSampleHandler b;
    EXPECT_EQ(TNotifyEvent(&a, "SampleClick"), TNotifyEvent(&a, "SampleClick"));
    EXPECT_NE(TNotifyEvent(&a, "SampleClick"), TNotifyEvent(&b, "SampleClick"));
    EXPECT_EQ(TNotifyEvent(&a, &TSampleHandler::MemberClick), TNotifyEvent(&a, &TSampleHandler::MemberClick));
    // Object and signature are the same here, so the comparison must look at the member itself.
    EXPECT_NE(TNotifyEvent(&a, &TSampleHandler::MemberClick), TNotifyEvent(&a, &TSampleHandler::SampleClick));
    const TNotifyEvent lambda([](TObject*) {});
    const TNotifyEvent copy = lambda;
    EXPECT_EQ(copy, lambda);
    // A callable equals only its own copies: one written with the same text is a different
    // handler.
    EXPECT_NE(TNotifyEvent([](TObject*) {}), lambda);
    EXPECT_EQ(TNotifyEvent(), TNotifyEvent(nullptr));
}

TEST(Events, SavedHandlerRunsLaterAfterBeingReplaced)
{
    TSampleHandler handler;
    TSample button(nullptr);
    button.OnClick = TNotifyEvent(&handler, &TSampleHandler::MemberClick);
    // Copied before the event is replaced. Reading button.OnClick inside the new handler would
    // give that handler itself, which would then call itself without end.
    const TMethod saved = button.OnClick;
    button.OnClick = TNotifyEvent([&](TObject* sender) {
        handler.Calls.push_back("check");
        TNotifyEvent::FromMethod(saved)(sender);
    });
    button.OnClick(&button);
    EXPECT_EQ(handler.Calls, (std::vector<std::string>{"check", "MemberClick"}));
}

TEST(Events, FromMethodRebindsByNameAcrossEventTypes)
{
    TSampleHandler handler;
    // Holds an object and a name but no parameter types, so the event type that takes it over
    // looks the method up again for its own parameters.
    const TMethod byName(&handler, "SampleKeyDown");
    TKeyEvent key = TKeyEvent::FromMethod(byName);
    uint16_t code = 13;
    key(nullptr, code, {});
    EXPECT_EQ(code, 0);
    // A callable of another event type has no name to rebind by.
    const TNotifyEvent lambda([](TObject*) {});
    EXPECT_THROW(TKeyEvent::FromMethod(lambda), EMethodNotFound);
}

TEST(Events, MemberOfABaseClassBindsOnTheDerivedObject)
{
    struct TDerivedHandler : TSampleHandler {};
    TDerivedHandler handler;
    // The member pointer belongs to the base class while the object is of the derived one, and the
    // event must accept the pair.
    TNotifyEvent event(&handler, &TSampleHandler::MemberClick);
    event(nullptr);
    EXPECT_EQ(handler.Calls, (std::vector<std::string>{"MemberClick"}));
    // Data still names the object that was passed in, so handlers can be compared by object.
    EXPECT_EQ(event.Data, &handler);
}
