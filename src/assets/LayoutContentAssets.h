#pragma once

#include <functional>
#include <memory>

#include "ui/LayoutContainer.h"

// Layout elements' content from the asset database: a path names the node, the node's meta id is the
// content, clip exports and file assets queue their resource files. A clip export's display object comes
// from a maker the program gives (it owns the clip files the exports live in); a file asset shows the image
// it provides in a FileImageSprite.

namespace ql {

class AssetDatabase;
class AssetNode;

class AssetLayoutContentSource final : public ILayoutContentSource {
public:
    using DisplayMaker = std::function<std::unique_ptr<DisplayObject>(const AssetNode& node)>;

    AssetLayoutContentSource(AssetDatabase& database, DisplayMaker maker)
        : database_(database), maker_(std::move(maker)) {}

    bool findContent(const String& path, LayoutContentRef& out) override;
    void queueResources(const LayoutContentRef& content, ResourceLoadQueue& batch) override;
    std::unique_ptr<DisplayObject> createDisplay(const LayoutContentRef& content) override;

private:
    AssetDatabase& database_;
    DisplayMaker maker_;
};

} // namespace ql
