/*
 * Wraps Qt SQL so that callers use the same connection and statement types on SQLite files and on
 * a PostgreSQL server, with failed statements raised as EDatabaseError. Opening a connection
 * reaches the system database first; UseCompany then adds one company, as an attached file on
 * SQLite or as the leading schema of the search path on PostgreSQL. Prepared statements carry the
 * connection's thread id and refuse to run elsewhere. RunInTransaction keeps a nesting depth that
 * UseCompany and LockForWriting consult. Decimal values cross the boundary as scaled integers on
 * the program's side and as decimal text when written.
 */
#include "erp/db/Database.h"

#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlError>
#include <QtSql/QSqlQuery>
#include <QtSql/QSqlRecord>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <set>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace kv::erpdb {

namespace {

// Prefers the database's own message and adds the driver's in brackets when it says something
// different; if the database gave none, the driver's text stands alone.
std::string ErrorText(const QSqlError& error)
{
    std::string text = error.databaseText().toStdString();
    const std::string driver = error.driverText().toStdString();
    if (text.empty())
        return driver;
    if (!driver.empty() && driver != text)
        text += " (" + driver + ")";
    return text;
}

// A statement text cut short for error messages; it holds no values, they are bound.
std::string StatementExcerpt(const std::string& sql)
{
    constexpr std::size_t MaxLength = 200;
    return sql.size() <= MaxLength ? sql : sql.substr(0, MaxLength) + "...";
}

// Reads the error from the query itself, so it must be called before the query is finished or run
// again.
[[noreturn]] void RaiseStatementError(const QSqlQuery& query, const std::string& sql)
{
    throw EDatabaseError("The statement failed: " + ErrorText(query.lastError()) + "\nStatement: "
                         + StatementExcerpt(sql));
}

// Every connection gets a Qt SQL connection name of its own: thread and serial number.
QString NewConnectionName()
{
    // Atomic because threads may open connections at the same time. The serial number alone makes
    // the name unique, since a thread id can be reused after its thread ends; adding a Qt
    // connection under a name in use would replace the existing one.
    static std::atomic<unsigned long> serial{0};
    std::ostringstream name;
    name << "kverpdb-" << std::this_thread::get_id() << "-" << ++serial;
    return QString::fromStdString(name.str());
}

// The SQLite URI of a database file opened in the given mode: "rw" does not create a missing
// file, which keeps a failed open from leaving an empty database behind.
QString SqliteUri(const std::string& path, TOpenMode mode)
{
    const char* access = mode == TOpenMode::ReadOnly ? "ro" : mode == TOpenMode::ReadWrite ? "rw" : "rwc";
    const std::string absolute = std::filesystem::absolute(path).lexically_normal().string();
    return QUrl::fromLocalFile(QString::fromStdString(absolute)).toString(QUrl::FullyEncoded) + "?mode=" + access;
}

// The checks before a database file is opened, so that the errors name the database.
void CheckDatabaseFile(const std::string& what, const std::string& path, TOpenMode mode)
{
    std::error_code error;
    const bool exists = std::filesystem::exists(path, error);
    if (mode == TOpenMode::Create) {
        // A failure to make the folder is not reported here; it shows when SQLite then cannot open
        // the file.
        if (!exists && !std::filesystem::is_directory(std::filesystem::path(path).parent_path(), error))
            std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
        return;
    }
    if (!exists)
        throw EDatabaseError("The " + what + " \"" + path + "\" does not exist");
    // SQLite opens a write-protected file for reading only even when asked for read and write, so
    // without this check the error would come only at the first change.
    if (mode == TOpenMode::ReadWrite && access(path.c_str(), W_OK) != 0)
        throw EDatabaseError("The " + what + " \"" + path + "\" is read-only");
}

// Converts whatever type the driver delivers to an integer with the given number of decimals. At
// scale 2 the integer 12 and the text "12.00" both give 1200. Null counts as 0, so callers cannot
// tell a missing number from a zero; text that does not parse raises an error.
std::int64_t FixedOf(const QVariant& value, int scale)
{
    if (value.isNull() || !value.isValid())
        return 0;
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return FixedFromDouble(value.toDouble(), scale);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return RescaleFixed(value.toLongLong(), 0, scale);
    default: {
        const std::string text = value.toString().toStdString();
        std::int64_t fixed = 0;
        if (!TryParseFixed(text, scale, fixed))
            throw EDatabaseError("The database value '" + text + "' is not a number");
        return fixed;
    }
    }
}

} // namespace

