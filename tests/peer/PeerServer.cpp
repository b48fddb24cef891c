#include "PeerServer.h"

#include "net/EventListMessage.h"

#include <algorithm>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sodium.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>

#include "core/ByteStream.h"
#include "net/BattleInputMessage.h"
#include "net/BattleMessages.h"
#include "net/BattleResultMessage.h"
#include "net/BattleSetup.h"
#include "data/DataTables.h"
#include "net/CatalogueMessage.h"
#include "net/ClientEvent.h"
#include "net/CommandMessages.h"
#include "net/FrameCodec.h"
#include "net/LatencyMessages.h"
#include "net/MessageCipher.h"
#include "net/MessageFactory.h"
#include "net/SessionKeys.h"
#include "net/SessionMessages.h"
#include "net/UdpSocket.h"
#include "net/HomeDataMessage.h"
#include "home/HomeContext.h"
#include "home/HomeSettings.h"
#include "home/FieldCommand.h"

namespace ql {

namespace {

// The map row (data table 47) of the battle's map name, or null.
const GameData* findPeerMapRow(const std::string& name) {
    DataTable* maps = DataTables::getTable(47);
    return maps != nullptr && !name.empty() ? maps->findByNameSilent(String(name.c_str())) : nullptr;
}

// A message of a type chosen at construction whose encoding is a body made before.
class EncodedMessage final : public Message {
public:
    EncodedMessage(int32_t type, int32_t service, int32_t version, const std::vector<char>& body)
        : Message(version), type_(type), service_(service), body_(body) {}
    void encode() override { stream().writeBytesRaw(body_.data(), static_cast<int32_t>(body_.size())); }
    int32_t serviceId() const override { return service_; }
    int32_t messageType() const override { return type_; }

private:
    int32_t type_;
    int32_t service_;
    std::vector<char> body_;
};

using Clock = std::chrono::steady_clock;

int listenLoopback(int type, int port) {
    const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return -1;
    }
    const int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK); // 127.0.0.1 only
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        (type == SOCK_STREAM && ::listen(fd, 4) != 0)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

int boundPort(int fd) {
    sockaddr_in address{};
    socklen_t size = sizeof address;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        return -1;
    }
    return ntohs(address.sin_port);
}

std::vector<uint8_t> frameOf(int32_t type, int32_t version, const uint8_t* body, int32_t n) {
    std::vector<uint8_t> frame(static_cast<size_t>(kFrameHeaderBytes + n));
    writeFrameHeader(frame.data(), type, n, version);
    if (n > 0) {
        std::memcpy(frame.data() + kFrameHeaderBytes, body, static_cast<size_t>(n));
    }
    return frame;
}

} // namespace

bool parsePeerScenario(const std::string& name, PeerScenario& out) {
    static const std::pair<const char*, PeerScenario> kNames[] = {
        {"session", PeerScenario::kSession},           {"flipped-tag", PeerScenario::kFlippedTag},
        {"wrong-key", PeerScenario::kWrongKey},        {"kill-mid-frame", PeerScenario::kKillMidFrame},
        {"stall-mid-frame", PeerScenario::kStallMidFrame}, {"garbage", PeerScenario::kGarbage},
        {"silent", PeerScenario::kSilent},             {"home", PeerScenario::kHome},
        {"home-drop", PeerScenario::kHomeDrop},        {"battle", PeerScenario::kBattle},
        {"maintenance", PeerScenario::kMaintenance},  {"new-credentials", PeerScenario::kNewCredentials},
        {"login-drop", PeerScenario::kLoginDrop},     {"map-edit", PeerScenario::kMapEdit},
        {"team-room", PeerScenario::kTeamRoom},       {"age-gate", PeerScenario::kAgeGate},
        {"home-room", PeerScenario::kHomeRoom},
        {"home-offers", PeerScenario::kHomeOffers},
        {"home-presses", PeerScenario::kHomePresses},
        {"home-deliveries", PeerScenario::kHomeDeliveries},
        {"account-offer", PeerScenario::kAccountOffer},
        {"group", PeerScenario::kGroup},
    };
    for (const auto& [text, scenario] : kNames) {
        if (name == text) {
            out = scenario;
            return true;
        }
    }
    return false;
}

struct PeerServer::Client {
    int fd = -1;
    FrameReader reader;
    SessionKeys keys;
    MessageCipher sendCipher;
    MessageCipher receiveCipher;
    bool loggedIn = false;
    bool closed = false;
};

PeerPreparedMessage::PeerPreparedMessage(MessagePtr message) {
    if (message == nullptr) {
        return;
    }
    message->encode();
    type_ = message->messageType();
    service_ = message->serviceId();
    version_ = message->version;
    const ByteStream& body = message->stream();
    body_.assign(body.getData(), body.getData() + body.getLength());
}

MessagePtr PeerPreparedMessage::make() const {
    if (empty()) {
        return nullptr;
    }
    return MessagePtr(new EncodedMessage(type_, service_, version_, body_));
}

void PeerServer::prepareTableAnswers() {
    answers_ = PeerTableAnswers{};
    MessagePtr home = makePeerHomeData();
    answers_.plainHomeData = PeerPreparedMessage(makePeerHomeData());
    if (home != nullptr && scenario_ == PeerScenario::kHomeOffers) {
        shapePeerHomeOffers(static_cast<Message24101&>(*home));
    }
    if (home != nullptr && scenario_ == PeerScenario::kHomePresses) {
        shapePeerHomePresses(static_cast<Message24101&>(*home));
    }
    if (home != nullptr && scenario_ == PeerScenario::kAgeGate) {
        HomeContext* context = static_cast<Message24101&>(*home).body().getContext();
        if (HomeSettings* settings = context != nullptr ? context->getLinkedContext() : nullptr) {
            settings->setConfigFlag(15, true);
            // The question waits for value 25 to be unset; without a timed reward nothing else writes it.
            settings->removeConfigValue(25);
            context->ladder.reset();
        }
    }
    answers_.homeData = PeerPreparedMessage(std::move(home));
    for (MessagePtr& message : makePeerModelDeliveries()) {
        answers_.modelDeliveries.emplace_back(std::move(message));
    }
    for (MessagePtr& message : makePeerTeamRoomOpening()) {
        answers_.teamRoomOpening.emplace_back(std::move(message));
    }
    // The home room and the group scenarios each play their script once the home mode is up.
    for (PeerTimedMessage& step : scenario_ == PeerScenario::kGroup ? makePeerGroupScript() : makePeerHomeRoomScript()) {
        answers_.homeRoomScript.emplace_back(step.afterMs, PeerPreparedMessage(std::move(step.message)));
    }
    answers_.mapDocumentList = PeerPreparedMessage(makePeerMapDocumentList());
    if (battle_ != nullptr) {
        if (const GameData* map = findPeerMapRow(battle_->map())) {
            answers_.battleMapRow = map->getGlobalId();
        }
    }
    if (const DataTable* templates = DataTables::getTable(54)) {
        for (int i = 0; i < templates->rowCount(); ++i) {
            if (const GameData* row = templates->rowAt(i)) {
                answers_.templateNames.emplace_back(row->getGlobalId(), row->getName().c_str());
            }
        }
    }
}

PeerServer::PeerServer(PeerScenario scenario, double seconds) : scenario_(scenario), seconds_(seconds) {
    ensureSodium();
    randombytes_buf(token_, sizeof token_);
    randombytes_buf(cipherSettings_, sizeof cipherSettings_);
}

PeerServer::~PeerServer() { stop(); }

