#pragma once
// The work centre's way to the application server: once a user has logged in, the socket
// connections of this process (the condition form's "MainMidas" among them) reach the server
// daemon kvappserver as that user. The channel is TLS, checked against the CA file of the client
// configuration ([Server Information] CaCertificateFile in TessaroC.ini). The password is held
// by the transport in memory only, for the logins of the connections; it is never logged or
// written anywhere.
#include <string>

namespace kv {

/// Makes the socket connections of this process log in to the application server with the user
/// code and the password, replacing the transport a login before installed.
void InstallAppServerTransport(const std::string& userCode, const std::string& password);

} // namespace kv
