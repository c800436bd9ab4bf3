#pragma once
// A throwaway PostgreSQL cluster for tests, started once per test program.
//
//     const kv::erpdb::TConnectionSettings settings = kvtest::PostgresCluster::Shared().NewDatabase();
//     auto connection = kv::erpdb::TConnection::Open(settings, kv::erpdb::TOpenMode::Create);
//
// Shared() starts the program's cluster on its first call (later calls return the same one):
// initdb into a temporary folder (UTF-8, C locale, a random password for the superuser
// "postgres", scram-sha-256 for every login), then the server on 127.0.0.1 at a free port, its
// socket in the same folder, fsync off. NewDatabase() makes an empty database of its own for each
// call (CREATE DATABASE "kvtest_<n>"; NewDatabase("en-US") gives it that ICU locale's text order
// instead of the binary one) and returns the settings that reach it as the superuser (Engine
// PostgreSQL, Host "127.0.0.1", Port, DatabaseName, UserName, Password). Both may be called from
// any thread. NewDatabaseFrom(name) makes one as a copy of another (CREATE DATABASE ... TEMPLATE),
// for tests that each start on the same filled database.
//
// The cluster stops (a fast shutdown, as "pg_ctl stop -m fast") and its folder goes when the
// program ends, however it ends: a watcher process started before initdb waits on a pipe the
// program holds, so a crash or a kill closes the pipe and the watcher stops the server and
// removes the folder all the same. A PostgresCluster object of a test's own is stopped the same
// way when it is destroyed.
//
// PostgreSQL's server programs are found in /usr/lib/postgresql/<version>/bin (the highest
// version). Running as root, the cluster runs as the "postgres" user (initdb refuses root) and
// its folder belongs to that user; otherwise it runs as the current user. What is missing (the
// server programs, the "postgres" user, Qt's QPSQL driver) or a start that fails raises
// std::runtime_error naming it, the same for every later call, which fails the test; nothing is
// skipped. scripts/install-deps.sh installs the packages.
#include "erp/db/Database.h"

#include <QtCore/QString>
#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlError>
#include <QtSql/QSqlQuery>

#include <fcntl.h>
#include <glob.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/FreePort.h"

namespace kvtest {

class PostgresCluster {
public:
    /// The program's cluster, started on the first call.
    static PostgresCluster& Shared()
    {
        static std::mutex mutex;
        static std::unique_ptr<PostgresCluster> cluster;
        static std::string failure;
        std::lock_guard<std::mutex> lock(mutex);
        if (!cluster && failure.empty()) {
            try {
                cluster = std::make_unique<PostgresCluster>();
            } catch (const std::exception& error) {
                failure = error.what();
            }
        }
        if (!cluster)
            throw std::runtime_error(failure);
        return *cluster;
    }

    /// Starts a cluster of its own; raises std::runtime_error when it cannot.
    PostgresCluster()
    {
        const std::string bin = ServerProgramsFolder();
        if (!QSqlDatabase::isDriverAvailable("QPSQL"))
            throw std::runtime_error("Qt's PostgreSQL driver QPSQL is not installed (Debian libqt6sql6-psql; "
                                     "scripts/install-deps.sh installs it)");
        FindOwner();
        MakeFolder();
        StartWatcher();
        Initialise(bin);
        Start(bin);
    }
    PostgresCluster(const PostgresCluster&) = delete;
    PostgresCluster& operator=(const PostgresCluster&) = delete;

    /// Stops the server and removes the folder; returns when both are done.
    ~PostgresCluster()
    {
        ::close(watcherPipe_);
        int status = 0;
        while (::waitpid(watcher_, &status, 0) < 0 && errno == EINTR) {
        }
    }

    /// A new, empty database on the cluster, reached as the superuser. Its text order is the
    /// cluster's binary one, or the ICU locale's when one is given ("en-US").
    kv::erpdb::TConnectionSettings NewDatabase(const std::string& icuLocale = "")
    {
        const std::string name = NextDatabaseName();
        std::string sql = "CREATE DATABASE " + name;
        if (!icuLocale.empty()) {
            if (icuLocale.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_")
                != std::string::npos)
                throw std::invalid_argument("\"" + icuLocale + "\" is not an ICU locale name");
            sql += " TEMPLATE template0 LOCALE_PROVIDER icu ICU_LOCALE '" + icuLocale + "'";
        }
        RunAdminStatement(sql);
        return Settings(name);
    }