int PeerServer::start(int port) {
    if (running_.load()) {
        return port_;
    }
    listenFd_ = listenLoopback(SOCK_STREAM, port);
    udpFd_ = listenLoopback(SOCK_DGRAM, 0);
    wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (listenFd_ < 0 || udpFd_ < 0 || wakeFd_ < 0) {
        stop();
        return -1;
    }
    port_ = boundPort(listenFd_);
    udpPort_ = boundPort(udpFd_);
    stopRequested_.store(false);
    running_.store(true);
    prepareTableAnswers();
    thread_ = std::thread([this] { run(); });
    return port_;
}

void PeerServer::stop() {
    stopRequested_.store(true);
    if (thread_.joinable()) {
        thread_.join();
    }
    if (listenFd_ >= 0) {
        ::close(listenFd_);
        listenFd_ = -1;
    }
    if (udpFd_ >= 0) {
        ::close(udpFd_);
        udpFd_ = -1;
    }
    if (wakeFd_ >= 0) {
        ::close(wakeFd_);
        wakeFd_ = -1;
    }
    running_.store(false);
}

void PeerServer::setAnnounceDatagrams(bool announce, bool sealed) {
    std::lock_guard<std::mutex> lock(mutex_);
    announceDatagrams_ = announce;
    sealedDatagrams_ = sealed;
}

void PeerServer::setSendProbeTarget(int32_t requiredCount, int32_t timeoutMs, int32_t budgetSeconds, bool alternative,
                                    bool answerProbes) {
    std::lock_guard<std::mutex> lock(mutex_);
    probeTargetCount_ = requiredCount;
    probeTimeoutMs_ = timeoutMs;
    probeBudgetSeconds_ = budgetSeconds;
    probeAlternative_ = alternative;
    answerProbes_ = answerProbes;
}

void PeerServer::wake() {
    const uint64_t one = 1;
    if (wakeFd_ >= 0) {
        [[maybe_unused]] const ssize_t written = ::write(wakeFd_, &one, sizeof one);
    }
}

void PeerServer::sendToClient(MessagePtr message) {
    MessagePtr encoded = PeerPreparedMessage(std::move(message)).make();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        outbox_.push_back(std::move(encoded));
    }
    wake();
}

void PeerServer::sendRawToClient(std::vector<uint8_t> bytes) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        rawOutbox_.push_back(std::move(bytes));
    }
    wake();
}

void PeerServer::dropClient() {
    dropRequested_.store(true);
    wake();
}

PeerStats PeerServer::stats() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return stats_;
}

bool PeerServer::waitFor(const std::function<bool(const PeerStats&)>& done, int timeoutMs) const {
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Clock::now() < end) {
        if (done(stats())) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done(stats());
}

bool PeerServer::sendRaw(Client& client, const uint8_t* bytes, size_t n) {
    size_t sent = 0;
    while (sent < n && !client.closed) {
        const ssize_t r = ::send(client.fd, bytes + sent, n - sent, MSG_NOSIGNAL);
        if (r <= 0) {
            if (r < 0 && (errno == EINTR || errno == EAGAIN)) {
                continue;
            }
            client.closed = true;
            return false;
        }
        sent += static_cast<size_t>(r);
    }
    return !client.closed;
}

bool PeerServer::sendSealed(Client& client, Message& message) {
    message.encode();
    const int32_t n = message.stream().getLength();
    std::vector<uint8_t> frame(static_cast<size_t>(kFrameHeaderBytes + n + MessageCipher::kOverhead));
    client.sendCipher.encrypt(reinterpret_cast<const uint8_t*>(message.stream().getData()),
                              frame.data() + kFrameHeaderBytes, n);
    writeFrameHeader(frame.data(), message.messageType(), n + MessageCipher::kOverhead, message.version);
    return sendRaw(client, frame.data(), frame.size());
}

bool PeerServer::setFirstRefusal(const std::string& name) {
    Message20103 probe;
    if (!shapePeerRefusal(name, probe)) {
        return false;
    }
    refusalName_ = name;
    return true;
}

