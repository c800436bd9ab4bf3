// Starting a program: from spawning the process until it has shown its window and quit. A small
// program of ours (the runtime, one form with one label) against a plain Qt program showing one
// label; both are built beside this one (bench/startup) and run on the offscreen platform.
#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QString>
#include <QtCore/QTemporaryDir>

#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

extern char** environ;

namespace {

// Runs the program beside this one to its end; false when it could not start or failed.
bool RunToEnd(const std::string& path)
{
    char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ) != 0)
        return false;
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string Beside(const char* name)
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(name)).toStdString();
}

// Without a runtime folder every program started would warn about it on the terminal.
void ProvideRuntimeFolder()
{
    static const QTemporaryDir folder;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        qputenv("XDG_RUNTIME_DIR", folder.path().toLocal8Bit());
}

void MeasureStart(benchmark::State& state, const char* program)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ProvideRuntimeFolder();
    const std::string path = Beside(program);
    for (auto _ : state) {
        if (!RunToEnd(path)) {
            state.SkipWithError((path + " did not run to its end").c_str());
            break;
        }
    }
}

void ProgramStart(benchmark::State& state) { MeasureStart(state, "kv_startup_form"); }
void ProgramStart_Bare(benchmark::State& state) { MeasureStart(state, "kv_startup_label"); }

} // namespace

BENCHMARK(ProgramStart)->Name("ProgramStart")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ProgramStart_Bare)->Name("ProgramStart_Bare")->Unit(benchmark::kMillisecond)->UseRealTime();
