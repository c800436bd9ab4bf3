/*
 * Supplies the process-wide services of the fuzz targets, the most involved being a watchdog with
 * a thread of its own. StartQtApplication starts it from the fuzzing thread; WatchedInput then
 * marks the start and end of an input through Begin and End, while the Watch thread polls that
 * shared state under a mutex. When an input overruns, the watchdog saves it, has the fuzzing
 * thread print its own stack on SIGQUIT, and ends the process. The remaining helpers need no
 * application: they stop on a broken invariant, cut and quote inputs, and give parsers that read
 * files a private folder.
 */
#include "fuzz/FuzzSupport.h"

#include "platform/ui/Forms.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QtGlobal>

#include <sanitizer/common_interface_defs.h>

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

namespace kvfuzz {

namespace {

// libFuzzer's defaults and the exit code it ends a timed-out run with.
constexpr int DefaultTimeoutSeconds = 1200;
constexpr int TimeoutExitCode = 70;

void DropMessage(QtMsgType, const QMessageLogContext&, const QString&) {}

/// The value of a libFuzzer flag ("-timeout=25") on the command line, or fallback.
std::string FlagValue(int argc, char** argv, const char* name, const std::string& fallback)
{
    // The dash and the equals sign belong to the prefix, so a longer flag that merely begins with
    // the same name does not match. For "-timeout=25" the nine characters of "-timeout=" are
    // skipped and "25" remains. When a flag is repeated, the last one wins.
    const std::string prefix = std::string("-") + name + "=";
    std::string value = fallback;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], prefix.c_str(), prefix.size()) == 0)
            value = argv[i] + prefix.size();
    return value;
}

class Watchdog {
public:
    // Call it on the thread that runs the inputs, since pthread_self here decides whose stack is
    // printed later. The settings are stored before the thread starts and not changed afterwards,
    // so Watch reads them without a race.
    void Start(int timeoutSeconds, std::string artifactPrefix)
    {
        timeoutSeconds_ = timeoutSeconds;
        artifactPrefix_ = std::move(artifactPrefix);
        fuzzingThread_ = pthread_self();
        signal(SIGQUIT, &Watchdog::PrintFuzzingThreadAndExit);
        std::thread([this] { Watch(); }).detach();
    }

    // Keeps only the pointer, not a copy of the bytes, and restarts the clock. There is room for
    // one input: a second Begin before End replaces the first.
    void Begin(const uint8_t* data, std::size_t size)
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        data_ = data;
        size_ = size;
        started_ = std::chrono::steady_clock::now();
        running_ = true;
    }

    // Blocks while a timeout is being reported, because Watch holds the mutex throughout the
    // report. The fuzzing thread therefore cannot leave the scope and release the bytes while they
    // are being written out.
    void End()
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        running_ = false;
    }

private:
    void Watch()
    {
        for (;;) {
            // The sleep comes before the lock is taken, so Begin and End seldom have to wait for
            // this thread.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            const std::lock_guard<std::mutex> lock(mutex_);
            if (!running_ || timeoutSeconds_ <= 0)
                continue;
            // The cast drops fractions and the comparison below is strict: with a limit of 25, an
            // input at 25.9 seconds still counts as 25 and is reported once 26 is reached.
            const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                                     std::chrono::steady_clock::now() - started_)
                                     .count();
            if (seconds > timeoutSeconds_)
                ReportTimeout(static_cast<int>(seconds));
        }
    }

    // The report libFuzzer prints on a timeout, so that scripts reading its output see a hang.
    [[noreturn]] void ReportTimeout(int seconds)
    {
        std::fprintf(stderr,
                     "ALARM: working on the last Unit for %d seconds\n"
                     "       and the timeout value is %d (use -timeout=N to change)\n",
                     seconds, timeoutSeconds_);
        const QByteArray input(reinterpret_cast<const char*>(data_), static_cast<qsizetype>(size_));
        const std::string path = artifactPrefix_ + "timeout-"
                                 + QCryptographicHash::hash(input, QCryptographicHash::Sha1).toHex().toStdString();
        std::ofstream artifact(path, std::ios::binary | std::ios::trunc);
        artifact.write(input.constData(), input.size());
        // Closing flushes the file, so the test of the stream below also sees a write that failed
        // late, and the artifact is announced only when it was written.
        artifact.close();
        std::fprintf(stderr, "==%d== ERROR: libFuzzer: timeout after %d seconds\n", getpid(), seconds);
        if (artifact)
            std::fprintf(stderr, "artifact_prefix='%s'; Test unit written to %s\n", artifactPrefix_.c_str(),
                         path.c_str());
        std::fflush(stderr);
        // The fuzzing thread prints where it is stuck; should it not answer, the run ends here.
        pthread_kill(fuzzingThread_, SIGQUIT);
        std::this_thread::sleep_for(std::chrono::seconds(10));
        std::fprintf(stderr, "SUMMARY: libFuzzer: timeout\n");
        std::_Exit(TimeoutExitCode);
    }

    // Runs on the fuzzing thread, because pthread_kill addresses that thread, so the stack printed
    // is the one that is stuck. It ends the process itself, which cuts the ten-second wait in
    // ReportTimeout short.
    static void PrintFuzzingThreadAndExit(int)
    {
        std::fprintf(stderr, "==%d== The fuzzing thread when the timeout fired:\n", getpid());
        __sanitizer_print_stack_trace();
        std::fprintf(stderr, "SUMMARY: libFuzzer: timeout\n");
        std::_Exit(TimeoutExitCode);
    }

    std::mutex mutex_;
    const uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    std::chrono::steady_clock::time_point started_;
    bool running_ = false;
    int timeoutSeconds_ = DefaultTimeoutSeconds;
    std::string artifactPrefix_;
    pthread_t fuzzingThread_{};
};