void PeerServer::afterLogin(Client& client) {
    if (!refusalName_.empty()) {
        bool first = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            first = stats_.refusalsSent < refusalCount_;
            if (first) {
                stats_.refusalsSent++;
            }
        }
        if (first) {
            auto refused = makeMessage<Message20103>();
            shapePeerRefusal(refusalName_, *refused);
            sendSealed(client, *refused);
            return;
        }
    }
    if (scenario_ == PeerScenario::kMaintenance) {
        bool first = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            first = stats_.maintenanceRefusals == 0;
            if (first) {
                stats_.maintenanceRefusals++;
            }
        }
        if (first) {
            auto refused = makeMessage<Message20103>();
            refused->setErrorCode(firstRefusalReason_);
            refused->retryFlag = firstRefusalReason_ == 1 || firstRefusalReason_ == 2; // try again at once
            refused->setValueA(maintenanceSeconds_);
            refused->valueC = 1; // shown on the loading screen
            refused->setReasonText(std::make_unique<String>("Scheduled maintenance"));
            sendSealed(client, *refused);
            return;
        }
    }
    auto accepted = makeMessage<Message20104>();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stats_.accountId.isZero()) {
            // A new account: the server gives it an id and a pass token.
            stats_.accountsCreated++;
            accepted->playerId = std::make_unique<LongId>(7, 4240 + stats_.accountsCreated);
            accepted->passToken = std::make_unique<String>(String::format("peer-token-%d", stats_.accountsCreated));
        } else {
            accepted->playerId = std::make_unique<LongId>(stats_.accountId);
            accepted->passToken = std::make_unique<String>(stats_.passToken.c_str());
        }
    }
    accepted->secondId = std::make_unique<LongId>(0, 0);
    // The account's support texts: user token, platform id, domain, API key.
    accepted->identityTexts[0] = std::make_unique<String>("peer-support-user");
    accepted->identityTexts[1] = std::make_unique<String>("linux-peer");
    accepted->identityTexts[2] = std::make_unique<String>("in-app");
    accepted->identityTexts[3] = std::make_unique<String>("peer-support-key");
    if (!contentAddresses_.empty()) {
        accepted->list1 = std::make_unique<std::vector<std::unique_ptr<String>>>();
        for (const std::string& address : contentAddresses_) {
            accepted->list1->push_back(std::make_unique<String>(address.c_str()));
        }
    }
    accepted->sessionValue = 7;
    // The two texts the message manager keeps (texts 10 and 7), and texts 14 and 11 that it does not.
    accepted->text10 = std::make_unique<String>("peer-social");
    accepted->text7 = std::make_unique<String>("peer-account");
    accepted->text14 = std::make_unique<String>("peer-kakao-switch");
    accepted->text11 = std::make_unique<String>("peer-developer-text");
    // The values and texts the game keeps.
    accepted->serverValues[0] = 11;
    accepted->serverValues[1] = 12;
    accepted->serverValues[2] = 13;
    accepted->value4 = 14;
    accepted->value5 = 15;
    accepted->value6 = 16;
    accepted->text3 = std::make_unique<String>("peer-text-3");
    accepted->text6 = std::make_unique<String>("peer-text-6");
    accepted->text9 = std::make_unique<String>("peer-text-9");
    accepted->text13 = std::make_unique<String>("peer-text-13");
    accepted->text15 = std::make_unique<String>("peer-server");
    accepted->text16 = std::make_unique<String>("peer-store");
    if (answerShape_) {
        answerShape_(*accepted);
    }
    if (scenario_ == PeerScenario::kWrongKey) {
        KeyAndNonce other;
        randomKeyAndNonce(other);
        client.sendCipher.setKey(other.key, other.nonce);
    }
    sendSealed(client, *accepted);
    client.loggedIn = true;
    if (scenario_ == PeerScenario::kLoginDrop) {
        bool first = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            first = stats_.logins == 1;
        }
        if (first) {
            dropAt_ = std::chrono::steady_clock::now() +
                      std::chrono::milliseconds(static_cast<int64_t>(dropDelaySeconds_ * 1000.0));
            dropScheduled_ = true;
            return;
        }
    }
    if (scenario_ == PeerScenario::kFlippedTag) {
        Message20108 answer;
        answer.encode();
        std::vector<uint8_t> frame(static_cast<size_t>(kFrameHeaderBytes + MessageCipher::kOverhead));
        client.sendCipher.encrypt(nullptr, frame.data() + kFrameHeaderBytes, 0);
        frame[kFrameHeaderBytes] ^= 0x01; // the tag no longer matches
        writeFrameHeader(frame.data(), Message20108::kType, MessageCipher::kOverhead, 0);
        sendRaw(client, frame.data(), frame.size());
    }
    if (scenario_ == PeerScenario::kKillMidFrame || scenario_ == PeerScenario::kStallMidFrame) {
        uint8_t half[kFrameHeaderBytes + 20] = {};
        writeFrameHeader(half, Message20133::kType, 100, 0);
        sendRaw(client, half, sizeof half);
        if (scenario_ == PeerScenario::kKillMidFrame) {
            client.closed = true;
        }
        return;
    }
    bool announce = false;
    bool sealed = false;
    int32_t probeCount = 0;
    int32_t probeTimeout = 0;
    int32_t probeBudget = 0;
    bool alternative = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        announce = announceDatagrams_;
        sealed = sealedDatagrams_;
        probeCount = probeTargetCount_;
        probeTimeout = probeTimeoutMs_;
        probeBudget = probeBudgetSeconds_;
        alternative = probeAlternative_;
    }
    if (probeCount > 0) {
        auto probe = makeMessage<Message49001>();
        ProbeTarget& target = *probe->target;
        target.id = 77;
        target.maxProbes = probeCount;
        target.replyWaitMs = probeTimeout;
        target.durationSeconds = probeBudget;
        target.hasAlternate = alternative;
        if (alternative) {
            target.altPort = udpPort_;
            target.altHost = std::make_unique<String>("127.0.0.1");
        }
        target.paddingLength = 16;
        target.port = udpPort_;
        target.host = std::make_unique<String>("127.0.0.1");
        target.token.assign(token_, sizeof token_);
        if (sealed) {
            target.keyBlock.assign(cipherSettings_, sizeof cipherSettings_);
        }
        sendSealed(client, *probe);
    }
    if (scenario_ == PeerScenario::kBattle) {
        battleStartAt_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(1000);
        battleStartScheduled_ = battle_ != nullptr && !battleOnRequest_;
    }
    if (scenario_ == PeerScenario::kHome || scenario_ == PeerScenario::kHomeDrop || scenario_ == PeerScenario::kBattle ||
        scenario_ == PeerScenario::kMaintenance || scenario_ == PeerScenario::kNewCredentials ||
        scenario_ == PeerScenario::kLoginDrop || scenario_ == PeerScenario::kMapEdit ||
        scenario_ == PeerScenario::kTeamRoom || scenario_ == PeerScenario::kAgeGate ||
        scenario_ == PeerScenario::kHomeRoom || scenario_ == PeerScenario::kHomeOffers ||
        scenario_ == PeerScenario::kHomePresses || scenario_ == PeerScenario::kHomeDeliveries ||
        scenario_ == PeerScenario::kAccountOffer || scenario_ == PeerScenario::kGroup) {
        MessagePtr home = answers_.homeData.make();
        if (home != nullptr && sendSealed(client, *home)) {
            std::lock_guard<std::mutex> lock(mutex_);
            stats_.homeDataSent++;
        }
        if (scenario_ == PeerScenario::kAccountOffer) {
            if (auto offer = makeCatalogueMessage(23494)) {
                offer->fields().setText("text1", String("Offered account"));
                offer->fields().setId("accountId", kPeerOfferedAccount);
                sendSealed(client, *offer);
            }
        }
        bool moveAccount = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            moveAccount = scenario_ == PeerScenario::kNewCredentials && stats_.logins == 1;
        }
        if (scenario_ == PeerScenario::kHome || scenario_ == PeerScenario::kHomeDeliveries) {
            if (MessagePtr friends = makePeerFriendList(0, {})) {
                sendSealed(client, *friends);
            }
            if (MessagePtr change = makePeerFriendUpdate()) {
                sendSealed(client, *change);
            }
            if (MessagePtr requests = makePeerFriendRequests()) {
                sendSealed(client, *requests);
            }
            for (const MessagePtr& profiles : makePeerProfileMessages()) {
                sendSealed(client, *profiles);
            }
            if (auto products = makeCatalogueMessage(kPeerProductListType)) {
                for (const char* product : kPeerProducts) {
                    products->fields().append("texts").setText("text", String(product));
                }
                sendSealed(client, *products);
            }
            // The battle service's notice (no fields), for the screens that listen for it.
            if (auto notice = makeCatalogueMessage(20406)) {
                sendSealed(client, *notice);
            }
            MessagePtr delivery = makePeerDelivery();
            if (delivery != nullptr && sendSealed(client, *delivery)) {
                std::lock_guard<std::mutex> lock(mutex_);
                stats_.deliveriesSent++;
            }
        }
        if (moveAccount) {
            auto update = makeMessage<Message20132>();
            update->playerId = LongId(9, 99);
            update->passToken = std::make_unique<String>("moved-token");
            sendSealed(client, *update);
        }
        MessagePtr list = makePeerMessageList(true, kPeerMessageListSenders);
        if (list != nullptr) {
            sendSealed(client, *list);
        }
        if (auto notice = makeCatalogueMessage(kPeerNoticeType)) {
            // A notice of a code naming a player.
            notice->fields().setNumber("value", kPeerNoticeCode);
            notice->fields().at("texts").present = true;
            notice->fields().append("texts").setText("text", String("Rival"));
            sendSealed(client, *notice);
        }
        MessagePtr events = makePeerEventList();
        if (events != nullptr && sendSealed(client, *events)) {
            std::lock_guard<std::mutex> lock(mutex_);
            stats_.eventListsSent++;
        }
        if (scenario_ == PeerScenario::kTeamRoom) {
            teamRoomAt_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(1200);
            teamRoomScheduled_ = true;
        }
        if (scenario_ == PeerScenario::kMapEdit) {
            mapEditAt_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
            mapEditScheduled_ = true;
        }
        if (scenario_ == PeerScenario::kHomeDeliveries) {
            modelDeliveriesAt_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
            modelDeliveriesScheduled_ = true;
        }
        if (scenario_ == PeerScenario::kHomeDrop) {
            dropAt_ = std::chrono::steady_clock::now() +
                      std::chrono::milliseconds(static_cast<int64_t>(dropDelaySeconds_ * 1000.0));
            dropScheduled_ = true;
        }
    }
    if (announce) {
        auto endpoint = makeDatagramEndpoint(udpPort_, "127.0.0.1", token_, sizeof token_,
                                             sealed ? cipherSettings_ : nullptr, sizeof cipherSettings_);
        sendSealed(client, *endpoint);
    }
}

