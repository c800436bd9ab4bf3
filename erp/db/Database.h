#pragma once
// Connections to an installation's databases through Qt SQL.
//
// A connection opens the system database and then serves one company at a time: UseCompany
// attaches the company's database (SQLite: the file "<DbName>.sqlite" beside "KVSYS.sqlite",
// attached under the schema DbName) or puts its schema first on the search path (PostgreSQL:
// "search_path = <DbName>, kvsys"). Unqualified table names then reach both databases.
//
// Every value travels as a bound parameter ("?" placeholders, in order); only table and column
// names written in the program's code appear in statement texts. Failures raise EDatabaseError
// with the engine's text; a failed transaction is rolled back before the error leaves.
//
// PostgreSQL: a connection logs in with the settings' user and password (an empty password
// leaves it to the client's PGPASSWORD or ~/.pgpass); a ReadOnly connection's transactions are
// read-only; statements without values run unprepared (the server prepares no SET or LOCK).
// Unlike SQLite, PostgreSQL refuses a text longer than its column: the statement fails with the
// server's reason and writes nothing. Company schemas have the DbName folded to lower case, as
// unquoted names are.
//
// A connection belongs to the thread that opened it (Qt SQL connections cannot move between
// threads): open one per thread, and use it on that thread only. Each connection has its own
// Qt SQL connection name, so several can be open at once.
//
// Numbers: N2 and N6 values are bound as exact decimal texts (SqlAmount, SqlRate) and read
// back exactly (AmountOf, RateOf), whatever form the engine returns them in (see Decimal.h).
// SQLite keeps them as binary floating point, so where a total must be exact, add up the rows'
// AmountOf values in the program rather than with SQL's SUM.
//
// Typical use:
//     auto connection = TConnection::OpenFolder(folder);           // KVSYS.sqlite
//     connection->UseCompany(CompanyDbNameOf(*connection, "DEMO")); // DEMO.sqlite
//     for (const TValues& row : connection->Select("SELECT MB002, MB010 FROM INVMB WHERE MB001 = ?",
//                                                  {SqlText(code)}))
//         name = TextOf(row[0]);
//     connection->RunInTransaction([&] { ...statements that succeed or fail together... });
#include "erp/db/Decimal.h"
#include "erp/db/Schema.h"
#include "platform/os/Exception.h"

#include <QtCore/QVariant>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kv::erpdb {

/// A database that cannot be opened, read or written, with the engine's reason.
class EDatabaseError : public Exception {
public:
    using Exception::Exception;
    std::string ClassName() const override { return "EDatabaseError"; }
};

/// How a connection treats its databases.
enum class TOpenMode {
    ReadOnly,  // nothing can be written; a missing database is an error
    ReadWrite, // a missing or read-only database is an error; tables added to the program since
               // the database was made are created
    Create     // missing databases are created with their tables; existing ones are kept
};

/// Where an installation's databases are.
struct TConnectionSettings {
    TEngine Engine = TEngine::SQLite;
    /// SQLite: the folder holding SystemDatabaseFile and the companies' "<DbName>.sqlite".
    std::string Folder;
    /// PostgreSQL: the server and the database holding the "kvsys" and company schemas.
    std::string Host;
    int Port = 5432;
    std::string DatabaseName;
    std::string UserName;
    std::string Password;
};

/// The file name of the system database in an installation's folder.
inline constexpr const char* SystemDatabaseFile = "KVSYS.sqlite";
/// The file name of a company database in an installation's folder.
std::string CompanyDatabaseFile(const std::string& dbName);

/// Values bound to placeholders, or one row of a result, in column order.
using TValues = std::vector<QVariant>;
using TRows = std::vector<TValues>;

/// A bound text (UTF-8).
QVariant SqlText(const std::string& text);
/// A bound N2 value from hundredths, and an N6 value from millionths.
QVariant SqlAmount(std::int64_t hundredths);
QVariant SqlRate(std::int64_t millionths);
/// A bound integer.
QVariant SqlInt(std::int64_t value);

/// A column value as UTF-8 text ("" for NULL).
std::string TextOf(const QVariant& value);
/// A column value as hundredths or millionths (0 for NULL). Raises EDatabaseError for a value
/// that is not a number.
std::int64_t AmountOf(const QVariant& value);
std::int64_t RateOf(const QVariant& value);
/// A column value as an integer (0 for NULL). Raises EDatabaseError for a value that is not one.
std::int64_t IntOf(const QVariant& value);