std::string CompanyDatabaseFile(const std::string& dbName)
{
    return dbName + ".sqlite";
}

QVariant SqlText(const std::string& text) { return QString::fromStdString(text); }
// Bound as decimal text, not as a double, so no binary rounding enters on the way to the database:
// 1250 hundredths are sent as 12.50.
QVariant SqlAmount(std::int64_t hundredths) { return QString::fromStdString(FormatFixed(hundredths, AmountScale)); }
QVariant SqlRate(std::int64_t millionths) { return QString::fromStdString(FormatFixed(millionths, RateScale)); }
QVariant SqlInt(std::int64_t value) { return QVariant(static_cast<qlonglong>(value)); }

// Null and empty text both come back as "".
std::string TextOf(const QVariant& value)
{
    return value.isNull() ? std::string() : value.toString().toStdString();
}

std::int64_t AmountOf(const QVariant& value) { return FixedOf(value, AmountScale); }
std::int64_t RateOf(const QVariant& value) { return FixedOf(value, RateScale); }
std::int64_t IntOf(const QVariant& value) { return FixedOf(value, 0); }

// ---- statements ----

struct TStatement::TImpl {
    QSqlQuery Query;
    std::string Sql;
    // Copied from the connection when the statement is prepared, so that Run can check the thread
    // without reaching back to the connection.
    std::thread::id Owner;

    // The common path of Execute and ForEachRow. Qt allows a connection and its queries to be used
    // only in the thread that created it, hence the check before anything is bound. Values fill
    // the placeholders from left to right, starting at position 0.
    void Run(const TValues& values)
    {
        if (std::this_thread::get_id() != Owner)
            throw EDatabaseError("A database statement is used outside the thread that opened its connection");
        for (std::size_t i = 0; i < values.size(); ++i)
            Query.bindValue(static_cast<int>(i), values[i]);
        if (!Query.exec())
            RaiseStatementError(Query, Sql);
    }
};

// The special members are defined here, where TImpl is complete, because unique_ptr needs the full
// type to delete it.
TStatement::TStatement(std::unique_ptr<TImpl> impl) : impl_(std::move(impl)) {}
TStatement::TStatement(TStatement&&) noexcept = default;
TStatement& TStatement::operator=(TStatement&&) noexcept = default;
TStatement::~TStatement() = default;

int TStatement::Execute(const TValues& values)
{
    impl_->Run(values);
    // Must be read before finish(), after which the query is inactive and reports -1. Qt also
    // gives -1 when the number is unknown, which is returned as 0.
    const int changed = impl_->Query.numRowsAffected();
    impl_->Query.finish();
    return changed < 0 ? 0 : changed;
}

TRows TStatement::Select(const TValues& values)
{
    TRows rows;
    // Each row has to be copied, since ForEachRow passes the same vector every time.
    ForEachRow(values, [&](const TValues& row) { rows.push_back(row); });
    return rows;
}

// Streams the result without keeping it. One row vector is reused for all rows, so the callback
// must copy what it wants to hold beyond its own call.
void TStatement::ForEachRow(const TValues& values, const std::function<void(const TValues& row)>& onRow)
{
    impl_->Run(values);
    QSqlQuery& query = impl_->Query;
    const int columns = query.record().count();
    TValues row(static_cast<std::size_t>(columns));
    while (query.next()) {
        for (int i = 0; i < columns; ++i)
            row[static_cast<std::size_t>(i)] = query.value(i);
        onRow(row);
    }
    // next() returns false both at the end of the rows and on an error. Without this check a read
    // that broke off would pass for a complete, shorter result.
    if (query.lastError().isValid())
        RaiseStatementError(query, impl_->Sql);
    // Releases the cursor and the locks a finished read may still hold, and leaves the statement
    // ready for another run.
    query.finish();
}