void PeerServer::handleFrame(Client& client, int32_t type, int32_t version, uint8_t* body, int32_t length) {
    MessageFactory factory(0);
    if (type == Message10100::kType) {
        if (scenario_ == PeerScenario::kSilent) {
            return;
        }
        if (scenario_ == PeerScenario::kGarbage) {
            uint8_t garbage[kFrameHeaderBytes + 5] = {};
            writeFrameHeader(garbage, Message20104::kType, 5, 0); // a sealed type shorter than its seal
            sendRaw(client, garbage, sizeof garbage);
            return;
        }
        client.keys.generate();
        Message20100 reply;
        uint8_t block[SessionKeys::kHandshakeBlockBytes];
        client.keys.writeHandshakeBlock(block);
        reply.handshakeBlock.assign(block, sizeof block);
        reply.encode();
        const auto frame = frameOf(Message20100::kType, 0, reinterpret_cast<const uint8_t*>(reply.stream().getData()),
                                   reply.stream().getLength());
        sendRaw(client, frame.data(), frame.size());
        return;
    }
    if (type == Message10101::kType) {
        Message10101 login;
        login.setBody(reinterpret_cast<const char*>(body), length);
        if (!login.decode() ||
            !client.keys.deriveFromClientKey(reinterpret_cast<const uint8_t*>(login.clientPublicKey.bytes.get()),
                                             login.clientPublicKey.length) ||
            !login.sealedCredentials.present() || login.sealedCredentials.length < MessageCipher::kOverhead) {
            client.closed = true;
            return;
        }
        client.keys.installServer(client.sendCipher, client.receiveCipher);
        std::vector<uint8_t> plain(static_cast<size_t>(login.sealedCredentials.length));
        if (client.receiveCipher.decrypt(reinterpret_cast<const uint8_t*>(login.sealedCredentials.bytes.get()),
                                         plain.data(), login.sealedCredentials.length) != 0) {
            client.closed = true;
            return;
        }
        ByteStream record(plain.data(), login.sealedCredentials.length - MessageCipher::kOverhead);
        LongId account;
        record.readLongId(account);
        const String token = record.readString(kMaxStringLength);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stats_.logins++;
            stats_.accountId = account;
            stats_.passToken.assign(token.c_str(), static_cast<size_t>(token.length()));
        }
        afterLogin(client);
        return;
    }
    if (!client.keys.isDerived() || client.receiveCipher.decrypt(body, body, length) != 0) {
        std::lock_guard<std::mutex> lock(mutex_);
        stats_.sealedFailures++;
        return;
    }
    MessagePtr message = factory.createMessage(type);
    if (message == nullptr) {
        std::lock_guard<std::mutex> lock(mutex_);
        stats_.otherMessages++;
        return;
    }
    message->setBody(reinterpret_cast<const char*>(body), length - MessageCipher::kOverhead);
    message->version = version;
    const bool decoded = message->decode();
    std::lock_guard<std::mutex> lock(mutex_);
    switch (type) {
    case Message10108::kType: {
        auto answer = makeMessage<Message20108>();
        stats_.keepAlivesAnswered++;
        outbox_.push_back(std::move(answer));
        break;
    }
    case Message14102::kType:
        if (decoded) {
            stats_.batches++;
            stats_.commands += static_cast<int>(static_cast<Message14102&>(*message).commands.size());
            stats_.batchTicks.push_back(static_cast<Message14102&>(*message).tick);
            for (const auto& command : static_cast<Message14102&>(*message).commands) {
                stats_.commandTypes.push_back(command->getType());
                const auto* fields = dynamic_cast<const FieldCommand*>(command.get());
                if (fields != nullptr && fields->getType() == kPeerAgeCommandType) {
                    stats_.ageEntries.push_back(fields->getInt(0));
                }
                if (fields != nullptr && fields->getType() == kPeerOfferCommandType) {
                    stats_.offerCommands.push_back(std::to_string(fields->getInt(0)) + " " + std::to_string(fields->getInt(1)));
                }
            }
        } else {
            stats_.otherMessages++;
        }
        break;
    case Message10110::kType:
        if (decoded && static_cast<Message10110&>(*message).event != nullptr) {
            const ClientEvent& event = *static_cast<Message10110&>(*message).event;
            stats_.clientEvents.push_back(std::string(event.name.c_str()) + " " + event.paramsText().c_str());
        } else {
            stats_.otherMessages++;
        }
        break;
    case Message10099::kType:
        stats_.openFailureReports.push_back(static_cast<Message10099&>(*message).failedType);
        break;
    case Message10107::kType:
        stats_.roundTripReports.push_back(static_cast<Message10107&>(*message).roundTripMs);
        break;
    case Message39001::kType: {
        const auto& report = static_cast<Message39001&>(*message);
        stats_.latencyReports++;
        stats_.lastLatencySent = report.sentCount;
        stats_.lastLatencyAnswered = report.answeredCount;
        stats_.lastLatencyResult = report.resultCode;
        stats_.lastLatencyUsedAlternative = report.usedAlternative;
        stats_.lastLatencySocketValue = report.socketValue;
        break;
    }
    case Message39004::kType:
        stats_.eventStatusReports.push_back(static_cast<Message39004&>(*message).value);
        break;
    case Message39003::kType: {
        const auto& choice = static_cast<Message39003&>(*message);
        stats_.eventChoices.push_back(std::to_string(choice.kind) + "/" + std::to_string(choice.value) + "/" +
                                      std::to_string(choice.eventId));
        break;
    }
    case 14598:
        if (const auto* confirm = dynamic_cast<const CatalogueMessage*>(message.get()); decoded && confirm != nullptr) {
            const LongId id = confirm->fields().at("playerId").id;
            stats_.playerConfirms.push_back(std::to_string(id.high) + ":" + std::to_string(id.low) + " " +
                                            std::to_string(confirm->fields().number("firstValue")) + " " +
                                            std::to_string(confirm->fields().number("secondValue")));
        }
        break;
    case 14177:
        if (const auto* answer = dynamic_cast<const CatalogueMessage*>(message.get()); decoded && answer != nullptr) {
            stats_.offerAnswers.push_back(static_cast<int32_t>(answer->fields().number("flag")));
        }
        break;
    case kLeftWatchedBattleType:
    case kLeftBattleType:
    case kLeftMapEditorType:
    case kLeftBattleOtherType:
    case kLeftDeviceBattleType: {
        // The player left a battle or the map editor: the home data again, which the home waits for.
        if (type == kLeftDeviceBattleType) {
            stats_.deviceBattlesLeft++;
        }
        if (const auto* exit = dynamic_cast<const CatalogueMessage*>(message.get());
            type == kLeftBattleOtherType && decoded && exit != nullptr) {
            stats_.exits.push_back(std::to_string(exit->fields().number("flagA")) + " " +
                                   std::to_string(exit->fields().number("flagB")));
        }
        MessagePtr home = answers_.plainHomeData.make();
        if (home != nullptr) {
            stats_.homeDataSent++;
            outbox_.push_back(std::move(home));
        }
        break;
    }
    case kWatchListRequestType:
        if (decoded) {
            const FieldRecord& fields = static_cast<CatalogueMessage&>(*message).fields();
            stats_.listRequests.push_back("position " + std::to_string(fields.number("position")) + " refresh " +
                                          std::to_string(fields.number("refresh")));
        }
        // The watch's list: three entries.
        if (auto list = makeCatalogueMessage(24700)) {
            list->fields().at("entries").present = true;
            for (int32_t id : kPeerWatchEntries) {
                list->fields().append("entries").setNumber("id", id);
            }
            outbox_.push_back(MessagePtr(list.release()));
        }
        break;
    case kQuietFriendReportType:
        stats_.quietFriendReports++;
        break;
    case kRankingRequestType:
        if (decoded) {
            const int32_t kind = static_cast<int32_t>(static_cast<CatalogueMessage&>(*message).fields().number("kind"));
            stats_.rankingRequests.push_back(kind);
            if (MessagePtr list = makePeerRankingList(kind)) {
                outbox_.push_back(std::move(list));
            }
        } else {
            stats_.otherMessages++;
        }
        break;
    case kPlayerTextType:
        if (decoded) {
            const FieldRecord& fields = static_cast<CatalogueMessage&>(*message).fields();
            const LongId& id = fields.at("playerId").id;
            stats_.playerTexts.push_back(std::to_string(id.high) + "-" + std::to_string(id.low) + " " +
                                         fields.at("text").text.c_str());
        } else {
            stats_.otherMessages++;
        }
        break;
    case kPlayerViewRequestType:
        if (decoded) {
            const LongId& id = static_cast<CatalogueMessage&>(*message).fields().at("playerId").id;
            stats_.playerViews.push_back(std::to_string(id.high) + "-" + std::to_string(id.low));
        } else {
            stats_.otherMessages++;
        }
        break;
    case kWatchEntryRequestType:
        if (decoded) {
            // The first entry cannot be joined; the others name a player; no entry (-1) names a code.
            const int64_t entry = static_cast<CatalogueMessage&>(*message).fields().number("entryId");
            stats_.watchRequests.push_back(static_cast<int32_t>(entry));
            if (auto answer = makeCatalogueMessage(24701)) {
                if (entry < 0) {
                    answer->fields().setNumber("byPlayer", 0);
                    answer->fields().record("byPlayer").setText("code", String("ROOM-7"));
                } else {
                    answer->fields().setNumber("byPlayer", 1);
                    answer->fields().record("byPlayer").setId(
                        "playerId", entry == kPeerWatchEntries[0] ? LongId(-1, -1) : LongId(5, static_cast<int32_t>(entry)));
                }
                outbox_.push_back(MessagePtr(answer.release()));
            }
        } else {
            stats_.otherMessages++;
        }
        break;
    case kJoinPlayerType:
        if (decoded) {
            stats_.joins.push_back("player " + std::to_string(static_cast<CatalogueMessage&>(*message).fields().at("targetId").id.low));
        }
        break;
    case kJoinCodeType:
        if (decoded) {
            const String& code = static_cast<CatalogueMessage&>(*message).fields().at("text").text;
            stats_.joins.push_back(std::string("code ") + code.c_str());
            // The group's battle code: the match cannot start (24105 reason 2), the client's wait ends.
            if (code == String(kPeerGroupBattleCode)) {
                if (auto resumed = makeCatalogueMessage(24105)) {
                    resumed->fields().setNumber("reason", 2);
                    outbox_.push_back(MessagePtr(resumed.release()));
                }
            }
        }
        break;
    case kNetworkReportType:
        if (decoded) {
            const FieldRecord& fields = static_cast<CatalogueMessage&>(*message).fields();
            stats_.networkReports.push_back(std::string(fields.at("textA").text.c_str()) + " " +
                                            fields.at("textB").text.c_str() + " " +
                                            std::to_string(fields.number("value")));
        } else {
            stats_.otherMessages++;
        }
        break;
    case kNativeDataType:
        if (decoded) {
            const std::vector<char>& block = static_cast<CatalogueMessage&>(*message).fields().at("data").bytes;
            stats_.nativeDataBlocks.emplace_back(block.begin(), block.end());
        } else {
            stats_.otherMessages++;
        }
        break;
    case kClaimRequestType:
        if (decoded) {
            // A shop-item claim: delivered at once (22879 kind 0 for the product).
            const FieldRecord& fields = static_cast<CatalogueMessage&>(*message).fields();
            stats_.claims.push_back(fields.at("key").text.c_str());
            if (auto answer = makeCatalogueMessage(22879)) {
                answer->fields().setText("text", fields.at("key").text);
                answer->fields().setNumber("status", 0);
                outbox_.push_back(MessagePtr(answer.release()));
            }
        } else {
            stats_.otherMessages++;
        }
        break;
    case kPushTokenType:
        if (decoded) {
            const auto& token = static_cast<CatalogueMessage&>(*message).fields().at("deviceToken");
            stats_.pushTokens.emplace_back(token.bytes.begin(), token.bytes.end());
        } else {
            stats_.otherMessages++;
        }
        break;
    case kMapEditOpenedType:
        stats_.mapEditorsOpened++;
        break;
    case kSaveMapType:
        if (decoded) {
            int32_t status = 0;
            stats_.savedMaps.push_back(checkPeerSavedMap(static_cast<CatalogueMessage&>(*message).fields(), status));
            if (auto answer = makeCatalogueMessage(kSaveMapAnswerType)) {
                answer->fields().setNumber("status", status);
                outbox_.push_back(MessagePtr(answer.release()));
            }
        } else {
            stats_.otherMessages++;
        }
        break;
    case kNewMapType:
        if (decoded) {
            const FieldRecord& fields = static_cast<CatalogueMessage&>(*message).fields();
            const int64_t item = fields.number("item");
            std::string templ = "unknown";
            for (const auto& [id, name] : answers_.templateNames) {
                if (id == item) {
                    templ = name;
                }
            }
            stats_.newMapRequests.push_back("mode " + std::to_string(fields.number("rowValue")) + ", template " +
                                            templ + ", name " + fields.at("text").text.c_str());
        } else {
            stats_.otherMessages++;
        }
        break;
    case kTeamPickType:
        if (decoded) {
            // Every pick is accepted; the room closes a moment after the first.
            const FieldRecord& fields = static_cast<CatalogueMessage&>(*message).fields();
            const auto character = static_cast<int32_t>(fields.number("character"));
            stats_.teamPicks.push_back(character);
            if (MessagePtr answer = makePeerPickAnswer(character, static_cast<int32_t>(fields.number("pickKind")))) {
                outbox_.push_back(std::move(answer));
            }
            if (stats_.teamPicks.size() == 1) {
                roomCloseAt_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
                roomCloseScheduled_ = true;
            }
        } else {
            stats_.otherMessages++;
        }
        break;
    case kFriendIdsType:
        if (decoded) {
            std::vector<std::string> ids;
            for (const FieldRecord& item : static_cast<CatalogueMessage&>(*message).fields().at("ids").records) {
                ids.emplace_back(item.at("text").text.c_str());
            }
            stats_.friendIds.insert(stats_.friendIds.end(), ids.begin(), ids.end());
            if (MessagePtr answer = makePeerFriendList(2, ids)) {
                outbox_.push_back(std::move(answer));
            }
        } else {
            stats_.otherMessages++;
        }
        break;
    case kPurchaseType:
        if (decoded) {
            const FieldRecord& fields = static_cast<CatalogueMessage&>(*message).fields();
            stats_.purchases.push_back(std::string(fields.at("productId").text.c_str()) + " " +
                                       fields.at("transaction").text.c_str() + " " + fields.at("storeText1").text.c_str() +
                                       " " + fields.at("storeText2").text.c_str() +
                                       " " + std::to_string(fields.at("receipt").bytes.size()));
            if (fields.at("productId").text == String(kPeerRefusedProduct)) {
                if (auto refused = makeCatalogueMessage(kPurchaseRefusedType)) {
                    refused->fields().setText("text", fields.at("transaction").text);
                    refused->fields().setNumber("value1", kPeerRefusalCode);
                    refused->fields().setNumber("value2", 1);
                    outbox_.push_back(MessagePtr(refused.release()));
                }
            } else if (auto delivered = makeCatalogueMessage(kPurchaseDeliveredType)) {
                delivered->fields().setText("textA", fields.at("productId").text);
                delivered->fields().setText("textB", fields.at("transaction").text);
                outbox_.push_back(MessagePtr(delivered.release()));
            }
        } else {
            stats_.otherMessages++;
        }
        break;
    case kIdentityType:
        if (decoded) {
            stats_.identities.emplace_back(static_cast<CatalogueMessage&>(*message).fields().at("playerId").text.c_str());
            if (auto confirm = makeCatalogueMessage(kIdentityConfirmType)) {
                outbox_.push_back(MessagePtr(confirm.release()));
            }
        } else {
            stats_.otherMessages++;
        }
        break;
    case kStatusRequestType:
        if (decoded) {
            const LongId id = static_cast<CatalogueMessage&>(*message).fields().at("playerId").id;
            stats_.statusRequests.push_back(std::to_string(id.high) + ":" + std::to_string(id.low));
        } else {
            stats_.otherMessages++;
        }
        break;
    case kStartRequestType:
        if (decoded) {
            const int32_t flag = static_cast<int32_t>(static_cast<CatalogueMessage&>(*message).fields().number("ready"));
            const bool firstReady = flag == 1 && std::count(stats_.startRequests.begin(), stats_.startRequests.end(), 1) == 0;
            stats_.startRequests.push_back(flag);
            if (firstReady) {
                if (auto blocked = makeCatalogueMessage(kStartsBlockedType)) {
                    outbox_.push_back(MessagePtr(blocked.release()));
                }
            }
        } else {
            stats_.otherMessages++;
        }
        break;
    case 14110:
        if (decoded) {
            const FieldRecord& fields = static_cast<CatalogueMessage&>(*message).fields();
            stats_.battleReports.push_back("outcome " + std::to_string(fields.number("battleValue")) + ", team " +
                                           std::to_string(fields.number("localTeam")) + ", placing " +
                                           std::to_string(fields.number("modeScore")) + ", " +
                                           std::to_string(fields.at("entries").records.size()) + " players");
        } else {
            stats_.otherMessages++;
        }
        break;
    case 14106:
        stats_.battleRequests++;
        break;
    case 14103:
    case 14118:
        if (decoded) {
            const FieldRecord& fields = static_cast<CatalogueMessage&>(*message).fields();
            stats_.battleStartRequests.push_back(
                type == 14103 ? "14103 row " + std::to_string(fields.number("chosenRow")) + " extra rows " +
                                    std::to_string(fields.at("extraRows").ints.size()) + " entry " +
                                    std::to_string(fields.number("entryId")) + "/" +
                                    std::to_string(fields.number("entryKind")) + " flags " +
                                    std::to_string(fields.number("clientFlags"))
                              : "14118 kind " + std::to_string(fields.number("requestKind")) + " automatic " +
                                    std::to_string(fields.number("automatic")));
            // The battle scenario answers the request with its battle.
            if (scenario_ == PeerScenario::kBattle && battleOnRequest_ && battle_ != nullptr && !battleAnswered_) {
                battleAnswered_ = true;
                battleStartAt_ = std::chrono::steady_clock::now();
                battleStartScheduled_ = true;
            }
        } else {
            stats_.otherMessages++;
        }
        break;
    case 14361:
        if (decoded) {
            stats_.activityStates.push_back(
                static_cast<int32_t>(static_cast<CatalogueMessage&>(*message).fields().number("value")));
        } else {
            stats_.otherMessages++;
        }
        break;
    case 14366:
        if (decoded) {
            if ((scenario_ == PeerScenario::kHomeRoom || scenario_ == PeerScenario::kGroup) &&
                stats_.activityClasses.empty()) {
                // The client's first activity report comes with its home mode: the room's script starts (its
                // first message once the home has had time to load).
                homeRoomScript_.clear();
                for (const auto& [afterMs, message] : answers_.homeRoomScript) {
                    homeRoomScript_.push_back({afterMs, message.make()});
                }
                homeRoomNextAt_ = std::chrono::steady_clock::now() +
                                  std::chrono::milliseconds(homeRoomScript_.empty() ? 0 : homeRoomScript_.front().afterMs);
            }
            const FieldRecord& fields = static_cast<CatalogueMessage&>(*message).fields();
            stats_.activityClasses.push_back(std::to_string(fields.number("state")) + "/" +
                                             std::to_string(fields.number("value")));
        } else {
            stats_.otherMessages++;
        }
        break;
    case 14316:
    case 14301:
        if (decoded) {
            const FieldRecord& fields = static_cast<CatalogueMessage&>(*message).fields();
            stats_.settingsForms.push_back(std::to_string(type) + " " + fields.at("name").text.c_str());
        } else {
            stats_.otherMessages++;
        }
        break;
    case 14277:
        if (decoded) {
            // A request by id: the reply carries the id and id + 1 options (at most 5), the first a = id x 10.
            const auto id = static_cast<int32_t>(static_cast<CatalogueMessage&>(*message).fields().number("requestId"));
            stats_.requestsById.push_back(id);
            auto reply = makeMessage<Message24123>(id);
            for (int32_t n = 0; n <= id && n < 5; ++n) {
                auto option = std::make_unique<RewardOption>();
                option->a = id * 10 + n;
                reply->options.push_back(std::move(option));
            }
            outbox_.push_back(MessagePtr(reply.release()));
        } else {
            stats_.otherMessages++;
        }
        break;
    case 10111:
        if (decoded) {
            stats_.advertisingIds.emplace_back(static_cast<CatalogueMessage&>(*message).fields().at("advertisingId").text.c_str());
        } else {
            stats_.otherMessages++;
        }
        break;
    case 30000:
        if (decoded) {
            const FieldRecord& fields = static_cast<CatalogueMessage&>(*message).fields();
            stats_.deviceReports.push_back(std::string(fields.at("hardwareModel").text.c_str()) + " | " +
                                           fields.at("webEngineText").text.c_str() + " | " +
                                           fields.at("language").text.c_str() + " | attribution " +
                                           std::to_string(fields.number("attributionPresent")));
        } else {
            stats_.otherMessages++;
        }
        break;
    case 14115:
        // A battle join by a home list's entry: recorded and answered as a match that could not start
        // (24105 reason 2), which ends the client's wait.
        if (decoded) {
            const FieldRecord& fields = static_cast<CatalogueMessage&>(*message).fields();
            stats_.joins.push_back("entry " + std::to_string(fields.number("entryKey")) + "/" +
                                   std::to_string(fields.number("entryValue")));
            if (auto resumed = makeCatalogueMessage(24105)) {
                resumed->fields().setNumber("reason", 2);
                outbox_.push_back(MessagePtr(resumed.release()));
            }
        } else {
            stats_.otherMessages++;
        }
        break;
    case 10212:
    case 14600:
    case 17683:
        if (decoded) {
            const FieldRecord& fields = static_cast<CatalogueMessage&>(*message).fields();
            const FieldValue& text = fields.at("text");
            std::string line = std::to_string(message->messageType()) + " " +
                               (type == 17683 || text.present ? "\"" + std::string(text.text.c_str()) + "\"" : "none");
            if (type == 10212) {
                line += fields.number("confirmed") != 0 ? " confirmed" : " unconfirmed";
            }
            stats_.textRequests.push_back(line);
        } else {
            stats_.otherMessages++;
        }
        break;
    default:
        if (!handlePeerAccountRequest(*message, decoded, stats_, outbox_)) {
            stats_.otherMessages++;
        }
        break;
    }
}

