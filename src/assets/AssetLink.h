#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "assets/AssetDatabase.h"
#include "core/String.h"
#include "reflection/AssetIdRef.h"

// Ties an owner to a linkable asset named by a reference: the owner's clock is forwarded to the linked
// object, a few of its queries are answered through it, and a broken link shows as the error flag. The
// link is followed on every call, so a moved, reloaded or replaced asset is picked up without rebuilding
// the owner.

namespace ql {

namespace assetkinds {
const AssetType& linkableAsset(); // abstract: objects an AssetLink drives
} // namespace assetkinds

// The object of a linkable asset.
class LinkableAssetObject : public AssetObject {
public:
    using AssetObject::AssetObject;
    // Advances by the owner's clock value, then applies the result.
    virtual void advance(float /*time*/) {}
    virtual void apply() {}
    // Whether an entry of its entry list failed.
    virtual bool hasFailedEntry() const { return false; }
    // Texts by integer key; null when it has none.
    virtual const std::map<int32_t, String>* labels() const { return nullptr; }
    // The names of the entries of its first (list 0) or second (list 1) entry list, in order.
    virtual std::vector<String> entryNames(int /*list*/) const { return {}; }
    virtual void destroyPart(int32_t /*value*/) {}
};

class AssetLink {
public:
    explicit AssetLink(AssetDatabase& database) : database_(database.handle()) {
        link.allowedTypes = {static_cast<int32_t>(assetkinds::linkableAsset().nameHash)};
    }

    void setLinkId(const AssetId& id) { link.id = id.bytes; }
    // The link resolves to a registered node.
    bool isValid() const;
    // The linked object when the link is valid and the object is linkable; else empty.
    std::shared_ptr<LinkableAssetObject> target() const;
    void update(float clock);
    // Clears the error flag; then sets it for a failed entry of the target, or, without a target, for a
    // link that is not valid.
    void validate();
    bool hasError() const { return hasError_; }
    // After the last '/' of the linked node's path (of the stored name when it does not resolve); the id
    // text when that is empty.
    std::string displayName() const;
    // The target's text for the key, else the fallback.
    String labelFor(int32_t key, const String& fallback) const;
    std::vector<String> targetList() const;
    std::vector<String> targetSecondList() const;
    void destroyTargetPart(int32_t value);
    // The link, then the target's own references.
    void listReferences(std::vector<AssetId>& list) const;
    void visitFields(FieldVisitor& visitor);

    AssetIdRef link;
    String label;

private:
    AssetNode* linkedNode() const;

    AssetDatabase::Handle database_; // null inside once the database is gone: the link then resolves nothing
    bool hasError_ = false;
};

} // namespace ql
