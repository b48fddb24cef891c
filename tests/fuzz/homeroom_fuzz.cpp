// The home room's server messages over arbitrary bytes: the first byte picks one of 24124, 24125, 24129,
// 24130 and 24589, the rest is its body. A body that decodes is handed to the home UI context, which then
// runs its frame steps; nothing may read outside the decoded record, and the held room must stay
// consistent with what the context says about it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "FuzzSupport.h"
#include "app/HomeUiContext.h"
#include "net/MessageFactory.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ql::fuzz::quietLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    static const int32_t kTypes[] = {24124, 24125, 24129, 24130, 24589};
    static const ql::MessageFactory factory(0);
    ql::MessagePtr message = factory.createMessage(kTypes[data[0] % 5]);
    if (message == nullptr) {
        return 0;
    }
    message->setBody(reinterpret_cast<const char*>(data + 1), static_cast<int32_t>(size - 1));
    ql::HomeUiContext& context = ql::HomeUiContext::getInstance();
    if (message->decode() && !context.handleMessage(*message)) {
        std::abort(); // every one of the five types is the context's
    }
    context.update(0.016f);
    context.updateJoinNotices(1.0f);
    context.processInvitations();
    if (context.teamRoom == nullptr && context.findUnannouncedMember() != nullptr) {
        std::abort();
    }
    if (context.teamRoom != nullptr) {
        (void)context.teamRoomTag();
        (void)context.teamRoom->getModeKind();
    }
    // Rooms and invitations pile up across inputs only within one run; start each input afresh now and then.
    if (data[0] >= 250) {
        ql::HomeUiContext::deleteInstance();
    }
    return 0;
}