void PeerServer::handleDatagram() {
    uint8_t datagram[2048];
    sockaddr_in from{};
    socklen_t fromSize = sizeof from;
    const ssize_t got = ::recvfrom(udpFd_, datagram, sizeof datagram, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from),
                                   &fromSize);
    if (got <= 0) {
        return;
    }
    bool sealed = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        sealed = sealedDatagrams_;
    }
    auto refuse = [this] {
        std::lock_guard<std::mutex> lock(mutex_);
        stats_.datagramsRefused++;
    };
    const auto n = static_cast<int32_t>(got);
    if (n < UdpSocket::kTokenBytes || std::memcmp(datagram, token_, sizeof token_) != 0) {
        refuse();
        return;
    }
    uint8_t plain[2048];
    const uint8_t* payload = datagram + UdpSocket::kTokenBytes;
    int32_t length = n - UdpSocket::kTokenBytes;
    // The server's receive direction is the client's send direction, and the other way round.
    if (sealed) {
        if (datagramReceive_ == nullptr) {
            datagramReceive_ = std::make_unique<DatagramCipher>(cipherSettings_, cipherSettings_ + 56);
            datagramSend_ = std::make_unique<DatagramCipher>(cipherSettings_, cipherSettings_ + 32);
        }
        if (datagramReceive_->decrypt(payload, plain, length) != 0) {
            refuse();
            return;
        }
        payload = plain;
        length -= DatagramCipher::kOverhead;
    }
    MessageFactory factory(0);
    MessagePtr message;
    if (!readDatagramMessage(message, payload, length, factory)) {
        refuse();
        return;
    }
    if (message->messageType() == Message10555::kType) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stats_.battleInputs++;
        }
        takeBattleInputs(*message, &from, fromSize);
        return;
    }
    if (message->messageType() != Message39002::kType) {
        refuse();
        return;
    }
    auto& probe = static_cast<Message39002&>(*message);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (probe.probeId == 0) {
            stats_.closingProbes++;
            return;
        }
        if (!answerProbes_) {
            return;
        }
    }
    Message49002 reply;
    reply.probeId = probe.probeId;
    if (probe.payload.present()) {
        reply.payload.assign(probe.payload.bytes.get(), probe.payload.length);
    }
    sendDatagramTo(reply, &from, fromSize);
    std::lock_guard<std::mutex> lock(mutex_);
    stats_.datagramProbesAnswered++;
}

