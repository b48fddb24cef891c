#include "data/NullTweakClient.h"

namespace ql {

namespace {

TweakClient* gTweakClient = nullptr;

// The callback runs before the return, on the caller's stack; neither it nor its argument is kept,
// and the result is -1 either way.
int callOnceIfAsked(TweakCallback callback, void* argument, bool callNow) {
    if (callback != nullptr && callNow) {
        callback(argument);
    }
    return -1;
}

} // namespace

int NullTweakClient::registerValue(TweakValueKind, const String&, void*, const String&, TweakCallback callback,
                                   void* argument, bool callNow) {
    return callOnceIfAsked(callback, argument, callNow);
}

int NullTweakClient::registerRowValue(TweakValueKind, GameData*, const String&, void*, const String&,
                                      TweakCallback callback, void* argument, bool callNow) {
    return callOnceIfAsked(callback, argument, callNow);
}

int NullTweakClient::registerRowColumnValue(TweakValueKind, GameData*, int, const String&, void*, const String&,
                                            TweakCallback callback, void* argument, bool callNow) {
    return callOnceIfAsked(callback, argument, callNow);
}

void installTweakClient(TweakClient* connected) {
    if (gTweakClient != nullptr) {
        delete connected;
        return;
    }
    gTweakClient = connected != nullptr ? connected : new NullTweakClient();
}

// Null before the first install and again after shutdown.
TweakClient* getTweakClient() {
    return gTweakClient;
}

void shutdownTweakClient() {
    delete gTweakClient;
    gTweakClient = nullptr;
}

} // namespace ql
