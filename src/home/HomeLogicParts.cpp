#include "home/HomeLogicParts.h"

namespace ql {

ConnectionLists::~ConnectionLists() {
    teardown();
}

bool ConnectionLists::addEntry(std::unique_ptr<LogicPart> entry) {
    if (entry == nullptr) {
        return false;
    }
    if (static_cast<int64_t>(entries_.size()) >= entryLimit) {
        entry->shutdown();
        return false;
    }
    entries_.push_back(std::move(entry));
    ++entriesAdded;
    return true;
}

bool ConnectionLists::addBuffer(std::vector<uint8_t> buffer) {
    if (static_cast<int64_t>(buffers_.size()) >= bufferLimit) {
        return false;
    }
    buffers_.push_back(std::move(buffer));
    ++buffersAdded;
    return true;
}

void ConnectionLists::setOwned(std::unique_ptr<LogicPart> part) {
    if (owned_ != nullptr) {
        owned_->shutdown();
    }
    owned_ = std::move(part);
}

void ConnectionLists::teardown() {
    while (!entries_.empty()) {
        std::unique_ptr<LogicPart> entry = std::move(entries_.back());
        entries_.pop_back();
        if (entry != nullptr) {
            entry->shutdown();
        }
    }
    for (std::vector<uint8_t>& buffer : buffers_) {
        std::vector<uint8_t>().swap(buffer);
    }
    if (owned_ != nullptr) {
        owned_->shutdown();
        owned_.reset();
    }
    entriesAdded = 0;
    buffersAdded = 0;
    entryLimit = kDefaultLimit;
    bufferLimit = kDefaultLimit;
    connectionId = -1;
    requestId = -1;
    answerId = -1;
    std::vector<std::unique_ptr<LogicPart>>().swap(entries_);
    std::vector<std::vector<uint8_t>>().swap(buffers_);
    std::vector<int32_t>().swap(valuesA);
    std::vector<int32_t>().swap(valuesB);
}

void BattleLists::clear() {
    for (std::vector<int32_t>& list : lists) {
        list.clear();
    }
    std::vector<std::vector<int32_t>>().swap(lists);
    std::vector<int32_t>().swap(arrayA);
    std::vector<int32_t>().swap(arrayB);
}

} // namespace ql
