/*
 * Builds, checks, sends and reads back a named set of JSON parameters. An event is filled through
 * the setters, passes isValid in send, and is then moved into a Message10110, whose encode and
 * decode use the same order of name first, JSON text second. The event owns its parameter object
 * through a raw pointer, so the destructor, clear and setParameters are the places that free it.
 */
#include "net/ClientEvent.h"

#include "core/Log.h"
#include "json/JsonNode.h"
#include "json/JsonParser.h"
#include "net/MessageManager.h"

namespace ql {

ClientEvent::ClientEvent() : params(new JsonObject()) {}

ClientEvent::ClientEvent(const String& name) : name(name), params(new JsonObject()) {}

ClientEvent::~ClientEvent() { delete params; }

// Afterwards the setters silently drop their values and isValid answers false, until setParameters
// supplies a new object.
void ClientEvent::clear() {
    delete params;
    params = nullptr;
    name.clearToEmpty();
}

void ClientEvent::setParam(const String& key, const String& value) {
    if (params != nullptr) {
        params->add(JsonKey(key), new JsonString(value));
    }
}

void ClientEvent::setInt(const String& key, int32_t value) {
    if (params != nullptr) {
        params->add(JsonKey(key), new JsonNumber(static_cast<int>(value)));
    }
}

void ClientEvent::setBool(const String& key, bool value) {
    if (params != nullptr) {
        params->add(JsonKey(key), new JsonBoolean(value));
    }
}

void ClientEvent::setParameters(JsonObject* object) {
    if (object == nullptr) {
        reportError("client event: null parameters", true);
    }
    // Passing the object already held must not free it, or params would be left pointing at
    // deleted memory.
    if (object != params) {
        delete params;
    }
    params = object;
}

// The name is overwritten before the stream is checked, so a failed read leaves the new name
// beside the old parameters. True does not promise parameters: a missing or unparsable text still
// gives true with null params, which Message10110::decode tests for itself.
bool ClientEvent::decode(ByteStream& stream) {
    name = stream.readString(kMaxNameBytes);
    std::unique_ptr<String> text = stream.readStringPointer(kMaxParametersBytes);
    if (stream.hasFailed()) {
        return false;
    }
    setParameters(text != nullptr ? parseJsonObject(*text) : nullptr);
    return true;
}

String ClientEvent::paramsText() const {
    std::unique_ptr<String> text(JsonNode::toJsonString(params, 128));
    return text != nullptr ? *text : String();
}

bool ClientEvent::isValid() const {
    if (MessageManager::global() == nullptr) {
        debugLog("client event: no message manager");
        return false;
    }
    if (params == nullptr) {
        debugLog("client event: no parameters");
        return false;
    }
    if (name.isEmpty()) {
        debugLog("client event: no name");
        return false;
    }
    // The text serves only as a test and for the log line; Message10110::encode produces its own
    // from the parameters.
    std::unique_ptr<String> text(JsonNode::toJsonString(params, 128));
    if (text == nullptr) {
        return false;
    }
    debugLog(String("client event ") + name + " " + *text);
    return true;
}

bool ClientEvent::send(std::unique_ptr<ClientEvent>& event) {
    // Both early exits come before the move, so a refused event is still in the caller's pointer.
    if (event == nullptr || !event->isValid()) {
        return false;
    }
    MessageManager* messages = MessageManager::global();
    if (messages == nullptr) {
        debugLog("ClientEvent: no message manager, the event is dropped");
        return false;
    }
    // Analytics wait while latency probes measure, so they do not share the link with the probes.
    return messages->sendAfterProbes(makeMessage<Message10110>(std::move(event)));
}

void Message10110::encode() {
    if (event == nullptr) {
        reportError("message 10110 without an event", true);
        return;
    }
    // The event's name, then its parameters' JSON text.
    class StreamTextSink final : public JsonTextSink {
    public:
        explicit StreamTextSink(ByteStream& out) : out_(out) {}
        void takeName(const String& name) override { out_.writeString(name); }
        void takeText(const String& text) override { out_.writeStringReference(&text); }

    private:
        ByteStream& out_;
    } sink(stream());
    // The sink writes straight into this message's stream, the name through takeName and the JSON
    // text through takeText.
    sendJsonText(NamedJson{event->name, event->params}, sink);
}

bool Message10110::decode() {
    // Reads into a fresh event and swaps it in only on success, so a failed decode leaves the
    // message's previous event in place.
    auto read = std::make_unique<ClientEvent>();
    if (!read->decode(stream()) || read->params == nullptr) {
        return false; // a body whose parameters are no JSON object fails the message
    }
    event = std::move(read);
    return true;
}

void Message10110::clear() {
    if (event != nullptr) {
        event->clear();
        event.reset();
    }
    Message::clear();
}

} // namespace ql
