#include "erp/db/RandomStream.h"

#include <cmath>
#include <numbers>

namespace kv::erpdb {

TRandomStream::TRandomStream(std::uint64_t seed, std::string_view table) : state_(seed ^ TableConstant(table)) {}

std::uint64_t TRandomStream::TableConstant(std::string_view table)
{
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : table) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

std::uint64_t TRandomStream::Next()
{
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

double TRandomStream::Uniform()
{
    return static_cast<double>(Next() >> 11) * 0x1.0p-53;
}

double TRandomStream::Uniform(double low, double high)
{
    return low + (high - low) * Uniform();
}

std::int64_t TRandomStream::Integer(std::int64_t low, std::int64_t high)
{
    const auto span = static_cast<double>(high - low + 1);
    const auto offset = static_cast<std::int64_t>(std::floor(Uniform() * span));
    return low + (offset > high - low ? high - low : offset);
}

bool TRandomStream::Chance(double probability)
{
    return Uniform() < probability;
}

double TRandomStream::Normal(double mean, double deviation)
{
    if (hasSpare_) {
        hasSpare_ = false;
        return mean + deviation * spare_;
    }
    // 1 - u lies in (0, 1], so the logarithm is finite.
    const double radius = std::sqrt(-2.0 * std::log(1.0 - Uniform()));
    const double angle = 2.0 * std::numbers::pi * Uniform();
    spare_ = radius * std::sin(angle);
    hasSpare_ = true;
    return mean + deviation * radius * std::cos(angle);
}

} // namespace kv::erpdb
