// The manager's lookups on the demo databases, each set against the same statement run bare
// through Qt SQL: F2GetData on the work orders (the picker window built, filled and answered by
// the modal hook at once) against the lookup statement with every row read, and CheckValue for
// one item code against the validator's statement for that code.
#include "erp/db/DemoGenerator.h"
#include "platform/ole/ComObj.h"
#include "platform/ui/Forms.h"

#include <benchmark/benchmark.h>

#include <QtCore/QTemporaryDir>
#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlQuery>
#include <QtSql/QSqlRecord>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using namespace kv;

namespace {

// The statements the catalogue builds for the two requests.
const char* const WorkOrderLookup
    = "SELECT MOCTA.TA001, MOCTA.TA002, MOCTA.TA003, MOCTA.TA006, COALESCE(INVMB.MB002, ''), MOCTA.TA009, "
      "MOCTA.TA011 FROM MOCTA LEFT JOIN INVMB ON INVMB.MB001 = MOCTA.TA006 WHERE MOCTA.TA011 <> '9' "
      "ORDER BY MOCTA.TA001, MOCTA.TA002";
const char* const ItemCheck
    = "SELECT INVMB.MB002, INVMB.MB003, INVMB.MB004, INVMB.MB005, INVMB.MB006, INVMB.MB007, INVMB.MB008, "
      "INVMB.MB009, INVMB.MB010, INVMB.MB011, INVMB.MB012 FROM INVMB WHERE INVMB.MB001 = ? ORDER BY INVMB.MB001";

void WriteFile(const std::string& path, const std::string& text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// The demo installation, made once: its databases, the registry naming the manager's library
// (found beside the programs) and the server configuration naming the databases.
struct TInstallation {
    QTemporaryDir Root;
    std::string Data;
    QSqlDatabase Bare;
    Variant Manager;
    std::string ItemCode;

    TInstallation()
    {
        const std::string root = Root.path().toStdString();
        Data = root + "/data";
        erpdb::GenerateDemo(Data, erpdb::TDemoOptions(), false);
        WriteFile(root + "/registry/installation.reg",
                  "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\KVC\\Tessaro]\n\"ClientPath\"=\"" + root
                      + "/client/\"\n\"ServerPath\"=\"" + root + "/server/\"\n\n"
                      + "[HKEY_CLASSES_ROOT\\VarlenWorkCenter.Manager\\InprocServer32]\n@=\"VarlenWorkCenter\"\n");
        WriteFile(root + "/server/TessaroS.ini", "[DBE Setting]\nMainDBType=SQLite\nMainDBName=" + Data + "\n");
        WriteFile(root + "/client/TessaroC.ini", "[CodePage]\nUICodePage=936\n");
        setenv("KV_REGISTRY", (root + "/registry").c_str(), 1);
        Manager = CreateOleObject("VarlenWorkCenter.Manager");

        Bare = QSqlDatabase::addDatabase("QSQLITE", "bare");
        Bare.setDatabaseName(QString::fromStdString(Data + "/KVSYS.sqlite"));
        Bare.open();
        QSqlQuery attach(Bare);
        attach.prepare("ATTACH DATABASE ? AS DEMO");
        attach.addBindValue(QString::fromStdString(Data + "/DEMO.sqlite"));
        attach.exec();
        QSqlQuery first("SELECT MB001 FROM INVMB ORDER BY MB001 LIMIT 1 OFFSET 200", Bare);
        first.next();
        ItemCode = first.value(0).toString().toStdString();
    }
};

TInstallation& Installation()
{
    static TInstallation* installation = new TInstallation();
    return *installation;
}

Variant WorkOrderRequest()
{
    Variant request = VarArrayCreate({0, 18});
    request[0] = "MOCTA";
    request[1] = "66";
    request[2] = VarArrayOf({"", "0", "0", "0", "0"});
    request[3] = true;
    for (const int i : {4, 11, 12, 13, 14})
        request[i] = "";
    request[5] = "DEMO";
    request[6] = "DEMO";
    request[7] = 0;
    request[8] = 1;
    request[9] = false;
    request[10] = 0;
    request[15] = true;
    request[16] = true;
    request[18] = "ADMIN";
    return request;
}

// Every row of a bare query, every column read, as the lookup reads them.
int ReadAll(QSqlQuery& query)
{
    const int columns = query.record().count();
    int rows = 0;
    while (query.next()) {
        for (int i = 0; i < columns; ++i)
            benchmark::DoNotOptimize(query.value(i));
        ++rows;
    }
    return rows;
}

// One run of a statement, bare: prepared, bound, run and every row read.
int RunBare(QSqlDatabase& database, const char* sql, const QVariantList& values)
{
    QSqlQuery query(database);
    query.setForwardOnly(true);
    query.prepare(sql);
    for (const QVariant& value : values)
        query.addBindValue(value);
    query.exec();
    return ReadAll(query);
}

// One call of an operation of a manager's object.
Variant RunCall(const Variant& object, const char* operation, std::vector<Variant>& args)
{
    return OleInvoke(object, operation, args);
}

void F2GetData(benchmark::State& state)
{
    TInstallation& installation = Installation();
    const Variant window = OleInvoke(installation.Manager, "Com_F2Window");
    std::vector<Variant> args{WorkOrderRequest()};
    Application->SetModalHook([](TForm&) { return mrOk; });
    RunCall(window, "F2GetData", args); // the connection opens on the first call
    for (auto _ : state)
        benchmark::DoNotOptimize(RunCall(window, "F2GetData", args));
    Application->SetModalHook(nullptr);
}
BENCHMARK(F2GetData)->Arg(4800)->Unit(benchmark::kMillisecond);

void F2GetData_Bare(benchmark::State& state)
{
    TInstallation& installation = Installation();
    for (auto _ : state)
        benchmark::DoNotOptimize(RunBare(installation.Bare, WorkOrderLookup, {}));
}
BENCHMARK(F2GetData_Bare)->Arg(4800)->Unit(benchmark::kMillisecond);

void CheckValue(benchmark::State& state)
{
    TInstallation& installation = Installation();
    const Variant validator = OleInvoke(installation.Manager, "Com_Validator");
    std::vector<Variant> args{"INVMB", "01", "DEMO", VarArrayOf({installation.ItemCode}), Variant()};
    RunCall(validator, "CheckValue", args);
    for (auto _ : state)
        benchmark::DoNotOptimize(RunCall(validator, "CheckValue", args));
}
BENCHMARK(CheckValue)->Arg(1)->Unit(benchmark::kMicrosecond);

void CheckValue_Bare(benchmark::State& state)
{
    TInstallation& installation = Installation();
    const QVariantList code{QString::fromStdString(installation.ItemCode)};
    for (auto _ : state)
        benchmark::DoNotOptimize(RunBare(installation.Bare, ItemCheck, code));
}
BENCHMARK(CheckValue_Bare)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