bool PeerServer::sendDatagramTo(Message& message, const void* to, uint32_t toSize) {
    bool sealed = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        sealed = sealedDatagrams_;
    }
    if (sealed && datagramSend_ == nullptr) {
        datagramReceive_ = std::make_unique<DatagramCipher>(cipherSettings_, cipherSettings_ + 56);
        datagramSend_ = std::make_unique<DatagramCipher>(cipherSettings_, cipherSettings_ + 32);
    }
    ByteStream record(128);
    writeDatagramMessage(message, record, true);
    uint8_t out[2048];
    if (record.getLength() + UdpSocket::kTokenBytes + DatagramCipher::kOverhead > static_cast<int32_t>(sizeof out)) {
        return false;
    }
    std::memcpy(out, token_, sizeof token_);
    int32_t total = UdpSocket::kTokenBytes;
    if (sealed) {
        datagramSend_->encrypt(reinterpret_cast<const uint8_t*>(record.getData()), out + total, record.getLength());
        total += record.getLength() + DatagramCipher::kOverhead;
    } else {
        std::memcpy(out + total, record.getData(), static_cast<size_t>(record.getLength()));
        total += record.getLength();
    }
    return ::sendto(udpFd_, out, static_cast<size_t>(total), MSG_NOSIGNAL, static_cast<const sockaddr*>(to),
                    static_cast<socklen_t>(toSize)) == total;
}

