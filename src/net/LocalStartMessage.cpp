#include "net/LocalStartMessage.h"

#include <algorithm>

namespace ql {

void LocalStartMessage::setRow(const GameData* row) {
    if (row == nullptr) {
        return;
    }
    settings_.reset();
    row_ = row;
}

void LocalStartMessage::addTag(int32_t tag) {
    if (std::find(tags_.begin(), tags_.end(), tag) == tags_.end()) {
        tags_.push_back(tag);
    }
}

} // namespace ql