// Never destroyed: its thread runs until the process ends.
Watchdog& TheWatchdog()
{
    static Watchdog* watchdog = new Watchdog;
    return *watchdog;
}

bool NeedsEscape(unsigned char c)
{
    return c < 0x20 || c >= 0x7F || c == '"' || c == '\\';
}

} // namespace

void QuietQtMessages()
{
    qInstallMessageHandler(DropMessage);
}

void StartQtApplication(int* argc, char*** argv)
{
    if (qApp)
        return;
    // The environment has to be ready before QApplication is constructed, as Qt chooses its
    // platform plugin there. A value that is already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QString runtimeDir = QDir::tempPath() + "/kv-fuzz-runtime";
        QDir().mkpath(runtimeDir);
        QFile::setPermissions(runtimeDir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtimeDir.toLocal8Bit());
    }
    // Qt keeps a reference to the argument count: both live as long as the application.
    static int qtArgc = 1;
    // Qt removes the arguments it recognises from the list it is given, so it gets a list of its
    // own and libFuzzer's command line stays whole for FlagValue.
    static char qtName[] = "fuzz";
    static char* qtArgv[] = {qtName, nullptr};
    new QApplication(qtArgc, qtArgv);
    QuietQtMessages();
    // A modal form waits for a user the fuzzer is not: answer each one at once.
    kv::Application->SetModalHook([](kv::TForm&) { return kv::mrCancel; });
    // atoi gives 0 for text that is no number, and a limit of 0 or less makes Watch skip its
    // check.
    const int timeout = std::atoi(FlagValue(*argc, *argv, "timeout", std::to_string(DefaultTimeoutSeconds)).c_str());
    TheWatchdog().Start(timeout, FlagValue(*argc, *argv, "artifact_prefix", "./"));
}

WatchedInput::WatchedInput(const uint8_t* data, std::size_t size)
{
    TheWatchdog().Begin(data, size);
}

WatchedInput::~WatchedInput()
{
    TheWatchdog().End();
}

void Fail(const std::string& what)
{
    std::fprintf(stderr, "==%d== Invariant broken: %s\n", getpid(), what.c_str());
    std::fflush(stderr);
    std::abort();
}

std::string Escaped(std::string_view text)
{
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (!NeedsEscape(byte)) {
            out += c;
            continue;
        }
        // The longest escape, such as \xC3, takes four characters and the closing NUL. Formatting
        // the unsigned byte keeps it at two digits; a negative char would print as FFFFFFC3.
        char escape[8];
        if (c == '"' || c == '\\')
            std::snprintf(escape, sizeof escape, "\\%c", c);
        else
            std::snprintf(escape, sizeof escape, "\\x%02X", byte);
        out += escape;
    }
    return out + "\"";
}

// With a count of 3, "a,b,c,d" cut at commas gives "a", "b" and "c,d", while "a" alone gives "a"
// and two empty fields. The final resize guarantees the count, so callers may index without
// checking.
std::vector<std::string> Fields(std::string_view input, std::size_t count, char separator)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t i = 0; i + 1 < count; ++i) {
        const std::size_t end = input.find(separator, start);
        if (end == std::string_view::npos)
            break;
        fields.emplace_back(input.substr(start, end - start));
        start = end + 1;
    }
    fields.emplace_back(input.substr(start));
    fields.resize(count);
    return fields;
}

const std::string& TemporaryFolder()
{
    static const std::string folder = [] {
        // Files written for every input cost ten times as much on a disk as in memory.
        const std::filesystem::path memory = "/dev/shm";
        const std::filesystem::path base = access(memory.c_str(), W_OK) == 0 ? memory : std::filesystem::temp_directory_path();
        std::string pattern = (base / "kv-fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            Fail("cannot make a temporary folder from " + pattern);
        // atexit takes a plain function, so the lambda cannot capture and needs a static. Being
        // constructed before the handler is registered, it is destroyed only after the handler has
        // run.
        static const std::string made = pattern;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(made, ignored);
        });
        return pattern + "/";
    }();
    return folder;
}

void WriteFile(const std::string& path, std::string_view bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file)
        Fail("cannot write " + path);
}

} // namespace kvfuzz

// Leaks inside the system's libraries that LeakSanitizer reports at exit and no input can change.
extern "C" const char* __lsan_default_suppressions()
{
    // LeakSanitizer finds this function by its name, so the name and the C linkage must stay as
    // they are.
    return "leak:libfontconfig.so\n";
}