// ---- connections ----

struct TConnection::TImpl {
    TConnectionSettings Settings;
    TOpenMode Mode = TOpenMode::ReadWrite;
    // The key under which Qt registers the connection; the destructor needs it to unregister.
    QString Name;
    QSqlDatabase Database;
    std::thread::id Owner;
    // Empty until a company has been chosen.
    std::string CompanyDbName;
    // 0 outside a transaction, 1 in the outermost RunInTransaction, one more for each nested call.
    int TransactionDepth = 0;

    ~TImpl()
    {
        if (!Database.isValid())
            return;
        Database.close();
        // Qt expects no handle to be in use when a connection is removed, so the member is
        // replaced by an empty one first. Statements prepared on the connection must likewise be
        // gone by then. If no driver was ever added, the early return skips all this.
        Database = QSqlDatabase();
        QSqlDatabase::removeDatabase(Name);
    }

    // The statements that create a database, all or none.
    void RunCreation(const std::vector<std::string>& statements)
    {
        // Starts a transaction directly and leaves TransactionDepth alone. That works because it
        // runs only while opening, removing or switching databases, and UseCompany refuses to
        // switch inside a transaction.
        if (!Database.transaction())
            throw EDatabaseError("A transaction cannot be started: " + ErrorText(Database.lastError()));
        for (const std::string& sql : statements) {
            QSqlQuery query(Database);
            if (!query.exec(QString::fromStdString(sql))) {
                // The reason is copied before finish() and the rollback, which can replace the
                // stored error; the query is finished first so that no active statement stands in
                // the way of the rollback.
                const std::string reason = ErrorText(query.lastError());
                query.finish();
                Database.rollback();
                throw EDatabaseError("The statement failed: " + reason + "\nStatement: " + StatementExcerpt(sql));
            }
        }
        if (!Database.commit()) {
            const std::string reason = ErrorText(Database.lastError());
            Database.rollback();
            throw EDatabaseError("The new tables cannot be committed: " + reason);
        }
    }

    // Create makes every table that is missing. ReadWrite adds the tables a database made by an
    // earlier version of the program lacks, and touches nothing when none is missing, so the
    // creation statements (and the locks they take on PostgreSQL) are not run on every open.
    void CreateTablesAsNeeded(TEngine engine, TDatabaseKind kind, const std::string& schema)
    {
        // ReadOnly does neither, so a database that lacks a table still opens and only a statement
        // on that table fails.
        if (Mode == TOpenMode::Create || (Mode == TOpenMode::ReadWrite && LacksTables(engine, kind, schema)))
            RunCreation(CreateStatements(engine, kind, schema));
    }

    // Compares the names found, in upper case, with the schema definition for this kind of
    // database and stops at the first one absent. A schema name cannot be bound in the SQLite
    // query, so it becomes part of the text, with "" standing for main; PostgreSQL takes it as a
    // value folded to lower case.
    bool LacksTables(TEngine engine, TDatabaseKind kind, const std::string& schema)
    {
        QSqlQuery query(Database);
        const std::string sql =
            engine == TEngine::SQLite
                ? "SELECT upper(name) FROM " + (schema.empty() ? std::string("main") : schema)
                      + ".sqlite_master WHERE type = 'table'"
                : "SELECT upper(table_name) FROM information_schema.tables WHERE table_schema = lower(?)";
        query.prepare(QString::fromStdString(sql));
        // The SQLite text has no placeholder, so there is nothing to bind for it.
        if (engine == TEngine::PostgreSQL)
            query.bindValue(0, QString::fromStdString(schema));
        if (!query.exec())
            RaiseStatementError(query, sql);
        std::set<std::string> present;
        while (query.next())
            present.insert(query.value(0).toString().toStdString());
        for (const TTableDef& table : SchemaTables())
            if (table.Database == kind && present.count(table.Name) == 0)
                return true;
        return false;
    }