class TConnection;

/// A statement prepared once and run many times with different values (batch inserts, lookups
/// in a loop). It must not outlive its connection.
class TStatement {
public:
    TStatement(TStatement&&) noexcept;
    TStatement& operator=(TStatement&&) noexcept;
    ~TStatement();

    /// Runs the statement with values bound to its placeholders in order; the number of rows it
    /// changed (0 for statements that change none).
    int Execute(const TValues& values = {});
    /// Runs a query and returns every row.
    TRows Select(const TValues& values = {});
    /// Runs a query and hands each row to onRow in turn (for results too large to hold twice).
    void ForEachRow(const TValues& values, const std::function<void(const TValues& row)>& onRow);

private:
    friend class TConnection;
    struct TImpl;
    explicit TStatement(std::unique_ptr<TImpl> impl);
    std::unique_ptr<TImpl> impl_;
};

/// One connection to an installation's databases.
class TConnection {
    friend std::vector<std::string> ExistingDatabases(const TConnectionSettings&, const std::vector<std::string>&);
    friend void RemoveDatabases(const TConnectionSettings&, const std::vector<std::string>&);

public:
    /// Opens the system database. Raises EDatabaseError naming the database when it is missing
    /// (ReadOnly, ReadWrite), read-only (ReadWrite) or cannot be opened; nothing is created then.
    /// Create makes the folder, the database and its tables as needed.
    static std::unique_ptr<TConnection> Open(const TConnectionSettings& settings, TOpenMode mode);
    /// Open for the SQLite databases in a folder.
    static std::unique_ptr<TConnection> OpenFolder(const std::string& folder, TOpenMode mode = TOpenMode::ReadWrite);

    TConnection(const TConnection&) = delete;
    TConnection& operator=(const TConnection&) = delete;
    ~TConnection();

    TEngine Engine() const;
    TOpenMode Mode() const;

    /// Makes dbName the company database that unqualified names reach, in place of the previous
    /// one. The name must satisfy IsValidDbName. The same errors as Open, for the company
    /// database; Create makes it with its tables. Not allowed inside a transaction.
    void UseCompany(const std::string& dbName);
    /// The DbName of the current company database; "" before UseCompany.
    const std::string& CompanyDbName() const;

    /// Prepares a statement with "?" placeholders.
    TStatement Prepare(const std::string& sql);
    /// Runs a statement once (prepared when it has values); the number of rows it changed.
    int Execute(const std::string& sql, const TValues& values = {});
    /// Prepares and runs a query once; every row.
    TRows Select(const std::string& sql, const TValues& values = {});

    /// Runs work inside a transaction: committed when work returns, rolled back when it raises
    /// (the exception then goes on unchanged) or when the commit fails (EDatabaseError). A call
    /// inside another's work joins the outer transaction, which alone commits or rolls back.
    void RunInTransaction(const std::function<void()>& work);
    bool InTransaction() const;
    /// Inside a transaction, keeps every other connection from writing the table until the
    /// transaction ends, while they may still read it: for a value computed from the table's
    /// rows and stored in it (the next number). PostgreSQL locks the table (SHARE ROW EXCLUSIVE);
    /// SQLite's transactions write one at a time anyway. Raises EDatabaseError outside a
    /// transaction or for a table the schema does not hold.
    void LockForWriting(const std::string& table);

private:
    struct TImpl;
    explicit TConnection(std::unique_ptr<TImpl> impl);
    void CheckThread() const;
    std::unique_ptr<TImpl> impl_;
};

/// Which of the installation's databases exist: the system database and the named company
/// databases, as errors name them (SQLite: the files; PostgreSQL: the schemas "kvsys" and the
/// DbNames). Raises EDatabaseError for a name that is not a valid DbName or a server that cannot
/// be reached.
std::vector<std::string> ExistingDatabases(const TConnectionSettings& settings,
                                           const std::vector<std::string>& companyDbNames);
/// Deletes the installation's system database and the named company databases with everything in
/// them (SQLite: the files; PostgreSQL: the schemas, all or none). Missing ones are no error.
void RemoveDatabases(const TConnectionSettings& settings, const std::vector<std::string>& companyDbNames);

/// The DbName (ADMMC.MC003) of a company code. Raises EDatabaseError when the company does not
/// exist.
std::string CompanyDbNameOf(TConnection& connection, const std::string& companyCode);

} // namespace kv::erpdb
