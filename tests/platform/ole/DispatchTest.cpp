/*
 * Exercises calls made by member name on objects held in a Variant: OleInvoke runs an operation,
 * while OleGet and OleSet read and write properties. Most tests use a Calculator whose constructor
 * registers the members under test; the fixture keeps it both as a typed pointer and inside a
 * Variant, so a test can act through one and look through the other. Three kinds of failure are
 * kept apart: EOleSysError when the name or argument count does not fit, EOleException when the
 * object's own code throws, and EVariantError when the Variant holds no object.
 */
#include "platform/ole/Dispatch.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace kv {
namespace {

class Calculator : public DispatchObject {
public:
    Calculator() : DispatchObject("Test.Calculator")
    {
        // The trailing 2 is the argument count that dispatch enforces: a call with one argument is
        // refused with "Add takes 2, got 1", so the handler can index args[0] and args[1] without
        // checking.
        AddMethod("Add", [](std::vector<Variant>& args) {
            return Variant(args[0].AsInteger() + args[1].AsInteger());
        }, 2);
        // Returns nothing, so the caller gets an Empty result; the effect is visible only through
        // the argument vector, which is passed by reference.
        AddMethod("Swap", [](std::vector<Variant>& args) { std::swap(args[0], args[1]); }, 2);
        AddMethod("Twice", &Calculator::twice, 1);
        // Registered without a count and callable with no arguments, which also lets OleGet read
        // it like a property. Each read or call advances the counter.
        AddMethod("Calls", [this](std::vector<Variant>&) { return Variant(++calls_); });
        // The explicit return type is needed to make this a value-returning handler, because a
        // body that only throws would deduce void.
        AddMethod("Fail", [](std::vector<Variant>&) -> Variant { throw Exception("server is down"); });
        // Throws an error that already carries its own source and code, to show that dispatch does
        // not replace them with "Test.Calculator" and DISP_E_EXCEPTION.
        AddMethod("FailAsServer", [](std::vector<Variant>&) -> Variant {
            throw EOleException("already reported", "Other.Server", 42);
        });
        AddMethod("BadCast", [](std::vector<Variant>& args) { return Variant(args[0].AsInteger()); }, 1);
        // Ties the property to the field itself, so a value written with OleSet can be read
        // straight from baseLimited_.
        AddProperty("BaseLimited", baseLimited_);
        // Registered with a getter alone, which makes the property read-only: OleSet on it fails
        // with DISP_E_MEMBERNOTFOUND.
        AddProperty("Version", [] { return Variant("1.0"); });
        AddProperty("Broken", []() -> Variant { throw std::runtime_error("cannot read"); },
                    [](const Variant&) { throw std::runtime_error("cannot write"); });
    }