    // Statements without values run unprepared: PostgreSQL prepares only queries and changes of
    // rows, not SET or ATTACH-like commands.
    // The number of rows the statement changed.
    int Exec(const std::string& sql, const TValues& values = {})
    {
        QSqlQuery query(Database);
        if (values.empty()) {
            if (!query.exec(QString::fromStdString(sql)))
                RaiseStatementError(query, sql);
        } else {
            if (!query.prepare(QString::fromStdString(sql)))
                RaiseStatementError(query, sql);
            for (std::size_t i = 0; i < values.size(); ++i)
                query.bindValue(static_cast<int>(i), values[i]);
            if (!query.exec())
                RaiseStatementError(query, sql);
        }
        // Qt reports -1 when there is no row count; callers get 0 instead.
        return std::max(query.numRowsAffected(), 0);
    }

    std::string SqliteSystemPath() const { return Settings.Folder + "/" + SystemDatabaseFile; }
    std::string SqliteCompanyPath(const std::string& dbName) const
    {
        return Settings.Folder + "/" + CompanyDatabaseFile(dbName);
    }

    void OpenSqlite()
    {
        if (Settings.Folder.empty())
            throw EDatabaseError("No database folder is given");
        const std::string path = SqliteSystemPath();
        CheckDatabaseFile("system database", path, Mode);
        Database = QSqlDatabase::addDatabase("QSQLITE", Name);
        // The URI option is needed because the database name is a "file:" URI, and it also lets
        // the later ATTACH accept one. The timeout makes SQLite wait up to five seconds for
        // another connection's lock before it reports the database as busy.
        Database.setConnectOptions("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=5000");
        Database.setDatabaseName(SqliteUri(path, Mode));
        if (!Database.open())
            throw EDatabaseError("The system database \"" + path + "\" cannot be opened: " + ErrorText(Database.lastError()));
        CreateTablesAsNeeded(TEngine::SQLite, TDatabaseKind::System, "");
    }

    // The server's database, without asking for any schema in it.
    void ConnectPostgreSql()
    {
        Database = QSqlDatabase::addDatabase("QPSQL", Name);
        // addDatabase does not throw when the driver cannot be loaded; it returns an invalid
        // object.
        if (!Database.isValid())
            throw EDatabaseError("The PostgreSQL driver of Qt SQL (QPSQL) is not installed");
        Database.setHostName(QString::fromStdString(Settings.Host));
        Database.setPort(Settings.Port);
        Database.setDatabaseName(QString::fromStdString(Settings.DatabaseName));
        Database.setUserName(QString::fromStdString(Settings.UserName));
        Database.setPassword(QString::fromStdString(Settings.Password));
        if (!Database.open())
            throw EDatabaseError("The database \"" + Settings.DatabaseName + "\" on \"" + Settings.Host + ":"
                                 + std::to_string(Settings.Port) + "\" cannot be opened: "
                                 + ErrorText(Database.lastError()));
        // The notices of CREATE ... IF NOT EXISTS on existing tables are no news.
        Exec("SET client_min_messages TO warning");
    }

    void OpenPostgreSql()
    {
        ConnectPostgreSql();
        // Must come before the tables are looked at: a schema that does not exist has no tables
        // either, so ReadWrite would take it for an incomplete one and run the creation
        // statements.
        if (Mode != TOpenMode::Create)
            RequirePostgreSqlSchema(PostgreSqlSystemSchema, "system database");
        CreateTablesAsNeeded(TEngine::PostgreSQL, TDatabaseKind::System, PostgreSqlSystemSchema);
        // Makes the server itself refuse changes in every later transaction of the session, as
        // "mode=ro" does on SQLite.
        if (Mode == TOpenMode::ReadOnly)
            Exec("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY");
        Exec(std::string("SET search_path TO ") + PostgreSqlSystemSchema);
    }

