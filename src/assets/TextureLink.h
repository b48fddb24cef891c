#pragma once

#include <cstdint>
#include <memory>

#include "assets/AssetDatabase.h"
#include "reflection/AssetIdRef.h"

// Follows a file asset by id and publishes its texture. The link refreshes whenever the id changes, while
// it has no texture yet (the asset loads later than the link is set) and whenever the texture was replaced
// or reloaded (its generation changed), so that a published texture is never stale. Its stored form is the
// link and an optional sampling override that is applied to the texture it publishes.

namespace ql {

class TextureLink {
public:
    explicit TextureLink(AssetDatabase& database) : database_(database.handle()) {}

    void setLink(const AssetId& id) { link_ = id; }
    const AssetId& link() const { return link_; }
    // The link names a registered file asset that holds an object.
    bool isValid() const;
    // Takes over the linked asset's current texture; returns whether the published texture changed.
    bool update();

    // The stored form: the link (a reference accepting file assets) and, when present, the override's
    // address S, address T, min and mag filter. A link whose id changed is taken over at the next update.
    void visitFields(FieldVisitor& visitor);
    // Clears the error flag, then sets it when the link is not valid.
    void validate() { hasError_ = !isValid(); }
    bool hasError() const { return hasError_; }
    // The linked object queues its files; false when the link is not valid.
    bool queueResources(ResourceLoadQueue& batch);
    void listReferences(std::vector<AssetId>& list) const { list.push_back(link_); }

    bool overrideEnabled = false;
    // Min filter, mag filter, address S, address T (stored), then four words 0, 0, 0, 1.
    std::array<uint32_t, 8> settings{0, 0, 0, 0, 0, 0, 0, 1};
    // The published texture's configuration as last taken over (29 significant bytes).
    std::array<uint32_t, 8> textureConfig{0, 0, 0, 0, 0, 0, 0, 1};

    const std::shared_ptr<AssetResource>& texture() const { return texture_; }
    int generation() const { return generation_; }
    // Raised on every change of the published texture.
    uint32_t changeCount() const { return changeCount_; }

private:
    // The linked node while the database lives (a link that outlives it finds nothing).
    AssetNode* linkedNode() const { return *database_ != nullptr ? (*database_)->findById(link_) : nullptr; }

    AssetDatabase::Handle database_;
    AssetId link_;
    AssetId seen_;
    std::shared_ptr<AssetResource> texture_;
    int generation_ = 0;
    uint32_t changeCount_ = 0;
    bool hasError_ = false;
    std::string linkName_;
};

} // namespace ql
