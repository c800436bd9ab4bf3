#pragma once
// What the fuzz targets share: the Qt application of the targets that need widgets and the
// watchdog that reports their slow inputs, the stop on a broken invariant, the cutting of an
// input into fields, and a private folder for targets whose parser reads files.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kvfuzz {

/// Drops Qt's messages: the parsers warn about every line they skip, which at thousands of
/// inputs a second only buries the fuzzer's own report.
void QuietQtMessages();

/// Creates the offscreen QApplication once, answers every modal form with mrCancel as soon as
/// it shows, and starts the watchdog with the -timeout and -artifact_prefix of libFuzzer's
/// command line. Call from LLVMFuzzerInitialize.
///
/// libFuzzer's own -timeout does not fire once Qt runs threads of its own (the alarm signal may
/// land on one of them and is then ignored), so the watchdog does its work: when one input runs
/// longer than the limit, it prints libFuzzer's timeout report, writes the input as
/// timeout-<sha1> next to the other artifacts, prints the stack of the fuzzing thread and ends
/// the process with libFuzzer's timeout exit code.
void StartQtApplication(int* argc, char*** argv);

/// Marks the input being run in this scope for the watchdog; the bytes must stay valid as long.
class WatchedInput {
public:
    WatchedInput(const uint8_t* data, std::size_t size);
    ~WatchedInput();
    WatchedInput(const WatchedInput&) = delete;
    WatchedInput& operator=(const WatchedInput&) = delete;
};

/// Prints the broken invariant and aborts: libFuzzer reports the input as a crash.
[[noreturn]] void Fail(const std::string& what);

/// The text with control characters, quotes, backslashes and bytes from 0x7F on written as
/// C escapes, in double quotes, for messages about an input.
std::string Escaped(std::string_view text);

/// The input cut at each separator into `count` fields, the last one taking the rest
/// (separators included); fields the input does not reach are empty.
std::vector<std::string> Fields(std::string_view input, std::size_t count, char separator = '\n');

/// A folder of this process's own, made on first use (in memory where the system offers it) and
/// removed at exit, ending with "/".
const std::string& TemporaryFolder();

/// Writes the bytes as the whole file; Fail when it cannot.
void WriteFile(const std::string& path, std::string_view bytes);

} // namespace kvfuzz