    // Unquoted names fold to lower case on PostgreSQL, so the catalogue holds the schema so.
    bool PostgreSqlSchemaExists(const std::string& schema)
    {
        QSqlQuery query(Database);
        const std::string sql = "SELECT 1 FROM information_schema.schemata WHERE schema_name = ?";
        query.prepare(QString::fromStdString(sql));
        query.bindValue(0, QString::fromStdString(schema).toLower());
        if (!query.exec())
            RaiseStatementError(query, sql);
        return query.next();
    }

    void RequirePostgreSqlSchema(const std::string& schema, const std::string& what)
    {
        if (!PostgreSqlSchemaExists(schema))
            throw EDatabaseError("The " + what + " \"" + schema + "\" does not exist");
    }

    void UseSqliteCompany(const std::string& dbName)
    {
        const std::string path = SqliteCompanyPath(dbName);
        // Checked before the current company is detached, so a missing or write-protected file
        // leaves the connection with the company it had.
        CheckDatabaseFile("company database", path, Mode);
        if (!CompanyDbName.empty())
            Exec("DETACH DATABASE " + CompanyDbName);
        // Cleared before the ATTACH: if that fails, the connection has no company, and the next
        // switch does not try to detach a name that is already gone.
        CompanyDbName.clear();
        // The schema name is a checked identifier; the file's address is bound.
        Exec("ATTACH DATABASE ? AS " + dbName, {SqliteUri(path, Mode)});
        // Set before the tables are created, because the file is attached from here on; should the
        // creation fail, the next switch can still detach it.
        CompanyDbName = dbName;
        CreateTablesAsNeeded(TEngine::SQLite, TDatabaseKind::Company, dbName);
    }

    // Nothing is detached here, since the companies are schemas of one database and switching only
    // changes the search path. The company comes before the system schema, so an unqualified table
    // name is looked up there first. The name is recorded last, so a failure keeps the previous
    // company.
    void UsePostgreSqlCompany(const std::string& dbName)
    {
        if (Mode != TOpenMode::Create)
            RequirePostgreSqlSchema(dbName, "company database");
        CreateTablesAsNeeded(TEngine::PostgreSQL, TDatabaseKind::Company, dbName);
        Exec("SET search_path TO " + dbName + ", " + PostgreSqlSystemSchema);
        CompanyDbName = dbName;
    }
};

TConnection::TConnection(std::unique_ptr<TImpl> impl) : impl_(std::move(impl)) {}
TConnection::~TConnection() = default;

std::unique_ptr<TConnection> TConnection::Open(const TConnectionSettings& settings, TOpenMode mode)
{
    auto impl = std::make_unique<TImpl>();
    impl->Settings = settings;
    impl->Mode = mode;
    // The name, mode and owner must be set before the engine's open method runs, which registers
    // the connection under that name. If opening throws, the destructor of TImpl closes and
    // unregisters what was added.
    impl->Name = NewConnectionName();
    impl->Owner = std::this_thread::get_id();
    if (settings.Engine == TEngine::SQLite)
        impl->OpenSqlite();
    else
        impl->OpenPostgreSql();
    return std::unique_ptr<TConnection>(new TConnection(std::move(impl)));
}

std::unique_ptr<TConnection> TConnection::OpenFolder(const std::string& folder, TOpenMode mode)
{
    TConnectionSettings settings;
    settings.Folder = folder;
    return Open(settings, mode);
}

TEngine TConnection::Engine() const { return impl_->Settings.Engine; }
TOpenMode TConnection::Mode() const { return impl_->Mode; }
// Refers to the connection's own string, so its content changes with the next UseCompany.
const std::string& TConnection::CompanyDbName() const { return impl_->CompanyDbName; }

void TConnection::CheckThread() const
{
    if (std::this_thread::get_id() != impl_->Owner)
        throw EDatabaseError("A database connection is used outside the thread that opened it");
}

