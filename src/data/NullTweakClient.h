#pragma once

#include <cstdint>

#include "core/String.h"

// The live-tuning client: game code registers tunable values (by kind) and data-row cells with it, and a
// developer's tool changes them over a connection. One process-wide client is installed at start-up: the
// connected one when live tuning is on, otherwise NullTweakClient, which answers everything without a
// connection, so that game code registers and queries values the same way in both cases.
// Main thread only.

namespace ql {

class GameData;

// Called when a tunable value changed (or at once, when registered with callNow).
using TweakCallback = void (*)(void* argument);

// Kinds 0 to 5 of tunable values, as the tuning tool numbers them; row values use kinds 0 to 4. Colour is
// an int the tool shows as a colour, Switch a bool it shows as a switch. The variable behind a value is an
// int32_t, float, bool or String by kind.
enum class TweakValueKind : int { Int = 0, Float = 1, Bool = 2, Text = 3, Colour = 4, Switch = 5 };

class TweakClient {
public:
    virtual ~TweakClient() = default;
    // Regular update: reconnect, send changes.
    virtual void tick() = 0;
    virtual void connect(const String& host, int port) = 0;
    virtual void start() = 0;
    // A handle for the value, or -1.
    virtual int registerValue(TweakValueKind kind, const String& name, void* address, const String& label,
                              TweakCallback callback, void* argument, bool callNow) = 0;
    virtual int registerRowValue(TweakValueKind kind, GameData* row, const String& name, void* address,
                                 const String& label, TweakCallback callback, void* argument, bool callNow) = 0;
    virtual int registerRowColumnValue(TweakValueKind kind, GameData* row, int column, const String& name,
                                       void* address, const String& label, TweakCallback callback, void* argument,
                                       bool callNow) = 0;
    virtual void addMessage(const String& text) = 0;
    virtual bool isConnected() const = 0;
    virtual String getMessages() = 0;
    virtual void collectChanges() = 0;
    virtual void markChanged(int handle) = 0;
    virtual String resolvePath(const String& path) = 0;
    virtual int getConnectionState() const = 0;
    virtual bool isEnabled() const = 0;
    virtual void setCallback(int handle, void* argument, TweakCallback callback, bool callNow) = 0;
    // A font object (not owned; it outlives its registration) under a name, for the tuning tool's text
    // views; a later registration under the same name replaces it. Only the connected client keeps them.
    virtual void registerFont(const String& name, const void* font) = 0;
    // The font registered under the name, or null.
    virtual const void* registeredFont(const String& name) const = 0;
};

// The disabled client: no connection, no handles (-1); a registration with a callback and callNow calls
// the callback once.
class NullTweakClient : public TweakClient {
public:
    void tick() override {}
    void connect(const String&, int) override {}
    void start() override {}
    int registerValue(TweakValueKind kind, const String& name, void* address, const String& label,
                      TweakCallback callback, void* argument, bool callNow) override;
    int registerRowValue(TweakValueKind kind, GameData* row, const String& name, void* address, const String& label,
                         TweakCallback callback, void* argument, bool callNow) override;
    int registerRowColumnValue(TweakValueKind kind, GameData* row, int column, const String& name, void* address,
                               const String& label, TweakCallback callback, void* argument, bool callNow) override;
    void addMessage(const String&) override {}
    bool isConnected() const override { return false; }
    String getMessages() override { return String(); }
    void collectChanges() override {}
    void markChanged(int) override {}
    String resolvePath(const String& path) override { return path; }
    int getConnectionState() const override { return 0; }
    bool isEnabled() const override { return false; }
    void setCallback(int, void*, TweakCallback, bool) override {}
    void registerFont(const String&, const void*) override {}
    const void* registeredFont(const String&) const override { return nullptr; }
};

// Installs the process-wide client once: the given connected client (owned from then on), or a
// NullTweakClient when it is null. A second call while a client is installed changes nothing (and
// deletes the client it was given).
void installTweakClient(TweakClient* connected);
// The installed client; null before installation and after shutdown.
TweakClient* getTweakClient();
// Destroys the installed client.
void shutdownTweakClient();

} // namespace ql