    /// A new database holding a copy of another of the cluster's (made by NewDatabase, and with no
    /// connection open to it then): quicker than filling each test's database afresh.
    kv::erpdb::TConnectionSettings NewDatabaseFrom(const std::string& source)
    {
        if (source.empty() || source.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") != std::string::npos)
            throw std::invalid_argument("\"" + source + "\" is not a database of the test cluster");
        const std::string name = NextDatabaseName();
        RunAdminStatement("CREATE DATABASE " + name + " TEMPLATE " + source);
        return Settings(name);
    }

    /// The settings that reach an existing database of the cluster as the superuser.
    kv::erpdb::TConnectionSettings Settings(const std::string& databaseName) const
    {
        kv::erpdb::TConnectionSettings settings;
        settings.Engine = kv::erpdb::TEngine::PostgreSQL;
        settings.Host = "127.0.0.1";
        settings.Port = port_;
        settings.DatabaseName = databaseName;
        settings.UserName = SuperUser;
        settings.Password = password_;
        return settings;
    }

    int Port() const { return port_; }
    /// The temporary folder: "data" (the cluster), the server's socket and logs.
    const std::string& Folder() const { return folder_; }

    static constexpr const char* SuperUser = "postgres";

private:
    static std::string NextDatabaseName()
    {
        static std::atomic<int> serial{0};
        return "kvtest_" + std::to_string(++serial);
    }

    static std::string ServerProgramsFolder()
    {
        glob_t found{};
        std::vector<std::string> folders;
        if (::glob("/usr/lib/postgresql/*/bin/initdb", 0, nullptr, &found) == 0)
            for (std::size_t i = 0; i < found.gl_pathc; ++i)
                folders.push_back(std::filesystem::path(found.gl_pathv[i]).parent_path().string());
        ::globfree(&found);
        if (folders.empty())
            throw std::runtime_error("PostgreSQL is not installed: no /usr/lib/postgresql/*/bin/initdb (Debian "
                                     "postgresql; scripts/install-deps.sh installs it)");
        const auto version = [](const std::string& folder) {
            return std::atoi(std::filesystem::path(folder).parent_path().filename().c_str());
        };
        return *std::max_element(folders.begin(), folders.end(), [&](const std::string& a, const std::string& b) {
            return version(a) < version(b);
        });
    }

    void FindOwner()
    {
        if (::geteuid() != 0)
            return;
        const passwd* user = ::getpwnam("postgres");
        if (user == nullptr)
            throw std::runtime_error("There is no \"postgres\" user to run PostgreSQL as (initdb refuses root; "
                                     "the Debian postgresql package makes the user)");
        runAsOther_ = true;
        uid_ = user->pw_uid;
        gid_ = user->pw_gid;
    }

    void MakeFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kv-postgres-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("No temporary folder for PostgreSQL: " + std::string(std::strerror(errno)));
        folder_ = pattern;
        if (runAsOther_ && ::chown(folder_.c_str(), uid_, gid_) != 0) {
            const std::string reason = std::strerror(errno);
            std::filesystem::remove_all(folder_);
            throw std::runtime_error("The folder " + folder_ + " cannot be given to the postgres user: " + reason);
        }
    }