void TConnection::UseCompany(const std::string& dbName)
{
    CheckThread();
    // The name goes into ATTACH, DETACH and SET search_path as plain text, where it cannot be
    // bound, so nothing may use it before this check.
    if (!IsValidDbName(dbName))
        throw EDatabaseError("\"" + dbName + "\" is not a valid company database name");
    // A switch may have to create tables, which starts a transaction of its own and cannot do so
    // inside an open one.
    if (impl_->TransactionDepth > 0)
        throw EDatabaseError("The company database cannot change inside a transaction");
    if (dbName == impl_->CompanyDbName)
        return;
    if (Engine() == TEngine::SQLite)
        impl_->UseSqliteCompany(dbName);
    else
        impl_->UsePostgreSqlCompany(dbName);
}

TStatement TConnection::Prepare(const std::string& sql)
{
    CheckThread();
    auto statement = std::make_unique<TStatement::TImpl>();
    statement->Query = QSqlQuery(impl_->Database);
    // Forward-only lets the driver drop rows once they are read, which suits ForEachRow, and must
    // be set before the statement is prepared. High precision asks for numbers as text where a
    // double could lose digits; FixedOf then parses that text.
    statement->Query.setForwardOnly(true);
    statement->Query.setNumericalPrecisionPolicy(QSql::HighPrecision);
    statement->Sql = sql;
    statement->Owner = impl_->Owner;
    if (!statement->Query.prepare(QString::fromStdString(sql)))
        RaiseStatementError(statement->Query, sql);
    return TStatement(std::move(statement));
}

int TConnection::Execute(const std::string& sql, const TValues& values)
{
    // Prepare makes the thread check on this path; the unprepared path below has to make it
    // itself.
    if (!values.empty())
        return Prepare(sql).Execute(values);
    CheckThread();
    return impl_->Exec(sql);
}

TRows TConnection::Select(const std::string& sql, const TValues& values)
{
    return Prepare(sql).Select(values);
}

// Runs the work in a transaction, committing when it returns and rolling back when it throws. The
// exception is passed on in either case of nesting.
void TConnection::RunInTransaction(const std::function<void()>& work)
{
    CheckThread();
    // A nested call joins the open transaction without a savepoint. If its work throws and an
    // outer caller catches the exception, the changes made so far stay and are committed with the
    // rest; only an exception that leaves the outermost call undoes them.
    if (impl_->TransactionDepth > 0) {
        ++impl_->TransactionDepth;
        try {
            work();
        } catch (...) {
            --impl_->TransactionDepth;
            throw;
        }
        --impl_->TransactionDepth;
        return;
    }
    QSqlDatabase& database = impl_->Database;
    if (!database.transaction())
        throw EDatabaseError("A transaction cannot be started: " + ErrorText(database.lastError()));
    // Set only once the transaction has started, so a failed start leaves the depth at 0.
    impl_->TransactionDepth = 1;
    try {
        work();
    } catch (...) {
        impl_->TransactionDepth = 0;
        database.rollback();
        throw;
    }
    // Reset before the commit, so that the connection does not count as being in a transaction if
    // the commit fails.
    impl_->TransactionDepth = 0;
    if (!database.commit()) {
        // Taken before the rollback, which can overwrite the last error.
        const std::string reason = ErrorText(database.lastError());
        database.rollback();
        throw EDatabaseError("The transaction cannot be committed: " + reason);
    }
}

bool TConnection::InTransaction() const { return impl_->TransactionDepth > 0; }

void TConnection::LockForWriting(const std::string& table)
{
    CheckThread();
    // The table name becomes part of the LOCK statement, so only names of the schema are let
    // through.
    if (FindTable(table) == nullptr)
        throw EDatabaseError("The table \"" + table + "\" is not one of the schema");
    // PostgreSQL holds a table lock until the transaction ends, so outside one it would protect
    // nothing.
    if (!InTransaction())
        throw EDatabaseError("The table \"" + table + "\" can be locked only inside a transaction");
    // This mode keeps out other writers and other holders of the same lock, while plain reads go
    // on. On SQLite the call makes the checks and takes no lock.
    if (Engine() == TEngine::PostgreSQL)
        impl_->Exec("LOCK TABLE " + table + " IN SHARE ROW EXCLUSIVE MODE");
}

