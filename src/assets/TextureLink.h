#pragma once

#include <cstdint>
#include <memory>

#include "assets/AssetDatabase.h"

// Follows a file asset by id and publishes its texture. The link refreshes whenever the id changes, while
// it has no texture yet (the asset loads later than the link is set) and whenever the texture was replaced
// or reloaded (its generation changed), so that a published texture is never stale.

namespace ql {

class TextureLink {
public:
    explicit TextureLink(AssetDatabase& database) : database_(database) {}

    void setLink(const AssetId& id) { link_ = id; }
    const AssetId& link() const { return link_; }
    // The link names a registered file asset that holds an object.
    bool isValid() const;
    // Takes over the linked asset's current texture; returns whether the published texture changed.
    bool update();

    const std::shared_ptr<AssetResource>& texture() const { return texture_; }
    int generation() const { return generation_; }
    // Raised on every change of the published texture.
    uint32_t changeCount() const { return changeCount_; }

private:
    AssetDatabase& database_;
    AssetId link_;
    AssetId seen_;
    std::shared_ptr<AssetResource> texture_;
    int generation_ = 0;
    uint32_t changeCount_ = 0;
};

} // namespace ql
