#pragma once
// The portal's HTTP server: POSTs to the service's path carry SOAP calls (PortalService.h);
// each request reads the installation's databases through a connection of its own, opened for
// reading only. Bodies above MaxCallBytes are refused.
#include "erp/db/Database.h"

#include <memory>
#include <string>

namespace kv::portal {

inline constexpr std::size_t MaxCallBytes = 64 * 1024;

/// Where the service listens, from its address ("http://127.0.0.1:8731/Portal/Service").
struct TListenAddress {
    std::string Host;
    int Port = 80;
    std::string Path;
};

/// Splits a service address; false (and error set) for anything but an http address with a
/// host.
bool ParseListenAddress(const std::string& address, TListenAddress& result, std::string& error);

class TPortalServer {
public:
    explicit TPortalServer(erpdb::TConnectionSettings database);
    ~TPortalServer();
    TPortalServer(const TPortalServer&) = delete;
    TPortalServer& operator=(const TPortalServer&) = delete;

    /// Binds the address (port 0: any free port); the port bound, or -1 when it cannot be.
    int Bind(const std::string& host, int port, const std::string& path);
    /// Serves until Stop; false when nothing was bound.
    bool Serve();
    /// Makes Serve return; safe from another thread and from a signal's watcher.
    void Stop();
    bool IsRunning() const;

private:
    struct TImpl;
    std::unique_ptr<TImpl> impl_;
};

} // namespace kv::portal
