#pragma once
// The demo generator's random numbers: one SplitMix64 stream per table, started from the seed
// XOR a constant of the table, so that each table's rows depend only on the seed and on what
// that table draws. Every distribution is written out here; nothing comes from <random>, whose
// distributions differ between standard libraries.
#include <cstdint>
#include <string_view>

namespace kv::erpdb {

class TRandomStream {
public:
    explicit TRandomStream(std::uint64_t seed) : state_(seed) {}
    /// The stream of a table: seed XOR TableConstant(table).
    TRandomStream(std::uint64_t seed, std::string_view table);

    /// The table's constant: the 64-bit FNV-1a hash of its name.
    static std::uint64_t TableConstant(std::string_view table);

    /// The next 64 random bits (SplitMix64).
    std::uint64_t Next();
    /// Uniform on [0, 1): the top 53 bits times 2^-53.
    double Uniform();
    /// Uniform on [low, high).
    double Uniform(double low, double high);
    /// An integer from low to high, both included.
    std::int64_t Integer(std::int64_t low, std::int64_t high);
    /// True with the given probability.
    bool Chance(double probability);
    /// Normal with the given mean and standard deviation (Box–Muller; the second value of each
    /// pair is kept for the next call).
    double Normal(double mean, double deviation);

private:
    std::uint64_t state_;
    bool hasSpare_ = false;
    double spare_ = 0;
};

} // namespace kv::erpdb
