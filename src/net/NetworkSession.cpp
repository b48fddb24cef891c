/*
 * Sets up a connection and its message manager as one owned pair, then starts a connection attempt
 * with them. startNetwork() without arguments prepares the session, startConnecting needs such a
 * session, and the longer startNetwork runs both. The manager is reachable globally from the end
 * of startNetwork() until the session is destroyed or another manager is made global.
 */
#include "net/NetworkSession.h"

#include "core/Log.h"
#include "net/MessageFactory.h"
#include "net/SessionMessages.h"

namespace ql {

String formatPackedVersion(uint32_t packed) {
    // Bits 30 and 31 are ignored; 0x300801, for example, gives 3.2.1.
    return String::format("%u.%u.%u", (packed >> 20) & 0x3FFu, (packed >> 10) & 0x3FFu, packed & 0x3FFu);
}

NetworkSession::NetworkSession()
    : connection_(std::make_unique<ServerConnection>(kQueueCapacity)),
      manager_(std::make_unique<MessageManager>(connection_.get())) {}

NetworkSession::~NetworkSession() {
    // Another session may have made its own manager global since, and that one must stay.
    if (MessageManager::global() == manager_.get()) {
        MessageManager::setGlobal(nullptr);
    }
    // The manager was given a plain pointer to the connection, so it has to go first.
    manager_.reset();
    connection_.reset();
}

std::unique_ptr<NetworkSession> startNetwork() {
    auto session = std::make_unique<NetworkSession>();
    session->connection().setMessageFactory(std::make_unique<MessageFactory>(0));
    for (const char* name : kHandshakeMessageNames) {
        session->connection().addKnownName(String(name));
    }
    MessageManager::setGlobal(&session->manager());
    return session;
}

bool startConnecting(NetworkSession& session, const ConnectionSettings& settings, const ClientVersion& version,
                     const LoginDetails& credentials) {
    auto opening = std::make_unique<Message10100>();
    opening->protocolVersion = version.protocolVersion;
    opening->majorVersion = version.majorVersion;
    opening->minorVersion = version.minorVersion;
    opening->buildNumber = version.buildNumber;
    opening->deviceKind = version.deviceKind;
    opening->contentHash = version.contentHash;
    // Every attempt starts with keyless ciphers; the handshake keys them.
    session.connection().setCipherObjects(nullptr, nullptr, nullptr);
    if (!session.connection().connect(settings, std::move(opening), std::make_unique<Message10101>(), credentials)) {
        reportError(String::format("the network could not start towards %s:%d", settings.host.c_str(), settings.port)
                        .c_str(),
                    false);
        return false;
    }
    return true;
}

std::unique_ptr<NetworkSession> startNetwork(const ConnectionSettings& settings, const ClientVersion& version,
                                             const LoginDetails& credentials) {
    auto session = startNetwork();
    if (!startConnecting(*session, settings, version, credentials)) {
        // Dropping the session here also clears the global manager that startNetwork() has just
        // set.
        return nullptr;
    }
    return session;
}

} // namespace ql
