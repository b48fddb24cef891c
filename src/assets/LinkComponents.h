#pragma once

#include <memory>
#include <string>
#include <vector>

#include "assets/AssetLink.h"
#include "assets/TextureLink.h"
#include "graph/ReflectedObject.h"

// Graph nodes that tie their graph to assets named by id: a texture link publishes a file asset's texture
// on its texture output; an asset link drives a linked graph asset by the clock on its "clock" input (the
// owner's time, e.g. a time node's seconds): each change of the clock advances the target by that much and
// applies it. Both follow
// their reference on every evaluation, so a moved, reloaded or replaced asset is picked up without
// rebuilding the graph; a broken link shows as the node's error flag.

namespace ql {

class GpuTexture;
class TexturePort;

class TextureLinkComponent : public ReflectedObject {
public:
    static constexpr const char* kTypeName = "Assets|TextureLink";
    TextureLinkComponent();
    explicit TextureLinkComponent(AssetDatabase& database);
    const char* typeName() const override { return kTypeName; }
    int32_t category() const override { return 3; }
    // The link is followed on every pass, whatever the inputs do.
    bool alwaysEvaluate() const override { return true; }
    void accept(FieldVisitor& visitor) override;
    void validate() override;
    void evaluate() override { update(); }
    void collectReferences(std::vector<void*>& out) override;

    // Follows the link; the texture output changes when the published texture (or its content) changed.
    void update();
    bool queueResources(ResourceLoadQueue& batch) { return link.queueResources(batch); }
    void listReferences(std::vector<AssetId>& list) const { link.listReferences(list); }

    TextureLink link;
    std::shared_ptr<GpuTexture> texture; // the published texture (bound to the "texture" output)
    // The output port of the texture; its version rises whenever the published texture changes.
    TexturePort* textureOutput() const { return textureOutput_; }

private:
    TexturePort* textureOutput_ = nullptr;
    AssetIdRef reference_; // the link as the graph's reference list shows it
};

class AssetLinkComponent : public ReflectedObject {
public:
    static constexpr const char* kTypeName = "Assets|Link";
    AssetLinkComponent();
    explicit AssetLinkComponent(AssetDatabase& database);
    const char* typeName() const override { return kTypeName; }
    int32_t category() const override { return 3; }
    // Driving the linked asset is the node's work even without links of its own.
    bool alwaysEvaluate() const override { return true; }
    void accept(FieldVisitor& visitor) override;
    void validate() override;
    // Advances the target by the change of the clock since the last pass (nothing on the first pass or
    // when the clock went back), then applies it.
    void evaluate() override;
    void restart() override { started_ = false; }
    void collectReferences(std::vector<void*>& out) override;

    void setLinkId(const AssetId& id) { link.setLinkId(id); }
    std::shared_ptr<LinkableAssetObject> target() const { return link.target(); }
    std::string displayName() const override { return link.displayName(); }
    String labelFor(int32_t key, const String& fallback) const { return link.labelFor(key, fallback); }
    std::vector<String> targetList() const { return link.targetList(); }
    std::vector<String> targetSecondList() const { return link.targetSecondList(); }
    void destroyTargetPart(int32_t value) { link.destroyTargetPart(value); }
    void listReferences(std::vector<AssetId>& list) const { link.listReferences(list); }

    AssetLink link;
    float clock = 0.0f; // bound to the "clock" input
    int updates = 0;    // passes that drove a target

private:
    double lastClock_ = 0.0;
    bool started_ = false;
};

class BatchRenderer;
class IClipContent;
class SnapshotTarget;

// A clip export drawn into a texture of size x size pixels on every pass: the reference names a clip
// export asset; the export is made again only when the export's clip file changes (or forceReload is
// set), pointing at another export of the same file keeps the content. Time comes from the "time" input
// (seconds); the texture is drawn again whenever time moved on or the content is new, and the "texture"
// output's version rises on every pass that has a texture. Without a resolving reference the texture is
// let go and the output stays as it was.
class ClipTextureComponent : public ReflectedObject {
public:
    static constexpr const char* kTypeName = "Assets|ClipTexture";
    ClipTextureComponent();
    explicit ClipTextureComponent(AssetDatabase& database);
    ~ClipTextureComponent() override;
    const char* typeName() const override { return kTypeName; }
    int32_t category() const override { return 3; }
    bool alwaysEvaluate() const override { return true; }
    void accept(FieldVisitor& visitor) override;
    void validate() override;
    void evaluate() override { update(); }
    void restart() override { started_ = false; }
    void collectReferences(std::vector<void*>& out) override;

    void update();
    bool isValid() const;
    TexturePort* textureOutput() const { return textureOutput_; }
    int renderCount() const { return renders_; }

    AssetIdRef clipRef; // accepts clip exports
    int32_t size = 256; // 1 to 4096
    bool forceReload = false;
    float time = 0.0f; // bound to the "time" input
    std::string clipFileName; // the export last instantiated
    std::string exportName;
    std::shared_ptr<GpuTexture> texture; // bound to the "texture" output
    // Whose pipelines the texture is drawn with (the current batch renderer when null). Not owned.
    const BatchRenderer* like = nullptr;

private:
    // The node of the clip reference while the database lives; null otherwise.
    AssetNode* clipNode() const;

    AssetDatabase::Handle database_;
    TexturePort* textureOutput_ = nullptr;
    std::shared_ptr<IClipContent> content_;
    std::unique_ptr<SnapshotTarget> image_;
    double lastTime_ = 0.0;
    bool started_ = false;
    bool dirty_ = true;
    int renders_ = 0;
};

// Registers the node classes in the graph libraries (called with the other asset-side node classes).
void registerLinkComponentTypes();

} // namespace ql
