#pragma once
// The application server daemon kvappserver as a child of a test: started in the environment
// that leads it to its installation, serving on the port its "serving on" line names, and
// stopped when it goes (woken first, should the test have paused it).
#include "common/TempInstallation.h"

#include <gtest/gtest.h>

#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>

namespace kvtest {

class AppServerProcess {
public:
    /// Starts the program and waits up to 30 seconds for its serving line; when it does not
    /// come, the test fails and Port() is 0.
    explicit AppServerProcess(const std::string& program,
                              const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
    {
        process_.setProcessEnvironment(environment);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QString::fromStdString(program), {});
        port_ = ServingPort();
    }
    ~AppServerProcess() { Stop(); }
    AppServerProcess(const AppServerProcess&) = delete;
    AppServerProcess& operator=(const AppServerProcess&) = delete;

    /// The port it serves on 127.0.0.1; 0 when it did not start.
    int Port() const { return port_; }
    QProcess& Process() { return process_; }

    /// Ends it: asked first, killed when it does not end within ten seconds.
    void Stop()
    {
        if (process_.state() == QProcess::NotRunning)
            return;
        ::kill(static_cast<pid_t>(process_.processId()), SIGCONT);
        process_.terminate();
        if (!process_.waitForFinished(10000))
            process_.kill();
        process_.waitForFinished(10000);
    }

    /// What the daemon wrote to its logs in the installation under root.
    static std::string Log(const std::string& root)
    {
        std::string text;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
            if (entry.path().filename().string().rfind("Alert_kvappserver_", 0) == 0)
                text += TempInstallation::ReadFile(entry.path().string());
        return text;
    }

private:
    int ServingPort()
    {
        std::string output;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (output.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline)
            if (process_.waitForReadyRead(1000))
                output += process_.readAllStandardOutput().toStdString();
        const std::string prefix = "kvappserver: serving on 127.0.0.1:";
        if (output.rfind(prefix, 0) != 0) {
            ADD_FAILURE() << "kvappserver did not start: " << output;
            return 0;
        }
        return std::stoi(output.substr(prefix.size()));
    }

    QProcess process_;
    int port_ = 0;
};

} // namespace kvtest
