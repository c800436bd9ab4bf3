// Objects of a server library that the registry names for their ProgIDs.
#include "platform/ole/ComObj.h"

// This folder's program is built by its own CMakeLists.txt, which puts only the repository root
// on the include path.
#include "tests/common/OleCreationError.h"
#include "tests/common/ScopedEnv.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include <fstream>

namespace kv {
namespace {

// The path goes into the registry text as it stands, and the error messages checked below quote it
// back letter for letter.
const std::string kServerFile = KV_TEST_SERVER_FILE;

// absolutePath() makes even a relative macro value absolute, so the name variants built on this
// folder don't depend on how the build spells the path.
std::string serverFolder()
{
    return QFileInfo(QString::fromStdString(kServerFile)).absolutePath().toStdString();
}

// A registry folder of the test's own naming library paths for ProgIDs. The classes a library
// registers stay in the process, so each test forgets them again and loads the library afresh.
class ServerLibrary : public ::testing::Test {
protected:
    // QTemporaryDir reports a failure through isValid() alone; the assertion then keeps the test
    // body from running without a registry folder.
    void SetUp() override
    {
        ASSERT_TRUE(registry_.isValid());
        forgetServedClasses();
    }
    void TearDown() override { forgetServedClasses(); }

    // Both names have to go: loading the library for the first class registers the second too, and
    // a class left behind would be created without asking the registry. It also runs with nothing
    // registered, as in the first SetUp.
    static void forgetServedClasses()
    {
        UnregisterOleFactory("KvTest.Server");
        UnregisterOleFactory("KvTest.Second");
    }

    // Opening the stream truncates classes.reg, so the last call alone decides which ProgID has a
    // library. The stream is a temporary that closes at the end of the statement, which puts the
    // text on disk before a test creates an object. The library path is written without the
    // escaping that .reg files use for backslashes and quotes.
    void registerLibrary(const std::string& progId, const std::string& library)
    {
        std::ofstream(registry_.path().toStdString() + "/classes.reg")
            << "REGEDIT4\n\n[HKEY_CLASSES_ROOT\\" << progId << "\\InprocServer32]\n@=\"" << library
            << "\"\n\"ThreadingModel\"=\"Apartment\"\n";
    }

private:
    // Must stay declared before registryFolder_, whose initializer reads this path. Destruction
    // runs the other way round, so the variable's guard goes before the folder it points to is
    // deleted.
    QTemporaryDir registry_;
    ScopedEnv registryFolder_{"KV_REGISTRY", registry_.path().toStdString()};
};

TEST_F(ServerLibrary, CreatesAClassOfTheLibraryTheRegistryNames)
{
    // The ProgID is registered in one case and asked for in another; both must lead to the same
    // class.
    registerLibrary("KvTest.Server", kServerFile);
    const Variant server = CreateOleObject("kvtest.SERVER");
    EXPECT_EQ(OleInvoke(server, "Echo", {u"报表"}), Variant(u"报表"));
    // Increment answers through its argument, so the call needs a named vector that can be read
    // afterwards: 41 goes in, 42 comes back in the same element.
    std::vector<Variant> args{41};
    OleInvoke(server, "Increment", args);
    EXPECT_EQ(args[0], Variant(42));
}

TEST_F(ServerLibrary, ArraysCrossTheLibraryBoundaryWhole)
{
    registerLibrary("KvTest.Server", kServerFile);
    // The server object is a temporary that ends with this statement, while the array it returned
    // is examined below and must outlive it.
    const Variant table = OleInvoke(CreateOleObject("KvTest.Server"), "Table");
    ASSERT_EQ(VarArrayDimCount(table), 2);
    EXPECT_EQ(table(0, 0), Variant(u"名称"));
    EXPECT_EQ(table(1, 0), Variant(u"值"));
    EXPECT_EQ(table(0, 1), VarArrayOf({1, "nested"}));
    // The server never assigns this cell, so it has to arrive as Empty and not as a zero or an
    // empty text.
    EXPECT_TRUE(table(1, 1).IsEmpty());
}

TEST_F(ServerLibrary, FailuresInsideTheLibraryCarryItsMessage)
{
    registerLibrary("KvTest.Server", kServerFile);
    try {
        // The server throws a plain kv::Exception; the caller must get an EOleException with the
        // same message, and with a Source equal to the name EchoServer gives its base class.
        OleInvoke(CreateOleObject("KvTest.Server"), "Fail");
        ADD_FAILURE() << "no error";
    } catch (const EOleException& error) {
        EXPECT_EQ(error.Message(), "the server library failed");
        EXPECT_EQ(error.Source, "KvTest.Server");
    }
}

TEST_F(ServerLibrary, EveryClassOfALoadedLibraryBecomesAvailable)
{
    registerLibrary("KvTest.Server", kServerFile);
    // The object is dropped at once. What counts is the side effect: the library's entry point has
    // now registered both of its classes.
    CreateOleObject("KvTest.Server");
    // The registry names no library for the second class; the loaded library serves it.
    EXPECT_EQ(OleGet(CreateOleObject("KvTest.Second"), "Name"), Variant("second"));
}

TEST_F(ServerLibrary, LibraryNamesFollowTheLoadingRules)
{
    // Each spelling has to end at the same library file, whether the extension, the letter case or
    // the whole folder differs from the real path.
    struct Row {
        const char* name;
        std::string library;
    } rows[] = {
        {"full path", kServerFile},
        {"the .dll name of the file", serverFolder() + "/KvOleTestServer.dll"},
        {"other case", serverFolder() + "/kvoletestserver.SO"},
        {"bare name searched beside the runtime", "KvOleTestServer"},
    };
    for (const Row& row : rows) {
        // SetUp runs once per test, not per row. Without this call the class registered by the
        // first row would answer the later ones, and their spellings would go untested.
        forgetServedClasses();
        registerLibrary("KvTest.Server", row.library);
        // Catching inside the loop ties a failed load to its row and lets the remaining rows run.
        try {
            EXPECT_EQ(OleInvoke(CreateOleObject("KvTest.Server"), "Echo", {1}), Variant(1)) << row.name;
        } catch (const Exception& error) {
            ADD_FAILURE() << row.name << ": " << error.what();
        }
    }
}

TEST_F(ServerLibrary, ALibraryWithoutTheEntryPointIsRefused)
{
    // This file can be opened as a library but lacks the entry point, so the failure comes from
    // the lookup and not from the loading.
    const std::string runtime = KV_RUNTIME_FILE;
    registerLibrary("KvTest.Server", runtime);
    const auto error = OleCreationError("KvTest.Server");
    // Stops here when creation raised nothing, since the lines below dereference the result.
    ASSERT_TRUE(error);
    EXPECT_EQ(error->Message(), "Cannot load the server library of KvTest.Server: " + runtime
                                    + " has no entry point KvRegisterOleClasses");
    EXPECT_EQ(error->ErrorCode, CO_E_ERRORINDLL);
}

TEST_F(ServerLibrary, ALibraryThatDoesNotServeTheClassIsNamed)
{
    // The library loads and registers its two classes, but this ProgID is not among them. That is
    // why the code is REGDB_E_CLASSNOTREG here, while a library that cannot be used gives
    // CO_E_ERRORINDLL.
    registerLibrary("KvTest.Unserved", kServerFile);
    const auto error = OleCreationError("KvTest.Unserved");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->Message(),
              "Class not registered: KvTest.Unserved (" + kServerFile + " does not serve it)");
    EXPECT_EQ(error->ErrorCode, REGDB_E_CLASSNOTREG);
}

} // namespace
} // namespace kv
