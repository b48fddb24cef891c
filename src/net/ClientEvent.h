#pragma once

#include <cstdint>
#include <memory>

#include "core/String.h"
#include "net/Message.h"

// A named record of parameters the client reports to the game server for analysis, sent as message 10110
// (service 9): the name, then the parameters as JSON text (members in the order they were added).
//
// Main thread only.

namespace ql {

class ByteStream;
class JsonObject;

class ClientEvent {
public:
    ClientEvent();
    explicit ClientEvent(const String& name);
    virtual ~ClientEvent();
    ClientEvent(const ClientEvent&) = delete;
    ClientEvent& operator=(const ClientEvent&) = delete;

    // Frees the parameters (params becomes null) and empties the name.
    virtual void clear();

    // Adds a text (a copy) or a number under the key; a key already present is reported and kept twice.
    void setParam(const String& key, const String& value);
    void setInt(const String& key, int32_t value);
    void setBool(const String& key, bool value);
    // Replaces the parameters (the object is owned from now on); a null object is reported and stored.
    void setParameters(JsonObject* object);
    JsonObject* getParameters() const { return params; }
    // Reads the name (at most kMaxNameBytes) and the parameters' JSON text (at most kMaxParametersBytes):
    // a text that is not a JSON object leaves null parameters (reported). False when the stream ran out.
    bool decode(ByteStream& stream);
    static constexpr int kMaxNameBytes = 1024;
    static constexpr int kMaxParametersBytes = 900'000;

    // False (with a debug line) without a global message manager, without parameters or with an empty name;
    // otherwise whether the parameters could be written as JSON text.
    bool isValid() const;
    // When valid, hands the event to a new 10110 and sends it through the global message manager (the
    // message owns the event from then on) and answers true; otherwise the event stays with the caller.
    static bool send(std::unique_ptr<ClientEvent>& event);

    // The parameters as JSON text; "{}" for none.
    String paramsText() const;

    String name;
    JsonObject* params = nullptr; // owned
};

class Message10110 final : public Message {
public:
    static constexpr int32_t kType = 10110;
    Message10110() = default;
    explicit Message10110(std::unique_ptr<ClientEvent> event) : event(std::move(event)) {}
    int32_t serviceId() const override { return 9; }
    int32_t messageType() const override { return kType; }
    // An event must be set.
    void encode() override;
    // Reads the name and the JSON text back into a new event (a text that is not a JSON object fails).
    bool decode() override;
    void clear() override;

    void setEvent(std::unique_ptr<ClientEvent> value) { event = std::move(value); }
    std::unique_ptr<ClientEvent> event;
};

} // namespace ql
