// The schema description and the scripts it gives each engine.
#include "erp/db/Schema.h"

#include "platform/os/Exception.h"

#include "common/EngineDatabases.h"

#include <QtCore/QTemporaryDir>
#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlError>
#include <QtSql/QSqlQuery>

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace kv::erpdb {
namespace {

// Holds the schema description to a written-out copy of itself, then tries the scripts made from
// it. The first tests compare tables, keys, column counts and chosen column types with fixed
// values, so a schema change has to be repeated here. The parameterized fixture runs
// CreateStatements on a fresh SQLite file or PostgreSQL database and asks the engine's own catalog
// what came of it. The last two tests need no database: they check exact script text and the names
// a schema may have.
TEST(Schema, EveryTableWithItsDatabaseAndKey)
{
    struct Case {
        const char* table;
        TDatabaseKind database;
        std::vector<std::string> key;
        std::size_t columns;
    };
    // Key columns are compared as a vector, so their order counts as well as their names. The last
    // number is the table's column count and has to follow each column added or dropped.
    const std::vector<Case> cases = {
        {"ADMMB", TDatabaseKind::System, {"MB001"}, 9},
        {"GENES", TDatabaseKind::System, {"NCONDITION", "CREATOR", "PROGRAMME"}, 6},
        {"CMSMA", TDatabaseKind::System, {"MA001"}, 4},
        {"KVCINTMA", TDatabaseKind::System, {"MA001"}, 3},
        {"KVCMA", TDatabaseKind::System, {"MA001"}, 10},
        {"KVCPW", TDatabaseKind::System, {"PW001"}, 2},
        {"ADMMG", TDatabaseKind::System, {"MG001", "MG002", "MG003"}, 4},
        {"ADMSP", TDatabaseKind::System, {"SP001", "SP002"}, 4},
        {"ADMMC", TDatabaseKind::System, {"MC001"}, 5},
        {"ADMMR", TDatabaseKind::System, {"MR001", "MR002"}, 4},
        {"ADMMD", TDatabaseKind::System, {"MD001", "MD002"}, 3},
        {"KVCJB", TDatabaseKind::System, {"JB001"}, 17},
        {"KVCJR", TDatabaseKind::System, {"JR001", "JR002"}, 8},
        {"KVCIB", TDatabaseKind::System, {"IB001", "IB002"}, 8},
        {"ADMPH", TDatabaseKind::System, {"PH001", "PH002"}, 3},
        {"KVCJW", TDatabaseKind::System, {"JW001"}, 5},
        {"CMSMS", TDatabaseKind::Company, {"MS001", "MS002"}, 6},
        {"CMSMT", TDatabaseKind::Company, {"MT001"}, 5},
        {"INVMB", TDatabaseKind::Company, {"MB001"}, 12},
        {"MOCTA", TDatabaseKind::Company, {"TA001", "TA002"}, 17},
        {"CSTMW", TDatabaseKind::Company, {"MW001"}, 5},
        {"CSTMB", TDatabaseKind::Company, {"MB001", "MB002"}, 6},
        {"CSTMP", TDatabaseKind::Company, {"MP001", "MP002"}, 8},
        {"CSTTA", TDatabaseKind::Company, {"TA001", "TA002", "TA003"}, 10},
        {"CSTTB", TDatabaseKind::Company, {"TB001", "TB002", "TB003"}, 25},
    };
    // A table added to the schema but not listed above fails here; one listed but gone from the
    // schema fails at FindTable in the loop.
    EXPECT_EQ(SchemaTables().size(), cases.size());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        const TTableDef* table = FindTable(c.table);
        // Stops the test at once, because the checks below dereference the pointer.
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->Database, c.database);
        EXPECT_EQ(table->PrimaryKey, c.key);
        EXPECT_EQ(table->Columns.size(), c.columns);
        std::set<std::string> names;
        for (const TColumnDef& column : table->Columns)
            EXPECT_TRUE(names.insert(column.Name).second) << column.Name << " twice";
        for (const std::string& key : c.key)
            EXPECT_EQ(names.count(key), 1U) << key;
    }
    EXPECT_EQ(FindTable("mocta"), nullptr) << "table names are exact";
}

