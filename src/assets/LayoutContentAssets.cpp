#include "assets/LayoutContentAssets.h"

#include "assets/AssetDatabase.h"
#include "assets/AssetType.h"
#include "assets/AssetMeta.h"
#include "assets/ClipExportTable.h"
#include "assets/TextureFileAsset.h"
#include "ui/ShapeKinds.h"

namespace ql {

namespace {

AssetId toAssetId(const LayoutContentRef& content) {
    AssetId id;
    id.bytes = content.id;
    return id;
}

// The node of the content when its object is a clip export or a file asset (what an element can show);
// null for any other kind, a missing node or a node without an object.
const AssetNode* layoutContentShownNode(AssetDatabase& database, const LayoutContentRef& content) {
    const AssetNode* node = content.isNull() ? nullptr : database.findById(toAssetId(content));
    const AssetObject* object = node != nullptr ? node->object().get() : nullptr;
    if (object == nullptr) {
        return nullptr;
    }
    return object->kind().isKindOf(assetkinds::clipExport()) || object->kind().isKindOf(assetkinds::fileAsset())
               ? node
               : nullptr;
}

} // namespace

bool AssetLayoutContentSource::findContent(const String& path, LayoutContentRef& out) {
    const std::shared_ptr<AssetNode> node = database_.findPath(std::string(path.view()));
    if (node == nullptr || node->meta() == nullptr || node->meta()->id.isNull()) {
        return false;
    }
    out.id = node->meta()->id.bytes;
    return true;
}

void AssetLayoutContentSource::queueResources(const LayoutContentRef& content, ResourceLoadQueue& batch) {
    if (const AssetNode* node = layoutContentShownNode(database_, content)) {
        node->object()->queueResources(batch);
    }
}

std::unique_ptr<DisplayObject> AssetLayoutContentSource::createDisplay(const LayoutContentRef& content) {
    const AssetNode* node = layoutContentShownNode(database_, content);
    if (node == nullptr) {
        return nullptr;
    }
    const std::shared_ptr<AssetObject>& object = node->object();
    if (object->kind().isKindOf(assetkinds::clipExport())) {
        return maker_ ? maker_(*node) : nullptr;
    }
    // A file asset: the image it provides (a file that is no image shows an empty sprite).
    const std::shared_ptr<AssetResource> resource = object->resource();
    const auto* image = dynamic_cast<const TextureAssetResource*>(resource.get());
    return std::make_unique<FileImageSprite>(image != nullptr ? image->texture : nullptr);
}

} // namespace ql
