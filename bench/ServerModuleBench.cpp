// The cost report of the server module WKOR52S on generated demo databases: the detail report
// with comparison with standard, as a direct run asks for it (the library loaded by name, its
// controller given the call array, the report and its metadata written), against the same
// aggregation run as one bare SQL statement through Qt SQL and printed line by line by a plain
// loop. The argument is the number of work orders of the data set (24 months of 200, 1,000 and
// 4,200 orders a month), so the report's growth shows the cost per work order.
#include "erp/db/DemoGenerator.h"
#include "platform/os/Library.h"
#include "support/SvrController.h"

#include <benchmark/benchmark.h>

#include <QtCore/QTemporaryDir>
#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlQuery>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

using namespace kv;

namespace {

constexpr int Months = 24;

void WriteFile(const std::string& path, const std::string& text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// One generated data set, with a bare connection of its own and its number of work orders.
struct TDataSet {
    std::string Folder;
    QSqlDatabase Bare;
    long long WorkOrders = 0;
};

// The installation the module reads its databases from: the registry names the server folder,
// whose configuration is pointed at the data set being measured.
class TInstallation {
public:
    TInstallation()
    {
        root_ = dir_.path().toStdString();
        server_ = root_ + "/server/";
        WriteFile(root_ + "/registry/installation.reg",
                  "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\KVC\\Tessaro]\n\"ClientPath\"=\"" + root_
                      + "/client/\"\n\"ServerPath\"=\"" + server_ + "\"\n");
        setenv("KV_REGISTRY", (root_ + "/registry").c_str(), 1);
        library_ = LoadLibrary(KV_SERVER_MODULE_FILE);
        getController_ = reinterpret_cast<TGetSvrController>(GetProcAddress(library_, "GetSvrController"));
        if (getController_ == nullptr) {
            std::fprintf(stderr, "%s has no GetSvrController: %s\n", KV_SERVER_MODULE_FILE, LibraryError().c_str());
            std::abort();
        }
    }

    // The data set of that many work orders, generated on first use, and the module pointed at it.
    TDataSet& Use(long long workOrders)
    {
        auto [found, isNew] = sets_.try_emplace(workOrders);
        TDataSet& set = found->second;
        if (isNew) {
            set.Folder = root_ + "/data" + std::to_string(workOrders);
            erpdb::TDemoOptions options;
            options.Months = Months;
            options.OrdersPerMonth = static_cast<int>(workOrders / Months);
            erpdb::GenerateDemo(set.Folder, options, false);
            set.Bare = QSqlDatabase::addDatabase("QSQLITE", QString::fromStdString("bare" + std::to_string(workOrders)));
            set.Bare.setDatabaseName(QString::fromStdString(set.Folder + "/KVSYS.sqlite"));
            set.Bare.open();
            QSqlQuery attach(set.Bare);
            attach.prepare("ATTACH DATABASE ? AS DEMO");
            attach.addBindValue(QString::fromStdString(set.Folder + "/DEMO.sqlite"));
            attach.exec();
            QSqlQuery count("SELECT COUNT(*) FROM MOCTA", set.Bare);
            count.next();
            set.WorkOrders = count.value(0).toLongLong();
        }
        WriteFile(server_ + "TessaroS.ini", "[DBE Setting]\nMainDBType=SQLite\nMainDBName=" + set.Folder + "\n");
        return set;
    }

    TSvrController* NewController() const { return getController_(); }
    const std::string& ServerFolder() const { return server_; }

private:
    QTemporaryDir dir_;
    std::string root_;
    std::string server_;
    std::map<long long, TDataSet> sets_;
    HMODULE library_ = nullptr;
    TGetSvrController getController_ = nullptr;
};

TInstallation& Installation()
{
    static TInstallation* installation = new TInstallation();
    return *installation;
}

// A detail report with comparison with standard over every month, items and work orders.
Variant DetailCallArray()
{
    Variant section = VarArrayCreate({1, 15});
    for (int slot = 1; slot <= 4; ++slot)
        section[slot] = VarArrayOf({"\x04", "", ""});
    section[5] = VarArrayOf({2, "明细"});
    section[6] = "Y";
    section[7] = "N";
    section[8] = "66";
    section[9] = "Noto Sans Mono CJK SC";
    section[10] = "10";
    section[11] = "93";
    section[12] = VarArrayOf({"签核", false, "000001", "核准：　　审核：　　制表：", "", ""});
    section[13] = VarArrayOf({"页脚", true, "000001", "本报表仅供内部成本分析使用", "", ""});
    section[14] = VarArrayOf({1, "YYYY/MM/DD"});
    section[15] = "20251231";
    return VarArrayOf({"0001", "WKOR52", "DEMO", "ADMIN", "DEMO", section, 1, "F", "BENCH0001", 0, 0, "936"});
}

// The figures of every work order in the report's order, the standard of each month taken by a
// subquery: the aggregation the module does, as one statement.
const char* const DetailAggregation =
    "WITH R AS (SELECT TA.TA001, TA.TA002, TA.TA006, TA.TA009, TB.TB004, TB.TB005, TB.TB006, TB.TB015, "
    "TB.TB016, TB.TB017, TB.TB018, "
    "(SELECT S.MB003 FROM CSTMB S WHERE S.MB001 = TA.TA006 AND S.MB002 <= TB.TB001 ORDER BY S.MB002 DESC "
    "LIMIT 1) AS S1, "
    "(SELECT S.MB004 FROM CSTMB S WHERE S.MB001 = TA.TA006 AND S.MB002 <= TB.TB001 ORDER BY S.MB002 DESC "
    "LIMIT 1) AS S2, "
    "(SELECT S.MB005 FROM CSTMB S WHERE S.MB001 = TA.TA006 AND S.MB002 <= TB.TB001 ORDER BY S.MB002 DESC "
    "LIMIT 1) AS S3, "
    "(SELECT S.MB006 FROM CSTMB S WHERE S.MB001 = TA.TA006 AND S.MB002 <= TB.TB001 ORDER BY S.MB002 DESC "
    "LIMIT 1) AS S4 "
    "FROM CSTTB TB JOIN MOCTA TA ON TA.TA001 = TB.TB002 AND TA.TA002 = TB.TB003 "
    "WHERE TA.TA011 <> '9' AND (TB.TB004 <> 0 OR TB.TB005 <> 0 OR TB.TB006 <> 0 OR TB.TB015 <> 0 "
    "OR TB.TB016 <> 0 OR TB.TB017 <> 0 OR TB.TB018 <> 0)) "
    "SELECT R.TA001, R.TA002, R.TA006, COALESCE(MB.MB002, ''), COALESCE(MB.MB004, ''), MAX(R.TA009), "
    "SUM(R.TB004), SUM(R.TB005), SUM(R.TB006), SUM(R.TB015), SUM(R.TB016), SUM(R.TB017), SUM(R.TB018), "
    "SUM(COALESCE(R.S1, 0) * R.TB004), SUM(COALESCE(R.S2, 0) * R.TB004), SUM(COALESCE(R.S3, 0) * R.TB004), "
    "SUM(COALESCE(R.S4, 0) * R.TB004) "
    "FROM R LEFT JOIN INVMB MB ON MB.MB001 = R.TA006 GROUP BY R.TA006, R.TA001, R.TA002 "
    "ORDER BY R.TA006, R.TA001, R.TA002";

// The sums of one line, as the plain loop keeps them.
struct TBareFigures {
    double Quantities[4] = {}; // planned, completed, scrapped, destroyed
    double Cost[5] = {};       // the elements and their total
    double Standard[5] = {};
    void Add(const TBareFigures& other)
    {
        for (int i = 0; i < 4; ++i)
            Quantities[i] += other.Quantities[i];
        for (int e = 0; e < 5; ++e) {
            Cost[e] += other.Cost[e];
            Standard[e] += other.Standard[e];
        }
    }
};

void PrintGrid(std::string& out, const char* label, const double* values, int decimals, double divisor)
{
    char line[160];
    int at = std::snprintf(line, sizeof line, "  %-16s", label);
    for (int e = 0; e < 5; ++e)
        at += std::snprintf(line + at, sizeof line - at, "%15.*f", decimals, divisor == 0 ? 0 : values[e] / divisor);
    out.append(line, at).append("\n");
}

// The record's lines: identification and quantities, then the grids with comparison.
void PrintRecord(std::string& out, const char* id, const TBareFigures& f)
{
    char line[160];
    const int at = std::snprintf(line, sizeof line, "%-53s%10.0f%10.0f%10.0f%10.0f\n", id, f.Quantities[0],
                                 f.Quantities[1], f.Quantities[2], f.Quantities[3]);
    out.append(line, at);
    double variance[5];
    double percent[5];
    for (int e = 0; e < 5; ++e) {
        variance[e] = f.Cost[e] - f.Standard[e];
        percent[e] = f.Standard[e] == 0 ? 0 : variance[e] / f.Standard[e] * 100;
    }
    PrintGrid(out, "Actual cost", f.Cost, 2, 1);
    PrintGrid(out, "Unit cost", f.Cost, 4, f.Quantities[1]);
    PrintGrid(out, "Std unit cost", f.Standard, 4, f.Quantities[1]);
    PrintGrid(out, "Unit variance", variance, 4, f.Quantities[1]);
    PrintGrid(out, "Variance %", percent, 2, 1);
}

long long RunBare(TDataSet& set, const std::string& outputPath)
{
    QSqlQuery query(set.Bare);
    query.setForwardOnly(true);
    query.exec(DetailAggregation);
    std::string out;
    std::string item;
    TBareFigures subtotal, total;
    int ordersOfItem = 0;
    long long records = 0;
    const auto closeItem = [&] {
        if (ordersOfItem > 1)
            PrintRecord(out, "Item subtotal", subtotal);
        total.Add(subtotal);
        subtotal = {};
        ordersOfItem = 0;
    };
    while (query.next()) {
        const std::string lineItem = query.value(2).toString().toStdString();
        if (lineItem != item) {
            closeItem();
            item = lineItem;
        }
        TBareFigures f;
        for (int i = 0; i < 4; ++i)
            f.Quantities[i] = query.value(5 + i).toDouble();
        for (int e = 0; e < 4; ++e) {
            f.Cost[e] = query.value(9 + e).toDouble();
            f.Standard[e] = query.value(13 + e).toDouble();
            f.Cost[4] += f.Cost[e];
            f.Standard[4] += f.Standard[e];
        }
        const std::string id = query.value(0).toString().toStdString() + "-" + query.value(1).toString().toStdString()
                               + " " + lineItem + " " + query.value(3).toString().toStdString() + " "
                               + query.value(4).toString().toStdString();
        PrintRecord(out, id.c_str(), f);
        subtotal.Add(f);
        ++ordersOfItem;
        ++records;
    }
    closeItem();
    PrintGrid(out, "Grand total", total.Cost, 2, 1);
    WriteFile(outputPath, out);
    return records;
}

void ServerModule(benchmark::State& state)
{
    TInstallation& installation = Installation();
    const TDataSet& set = installation.Use(state.range(0));
    const Variant call = DetailCallArray();
    for (auto _ : state) {
        std::unique_ptr<TSvrController> controller(installation.NewController());
        controller->Execute(call);
    }
    state.SetItemsProcessed(state.iterations() * set.WorkOrders);
}
BENCHMARK(ServerModule)->Arg(4800)->Arg(24000)->Arg(100800)->Unit(benchmark::kMillisecond);

void ServerModule_Bare(benchmark::State& state)
{
    TInstallation& installation = Installation();
    TDataSet& set = installation.Use(state.range(0));
    const std::string path = installation.ServerFolder() + "Report/BARE.txt";
    for (auto _ : state)
        benchmark::DoNotOptimize(RunBare(set, path));
    state.SetItemsProcessed(state.iterations() * set.WorkOrders);
}
BENCHMARK(ServerModule_Bare)->Arg(4800)->Arg(24000)->Arg(100800)->Unit(benchmark::kMillisecond);

} // namespace