TEST(Schema, ColumnTypesOfTheCostTables)
{
    // Returns a copy of the column's definition. The table has to be one FindTable knows, because
    // its result is dereferenced unchecked; an unknown column throws and so fails the test with
    // its name.
    const auto typeOf = [](const char* table, const char* column) {
        for (const TColumnDef& c : FindTable(table)->Columns)
            if (c.Name == column)
                return c;
        throw Exception(std::string("no column ") + column);
    };
    EXPECT_EQ(typeOf("CSTTB", "TB001").Type, TColumnType::YearMonth);
    EXPECT_EQ(typeOf("CSTTB", "TB022").Type, TColumnType::Amount);
    EXPECT_EQ(typeOf("CSTTB", "TB024").Type, TColumnType::YesNo);
    EXPECT_EQ(typeOf("CSTTB", "TB025").Length, 14);
    EXPECT_EQ(typeOf("CSTMB", "MB006").Type, TColumnType::Rate);
    EXPECT_EQ(typeOf("CSTMP", "MP005").Type, TColumnType::Rate);
    EXPECT_EQ(typeOf("CSTMP", "MP008").Type, TColumnType::Amount);
    EXPECT_EQ(typeOf("MOCTA", "TA013").Type, TColumnType::Date8);
    EXPECT_EQ(typeOf("INVMB", "MB010").Type, TColumnType::Integer);
    EXPECT_EQ(typeOf("GENES", "VCONDITION").Type, TColumnType::LongText);
    EXPECT_EQ(typeOf("MOCTA", "TA002").Length, 11);
}

// The scripts of each engine, run as printed on fresh databases, give working tables: SQLite's
// in a file per database, PostgreSQL's in a schema per database of one server database.
class SchemaScripts : public ::testing::TestWithParam<TEngine> {
protected:
    bool OnSqlite() const { return GetParam() == TEngine::SQLite; }

    // Registers a connection under the given name but leaves opening it to the caller, who must
    // also remove the name once every copy of the returned object is gone. For SQLite the name
    // also becomes the file's name, which keeps the system and company tables in separate files.
    QSqlDatabase OpenDatabase(const QString& name)
    {
        if (OnSqlite()) {
            QSqlDatabase database = QSqlDatabase::addDatabase("QSQLITE", name);
            database.setDatabaseName(folder_.filePath(name + ".sqlite"));
            return database;
        }
        // Each call takes another empty database from the shared cluster, so nothing left by an
        // earlier kind or test can satisfy the IF NOT EXISTS clauses.
        const TConnectionSettings settings = kvtest::PostgresCluster::Shared().NewDatabase();
        QSqlDatabase database = QSqlDatabase::addDatabase("QPSQL", name);
        database.setHostName(QString::fromStdString(settings.Host));
        database.setPort(settings.Port);
        database.setDatabaseName(QString::fromStdString(settings.DatabaseName));
        database.setUserName(QString::fromStdString(settings.UserName));
        database.setPassword(QString::fromStdString(settings.Password));
        return database;
    }
    // The schema the scripts name ("" for SQLite's own file), and the prefix of its tables.
    std::string Schema(TDatabaseKind kind) const
    {
        return OnSqlite() ? "" : kind == TDatabaseKind::System ? PostgreSqlSystemSchema : "DEMO";
    }
    // Builds the query that counts a table's columns as the engine sees them. A missing table
    // gives a count of 0 rather than an error, so it shows up as a mismatch with the schema
    // description.
    std::string Columns(const std::string& table, TDatabaseKind kind) const
    {
        if (OnSqlite())
            return "SELECT COUNT(*) FROM pragma_table_info('" + table + "')";
        // PostgreSQL folds unquoted names to lower case, so DEMO.CSTTB is catalogued as demo and
        // csttb; without lower() the comparison would find nothing.
        return "SELECT COUNT(*) FROM information_schema.columns WHERE table_schema = lower('" + Schema(kind)
               + "') AND table_name = lower('" + table + "')";
    }
    // Gives a query with one row if the index exists and none otherwise, so the caller tests it
    // with next() alone.
    std::string Index(const std::string& name) const
    {
        if (OnSqlite())
            return "SELECT name FROM sqlite_master WHERE type = 'index' AND name = '" + name + "'";
        // The schema is fixed to demo, so on PostgreSQL this finds indexes of the company tables,
        // not those of the system schema.
        return "SELECT indexname FROM pg_indexes WHERE schemaname = 'demo' AND indexname = lower('" + name + "')";
    }