    Variant baseLimited_;

private:
    Variant twice(std::vector<Variant>& args) { return Variant(args[0].AsInteger() * 2); }
    int calls_ = 0;
};

// A late-bound object written straight against the interface, without the helper base.
class Bare : public IDispatch {
public:
    // Throws a plain std::runtime_error, so whatever turns it into an EOleException must sit on
    // the calling side, not in DispatchObject.
    Variant Invoke(const std::string&, std::vector<Variant>&) override
    {
        throw std::runtime_error("bare failure");
    }
    Variant GetProperty(const std::string&) override { throw std::runtime_error("bare get"); }
    void SetProperty(const std::string&, const Variant&) override {}
};

class DispatchCalls : public ::testing::Test {
protected:
    // Must stay declared before object_, which is initialised from it; members are initialised in
    // declaration order.
    std::shared_ptr<Calculator> calculator_ = std::make_shared<Calculator>();
    Variant object_ = calculator_;
};

TEST_F(DispatchCalls, InvokesByNameIgnoringCase)
{
    EXPECT_EQ(OleInvoke(object_, "Add", {2, 3}), Variant(5));
    // The text "3" reaches the handler as a string Variant and becomes a number in its AsInteger
    // call, so the sum is still 5.
    EXPECT_EQ(OleInvoke(object_, "aDD", {2, "3"}), Variant(5));
    EXPECT_EQ(OleInvoke(object_, "TWICE", {21}), Variant(42));
}

TEST_F(DispatchCalls, ServerWritesVarArgumentsBack)
{
    // A named vector is needed here, since the swapped values come back in it; a braced list at
    // the call would leave nothing to inspect.
    std::vector<Variant> args{"left", 7};
    const Variant result = OleInvoke(object_, "Swap", args);
    EXPECT_TRUE(result.IsEmpty());
    EXPECT_EQ(args[0], Variant(7));
    EXPECT_EQ(args[1], Variant("left"));
}

TEST_F(DispatchCalls, PropertiesReadAndWriteIgnoringCase)
{
    OleSet(object_, "baselimited", "DEPT='A'");
    EXPECT_EQ(calculator_->baseLimited_, Variant("DEPT='A'"));
    EXPECT_EQ(OleGet(object_, "BASELIMITED"), Variant("DEPT='A'"));
    EXPECT_EQ(OleGet(object_, "Version"), Variant("1.0"));
}

TEST_F(DispatchCalls, OperationsWithoutArgumentsReadAsPropertiesAndBack)
{
    // The order of these calls matters: the counter starts at 0, so the read gives 1 and the
    // following invoke gives 2.
    EXPECT_EQ(OleGet(object_, "Calls"), Variant(1));
    EXPECT_EQ(OleInvoke(object_, "Calls"), Variant(2));
    EXPECT_EQ(OleInvoke(object_, "Version"), Variant("1.0"));
}

TEST_F(DispatchCalls, KnowsItsMembers)
{
    EXPECT_TRUE(calculator_->HasMember("add"));
    EXPECT_TRUE(calculator_->HasMember("VERSION"));
    EXPECT_FALSE(calculator_->HasMember("Subtract"));
    EXPECT_EQ(calculator_->Source(), "Test.Calculator");
}

TEST_F(DispatchCalls, CallErrorsCarryTheirStatus)
{
    struct Row {
        const char* name;
        // Each call is stored as a lambda so that it runs inside the try block of the loop, not
        // while the table is being built.
        std::function<void()> call;
        std::string message;
        std::int32_t code;
    } rows[] = {
        {"unknown operation", [&] { OleInvoke(object_, "Subtract", {1}); }, "Unknown name: Subtract",
         DISP_E_UNKNOWNNAME},
        {"unknown property read", [&] { OleGet(object_, "Colour"); }, "Unknown name: Colour",
         DISP_E_UNKNOWNNAME},
        {"unknown property write", [&] { OleSet(object_, "Colour", 1); }, "Unknown name: Colour",
         DISP_E_UNKNOWNNAME},
        {"property called with arguments", [&] { OleInvoke(object_, "Version", {1}); },
         "Unknown name: Version", DISP_E_UNKNOWNNAME},
        {"read-only property", [&] { OleSet(object_, "Version", "2.0"); },
         "Property is read-only: Version", DISP_E_MEMBERNOTFOUND},
        {"too few arguments", [&] { OleInvoke(object_, "Add", {1}); },
         "Invalid number of parameters: Add takes 2, got 1", DISP_E_BADPARAMCOUNT},
        {"operation read as property needs arguments", [&] { OleGet(object_, "Add"); },
         "Invalid number of parameters: Add takes 2, got 0", DISP_E_BADPARAMCOUNT},
    };
    for (const Row& row : rows) {
        try {
            row.call();
            ADD_FAILURE() << row.name << ": no error";
        } catch (const EOleException& error) {
            // Caught ahead of EOleSysError so that an error reported as coming from the object's
            // code counts as the wrong kind, even if its message and code would match.
            ADD_FAILURE() << row.name << ": a server error " << error.what();
        } catch (const EOleSysError& error) {
            EXPECT_EQ(error.Message(), row.message) << row.name;
            EXPECT_EQ(error.ErrorCode, row.code) << row.name;
        }
    }
}

TEST_F(DispatchCalls, ServerFailuresArriveWithTheServersMessage)
{
    struct Row {
        const char* name;
        std::function<void()> call;
        std::string message;
        std::string source;
        std::int32_t code;
    } rows[] = {
        {"runtime exception", [&] { OleInvoke(object_, "Fail"); }, "server is down", "Test.Calculator",
         DISP_E_EXCEPTION},
        {"conversion inside the server", [&] { OleInvoke(object_, "BadCast", {u"x"}); },
         "Could not convert variant of type (OleStr) into type (Integer)", "Test.Calculator",
         DISP_E_EXCEPTION},
        {"property getter", [&] { OleGet(object_, "Broken"); }, "cannot read", "Test.Calculator",
         DISP_E_EXCEPTION},
        {"property setter", [&] { OleSet(object_, "Broken", 1); }, "cannot write", "Test.Calculator",
         DISP_E_EXCEPTION},
        {"automation error passes as it is", [&] { OleInvoke(object_, "FailAsServer"); },
         "already reported", "Other.Server", 42},
    };
    for (const Row& row : rows) {
        try {
            row.call();
            ADD_FAILURE() << row.name << ": no error";
        } catch (const EOleException& error) {
            // Ordinary exceptions keep their text but take the object's source name and
            // DISP_E_EXCEPTION; the EOleException row keeps "Other.Server" and 42.
            EXPECT_EQ(error.Message(), row.message) << row.name;
            EXPECT_EQ(error.Source, row.source) << row.name;
            EXPECT_EQ(error.ErrorCode, row.code) << row.name;
            EXPECT_EQ(error.ClassName(), "EOleException") << row.name;
        }
    }
}

TEST(DispatchHelpers, ObjectsWithoutTheHelperBaseFailAsServerErrors)
{
    const Variant bare = std::make_shared<Bare>();
    try {
        OleInvoke(bare, "Anything");
        ADD_FAILURE() << "no error";
    } catch (const EOleException& error) {
        EXPECT_EQ(error.Message(), "bare failure");
    }
    EXPECT_THROW(OleGet(bare, "Anything"), EOleException);
}

TEST(DispatchHelpers, VariantsWithoutAnObjectCannotBeCalled)
{
    // The last case has the dispatch kind but a null pointer, so checking the kind alone would not
    // be enough to refuse it.
    const Variant cases[] = {Variant(), Null(), Variant(3), Variant(DispatchPtr())};
    for (const Variant& v : cases) {
        try {
            OleInvoke(v, "Request");
            ADD_FAILURE() << v << ": no error";
        } catch (const EVariantError& error) {
            EXPECT_EQ(error.Message(), "Variant does not reference an automation object") << v;
        }
        EXPECT_THROW(OleGet(v, "Name"), EVariantError) << v;
        EXPECT_THROW(OleSet(v, "Name", 1), EVariantError) << v;
    }
}

TEST(DispatchHelpers, CopiesOfADispatchVariantShareTheObject)
{
    auto calculator = std::make_shared<Calculator>();
    const Variant first = calculator;
    const Variant second = first;
    OleSet(second, "BaseLimited", 9);
    EXPECT_EQ(OleGet(first, "BaseLimited"), Variant(9));
    EXPECT_EQ(first, second);
    // Dispatch Variants are equal when they refer to the same object; a separate Calculator
    // compares unequal.
    EXPECT_NE(first, Variant(std::make_shared<Calculator>()));
}

// An operation that drops the caller's last reference to its own object (a form clearing its
// server variable from a callback) must still finish on a live object.
TEST(DispatchHelpers, ObjectStaysAliveWhileACallDropsTheLastReference)
{
    Variant holder;
    std::weak_ptr<Calculator> watch;
    bool aliveAfterRelease = false;
    struct Releaser : Calculator {
        Releaser(Variant& holder, std::weak_ptr<Calculator>& watch, bool& alive)
        {
            // The captures are references to the test's locals, which outlive the call, so the
            // handler can clear the very Variant it was invoked through.
            AddMethod("Release", [&holder, &watch, &alive](std::vector<Variant>&) {
                holder = Variant();
                // Read while the handler is still running and after holder has let go, so true
                // means that the call itself keeps a reference.
                alive = !watch.expired();
            });
        }
    };
    auto releaser = std::make_shared<Releaser>(holder, watch, aliveAfterRelease);
    watch = releaser;
    // Moving leaves holder as the sole owner. A copy would keep the object alive through releaser,
    // and the check would pass without proving anything.
    holder = Variant(std::move(releaser));
    OleInvoke(holder, "Release");
    EXPECT_TRUE(aliveAfterRelease);
    // The reference kept for the call must end with it; otherwise the object would leak.
    EXPECT_TRUE(watch.expired());
}

} // namespace
} // namespace kv