bool PeerServer::setBattle(const LocalBattleOptions& options, int32_t tickMs, int32_t partBytes) {
    auto battle = std::make_unique<PeerBattle>(options);
    if (!battle->ok() || running_.load()) {
        return false;
    }
    battle_ = std::move(battle);
    battleTickMs_ = std::max(1, tickMs);
    battlePartBytes_ = std::clamp(partBytes, 64, 1200);
    return true;
}

bool PeerServer::setBattleReplay() {
    return battle_ != nullptr && !running_.load() && battle_->makeReplay();
}

std::vector<PeerBattle::AppliedInputs> PeerServer::appliedBattleInputs() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return appliedInputs_;
}

void PeerServer::sendBattleStart(Client& client) {
    auto start = makeCatalogueMessage(kBattleStartType);
    FieldRecord& fields = start->fields();
    const int32_t human = std::max(0, battle_->options().humanPlayer);
    fields.setNumber("a1", battle_->options().mode);
    fields.setNumber("a2", human);
    fields.setNumber("a3", battle_->teamOf(human));
    fields.setNumber("a4", 0);
    if (battle_->isReplay()) {
        fields.setNumber("b1", 2); // the view mode: a replay that can be sought
        fields.setNumber("b2", battle_->replayEndTick());
    }
    if (answers_.battleMapRow != 0) {
        fields.setNumber("row", answers_.battleMapRow);
    }
    for (int32_t i = 0; i < battle_->playerCount(); ++i) {
        BattleSetup& participant = appendBattleStartParticipant(*start);
        participant.setupId = LongId(0, i + 1);
        participant.valueC = battle_->teamOf(i);
        // The selected character; the human player's with the emotes, pins and skin chosen for it.
        BattleSetupPlayer& item = participant.players.emplace_back();
        item.characterRow = battle_->characterRowOf(i);
        if (i == human) {
            item.rowTable = std::make_unique<std::vector<int32_t>>(emoteChoice_);
            item.rowTable->insert(item.rowTable->end(), pinChoice_.begin(), pinChoice_.end());
            participant.flagA = emotesMuted_;
            item.skinRow = skinChoice_;
        }
    }
    bool sealed = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        sealed = sealedDatagrams_;
    }
    auto endpoint = makeDatagramEndpoint(udpPort_, "127.0.0.1", token_, sizeof token_,
                                         sealed ? cipherSettings_ : nullptr, sizeof cipherSettings_);
    if (sendSealed(client, *start) && sendSealed(client, *endpoint)) {
        std::lock_guard<std::mutex> lock(mutex_);
        stats_.battleStartsSent++;
    }
}

void PeerServer::takeBattleInputs(const Message& message, const void* from, uint32_t fromSize) {
    if (battle_ == nullptr || fromSize > sizeof battleClient_) {
        return;
    }
    if (!battleClientKnown_) {
        battleClientKnown_ = true;
        nextBattleTick_ = Clock::now();
    }
    std::memcpy(battleClient_, from, fromSize);
    battleClientSize_ = fromSize;
    const auto& inputs = static_cast<const Message10555&>(message);
    if (inputs.probeCounter > lastProbeId_) {
        lastProbeId_ = inputs.probeCounter;
        probeSeenAt_ = Clock::now();
    }
    // Inputs travel again until acknowledged: only those newer than the newest taken are new.
    std::vector<BattleInputCommand> fresh;
    int32_t newest = lastInputTick_;
    for (const BattleInputCommand& command : inputs.commands) {
        if (command.tick > lastInputTick_) {
            fresh.push_back(command);
            newest = std::max(newest, command.tick);
        }
    }
    lastInputTick_ = newest;
    if (!fresh.empty() && !battle_->finished()) {
        battle_->addInputs(fresh);
    }
}

