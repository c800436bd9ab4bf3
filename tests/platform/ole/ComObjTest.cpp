/*
 * Checks how CreateOleObject turns a ProgID into an object, first through factories registered in
 * the process and then through a registry file in the folder that KV_REGISTRY names. The fixture
 * points that variable at a temporary folder, writes classes.reg there on request and removes the
 * factories afterwards. Failures are mostly read through OleCreationError and compared by message
 * and error code.
 */
#include "platform/ole/ComObj.h"

#include "common/OleCreationError.h"
#include "common/ScopedEnv.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>
#include <functional>
#include <stdexcept>

namespace kv {
namespace {

// A minimal server object; its greeting shows which factory made it.
class Greeter : public DispatchObject {
public:
    explicit Greeter(std::string greeting) : greeting_(std::move(greeting))
    {
        // The handler captures this, so it is valid only while the object lives, and it reads
        // args[0] unchecked, so Greet needs an argument.
        AddMethod("Greet", [this](std::vector<Variant>& args) {
            return Variant(greeting_ + ", " + args[0].AsString());
        }, 1);
    }

private:
    std::string greeting_;
};

// Each test gets an empty registry folder of its own and leaves no factory behind.
class CreateOleObjectTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(registry_.isValid()); }
    void TearDown() override
    {
        // A name may be listed twice or already be unregistered by the test; the false returned
        // then is ignored.
        for (const std::string& progId : registered_)
            UnregisterOleFactory(progId);
    }

    void registerFactory(const std::string& progId, OleFactory factory)
    {
        RegisterOleFactory(progId, std::move(factory));
        registered_.push_back(progId);
    }

    void writeRegistry(const std::string& text)
    {
        // The unnamed stream closes at the end of the statement, so the text is on disk before an
        // object is created. Another call replaces the whole file.
        std::ofstream(registry_.path().toStdString() + "/classes.reg")
            << "Windows Registry Editor Version 5.00\n\n" << text;
    }

private:
    QTemporaryDir registry_;
    // Must stay declared after registry_, whose path it reads: members are initialised in the
    // order of declaration.
    ScopedEnv registryFolder_{"KV_REGISTRY", registry_.path().toStdString()};
    std::vector<std::string> registered_;
};

TEST_F(CreateOleObjectTest, CreatesFromAnInProcessFactoryIgnoringCase)
{
    registerFactory("Test.Greeter", [] { return std::make_shared<Greeter>("Hello"); });
    const Variant greeter = CreateOleObject("TEST.greeter");
    ASSERT_TRUE(greeter.IsDispatch());
    EXPECT_EQ(OleInvoke(greeter, "Greet", {"world"}), Variant("Hello, world"));
}

TEST_F(CreateOleObjectTest, EachCreationMakesANewObject)
{
    registerFactory("Test.Greeter", [] { return std::make_shared<Greeter>("Hi"); });
    // Both objects have the same greeting, so they differ only by identity.
    EXPECT_NE(CreateOleObject("Test.Greeter"), CreateOleObject("Test.Greeter"));
}

TEST_F(CreateOleObjectTest, ALaterRegistrationReplacesTheEarlier)
{
    registerFactory("Test.Greeter", [] { return std::make_shared<Greeter>("Hi"); });
    // Differs from the first name only in case, so it must replace that entry and not add a second
    // one.
    registerFactory("test.GREETER", [] { return std::make_shared<Greeter>("Bye"); });
    EXPECT_EQ(OleInvoke(CreateOleObject("Test.Greeter"), "Greet", {"all"}), Variant("Bye, all"));
}

TEST_F(CreateOleObjectTest, UnregisteredProgIdIsAnInvalidClassString)
{
    registerFactory("Test.Greeter", [] { return std::make_shared<Greeter>("Hi"); });
    EXPECT_TRUE(UnregisterOleFactory("TEST.GREETER"));
    EXPECT_FALSE(UnregisterOleFactory("Test.Greeter"));
    const auto error = OleCreationError("Test.Greeter");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->Message(), "Invalid class string: Test.Greeter");
    EXPECT_EQ(error->ErrorCode, CO_E_CLASSSTRING);
}

