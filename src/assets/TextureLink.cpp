/*
 * Resolves an asset id through the database and takes over the texture of the file asset it finds.
 * update compares the id, the resource pointer and the generation with those last seen, so an
 * unchanged target costs no takeover. visitFields may change the id but leaves the texture alone
 * until update runs.
 */
#include "assets/TextureLink.h"

#include "reflection/FieldVisitor.h"

namespace ql {

bool TextureLink::isValid() const {
    AssetNode* node = linkedNode();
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
    // isValid has just found the node and its object, so neither is tested again here.
    std::shared_ptr<AssetNode> node = (*database_)->nodeById(link_);
    std::shared_ptr<AssetResource> current = node->object()->resource();
    // Nothing to do only when the target, the texture and its generation are all as last taken over.
    if (link_ == seen_ && texture_ != nullptr && current == texture_ && current->generation == generation_) {
        return false;
    }
    seen_ = link_;
    // Reached with a new id or no texture held: if the target yields the same resource and
    // generation, or still none, there is nothing to publish.
    if (current == texture_ && (current == nullptr || current->generation == generation_)) {
        return false;
    }
    texture_ = current;
    if (current != nullptr) {
        generation_ = current->generation;
        // Copied before the override is applied, so textureConfig holds the values from before
        // reconfigure.
        textureConfig = current->config;
        textureConfig[7] &= 0xFFu; // seven words and the flag byte
        if (overrideEnabled) {
            current->reconfigure(settings);
        }
    }
    ++changeCount_;
    return true;
}

void TextureLink::visitFields(FieldVisitor& visitor) {
    AssetIdRef ref;
    ref.id = link_.bytes;
    ref.name = linkName_;
    ref.allowedTypes = {static_cast<int32_t>(assetkinds::fileAsset().nameHash)};
    visitor.visitAssetIdRef(ref, "link");
    if (ref.id != link_.bytes) {
        link_.bytes = ref.id;
        seen_ = AssetId{}; // the next update takes the new target
    }
    linkName_ = ref.name;
    overrideEnabled = visitor.beginOptionalObject("override", overrideEnabled);
    if (overrideEnabled) {
        const char* names[4] = {"addressS", "addressT", "minFilter", "magFilter"};
        // Maps the stored order to the slots of settings: names[0], addressS, goes to slot 2 and
        // names[2], minFilter, to slot 0.
        const int order[4] = {2, 3, 0, 1};
        for (int i = 0; i < 4; ++i) {
            uint32_t& word = settings[static_cast<size_t>(order[i])];
            word = static_cast<uint32_t>(visitor.visitInt(static_cast<int32_t>(word), names[i], 0));
        }
        visitor.endObject();
    }
}

bool TextureLink::queueResources(ResourceLoadQueue& batch) {
    if (!isValid()) {
        return false;
    }
    return linkedNode()->object()->queueResources(batch);
}

} // namespace ql
