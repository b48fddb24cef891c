#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "net/FieldTable.h"
#include "net/Message.h"
#include "net/MessageFactory.h"

// The message catalogue: every message class whose body is plain data is one MessageShape (type id,
// service, field table) and one CatalogueMessage does its encode, decode, clear, copy and toString.
//
// decode refuses the whole body on any read error: the fields go back to their defaults and the answer is
// false, so the dispatcher drops the message. The tables live in the Catalogue*.cpp files, one per family
// of services; catalogueMessageTable() is the factory's registration block for all of them.

namespace ql {

struct MessageShape {
    int32_t type;
    int32_t service;
    FieldShape body;
};

class CatalogueMessage : public Message {
public:
    explicit CatalogueMessage(const MessageShape& shape) : shape_(&shape), fields_(shape.body) {}

    void encode() override { fields_.encode(stream()); }
    bool decode() override;
    int32_t serviceId() const override { return shape_->service; }
    int32_t messageType() const override { return shape_->type; }
    void clear() override;

    const MessageShape& shape() const { return *shape_; }
    FieldRecord& fields() { return fields_; }
    const FieldRecord& fields() const { return fields_; }

    // Hands the fields over (the caller owns them afterwards); the message's fields are back at their
    // defaults.
    std::unique_ptr<FieldRecord> takePayload();
    // A copy of the fields (not of the body) of a message of the same type; false otherwise.
    bool copyFrom(const CatalogueMessage& other);
    // "type{field=value, ...}" with secret fields hidden: for debug lines.
    String toString() const { return fields_.toString(); }

private:
    const MessageShape* shape_;
    FieldRecord fields_;
};

// Every catalogue shape, in the order of its tables.
std::span<const MessageShape* const> catalogueShapes();
// The shape of a type id, or null.
const MessageShape* findCatalogueShape(int32_t type);
// A new catalogue message of the type at its defaults, or null when the type has no catalogue shape.
std::unique_ptr<CatalogueMessage, MessageDeleter> makeCatalogueMessage(int32_t type);

// Message 14364 naming two players: copies of both ids as `first` and `second`.
std::unique_ptr<CatalogueMessage, MessageDeleter> makePlayerPairMessage(const LongId& first, const LongId& second);

// Message 14267 of a platform callback: the text, and a one-element list holding the second text.
std::unique_ptr<CatalogueMessage, MessageDeleter> makePlatformTextMessage(const String& text, const String& second);
// Sends it through the game's message manager; false when there is none.
bool sendPlatformText(const String& text, const String& second);

class MessageManager;
// Sends a new catalogue message of the type, its fields set by `fill` (at their defaults without one),
// through `messages`; false when there is no manager, the type has no catalogue shape or the send failed.
bool sendCatalogueMessage(MessageManager* messages, int32_t type,
                          const std::function<void(FieldRecord&)>& fill = nullptr);
// The same through the game's message manager (MessageManager::global()).
bool sendCatalogueMessage(int32_t type, const std::function<void(FieldRecord&)>& fill = nullptr);
// Sends a new catalogue message of the type through the game's message manager, its fields set by `fill`,
// and appends "<type> <fields>" to `trace` while it holds fewer than `maxKept` lines (the trace is kept
// whether or not the send succeeds). False when the type has no catalogue shape (nothing traced), there is
// no manager or the send failed.
bool sendTracedCatalogueMessage(int32_t type, const std::function<void(CatalogueMessage&)>& fill,
                                std::vector<String>& trace, size_t maxKept);
// Hands a made message to the game's message manager; false when there is none, the message is null or
// the send failed.
bool sendToServer(std::unique_ptr<CatalogueMessage, MessageDeleter> message);

// The factory's registration rows of the catalogue (all TCP types).
std::span<const MessageRegistration> catalogueMessageTable();

// One family's table of shapes (each Catalogue*.cpp defines one).
std::span<const MessageShape> catalogueBattleAndServiceShapes();
std::span<const MessageShape> catalogueRequestShapes();
std::span<const MessageShape> catalogueServerShapes();
std::span<const MessageShape> catalogueAccountShapes();
std::span<const MessageShape> catalogueGroupShapes();
std::span<const MessageShape> catalogueSocialShapes();
std::span<const MessageShape> catalogueTeamRoomShapes();

} // namespace ql
