#include "assets/LayoutContentAssets.h"

#include "assets/AssetDatabase.h"
#include "assets/AssetType.h"
#include "assets/AssetMeta.h"
#include "assets/ClipExportTable.h"

namespace ql {

namespace {

AssetId toAssetId(const LayoutContentRef& content) {
    AssetId id;
    id.bytes = content.id;
    return id;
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
    const AssetNode* node = content.isNull() ? nullptr : database_.findById(toAssetId(content));
    const AssetObject* object = node != nullptr ? node->object().get() : nullptr;
    if (object == nullptr) {
        return;
    }
    if (object->kind().isKindOf(assetkinds::clipExport()) || object->kind().isKindOf(assetkinds::fileAsset())) {
        node->object()->queueResources(batch);
    }
}

std::unique_ptr<DisplayObject> AssetLayoutContentSource::createDisplay(const LayoutContentRef& content) {
    const AssetNode* node = content.isNull() ? nullptr : database_.findById(toAssetId(content));
    return node != nullptr && maker_ ? maker_(*node) : nullptr;
}

} // namespace ql
