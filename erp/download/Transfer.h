#pragma once
// Fetching a package: from a folder path (a server package folder reachable from this machine)
// or from an http:// or https:// address. A package is taken only when its SHA-256 matches the
// checksum the server published for it; it is then written to the local path in one step.
#include <string>

namespace kv::download {

struct TTransfer {
    /// The package's checksum in hexadecimal (either case); a transfer without one is refused.
    std::string ExpectedSha256;
    /// Sent as the HTTP user agent.
    std::string Product;
    /// Seconds an HTTP transfer may take in all.
    long TimeoutSeconds = 60;
    std::string Remote;
    std::string Local;
};

/// Fetches, checks and writes the package; false with the reason in error, the local path then
/// left as it was. size receives the package's length.
bool FetchPackage(const TTransfer& transfer, long& size, std::string& error);

/// The SHA-256 of the bytes in lower-case hexadecimal.
std::string Sha256Hex(const std::string& bytes);

} // namespace kv::download
