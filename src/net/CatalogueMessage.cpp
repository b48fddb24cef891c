/*
 * Gathers the shape tables of all families into one catalogue, built on first use, and creates,
 * decodes and sends messages from it. The catalogue links three views of the same shapes: an
 * ordered list, a lookup by type and the registration rows with their creators. Outgoing messages
 * are looked up by type, filled by field name and handed to the message manager, which takes
 * ownership. Classes with members of their own are chosen both while the rows are built and in
 * makeCatalogueMessage, so these two places must agree.
 */
#include "net/CatalogueMessage.h"

#include <array>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/Log.h"
#include "net/BattleInputMessage.h"
#include "net/BattleResultMessage.h"
#include "net/GroupListMessage.h"
#include "net/Message14105.h"
#include "net/MessageManager.h"

namespace ql {

namespace {

// Room for the catalogue's shapes; the table check reports a catalogue that outgrows it.
constexpr size_t kMaxCatalogueShapes = 512;

struct Catalogue {
    // A creator finds its shape by position here, so entries may be appended but not reordered or
    // removed.
    std::vector<const MessageShape*> shapes;
    std::unordered_map<int32_t, const MessageShape*> byType;
    std::vector<MessageRegistration> rows;
};

// Declared ahead because the creators call catalogue() while its definition uses kCreators.
const Catalogue& catalogue();

// A registration takes a function without a shape argument, so the index is baked into a separate
// function per slot. No creator may run while the catalogue is being built: that would re-enter
// the initialisation of its static.
template <size_t I>
Message* createCatalogueAt() {
    return new CatalogueMessage(*catalogue().shapes[I]);
}

template <size_t... I>
constexpr std::array<MessageCreator, sizeof...(I)> makeCreators(std::index_sequence<I...>) {
    return {&createCatalogueAt<I>...};
}

// Creators exist for indices 0 to 511 whatever the number of shapes; those past the last shape are
// not registered, so their out-of-range index is not used.
constexpr auto kCreators = makeCreators(std::make_index_sequence<kMaxCatalogueShapes>{});

const Catalogue& catalogue() {
    static const Catalogue instance = [] {
        Catalogue built;
        for (auto family : {catalogueBattleAndServiceShapes, catalogueRequestShapes, catalogueServerShapes,
                            catalogueAccountShapes, catalogueGroupShapes, catalogueSocialShapes,
                            catalogueTeamRoomShapes}) {
            for (const MessageShape& shape : family()) {
                // 512 shapes fill indices 0 to 511; the next one would read past kCreators, so it
                // is reported and left out.
                if (built.shapes.size() == kMaxCatalogueShapes) {
                    reportError("message catalogue: more shapes than creators", true);
                    break;
                }
                // The first declaration of a type wins. A duplicate is skipped before anything is
                // appended, so list positions and creator indices stay aligned.
                if (!built.byType.emplace(shape.type, &shape).second) {
                    reportError(String::format("message catalogue: type %d declared twice", shape.type));
                    continue;
                }
                // A shape whose message has members of its own off the wire keeps its class.
                const MessageCreator create = shape.type == GroupListMessage::kType
                                                  ? &createMessageOf<GroupListMessage>
                                                  : kCreators[built.shapes.size()];
                // The creator was picked by the list's size before the append: with two shapes
                // stored, the third gets kCreators[2] and then lands at shapes[2].
                // GroupListMessage also takes a position, though it does not use that slot's
                // creator.
                built.rows.push_back({shape.type, create, false});
                built.shapes.push_back(&shape);
            }
        }
        // The battle result keeps a class of its own (its device-built members), over the same generic path.
        const MessageShape& result = battleResultShape();
        // Comes after the families and needs no numbered creator, so it fits even when all 512
        // slots are taken.
        if (built.byType.emplace(result.type, &result).second) {
            built.rows.push_back({result.type, &createMessageOf<BattleResultMessage>, false});
            built.shapes.push_back(&result);
        }
        // The command request carries home commands: a class of its own.
        built.rows.push_back({Message14105::kType, &createMessageOf<Message14105>, false});
        // The 14105 row has no shape behind it, so it adds nothing to the list or to the lookup by
        // type.
        return built;
    }();
    return instance;
}

} // namespace

// On failure the fields are reset, so a half-read body is not left behind for handlers.
bool CatalogueMessage::decode() {
    ByteStream& body = stream();
    if (body.hasFailed() || !fields_.decode(body)) {
        fields_.reset();
        return false;
    }
    return true;
}

void CatalogueMessage::clear() {
    Message::clear();
    fields_.reset();
}

// The caller owns the result. A fresh record of the same shape replaces the moved one, so the
// message can still be filled or decoded afterwards.
std::unique_ptr<FieldRecord> CatalogueMessage::takePayload() {
    auto payload = std::make_unique<FieldRecord>(std::move(fields_));
    fields_ = FieldRecord(shape_->body);
    return payload;
}

// Shapes are compared by address, which works because messages share the catalogue's static
// shapes. On a mismatch nothing is changed.
bool CatalogueMessage::copyFrom(const CatalogueMessage& other) {
    if (other.shape_ != shape_) {
        return false;
    }
    fields_ = other.fields_;
    version = other.version;
    return true;
}

std::span<const MessageShape* const> catalogueShapes() { return catalogue().shapes; }

const MessageShape* findCatalogueShape(int32_t type) {
    const auto& byType = catalogue().byType;
    const auto found = byType.find(type);
    return found != byType.end() ? found->second : nullptr;
}

std::unique_ptr<CatalogueMessage, MessageDeleter> makePlayerPairMessage(const LongId& first, const LongId& second) {
    constexpr int32_t kPlayerPairType = 14364;
    auto message = makeCatalogueMessage(kPlayerPairType);
    if (message != nullptr) {
        message->fields().setId("first", first);
        message->fields().setId("second", second);
    }
    return message;
}

std::unique_ptr<CatalogueMessage, MessageDeleter> makePlatformTextMessage(const String& text, const String& second) {
    constexpr int32_t kPlatformTextType = 14267;
    auto message = makeCatalogueMessage(kPlatformTextType);
    if (message != nullptr) {
        message->fields().setText("text", text);
        // The list has a presence mark of its own, set here explicitly so that the one entry
        // appended next belongs to a list that counts as present.
        message->fields().at("texts").present = true;
        message->fields().append("texts").setText("text", second);
    }
    return message;
}

// Returns null for a type without a shape, so callers must check before filling.
std::unique_ptr<CatalogueMessage, MessageDeleter> makeCatalogueMessage(int32_t type) {
    const MessageShape* shape = findCatalogueShape(type);
    if (shape == nullptr) {
        return nullptr;
    }
    if (shape == &battleResultShape()) {
        return std::unique_ptr<CatalogueMessage, MessageDeleter>(new BattleResultMessage());
    }
    if (type == GroupListMessage::kType) {
        return std::unique_ptr<CatalogueMessage, MessageDeleter>(new GroupListMessage());
    }
    return std::unique_ptr<CatalogueMessage, MessageDeleter>(new CatalogueMessage(*shape));
}

// Without a manager nothing is built and `fill` does not run. An empty `fill` is allowed and sends
// the fields as they start out.
bool sendCatalogueMessage(MessageManager* messages, int32_t type, const std::function<void(FieldRecord&)>& fill) {
    auto message = messages != nullptr ? makeCatalogueMessage(type) : nullptr;
    if (message == nullptr) {
        return false;
    }
    if (fill) {
        fill(message->fields());
    }
    return messages->sendMessage(MessagePtr(message.release()));
}

bool sendPlatformText(const String& text, const String& second) {
    MessageManager* messages = MessageManager::global();
    auto message = messages != nullptr ? makePlatformTextMessage(text, second) : nullptr;
    return message != nullptr && messages->sendMessage(MessagePtr(message.release()));
}

bool sendCatalogueMessage(int32_t type, const std::function<void(FieldRecord&)>& fill) {
    return sendCatalogueMessage(MessageManager::global(), type, fill);
}

// The trace is written before the manager is looked up, so it also records messages that could not
// be sent. It keeps the first entries, not the latest: with maxKept 2, a third message is sent but
// not recorded.
bool sendTracedCatalogueMessage(int32_t type, const std::function<void(CatalogueMessage&)>& fill,
                                std::vector<String>& trace, size_t maxKept) {
    auto message = makeCatalogueMessage(type);
    if (message == nullptr) {
        return false;
    }
    if (fill) {
        fill(*message);
    }
    if (trace.size() < maxKept) {
        trace.push_back(String::format("%d ", type) + message->toString());
    }
    MessageManager* messages = MessageManager::global();
    return messages != nullptr && messages->sendMessage(MessagePtr(message.release()));
}

// Takes ownership in every case: a message that cannot be handed over for lack of a manager is
// destroyed on return. Null gives false, so the result of a make function can be passed in
// unchecked.
bool sendToServer(std::unique_ptr<CatalogueMessage, MessageDeleter> message) {
    MessageManager* manager = MessageManager::global();
    return message != nullptr && manager != nullptr && manager->sendMessage(MessagePtr(message.release()));
}

std::span<const MessageRegistration> catalogueMessageTable() { return catalogue().rows; }

} // namespace ql
