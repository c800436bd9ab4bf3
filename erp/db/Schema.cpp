#include "erp/db/Schema.h"

#include "platform/os/Exception.h"
#include "platform/os/StrUtils.h"

#include <algorithm>
#include <cctype>

namespace kv::erpdb {

namespace {

TColumnDef T(const char* name, int length) { return {name, TColumnType::Text, length}; }
TColumnDef D8(const char* name) { return {name, TColumnType::Date8, 8}; }
TColumnDef YM(const char* name) { return {name, TColumnType::YearMonth, 6}; }
TColumnDef YN(const char* name) { return {name, TColumnType::YesNo, 1}; }
TColumnDef N2(const char* name) { return {name, TColumnType::Amount, 0}; }
TColumnDef N6(const char* name) { return {name, TColumnType::Rate, 0}; }
TColumnDef Memo(const char* name) { return {name, TColumnType::LongText, 0}; }
TColumnDef Int(const char* name) { return {name, TColumnType::Integer, 0}; }

// Numbered columns of one type: Series(N2, "TB", 4, 22) is TB004 to TB022.
void AddSeries(std::vector<TColumnDef>& columns, TColumnDef (*make)(const char*), const char* prefix,
               int first, int last)
{
    for (int i = first; i <= last; ++i)
        columns.push_back(make(Format("%s%03d", prefix, i).c_str()));
}

std::vector<TTableDef> SystemTables()
{
    std::vector<TTableDef> tables;
    tables.push_back({"ADMMB", TDatabaseKind::System,
                      {T("MB001", 10), T("MB002", 60), T("MB003", 3), T("MB004", 1), YN("MB005"), YN("MB006"),
                       T("MB007", 20), YN("MB008"), T("MB009", 80)},
                      {"MB001"}, {}});
    tables.push_back({"ADMMG", TDatabaseKind::System,
                      {T("MG001", 1), T("MG002", 6), T("MG003", 3), Memo("MG004")},
                      {"MG001", "MG002", "MG003"}, {}});
    tables.push_back({"ADMSP", TDatabaseKind::System,
                      {T("SP001", 10), T("SP002", 20), T("SP003", 255), T("SP004", 60)},
                      {"SP001", "SP002"}, {}});
    tables.push_back({"ADMMC", TDatabaseKind::System,
                      {T("MC001", 10), T("MC002", 60), T("MC003", 20), T("MC004", 80), YN("MC005")},
                      {"MC001"}, {}});
    // MA010 is the user's interface language for what the system sends them ("CHS", "CHT",
    // "ENG"; "" for the installation's).
    tables.push_back({"KVCMA", TDatabaseKind::System,
                      {T("MA001", 20), T("MA002", 40), T("MA003", 20), T("MA004", 80), T("MA005", 10),
                       T("MA006", 10), YN("MA007"), T("MA008", 10), YN("MA009"), T("MA010", 3)},
                      {"MA001"}, {}});
    // The users' password hashes live apart from KVCMA, so that no listing of users carries them.
    tables.push_back({"KVCPW", TDatabaseKind::System, {T("PW001", 20), T("PW002", 255)}, {"PW001"}, {}});
    tables.push_back({"ADMMR", TDatabaseKind::System,
                      {T("MR001", 20), T("MR002", 10), T("MR003", 10), D8("MR004")},
                      {"MR001", "MR002"}, {}});
    tables.push_back({"ADMMD", TDatabaseKind::System, {T("MD001", 20), Int("MD002"), T("MD003", 20)},
                      {"MD001", "MD002"}, {}});
    tables.push_back({"GENES", TDatabaseKind::System,
                      {T("NCONDITION", 40), T("CREATOR", 20), T("PROGRAMME", 10), Memo("SCONDITION"),
                       Memo("VCONDITION"), D8("CREATE_DATE")},
                      {"NCONDITION", "CREATOR", "PROGRAMME"}, {}});
    tables.push_back({"KVCJB", TDatabaseKind::System,
                      {T("JB001", 8), T("JB002", 10), T("JB003", 10), T("JB004", 20), T("JB005", 20), T("JB006", 2),
                       Int("JB007"), T("JB008", 14), T("JB009", 1), T("JB010", 15), T("JB011", 1), T("JB012", 14),
                       T("JB013", 14), Memo("JB014"), Memo("JB015"), Memo("JB016"), Int("JB017")},
                      {"JB001"}, {}});
    tables.push_back({"KVCJR", TDatabaseKind::System,
                      {T("JR001", 8), T("JR002", 4), T("JR003", 14), T("JR004", 14), T("JR005", 1), Memo("JR006"),
                       T("JR007", 255), Memo("JR008")},
                      {"JR001", "JR002"}, {}});
    // The users' inbox: the notices of job runs, numbered per user.
    tables.push_back({"KVCIB", TDatabaseKind::System,
                      {T("IB001", 20), Int("IB002"), T("IB003", 14), T("IB004", 8), T("IB005", 4), T("IB006", 255),
                       Memo("IB007"), YN("IB008")},
                      {"IB001", "IB002"}, {}});
    tables.push_back({"ADMPH", TDatabaseKind::System, {T("PH001", 20), Int("PH002"), T("PH003", 255)},
                      {"PH001", "PH002"}, {}});
    tables.push_back({"CMSMA", TDatabaseKind::System,
                      {T("MA001", 10), T("MA002", 255), T("MA003", 60), YN("MA004")}, {"MA001"}, {}});
    tables.push_back({"KVCINTMA", TDatabaseKind::System, {T("MA001", 40), T("MA002", 60), T("MA003", 255)},
                      {"MA001"}, {}});
    // The job workers' claims: the job, its run, the worker's name and lock key, the claim's time.
    tables.push_back({"KVCJW", TDatabaseKind::System,
                      {T("JW001", 8), T("JW002", 4), T("JW003", 80), Int("JW004"), T("JW005", 14)}, {"JW001"}, {}});
    return tables;
}

std::vector<TTableDef> CompanyTables()
{
    std::vector<TTableDef> tables;
    TTableDef items{"INVMB", TDatabaseKind::Company,
                    {T("MB001", 10), T("MB002", 60), T("MB003", 60), T("MB004", 6), T("MB005", 1)}, {"MB001"}, {}};
    AddSeries(items.Columns, [](const char* name) { return T(name, 10); }, "MB", 6, 9);
    items.Columns.insert(items.Columns.end(), {Int("MB010"), T("MB011", 10), YN("MB012")});
    tables.push_back(items);

    tables.push_back({"MOCTA", TDatabaseKind::Company,
                      {T("TA001", 4), T("TA002", 11), D8("TA003"), D8("TA004"), D8("TA005"), T("TA006", 10),
                       T("TA007", 6), T("TA008", 10), N2("TA009"), N2("TA010"), T("TA011", 1), D8("TA012"),
                       D8("TA013"), T("TA014", 1), N2("TA015"), N2("TA016"), T("TA017", 255)},
                      {"TA001", "TA002"}, {{"TA003"}, {"TA006"}}});
    tables.push_back({"CMSMS", TDatabaseKind::Company,
                      {T("MS001", 1), T("MS002", 6), T("MS003", 40), T("MS004", 255), T("MS005", 255), T("MS006", 255)},
                      {"MS001", "MS002"}, {}});
    tables.push_back({"CMSMT", TDatabaseKind::Company,
                      {T("MT001", 10), T("MT002", 6), YN("MT003"), T("MT004", 6), YN("MT005")}, {"MT001"}, {}});
    tables.push_back({"CSTMW", TDatabaseKind::Company,
                      {T("MW001", 10), T("MW002", 40), T("MW003", 1), N6("MW004"), N6("MW005")}, {"MW001"}, {}});

    TTableDef standards{"CSTMB", TDatabaseKind::Company, {T("MB001", 10), YM("MB002")}, {"MB001", "MB002"}, {}};
    AddSeries(standards.Columns, N6, "MB", 3, 6);
    tables.push_back(standards);

    tables.push_back({"CSTMP", TDatabaseKind::Company,
                      {YM("MP001"), T("MP002", 10), N2("MP003"), N2("MP004"), N6("MP005"), N6("MP006"), N2("MP007"),
                       N2("MP008")},
                      {"MP001", "MP002"}, {}});

    TTableDef activity{"CSTTA", TDatabaseKind::Company, {YM("TA001"), T("TA002", 4), T("TA003", 11)},
                       {"TA001", "TA002", "TA003"}, {}};
    AddSeries(activity.Columns, N2, "TA", 4, 10);
    tables.push_back(activity);

    TTableDef cost{"CSTTB", TDatabaseKind::Company, {YM("TB001"), T("TB002", 4), T("TB003", 11)},
                   {"TB001", "TB002", "TB003"}, {{"TB002", "TB003"}}};
    AddSeries(cost.Columns, N2, "TB", 4, 23);
    cost.Columns.insert(cost.Columns.end(), {YN("TB024"), T("TB025", 14)});
    tables.push_back(cost);
    return tables;
}

bool IsTextType(TColumnType type)
{
    return type != TColumnType::Amount && type != TColumnType::Rate && type != TColumnType::Integer;
}

std::string ColumnTypeSql(const TColumnDef& column)
{
    switch (column.Type) {
    case TColumnType::Amount: return "NUMERIC(18,2)";
    case TColumnType::Rate: return "NUMERIC(18,6)";
    case TColumnType::Integer: return "INTEGER";
    case TColumnType::LongText: return "TEXT";
    default: return "VARCHAR(" + std::to_string(column.Length) + ")";
    }
}

std::string ColumnSql(TEngine engine, const TColumnDef& column)
{
    std::string sql = "  " + column.Name + " " + ColumnTypeSql(column);
    if (engine == TEngine::PostgreSQL && IsTextType(column.Type))
        sql += " COLLATE \"C\"";
    sql += IsTextType(column.Type) ? " NOT NULL DEFAULT ''" : " NOT NULL DEFAULT 0";
    return sql;
}

std::string JoinNames(const std::vector<std::string>& names)
{
    std::string joined;
    for (const std::string& name : names)
        joined += (joined.empty() ? "" : ", ") + name;
    return joined;
}

std::string CreateTableSql(TEngine engine, const TTableDef& table, const std::string& prefix)
{
    std::string sql = "CREATE TABLE IF NOT EXISTS " + prefix + table.Name + " (\n";
    for (const TColumnDef& column : table.Columns)
        sql += ColumnSql(engine, column) + ",\n";
    sql += "  PRIMARY KEY (" + JoinNames(table.PrimaryKey) + ")\n)";
    return sql;
}

// Index names carry the table and columns: MOCTA_TA003, CSTTB_TB002_TB003. SQLite qualifies
// the index with its schema and names the table bare; PostgreSQL the other way round.
std::string CreateIndexSql(TEngine engine, const TTableDef& table, const std::vector<std::string>& columns,
                           const std::string& prefix)
{
    std::string name = table.Name;
    for (const std::string& column : columns)
        name += "_" + column;
    const bool sqlite = engine == TEngine::SQLite;
    return "CREATE INDEX IF NOT EXISTS " + (sqlite ? prefix : "") + name + " ON " + (sqlite ? "" : prefix)
           + table.Name + " (" + JoinNames(columns) + ")";
}

} // namespace

const std::vector<TTableDef>& SchemaTables()
{
    static const std::vector<TTableDef> tables = [] {
        std::vector<TTableDef> all = SystemTables();
        const std::vector<TTableDef> company = CompanyTables();
        all.insert(all.end(), company.begin(), company.end());
        return all;
    }();
    return tables;
}

const TTableDef* FindTable(const std::string& name)
{
    const auto& tables = SchemaTables();
    const auto found = std::find_if(tables.begin(), tables.end(), [&](const TTableDef& t) { return t.Name == name; });
    return found == tables.end() ? nullptr : &*found;
}

std::vector<std::string> CreateStatements(TEngine engine, TDatabaseKind database, const std::string& schema)
{
    std::vector<std::string> statements;
    const bool systemSchema = database == TDatabaseKind::System && schema == PostgreSqlSystemSchema;
    const bool needsSchema = engine == TEngine::PostgreSQL;
    if ((needsSchema || !schema.empty()) && !systemSchema && !IsValidDbName(schema))
        throw Exception("\"" + schema + "\" cannot name a database schema");
    if (needsSchema)
        statements.push_back("CREATE SCHEMA IF NOT EXISTS " + schema);
    const std::string prefix = schema.empty() ? "" : schema + ".";
    for (const TTableDef& table : SchemaTables()) {
        if (table.Database != database)
            continue;
        statements.push_back(CreateTableSql(engine, table, prefix));
        for (const auto& index : table.Indexes)
            statements.push_back(CreateIndexSql(engine, table, index, prefix));
    }
    return statements;
}

std::string CreateScript(TEngine engine, TDatabaseKind database, const std::string& schema)
{
    std::string script;
    for (const std::string& statement : CreateStatements(engine, database, schema))
        script += statement + ";\n";
    return script;
}

bool IsValidDbName(const std::string& name)
{
    if (name.empty() || name.size() > 20)
        return false;
    const auto isStart = [](unsigned char c) { return std::isalpha(c) || c == '_'; };
    if (!isStart(static_cast<unsigned char>(name.front())))
        return false;
    if (!std::all_of(name.begin(), name.end(),
                     [&](char c) { return isStart(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c)); }))
        return false;
    for (const char* reserved : {"main", "temp", "kvsys", "public"})
        if (SameText(name, reserved))
            return false;
    return true;
}

} // namespace kv::erpdb