void PeerServer::runBattleTick() {
    int32_t tick = 0;
    std::vector<uint8_t> snapshot;
    if (!battle_->step(tick, snapshot)) {
        return;
    }
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - probeSeenAt_).count();
    const int32_t delay = lastProbeId_ > 0 ? static_cast<int32_t>(std::clamp<int64_t>(waited, 1, 2000)) : 0;
    const auto length = static_cast<int32_t>(snapshot.size());
    const int32_t parts = std::max(1, (length + battlePartBytes_ - 1) / battlePartBytes_);
    int sent = 0;
    for (int32_t part = 1; part <= parts && parts <= Message24109::kMaxParts; ++part) {
        std::unique_ptr<Message24109> message =
            parts == 1 ? std::make_unique<Message24109>(0, tick, lastInputTick_, lastProbeId_, delay, false)
                       : std::make_unique<Message24109>(0, tick, lastInputTick_, lastProbeId_, delay, false, part, parts);
        const int32_t at = (part - 1) * battlePartBytes_;
        const int32_t n = std::min(battlePartBytes_, length - at);
        message->snapshot.assign(n > 0 ? static_cast<const void*>(snapshot.data() + at) : "", std::max(0, n));
        if (sendDatagramTo(*message, battleClient_, battleClientSize_)) {
            ++sent;
        }
        message->clear();
    }
    std::lock_guard<std::mutex> lock(mutex_);
    stats_.battleTicks++;
    stats_.battleSnapshotDatagrams += sent;
    stats_.battleAckTick = lastInputTick_;
    stats_.battleFinished = battle_->finished();
    stats_.battleSeeksAnswered = battle_->seeksAnswered();
    stats_.battleSeeksBack = battle_->seeksBack();
    stats_.battleCommandsApplied = 0;
    for (const auto& applied : battle_->applied()) {
        stats_.battleCommandsApplied += static_cast<int>(applied.commands.size());
    }
    appliedInputs_ = battle_->applied();
    if (battle_->finished()) {
        resultPending_ = true; // the result goes over the connection once the last snapshot is out
    }
}

void PeerServer::serveClient(Client& client) {
    std::vector<MessagePtr> pending;
    std::vector<std::vector<uint8_t>> raw;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        pending.swap(outbox_);
        raw.swap(rawOutbox_);
    }
    for (auto& bytes : raw) {
        sendRaw(client, bytes.data(), bytes.size());
    }
    if (client.loggedIn) {
        for (auto& message : pending) {
            sendSealed(client, *message);
        }
    }
}

void PeerServer::run() {
    const auto deadline = Clock::now() + std::chrono::milliseconds(static_cast<int64_t>(seconds_ * 1000.0));
    auto client = std::make_unique<Client>();
    uint8_t buffer[64 * 1024];
    while (!stopRequested_.load() && Clock::now() < deadline) {
        pollfd fds[4] = {{listenFd_, POLLIN, 0}, {udpFd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}, {client->fd, POLLIN, 0}};
        const int count = client->fd >= 0 && !readingHeld_.load() ? 4 : 3;
        ::poll(fds, static_cast<nfds_t>(count), battle_ != nullptr ? 1 : 5);
        if (battle_ != nullptr && battleClientKnown_ && !battle_->finished() && Clock::now() >= nextBattleTick_) {
            nextBattleTick_ += std::chrono::milliseconds(battleTickMs_);
            runBattleTick();
        }
        if (fds[2].revents & POLLIN) {
            uint64_t ignored = 0;
            [[maybe_unused]] const ssize_t got = ::read(wakeFd_, &ignored, sizeof ignored);
        }
        if (fds[0].revents & POLLIN) {
            const int accepted = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (accepted >= 0) {
                if (client->fd >= 0) {
                    ::close(client->fd);
                }
                client = std::make_unique<Client>();
                client->fd = accepted;
                const int yes = 1;
                ::setsockopt(accepted, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
                std::lock_guard<std::mutex> lock(mutex_);
                stats_.connections++;
                stats_.clientClosed = false;
                outbox_.clear();
            }
        }
        if (fds[1].revents & POLLIN) {
            handleDatagram();
        }
        if (client->fd >= 0 && count == 4 && (fds[3].revents & (POLLIN | POLLHUP | POLLERR))) {
            const ssize_t got = ::recv(client->fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (got <= 0) {
                client->closed = true;
            } else {
                client->reader.feed(buffer, static_cast<size_t>(got));
                FrameHeader header;
                uint8_t* body = nullptr;
                while (!client->closed && client->reader.next(header, body)) {
                    handleFrame(*client, header.type, header.version, body, header.length);
                }
                if (client->reader.hasFailed()) {
                    client->closed = true;
                }
            }
        }
        if (client->fd >= 0) {
            serveClient(*client);
            if (client->loggedIn && battleStartScheduled_ && Clock::now() >= battleStartAt_) {
                battleStartScheduled_ = false;
                sendBattleStart(*client);
            }
            if (client->loggedIn && resultPending_) {
                resultPending_ = false;
                BattleResultMessage result;
                if (sendSealed(*client, result)) {
                    std::lock_guard<std::mutex> lock(mutex_);
                    stats_.battleResultsSent++;
                }
            }
            if (client->loggedIn && mapEditScheduled_ && std::chrono::steady_clock::now() >= mapEditAt_) {
                mapEditScheduled_ = false;
                if (MessagePtr maps = answers_.mapDocumentList.make()) {
                    sendSealed(*client, *maps); // the player's maps, then the editor opens
                }
                if (auto request = makeCatalogueMessage(kMapEditRequestType)) {
                    request->fields().setNumber("map", kPeerMapEditValue);
                    sendSealed(*client, *request);
                }
            }
            if (client->loggedIn && modelDeliveriesScheduled_ && std::chrono::steady_clock::now() >= modelDeliveriesAt_) {
                modelDeliveriesScheduled_ = false;
                for (const PeerPreparedMessage& prepared : answers_.modelDeliveries) {
                    MessagePtr message = prepared.make();
                    if (message != nullptr && sendSealed(*client, *message)) {
                        std::lock_guard<std::mutex> lock(mutex_);
                        stats_.deliveriesSent++;
                    }
                }
            }
            if (client->loggedIn && teamRoomScheduled_ && std::chrono::steady_clock::now() >= teamRoomAt_) {
                teamRoomScheduled_ = false;
                for (const PeerPreparedMessage& prepared : answers_.teamRoomOpening) {
                    if (MessagePtr message = prepared.make()) {
                        sendSealed(*client, *message);
                    }
                }
            }
            if (client->loggedIn && !homeRoomScript_.empty() && std::chrono::steady_clock::now() >= homeRoomNextAt_) {
                if (homeRoomScript_.front().message != nullptr) {
                    sendSealed(*client, *homeRoomScript_.front().message);
                }
                homeRoomScript_.erase(homeRoomScript_.begin());
                if (!homeRoomScript_.empty()) {
                    homeRoomNextAt_ = std::chrono::steady_clock::now() +
                                      std::chrono::milliseconds(homeRoomScript_.front().afterMs);
                }
            }
            if (client->loggedIn && roomCloseScheduled_ && std::chrono::steady_clock::now() >= roomCloseAt_) {
                roomCloseScheduled_ = false;
                if (MessagePtr closing = makePeerRoomClosing()) {
                    sendSealed(*client, *closing);
                }
            }
            if (dropScheduled_ && std::chrono::steady_clock::now() >= dropAt_) {
                dropScheduled_ = false;
                dropRequested_.store(true);
            }
            if (dropRequested_.exchange(false)) {
                serveClient(*client); // what was handed over before the drop still goes out
                client->closed = true;
            }
            if (client->closed) {
                ::close(client->fd);
                client = std::make_unique<Client>();
                std::lock_guard<std::mutex> lock(mutex_);
                stats_.clientClosed = true;
            }
        }
    }
    if (client->fd >= 0) {
        ::close(client->fd);
    }
    running_.store(false);
}

} // namespace ql