    // A new fixture object is made for each test, so each starts with an empty folder, deleted
    // with its files afterwards.
    QTemporaryDir folder_;
};

INSTANTIATE_TEST_SUITE_P(Engines, SchemaScripts, kvtest::BothEngines, kvtest::EngineName);

// For each kind of database the script is run, the tables are compared with the description, and
// the script is run again on the filled tables. The company round also tries defaults, the primary
// key and an index.
TEST_P(SchemaScripts, CreateWorkingDatabases)
{
    for (const TDatabaseKind kind : {TDatabaseKind::System, TDatabaseKind::Company}) {
        const QString name = kind == TDatabaseKind::System ? "schema-system" : "schema-company";
        const std::string schema = Schema(kind);
        const std::string prefix = schema.empty() ? "" : schema + ".";
        {
            // The connection and the query live in this inner block so that both are destroyed
            // before removeDatabase below; Qt warns about a connection still in use otherwise.
            QSqlDatabase database = OpenDatabase(name);
            ASSERT_TRUE(database.open()) << database.lastError().text().toStdString();
            QSqlQuery query(database);
            // All statements share one query object, so each run discards the previous result.
            // Values have to be read before the next call.
            const auto run = [&](const std::string& sql) { return query.exec(QString::fromStdString(sql)); };
            // Running the script a second time makes PostgreSQL send a notice for each object that
            // already exists; this setting keeps them out of the test output.
            if (!OnSqlite())
                run("SET client_min_messages TO warning");
            for (const std::string& statement : CreateStatements(GetParam(), kind, schema))
                ASSERT_TRUE(run(statement)) << statement;
            for (const TTableDef& table : SchemaTables()) {
                if (table.Database != kind)
                    continue;
                ASSERT_TRUE(run(Columns(table.Name, kind)));
                ASSERT_TRUE(query.next());
                EXPECT_EQ(query.value(0).toInt(), static_cast<int>(table.Columns.size())) << table.Name;
            }
            if (kind == TDatabaseKind::Company) {
                // A row that names only its key gets the defaults; the key refuses a second one.
                const std::string insert =
                    "INSERT INTO " + prefix + "CSTTB (TB001, TB002, TB003) VALUES ('202501', 'MO01', '20250100001')";
                ASSERT_TRUE(run(insert));
                ASSERT_TRUE(run("SELECT TB015, TB024, TB025 FROM " + prefix + "CSTTB"));
                ASSERT_TRUE(query.next());
                // TB015 was not named in the insert, so 0 comes from its default, as do the empty
                // texts of the other two columns.
                EXPECT_EQ(query.value(0).toInt(), 0);
                EXPECT_EQ(query.value(1).toString(), "");
                // No transaction is open around the statements, so the refused insert leaves the
                // PostgreSQL session usable for those that follow.
                EXPECT_FALSE(run(insert));
                ASSERT_TRUE(run(Index("MOCTA_TA003")));
                EXPECT_TRUE(query.next());
            }
            // Running the script again changes nothing.
            for (const std::string& statement : CreateStatements(GetParam(), kind, schema))
                ASSERT_TRUE(run(statement)) << statement;
            database.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
}

TEST(Schema, PostgreSqlScriptText)
{
    const std::string system = CreateScript(TEngine::PostgreSQL, TDatabaseKind::System, PostgreSqlSystemSchema);
    const std::string company = CreateScript(TEngine::PostgreSQL, TDatabaseKind::Company, "DEMO");
    const auto contains = [](const std::string& script, const std::string& part) {
        return script.find(part) != std::string::npos;
    };
    // rfind with position 0 can match at the start alone, so this demands that the script begins
    // with the schema's creation, before any table that is put in it.
    EXPECT_EQ(system.rfind("CREATE SCHEMA IF NOT EXISTS kvsys;\n", 0), 0U);
    EXPECT_TRUE(contains(system, "CREATE TABLE IF NOT EXISTS kvsys.ADMMB (\n  MB001 VARCHAR(10) COLLATE \"C\" NOT NULL DEFAULT '',"));
    EXPECT_TRUE(contains(system, "  MG004 TEXT COLLATE \"C\" NOT NULL DEFAULT '',"));
    EXPECT_TRUE(contains(system, "  JB007 INTEGER NOT NULL DEFAULT 0,"));
    EXPECT_TRUE(contains(system, "  PRIMARY KEY (NCONDITION, CREATOR, PROGRAMME)\n);"));
    EXPECT_FALSE(contains(system, "INVMB")) << "company tables stay out of the system schema";

    EXPECT_EQ(company.rfind("CREATE SCHEMA IF NOT EXISTS DEMO;\n", 0), 0U);
    EXPECT_TRUE(contains(company, "  TA009 NUMERIC(18,2) NOT NULL DEFAULT 0,"));
    // MP005 is a Rate column and keeps six decimals, where TA009 above keeps two.
    EXPECT_TRUE(contains(company, "  MP005 NUMERIC(18,6) NOT NULL DEFAULT 0,"));
    // TB001 is a YearMonth column: six characters, just enough for a value such as 202501.
    EXPECT_TRUE(contains(company, "  TB001 VARCHAR(6) COLLATE \"C\" NOT NULL DEFAULT '',"));
    EXPECT_TRUE(contains(company, "CREATE INDEX IF NOT EXISTS MOCTA_TA003 ON DEMO.MOCTA (TA003);"));
    EXPECT_TRUE(contains(company, "CREATE INDEX IF NOT EXISTS CSTTB_TB002_TB003 ON DEMO.CSTTB (TB002, TB003);"));
    EXPECT_FALSE(contains(company, "ADMMB"));
    EXPECT_FALSE(contains(company, "NUMERIC(18,2) COLLATE")) << "numbers take no collation";

    const std::string sqlite = CreateScript(TEngine::SQLite, TDatabaseKind::Company, "");
    EXPECT_FALSE(contains(sqlite, "COLLATE"));
    EXPECT_TRUE(contains(sqlite, "CREATE INDEX IF NOT EXISTS MOCTA_TA003 ON MOCTA (TA003);"));
    // SQLite's grammar allows a schema name before the index but not after ON; the table is looked
    // up in the index's own database.
    EXPECT_TRUE(contains(CreateScript(TEngine::SQLite, TDatabaseKind::Company, "DEMO"),
                         "CREATE INDEX IF NOT EXISTS DEMO.MOCTA_TA003 ON MOCTA (TA003);"))
        << "an attached database qualifies the index, not the table";
}

TEST(Schema, SchemaNamesAreCheckedIdentifiers)
{
    struct Case {
        const char* name;
        bool valid;
    };
    // The two long names mark the limit: 20 characters pass, 21 do not. The refused words are
    // names already taken: main and temp by SQLite, public by PostgreSQL, and KVSYS by the system
    // schema, whatever the case of the letters.
    const std::vector<Case> cases = {
        {"DEMO", true}, {"demo_2", true}, {"_X", true}, {"A2345678901234567890", true},
        {"", false}, {"2DEMO", false}, {"DE MO", false}, {"DEMO;DROP", false}, {"DE\"MO", false},
        {"A23456789012345678901", false}, {"main", false}, {"TEMP", false}, {"KVSYS", false},
        {"public", false}, {"示范", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsValidDbName(c.name), c.valid) << c.name;
    // The name goes into the SQL as plain text, so a bad one must throw before any statement is
    // returned. An empty name is refused for PostgreSQL, though SQLite takes it for its own file.
    EXPECT_THROW(CreateStatements(TEngine::PostgreSQL, TDatabaseKind::Company, "x; DROP SCHEMA kvsys"), Exception);
    EXPECT_THROW(CreateStatements(TEngine::PostgreSQL, TDatabaseKind::Company, ""), Exception);
}

} // namespace
} // namespace kv::erpdb
