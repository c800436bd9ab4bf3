// Text measures and conversions the program runs over many short texts: the byte length of a
// text in code page 936, against counting the bytes iconv writes; and simplified to traditional
// Chinese conversion, against calling OpenCC directly.
#include "platform/text/ChineseConverter.h"
#include "platform/text/CodePage.h"

#include <benchmark/benchmark.h>

#include <opencc.h>

#include <cerrno>
#include <iconv.h>
#include <string>
#include <vector>

using namespace kv;

namespace {

// Captions, codes and names as condition screens and reports hold them.
std::vector<std::string> ShortTexts(int count)
{
    // The pieces mix Chinese with ASCII, so the measured texts hold both two-byte and one-byte
    // characters of code page 936: "料号" takes 6 bytes in UTF-8 but 4 there, while "Qty" takes 3 in
    // both.
    static const char* const pieces[] = {"工单成本分析表", "料号", "WO260017", "成本中心 A01", "报废数量计入单位成本",
                                         "每页打印行数", "Qty", "与标准成本比较", "半成品 B-07", "销毁数量"};
    std::vector<std::string> texts;
    texts.reserve(static_cast<size_t>(count));
    // The number goes on every third text, the piece changes with every text. As 3 and 10 share no
    // factor, the combinations repeat only after 30 texts: 0 gives "工单成本分析表0", 1 gives plain "料号",
    // 12 gives "WO26001712".
    for (int i = 0; i < count; ++i)
        texts.push_back(std::string(pieces[i % 10]) + (i % 3 == 0 ? std::to_string(i) : ""));
    return texts;
}

void CodePageByteLength936(benchmark::State& state)
{
    // Built ahead of the timed loop, so making the strings is not part of the result.
    const auto texts = ShortTexts(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::size_t total = 0;
        for (const std::string& text : texts)
            total += CodePageByteLength(text, 936);
        // Keeps the compiler from dropping the loop whose sum nobody reads.
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The bytes iconv writes for each text into a buffer on the stack, from one descriptor.
void CodePageByteLength936_Bare(benchmark::State& state)
{
    const auto texts = ShortTexts(static_cast<int>(state.range(0)));
    // iconv_open takes the target encoding first. One descriptor serves all texts, so opening it
    // stays outside the timing.
    iconv_t cd = iconv_open("GBK", "UTF-8");
    for (auto _ : state) {
        std::size_t total = 0;
        for (const std::string& text : texts) {
            char* in = const_cast<char*>(text.data());
            std::size_t inLeft = text.size();
            char buffer[256];
            // A text whose output overfills the buffer takes several rounds: iconv advances in and
            // inLeft, so the next round resumes where the last stopped. The texts here fit in one.
            while (inLeft > 0) {
                char* out = buffer;
                std::size_t outLeft = sizeof buffer;
                const std::size_t result = iconv(cd, &in, &inLeft, &out, &outLeft);
                total += sizeof buffer - outLeft;
                // errno is looked at only after a failed call. E2BIG means a full buffer and goes
                // on; any other error ends this text with the bytes counted so far.
                if (result != static_cast<std::size_t>(-1) || errno != E2BIG)
                    break;
            }
        }
        benchmark::DoNotOptimize(total);
    }
    iconv_close(cd);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void SimplifiedToTraditional(benchmark::State& state)
{
    const auto texts = ShortTexts(static_cast<int>(state.range(0)));
    // One converter serves the whole run, so the loop times Convert without the construction.
    const ChineseConverter converter(ChineseConversion::SimplifiedToTraditional);
    for (auto _ : state) {
        std::size_t total = 0;
        for (const std::string& text : texts)
            total += converter.Convert(text).size();
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void SimplifiedToTraditional_Bare(benchmark::State& state)
{
    const auto texts = ShortTexts(static_cast<int>(state.range(0)));
    // Opened before the loop for the same reason as the converter above: loading the configuration
    // is not timed.
    opencc_t handle = opencc_open("/usr/share/opencc/s2tw.json");
    for (auto _ : state) {
        std::size_t total = 0;
        for (const std::string& text : texts) {
            char* converted = opencc_convert_utf8(handle, text.data(), text.size());
            total += std::string(converted).size();
            // OpenCC allocates each result, and the caller must hand it back. That release is part
            // of the measured cost, as is the string copy above.
            opencc_convert_utf8_free(converted);
        }
        benchmark::DoNotOptimize(total);
    }
    opencc_close(handle);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

// Each pair runs with the same text counts, so a benchmark and its _Bare counterpart can be
// compared size by size.
BENCHMARK(CodePageByteLength936)->Name("CodePageByteLength936")->Arg(1000)->Arg(10000);
BENCHMARK(CodePageByteLength936_Bare)->Name("CodePageByteLength936_Bare")->Arg(1000)->Arg(10000);
BENCHMARK(SimplifiedToTraditional)->Name("SimplifiedToTraditional")->Arg(1000)->Arg(10000);
BENCHMARK(SimplifiedToTraditional_Bare)->Name("SimplifiedToTraditional_Bare")->Arg(1000)->Arg(10000);
