#pragma once
// The one description of the ERP tables, and the scripts that create them on each engine.
//
// Two databases: the system database (KVSYS, one per installation) and one company database per
// company, named by the company's DbName. Table names never collide across the two, so
// unqualified names work once a connection has its company (see Database.h).
//
// Column types: Tn is VARCHAR(n); D8 "YYYYMMDD", YM "YYYYMM" and YN "Y"/"N" are short texts;
// N2 is NUMERIC(18,2) (amounts, quantities, hours); N6 is NUMERIC(18,6) (rates, unit costs);
// TEXT is unbounded text; integer is INTEGER. Every column is NOT NULL with a default of '' or 0,
// so readers never meet NULL. Text compares in binary order on both engines: SQLite's default,
// COLLATE "C" on PostgreSQL, so code ranges select the same rows everywhere.
#include <string>
#include <vector>

namespace kv::erpdb {

/// The database engines the scripts are written for.
enum class TEngine { SQLite, PostgreSQL };

/// Which database a table lives in.
enum class TDatabaseKind { System, Company };

/// The column types of the data model.
enum class TColumnType { Text, Date8, YearMonth, YesNo, Amount, Rate, LongText, Integer };

struct TColumnDef {
    std::string Name;
    TColumnType Type;
    int Length; // characters of a Text column; the fixed width of Date8, YearMonth and YesNo
};

struct TTableDef {
    std::string Name;
    TDatabaseKind Database;
    std::vector<TColumnDef> Columns;
    std::vector<std::string> PrimaryKey;
    std::vector<std::vector<std::string>> Indexes; // the columns of each secondary index
};

/// Every table, system tables first, each database's tables in a fixed order.
const std::vector<TTableDef>& SchemaTables();

/// The table of that name (exact, upper case), or nullptr.
const TTableDef* FindTable(const std::string& name);

/// The schema that holds the system tables on PostgreSQL.
inline constexpr const char* PostgreSqlSystemSchema = "kvsys";

/// The statements that create one database's tables and indexes when missing, in order. On
/// SQLite an empty schema leaves names unqualified (the statements run inside the database
/// file); a schema names the attached database they go to. On PostgreSQL they first create the
/// schema (PostgreSqlSystemSchema for the system database, the DbName for a company) and
/// qualify every name with it. A schema other than PostgreSqlSystemSchema must satisfy
/// IsValidDbName; raises Exception otherwise.
std::vector<std::string> CreateStatements(TEngine engine, TDatabaseKind database, const std::string& schema);

/// The same statements as one script, each ended by ";" and a line break.
std::string CreateScript(TEngine engine, TDatabaseKind database, const std::string& schema);

/// Whether the name can serve as a company's DbName: a letter or "_" then letters, digits or
/// "_", at most 20 characters, and none of the names the engines reserve for their own schemas
/// ("main", "temp", "kvsys", "public", any case). Names of schemas are written into statements,
/// so nothing else is accepted.
bool IsValidDbName(const std::string& name);

} // namespace kv::erpdb
