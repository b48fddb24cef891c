#pragma once

#include <cstdint>
#include <memory>

#include "core/String.h"
#include "net/MessageManager.h"
#include "net/ServerConnection.h"

// The program's network start: one connection (queues of 80) and the message manager that the game uses,
// made global for the session's life. The host and port are settings (loopback unless configured).

namespace ql {

struct ClientVersion {
    int32_t protocolVersion = 1;
    int32_t majorVersion = 0;
    int32_t minorVersion = 0;
    int32_t buildNumber = 0;
    int32_t deviceKind = 0;
    String contentHash;
};

// The five names startNetwork registers with the connection, in order: the handshake's messages (the
// opening and its answer, the log-in, its acceptance and its refusal).
inline constexpr const char* kHandshakeMessageNames[5] = {"Message10100", "Message20100", "Message10101",
                                                          "Message20104", "Message20103"};

// "a.b.c" from the three 10-bit fields of a packed version (bits 20-29, 10-19, 0-9).
String formatPackedVersion(uint32_t packed);

class NetworkSession {
public:
    static constexpr int32_t kQueueCapacity = 80;

    NetworkSession();
    ~NetworkSession(); // clears the global message manager when it is this session's
    NetworkSession(const NetworkSession&) = delete;
    NetworkSession& operator=(const NetworkSession&) = delete;

    ServerConnection& connection() { return *connection_; }
    MessageManager& manager() { return *manager_; }

private:
    std::unique_ptr<ServerConnection> connection_;
    std::unique_ptr<MessageManager> manager_;
};

// Creates the connection layer: the connection (queues of 80) with a fresh message factory and the
// handshake's five names, and its message manager, made global. Nothing connects yet.
std::unique_ptr<NetworkSession> startNetwork();

// Starts one connection attempt of the session's connection (idle) with fresh keyless ciphers, the opening
// message and the log-in request built from version and credentials. False (reported) when it cannot start.
bool startConnecting(NetworkSession& session, const ConnectionSettings& settings, const ClientVersion& version,
                     const LoginDetails& credentials);

// startNetwork, then startConnecting. Null (reported) when the connection cannot start.
std::unique_ptr<NetworkSession> startNetwork(const ConnectionSettings& settings, const ClientVersion& version,
                                             const LoginDetails& credentials);

} // namespace ql
