/*
 * Checks that a do-nothing tweak client answers -1 to registrations yet still runs the callback
 * once when the last argument asks for it. The second test covers the one global client:
 * installTweakClient sets it up, getTweakClient returns it and shutdownTweakClient clears it. That
 * test expects no client at its start, so code run earlier in the same process must have shut its
 * own down.
 */
#include <gtest/gtest.h>

#include "core/String.h"
#include "data/NullTweakClient.h"

namespace ql {
namespace {

void countCall(void* argument) {
    ++*static_cast<int*>(argument);
}

TEST(NullTweakClientTest, RegistrationsCallBackOnceWhenAskedAndGiveNoHandle) {
    NullTweakClient client;
    int calls = 0;
    float value = 1.0f;
    EXPECT_EQ(client.registerValue(TweakValueKind::Float, String("speed"), &value, String("Speed"), &countCall, &calls,
                                   true),
              -1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(client.registerValue(TweakValueKind::Float, String("speed"), &value, String("Speed"), &countCall, &calls,
                                   false),
              -1);
    EXPECT_EQ(client.registerRowValue(TweakValueKind::Int, nullptr, String("hp"), &value, String(), &countCall, &calls,
                                      true),
              -1);
    // A null callback with the flag set must be skipped, so the count stays at 2: one call for
    // "speed", one for "hp".
    EXPECT_EQ(client.registerRowColumnValue(TweakValueKind::Bool, nullptr, 3, String("x"), &value, String(), nullptr,
                                            &calls, true),
              -1);
    EXPECT_EQ(calls, 2);
    client.setCallback(-1, &calls, &countCall, true);
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(client.isEnabled());
    EXPECT_FALSE(client.isConnected());
    EXPECT_EQ(client.getConnectionState(), 0);
    EXPECT_TRUE(client.getMessages().isEmpty());
    EXPECT_EQ(client.resolvePath(String("data/x.csv")), "data/x.csv");
}

class ConnectedStandIn : public NullTweakClient {};

TEST(NullTweakClientTest, InstalledOnceAndClearedAtShutdown) {
    EXPECT_EQ(getTweakClient(), nullptr);
    installTweakClient(nullptr);
    TweakClient* installed = getTweakClient();
    ASSERT_NE(installed, nullptr);
    EXPECT_FALSE(installed->isEnabled());
    installTweakClient(nullptr);
    EXPECT_EQ(getTweakClient(), installed);
    shutdownTweakClient();
    EXPECT_EQ(getTweakClient(), nullptr);
    // The object is handed over as a raw pointer and this test never deletes it.
    auto* connected = new ConnectedStandIn();
    installTweakClient(connected);
    EXPECT_EQ(getTweakClient(), connected);
    shutdownTweakClient();
}

} // namespace
} // namespace ql
