/*
 * Checks the tables that tie message type ids to classes, the factory that creates from them, and
 * what the created messages answer. The factory's argument selects the mode: 0 serves the ordinary
 * connection, while 1 is for datagrams and refuses some registered types. checkTable is tried on
 * small tables of its own, and the remaining tests cover versions, clearing, body copies, services
 * and the direction of ids.
 */
#include "net/MessageFactory.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/Log.h"
#include "net/CatalogueMessage.h"
#include "net/SessionMessages.h"

namespace ql {
namespace {

TEST(MessageFactoryTest, EveryRegisteredTypeCreatesAClassAnsweringItsId) {
    const MessageFactory factory(0);
    int seen = 0;
    // Both tables feed the same factory, so their rows are counted together and compared with its
    // total at the end.
    for (auto table : {messageTypeTable(), catalogueMessageTable()}) {
        for (const MessageRegistration& row : table) {
            MessagePtr message = factory.createMessage(row.typeId);
            ASSERT_NE(message, nullptr) << row.typeId;
            EXPECT_EQ(message->messageType(), row.typeId);
            EXPECT_TRUE(MessageFactory::isRegistered(row.typeId));
            ++seen;
        }
    }
    EXPECT_EQ(MessageFactory::registeredCount(), seen); // the program's table has no refused rows
}

TEST(MessageFactoryTest, UnknownIdsAndDatagramModeGiveNothing) {
    const MessageFactory tcp(0);
    const MessageFactory datagram(1);
    struct Case {
        int32_t type;
        bool viaTcp;
        bool viaDatagram;
    };
    // 20104 is registered but refused in datagram mode, while 24109 and 49002 are created in both.
    // The last four ids have no class and give null either way.
    const Case cases[] = {
        {20104, true, false}, {24109, true, true}, {49002, true, true}, {12345, false, false},
        {9999, false, false}, {50000, false, false}, {-1, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tcp.createMessage(c.type) != nullptr, c.viaTcp) << c.type;
        EXPECT_EQ(datagram.createMessage(c.type) != nullptr, c.viaDatagram) << c.type;
    }
}

TEST(MessageFactoryTest, TableChecksRefuseDuplicatesRangesAndMismatchedClasses) {
    // The error count is global and keeps running, so the test measures its growth from here.
    const int errorsBefore = getErrorCount();
    const MessageRegistration good[] = {{10108, &createMessageOf<Message10108>, false},
                                        {20108, &createMessageOf<Message20108>, false}};
    EXPECT_TRUE(MessageFactory::checkTable(good));
    const MessageRegistration duplicate[] = {{10108, &createMessageOf<Message10108>, false},
                                             {10108, &createMessageOf<Message10108>, false}};
    EXPECT_FALSE(MessageFactory::checkTable(duplicate));
    // The class must answer the id of its row, and here the row says 10107 while the class says
    // 10108.
    const MessageRegistration mismatched[] = {{10107, &createMessageOf<Message10108>, false}};
    EXPECT_FALSE(MessageFactory::checkTable(mismatched));
    const MessageRegistration outOfRange[] = {{9000, &createMessageOf<Message10108>, false},
                                              {10500, nullptr, false}};
    EXPECT_FALSE(MessageFactory::checkTable(outOfRange));
    // The duplicate and the mismatch bring one error each and the last table two, for the id out
    // of range and for the null creator. Checking therefore goes on after a bad row.
    EXPECT_EQ(getErrorCount() - errorsBefore, 4);
}

TEST(MessageTest, GenericMessageVersionAndClear) {
    GenericMessage generic(10100, 3);
    EXPECT_EQ(generic.messageType(), 10100);
    EXPECT_EQ(generic.serviceId(), 0);
    EXPECT_EQ(generic.version, 3);
    // Gives the stream some length, so that clear has something to reset besides the version of 3.
    generic.stream().writeInt(5);
    generic.clear();
    generic.clear(); // twice is harmless
    EXPECT_EQ(generic.version, 0);
    EXPECT_EQ(generic.stream().getLength(), 0);
    EXPECT_EQ(Message10101().version, 10);
    EXPECT_EQ(Message20104().version, 1);
    EXPECT_EQ(Message20103().version, 11);
    EXPECT_EQ(Message10108().version, 0);
}

TEST(MessageTest, CopyBodyDecodesTheTargetAndRefusesAnEmptySource) {
    Message20133 source;
    source.reasonCode = 10;
    // copyBodyTo works from the encoded bytes, so the source must be encoded first. The empty
    // message below is not, and its copy is refused.
    source.encode();
    Message20133 target;
    EXPECT_TRUE(source.copyBodyTo(target));
    EXPECT_EQ(target.reasonCode, 10);
    Message20133 empty;
    EXPECT_FALSE(empty.copyBodyTo(target));
}

TEST(MessageFactoryTest, RegisteredTypesAnswerTheServiceOfTheirRow) {
    // One row per service of the registry, with the type ids whose service was once wrong among them
    // (30000 travels with the home's status messages, service 9).
    struct Row {
        int32_t service;
        std::vector<int32_t> types;
    };
    const Row rows[] = {
        {1, {10099, 10101, 20000, 20104, 20121, 10150}},
        {4, {10401}},
        {9, {30000, 39003, 39004, 24101, 24106, 14105, 10160, 14867, 49001}},
        {11, {24304, 24399, 12160, 14315}},
        {26, {10501, 20501}},
        {27, {23456, 14101, 23457}},
        {33, {14700, 24700}},
        {57, {12152, 21001}},
        {60, {22160}},
    };
    const MessageFactory factory(0);
    for (const Row& row : rows) {
        for (int32_t type : row.types) {
            MessagePtr message = factory.createMessage(type);
            ASSERT_NE(message, nullptr) << type;
            // The service is asked of the created message, so this checks the class behind each
            // id.
            EXPECT_EQ(message->serviceId(), row.service) << type;
        }
    }
}

TEST(MessageTest, DirectionsOfTypeIds) {
    EXPECT_TRUE(isClientMessageType(10108));
    EXPECT_TRUE(isClientMessageType(39002));
    EXPECT_TRUE(isClientMessageType(30000));
    EXPECT_FALSE(isClientMessageType(20108));
    EXPECT_TRUE(isServerMessageType(49002));
    EXPECT_TRUE(isServerMessageType(40000));
    // This id fails the server check, so not every id below 30000 that follows the client's 10000s
    // belongs to the server.
    EXPECT_FALSE(isServerMessageType(29997));
}

} // namespace
} // namespace ql
