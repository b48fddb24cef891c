#include "assets/TextureLink.h"

namespace ql {

bool TextureLink::isValid() const {
    AssetNode* node = database_.findById(link_);
    return node != nullptr && node->object() != nullptr && node->object()->kind().isKindOf(assetkinds::fileAsset());
}

bool TextureLink::update() {
    if (!isValid()) {
        const bool had = texture_ != nullptr;
        texture_.reset();
        seen_ = AssetId{};
        ++changeCount_;
        return had;
    }
    std::shared_ptr<AssetNode> node = database_.nodeById(link_);
    std::shared_ptr<AssetResource> current = node->object()->resource();
    // Nothing to do only when the target, the texture and its generation are all as last taken over.
    if (link_ == seen_ && texture_ != nullptr && current == texture_ && current->generation == generation_) {
        return false;
    }
    seen_ = link_;
    if (current == texture_ && (current == nullptr || current->generation == generation_)) {
        return false;
    }
    texture_ = current;
    if (current != nullptr) {
        generation_ = current->generation;
    }
    ++changeCount_;
    return true;
}

} // namespace ql