    // The watcher holds the read end of a pipe whose write end only this process holds (the
    // descriptor does not survive exec into other programs). Once it closes, the watcher stops
    // the server the way a fast shutdown does (SIGINT to the postmaster, then waits for it to go)
    // and removes the folder.
    void StartWatcher()
    {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) {
            std::filesystem::remove_all(folder_);
            throw std::runtime_error("No pipe for the PostgreSQL watcher: " + std::string(std::strerror(errno)));
        }
        static const char* const script =
            "cat >/dev/null\n"
            "if [ -f \"$1/data/postmaster.pid\" ]; then\n"
            "  pid=$(head -n 1 \"$1/data/postmaster.pid\")\n"
            "  kill -INT \"$pid\" 2>/dev/null\n"
            "  while kill -0 \"$pid\" 2>/dev/null; do sleep 0.02; done\n"
            "fi\n"
            "rm -rf \"$1\"\n";
        const pid_t child = ::fork();
        if (child == 0) {
            ::setsid();
            ::dup2(ends[0], 0);
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::dup2(null, 2);
            ::execl("/bin/sh", "sh", "-c", script, "sh", folder_.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(ends[0]);
        if (child < 0) {
            ::close(ends[1]);
            std::filesystem::remove_all(folder_);
            throw std::runtime_error("The PostgreSQL watcher cannot start: " + std::string(std::strerror(errno)));
        }
        watcher_ = child;
        watcherPipe_ = ends[1];
    }

    void Initialise(const std::string& bin)
    {
        password_ = RandomPassword();
        const std::string passwordFile = folder_ + "/password";
        {
            std::ofstream file(passwordFile, std::ios::trunc);
            file << password_ << "\n";
        }
        ::chmod(passwordFile.c_str(), 0600);
        if (runAsOther_ && ::chown(passwordFile.c_str(), uid_, gid_) != 0)
            Fail("The password file cannot be given to the postgres user");
        if (Run({bin + "/initdb", "-D", folder_ + "/data", "-U", SuperUser, "--pwfile=" + passwordFile,
                 "--auth=scram-sha-256", "-E", "UTF8", "--locale=C", "--no-sync", "--no-instructions"})
            != 0)
            Fail("initdb failed");
        std::filesystem::remove(passwordFile);
        std::ofstream conf(folder_ + "/data/postgresql.conf", std::ios::app);
        conf << "\nlisten_addresses = '127.0.0.1'\n"
             << "unix_socket_directories = '" << folder_ << "'\n"
             << "fsync = off\nsynchronous_commit = off\nfull_page_writes = off\n";
    }

    // A port taken by another program between choosing and binding makes the start fail: then
    // another port is tried.
    void Start(const std::string& bin)
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            port_ = FreePort();
            if (Run({bin + "/pg_ctl", "start", "-w", "-t", "60", "-D", folder_ + "/data", "-l",
                     folder_ + "/server.log", "-o", "-p " + std::to_string(port_)})
                == 0)
                return;
        }
        Fail("pg_ctl start failed");
    }

    // Runs a program (as the postgres user when we are root) and waits for it; its output goes to
    // the folder's commands.log. The exit status, or -1 when it could not run.
    int Run(const std::vector<std::string>& arguments) const
    {
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        const std::string log = folder_ + "/commands.log";
        const pid_t child = ::fork();
        if (child == 0) {
            const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            const int in = ::open("/dev/null", O_RDONLY);
            ::dup2(in, 0);
            ::dup2(out, 1);
            ::dup2(out, 2);
            if (runAsOther_ && (::setgroups(1, &gid_) != 0 || ::setgid(gid_) != 0 || ::setuid(uid_) != 0))
                ::_exit(126);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        if (child < 0)
            return -1;
        int status = 0;
        while (::waitpid(child, &status, 0) < 0)
            if (errno != EINTR)
                return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    void RunAdminStatement(const std::string& sql)
    {
        static std::atomic<int> serial{0};
        const QString name = QString("kvtest-postgres-admin-%1").arg(++serial);
        std::string failure;
        {
            QSqlDatabase database = QSqlDatabase::addDatabase("QPSQL", name);
            database.setHostName("127.0.0.1");
            database.setPort(port_);
            database.setDatabaseName("postgres");
            database.setUserName(SuperUser);
            database.setPassword(QString::fromStdString(password_));
            if (!database.open()) {
                failure = "The test cluster cannot be reached: " + database.lastError().text().toStdString();
            } else {
                QSqlQuery query(database);
                if (!query.exec(QString::fromStdString(sql)))
                    failure = sql + ": " + query.lastError().text().toStdString();
            }
            database.close();
        }
        QSqlDatabase::removeDatabase(name);
        if (!failure.empty())
            throw std::runtime_error(failure);
    }

    static std::string RandomPassword()
    {
        std::random_device random;
        static const char digits[] = "0123456789abcdef";
        std::string password;
        for (int i = 0; i < 32; ++i)
            password += digits[random() % 16];
        return password;
    }

    static std::string ReadFile(const std::string& path)
    {
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    // Stops what was started and raises the failure with the programs' output.
    [[noreturn]] void Fail(const std::string& what)
    {
        const std::string output = ReadFile(folder_ + "/commands.log") + ReadFile(folder_ + "/server.log");
        ::close(watcherPipe_);
        int status = 0;
        while (::waitpid(watcher_, &status, 0) < 0 && errno == EINTR) {
        }
        throw std::runtime_error("The PostgreSQL test cluster: " + what + "\n" + output);
    }

    std::string folder_;
    std::string password_;
    int port_ = 0;
    bool runAsOther_ = false;
    uid_t uid_ = 0;
    gid_t gid_ = 0;
    pid_t watcher_ = -1;
    int watcherPipe_ = -1;
};

} // namespace kvtest
