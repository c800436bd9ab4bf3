#pragma once
// The work centre's way to the application server: once a user has logged in, the socket
// connections of this process (the condition form's "MainMidas" among them) reach the server
// daemon kvappserver as that user. The channel is TLS, checked against the CA file of the client
// configuration ([Server Information] CaCertificateFile in TessaroC.ini). The transport holds
// the password in memory only until the first login the server answers, and from then on the
// token that login gave, which opens the later sessions until it expires (then the user logs in
// again); neither is logged or written anywhere. The login ends, and its token with it at the
// server, with the next login or with the application object.
#include <string>

namespace kv {

/// Makes the socket connections of this process log in to the application server with the user
/// code and the password, replacing the transport a login before installed.
void InstallAppServerTransport(const std::string& userCode, const std::string& password);

} // namespace kv