TEST_F(CreateOleObjectTest, MalformedProgIdsAreInvalidClassStrings)
{
    // A ProgID is one key name: a separator must not reach another key of the registry.
    writeRegistry("[HKEY_CLASSES_ROOT\\Other\\Key\\InprocServer32]\n@=\"/nowhere/x.so\"\n");
    // The third ProgID would complete the path of the key written above. If the separator were let
    // through, the lookup would find /nowhere/x.so and fail with a load error instead.
    for (const std::string progId : {"", "   ", "Other\\Key"}) {
        const auto error = OleCreationError(progId);
        ASSERT_TRUE(error) << progId;
        EXPECT_EQ(error->Message(), "Invalid class string: " + progId);
        EXPECT_EQ(error->ErrorCode, CO_E_CLASSSTRING);
    }
}

TEST_F(CreateOleObjectTest, RegistryErrorsNameTheProgId)
{
    // Three entries that fail at different points: InprocServer32 without a default value, a path
    // to a file that does not exist, and a ProgID key with no InprocServer32 below it.
    writeRegistry("[HKEY_CLASSES_ROOT\\Test.NoPath\\InprocServer32]\n"
                  "\"ThreadingModel\"=\"Apartment\"\n\n"
                  "[HKEY_CLASSES_ROOT\\Test.Missing\\InprocServer32]\n"
                  "@=\"/nowhere/KvMissingServer.so\"\n\n"
                  "[HKEY_CLASSES_ROOT\\Test.KeyOnly]\n");
    struct Row {
        const char* progId;
        std::string message;
        std::int32_t code;
    } rows[] = {
        {"Test.NoPath",
         "Class not registered: Test.NoPath (no library path under "
         "HKEY_CLASSES_ROOT\\Test.NoPath\\InprocServer32)",
         REGDB_E_CLASSNOTREG},
        {"Test.Missing", "Cannot load the server library of Test.Missing: ", CO_E_DLLNOTFOUND},
        {"Test.KeyOnly", "Invalid class string: Test.KeyOnly", CO_E_CLASSSTRING},
    };
    for (const Row& row : rows) {
        const auto error = OleCreationError(row.progId);
        ASSERT_TRUE(error) << row.progId;
        // Only the start is compared, because the load error goes on with the loader's own text,
        // which differs between systems.
        EXPECT_EQ(error->Message().substr(0, row.message.size()), row.message) << row.progId;
        EXPECT_EQ(error->ErrorCode, row.code) << row.progId;
    }
}

TEST_F(CreateOleObjectTest, MissingLibraryErrorTellsTheLoadersReason)
{
    writeRegistry("[HKEY_CLASSES_ROOT\\Test.Missing\\InprocServer32]\n"
                  "@=\"/nowhere/KvMissingServer.so\"\n");
    const auto error = OleCreationError("Test.Missing");
    ASSERT_TRUE(error);
    // The ProgID does not contain the file name, so finding it shows that details of the failed
    // load were passed on.
    EXPECT_NE(error->Message().find("KvMissingServer.so"), std::string::npos) << error->Message();
}

TEST_F(CreateOleObjectTest, AFactoryThatFailsRaisesAServerError)
{
    // The return type is spelled out because a lambda that only throws would be deduced to return
    // void. The plain exception must arrive as an EOleException with the ProgID as its source.
    registerFactory("Test.Broken", []() -> DispatchPtr { throw std::runtime_error("no licence"); });
    try {
        CreateOleObject("Test.Broken");
        ADD_FAILURE() << "no error";
    } catch (const EOleException& error) {
        EXPECT_EQ(error.Message(), "no licence");
        EXPECT_EQ(error.Source, "Test.Broken");
    }
}

TEST_F(CreateOleObjectTest, AFactoryThatMakesNothingIsAnError)
{
    // A null pointer returned without an exception must raise an error, not pass as an empty
    // result.
    registerFactory("Test.Null", [] { return DispatchPtr(); });
    const auto error = OleCreationError("Test.Null");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->Message(), "The factory of Test.Null created no object");
}

TEST_F(CreateOleObjectTest, AnInProcessFactoryWinsOverTheRegistry)
{
    // This library cannot be loaded, so creation succeeds only if the factory is tried before the
    // registry.
    writeRegistry("[HKEY_CLASSES_ROOT\\Test.Greeter\\InprocServer32]\n@=\"/nowhere/x.so\"\n");
    registerFactory("Test.Greeter", [] { return std::make_shared<Greeter>("Local"); });
    EXPECT_EQ(OleInvoke(CreateOleObject("Test.Greeter"), "Greet", {"you"}), Variant("Local, you"));
}

} // namespace
} // namespace kv