namespace {

void CheckDbNames(const std::vector<std::string>& companyDbNames)
{
    // All names are checked before the callers use any, so one invalid name stops a removal before
    // the first database is gone.
    for (const std::string& dbName : companyDbNames)
        if (!IsValidDbName(dbName))
            throw EDatabaseError("\"" + dbName + "\" is not a valid company database name");
}

// The system schema and the companies' schemas, in that order.
std::vector<std::string> InstallationSchemas(const std::vector<std::string>& companyDbNames)
{
    CheckDbNames(companyDbNames);
    std::vector<std::string> schemas{PostgreSqlSystemSchema};
    schemas.insert(schemas.end(), companyDbNames.begin(), companyDbNames.end());
    return schemas;
}

std::vector<std::string> InstallationFiles(const TConnectionSettings& settings,
                                           const std::vector<std::string>& companyDbNames)
{
    CheckDbNames(companyDbNames);
    std::vector<std::string> files{settings.Folder + "/" + SystemDatabaseFile};
    for (const std::string& dbName : companyDbNames)
        files.push_back(settings.Folder + "/" + CompanyDatabaseFile(dbName));
    return files;
}

} // namespace

// Returns file paths for SQLite and schema names for PostgreSQL, the system database first and
// then the companies in the order given.
std::vector<std::string> ExistingDatabases(const TConnectionSettings& settings,
                                           const std::vector<std::string>& companyDbNames)
{
    std::vector<std::string> existing;
    if (settings.Engine == TEngine::SQLite) {
        for (const std::string& file : InstallationFiles(settings, companyDbNames))
            if (std::filesystem::exists(file))
                existing.push_back(file);
        return existing;
    }
    // Uses the implementation directly because TConnection::Open insists on the system schema
    // unless it may create it, and here that schema may be absent. Its destructor closes the
    // connection on return.
    TConnection::TImpl server;
    server.Settings = settings;
    server.Name = NewConnectionName();
    server.ConnectPostgreSql();
    for (const std::string& schema : InstallationSchemas(companyDbNames))
        if (server.PostgreSqlSchemaExists(schema))
            existing.push_back(schema);
    return existing;
}

void RemoveDatabases(const TConnectionSettings& settings, const std::vector<std::string>& companyDbNames)
{
    if (settings.Engine == TEngine::SQLite) {
        for (const std::string& file : InstallationFiles(settings, companyDbNames)) {
            std::error_code error;
            // Removing a file that does not exist is not an error, so absent databases are passed
            // over. The files go one at a time: if the third cannot be removed, the first two are
            // already gone.
            std::filesystem::remove(file, error);
            if (error)
                throw EDatabaseError("The database \"" + file + "\" cannot be removed: " + error.message());
        }
        return;
    }
    TConnection::TImpl server;
    server.Settings = settings;
    server.Name = NewConnectionName();
    server.ConnectPostgreSql();
    // The names are checked identifiers.
    std::vector<std::string> statements;
    // CASCADE drops everything inside the schema with it; IF EXISTS passes over schemas that are
    // absent.
    for (const std::string& schema : InstallationSchemas(companyDbNames))
        statements.push_back("DROP SCHEMA IF EXISTS " + schema + " CASCADE");
    // RunCreation executes any list of statements in one transaction, so unlike the files, the
    // schemas are dropped together or not at all.
    server.RunCreation(statements);
}

std::string CompanyDbNameOf(TConnection& connection, const std::string& companyCode)
{
    const TRows rows = connection.Select("SELECT MC003 FROM ADMMC WHERE MC001 = ?", {SqlText(companyCode)});
    if (rows.empty())
        throw EDatabaseError("The company \"" + companyCode + "\" does not exist");
    // A null MC003 comes back as "" and is not reported here.
    return TextOf(rows.front()[0]);
}

} // namespace kv::erpdb
