// Requests by id: a screen asks the server for a piece of data by a small id and reads the reply later;
// the reply (24123) is kept by the entry of its id (MessageManager::onRequestReply).

#include <algorithm>
#include <climits>

#include "core/Log.h"
#include "core/String.h"
#include "net/CatalogueMessage.h"
#include "net/CommandMessages.h"
#include "net/MessageManager.h"

namespace ql {

namespace {

constexpr int32_t kRequestByIdType = 14277;

} // namespace

bool MessageManager::requestById(int32_t id, bool force) {
    const auto first = std::find_if(replyWaits.begin(), replyWaits.end(),
                                    [id](const RequestEntry& entry) { return entry.requestId == id; });
    if (first != replyWaits.end()) {
        if (!force) {
            return false;
        }
        // The same entry searched from the back: ids are kept once, so it is the one found above.
        const auto last = std::find_if(replyWaits.rbegin(), replyWaits.rend(),
                                       [id](const RequestEntry& entry) { return entry.requestId == id; });
        if (last->reply != nullptr) {
            last->reply->clear();
        }
        replyWaits.erase(std::next(last).base());
    }
    if (!addPendingRequest(id)) {
        return false;
    }
    auto message = makeCatalogueMessage(kRequestByIdType);
    if (message == nullptr) {
        reportError("request by id: no message for the request", false);
        return false;
    }
    message->fields().setNumber("requestId", id);
    if (requestsByIdSent_ < INT32_MAX) {
        ++requestsByIdSent_;
    }
    return sendMessage(MessagePtr(message.release()));
}

const Message24123* MessageManager::findEntryById(int32_t id) const {
    for (const RequestEntry& entry : replyWaits) {
        if (entry.requestId == id) {
            return entry.reply.get();
        }
    }
    return nullptr;
}

bool MessageManager::dropEntryById(int32_t id) {
    const auto found = std::find_if(replyWaits.begin(), replyWaits.end(),
                                    [id](const RequestEntry& entry) { return entry.requestId == id; });
    if (found == replyWaits.end()) {
        return false;
    }
    replyWaits.erase(found);
    return true;
}

} // namespace ql
