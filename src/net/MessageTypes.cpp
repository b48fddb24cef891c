/*
 * Binds each message type id to the function that creates its class and marks the type as TCP or
 * datagram, then exposes the rows as a read-only span. A row holds a pointer to one instance of
 * createMessageOf, so a new message class needs its header included here and one row added.
 */
#include <array>

#include "net/MessageFactory.h"
#include "net/BattleInputMessage.h"
#include "net/BattleMessages.h"
#include "net/ClientEvent.h"
#include "net/CommandMessages.h"
#include "net/EventListMessage.h"
#include "net/HomeDataMessage.h"
#include "net/LatencyMessages.h"
#include "net/SessionMessages.h"

// The registration table of every message class the factory creates: one row per type id.

namespace ql {

namespace {

// These name the third field of a row, so that it does not read as a bare true or false. Five rows
// carry kDatagram: 39002, 49002, 10555, 20101 and 24109.
constexpr bool kTcp = false;
constexpr bool kDatagram = true;

// The array's size is deduced from its rows, so adding one needs no count changed. Rows are
// grouped by purpose and not sorted by id (10110 follows 20133), so a search must not assume an
// order. Ids must stay distinct. Row 20101 creates the fragment class whose pieces
// ChunkReassembler joins.
const std::array kMessageTypes = {
    // Session (service 1).
    MessageRegistration{10099, &createMessageOf<Message10099>, kTcp},
    MessageRegistration{10100, &createMessageOf<Message10100>, kTcp},
    MessageRegistration{10101, &createMessageOf<Message10101>, kTcp},
    MessageRegistration{10107, &createMessageOf<Message10107>, kTcp},
    MessageRegistration{10108, &createMessageOf<Message10108>, kTcp},
    MessageRegistration{20000, &createMessageOf<Message20000>, kTcp},
    MessageRegistration{20100, &createMessageOf<Message20100>, kTcp},
    MessageRegistration{20103, &createMessageOf<Message20103>, kTcp},
    MessageRegistration{20104, &createMessageOf<Message20104>, kTcp},
    MessageRegistration{20108, &createMessageOf<Message20108>, kTcp},
    MessageRegistration{20132, &createMessageOf<Message20132>, kTcp},
    MessageRegistration{20133, &createMessageOf<Message20133>, kTcp},
    // Client events (service 9).
    MessageRegistration{10110, &createMessageOf<Message10110>, kTcp},
    // Home commands (service 9).
    MessageRegistration{14102, &createMessageOf<Message14102>, kTcp},
    MessageRegistration{24111, &createMessageOf<Message24111>, kTcp},
    MessageRegistration{24123, &createMessageOf<Message24123>, kTcp},
    // Home data (service 9).
    MessageRegistration{24101, &createMessageOf<Message24101>, kTcp},
    MessageRegistration{24106, &createMessageOf<Message24106>, kTcp},
    // Latency probes (service 9).
    MessageRegistration{39001, &createMessageOf<Message39001>, kTcp},
    MessageRegistration{39002, &createMessageOf<Message39002>, kDatagram},
    MessageRegistration{49001, &createMessageOf<Message49001>, kTcp},
    MessageRegistration{49002, &createMessageOf<Message49002>, kDatagram},
    // Live-event list (service 9).
    MessageRegistration{49003, &createMessageOf<Message49003>, kTcp},
    MessageRegistration{39003, &createMessageOf<Message39003>, kTcp},
    MessageRegistration{39004, &createMessageOf<Message39004>, kTcp},
    // Battle (service 4; the datagram endpoint 24112 is a catalogue message).
    MessageRegistration{10555, &createMessageOf<Message10555>, kDatagram},
    MessageRegistration{20101, &createMessageOf<Message20101Fragment>, kDatagram},
    MessageRegistration{24109, &createMessageOf<Message24109>, kDatagram},
};

} // namespace

// The span copies nothing and stays valid after the call, since the array has static storage.
std::span<const MessageRegistration> messageTypeTable() { return kMessageTypes; }

} // namespace ql
