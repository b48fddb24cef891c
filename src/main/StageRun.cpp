#include "main/StageRun.h"
#include "main/StageLayers3D.h"
#include "main/StageTwoTargetView.h"
#include "main/StageWidgetShelf.h"
#include "ui/ScreenTextHelpers.h"

#include <algorithm>
#include <iterator>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/Log.h"
#include "reflection/ResourceLoadQueue.h"
#include "effects/BatchParticleSink.h"
#include "effects/EffectLibrary.h"
#include "main/ParticleLibraryStart.h"
#include "effects/ParticleDisplayObject.h"
#include "effects/ParticleTextures.h"
#include "assets/AssetDatabase.h"
#include "assets/AssetKinds.h"
#include "assets/AssetMeta.h"
#include "assets/ClipExportTable.h"
#include "assets/LayoutContentAssets.h"
#include "ui/ShapeKinds.h"
#include "assets/GeneratedImage.h"
#include "assets/LinkComponents.h"
#include "render/BitmapFont.h"
#include "render/ClipContent.h"
#include "render/BitmapText.h"
#include "render/FullScreenPasses.h"
#include "render/DrawList.h"
#include "render/EffectMaterial.h"
#include "render/MaterialParameterSetter.h"
#include "core/Hash.h"
#include "render/MaterialPipelines.h"
#include "render/RecordedDrawQueue.h"
#include "render/Mesh.h"
#include "render/MeshSkinBinding.h"
#include "render/ModelSprite.h"
#include "render/ObjectAtlas.h"
#include "render/RenderToolkit.h"
#include "render/StageFit.h"
#include "render/device/RenderEncoder.h"
#include "render/device/RenderTargetSetup.h"
#include "render/device/gl/GlContext.h"
#include "render/device/ql3dContext.h"
#include "port/input/KeyInput.h"
#include "text/Font.h"
#include "text/FontManager.h"
#include "views3d/DecoratedTextField.h"
#include "views3d/EffectSprite.h"
#include "views3d/MeshLayer.h"
#include "views3d/ModelCards.h"
#include "views3d/ModelSprite.h"
#include "views3d/SceneGeometry.h"
#include "views3d/TimedScreenEffects.h"
#include "text/GlyphCache.h"
#include "ui/ActionCardButton.h"
#include "ui/BlurBackdrop.h"
#include "ui/CachedSprite.h"
#include "ui/SettingsForm.h"
#include "ui/CollectionGrid.h"
#include "ui/CornerFrame.h"
#include "ui/ClipRectSprite.h"
#include "ui/ClipExportTexture.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/ClipPlaceholders.h"
#include "ui/DrawContext.h"
#include "app/ClientEventSenders.h"
#include "ui/MovieClip.h"
#include "ui/UiEvents.h"
#include "ui/OffscreenImage.h"
#include "ui/Popup.h"
#include "ui/InfoLabelWidget.h"
#include "ui/InputField.h"
#include "ui/LayoutContainer.h"
#include "ui/LayoutDocumentBytes.h"
#include "ui/PopupManager.h"
#include "ui/OptionsPanel.h"
#include "ui/CodeDisplayPopup.h"
#include "ui/ChatBubble.h"
#include "ui/CapturePopup.h"
#include "ui/EntryPopups.h"
#include "app/GameInstance.h"
#include "app/GroupMemberRow.h"
#include "app/ScaleToggle.h"
#include "ui/PopupCallbacks.h"
#include "ui/PopupKinds.h"
#include "ui/PopupParts.h"
#include "render/SnapshotTarget.h"
#include "ui/RenderTargetView.h"
#include "ui/ScreenAnchoredParts.h"
#include "ui/ScreenRecords.h"
#include "ui/DisplayListHelpers.h"
#include "ui/ClipWidget.h"
#include "main/WidgetTextQuery.h"
#include "ui/HeldClipSelector.h"
#include "ui/ScrollList.h"
#include "ui/ScrollView.h"
#include "ui/TextBubble.h"
#include "ui/TextField.h"
#include "ui/ThinSprites.h"
#include "ui/WidgetSprites.h"
#include "ui/ShopShelfPopup.h"
#include "ui/Stage.h"
#include "ui/StageRenderer.h"
#include "ui/TabPanelPopup.h"
#include "models/ModelImporter.h"
#include "models/ModelMeshDraw.h"
#include "models/ModelMaterial.h"
#include "models/UniformModelMaterial.h"
#include "core/GameClock.h"
#include "models/ModelMaterialBinding.h"
#include "models/SkinnedModelDraw.h"
#include "models/RuntimeMeshUpload.h"
#include "models/ModelLinks.h"
#include "models/ModelClipPlayer.h"
#include "models/AnimationMixer.h"
#include "render/graph/FrameGraph.h"
#include "scene3d/Camera.h"
#include "scene3d/ModelHolder.h"
#include "views3d/ModelViewportView.h"
#include "views3d/BattleSceneView.h"
#include "views3d/WorldView.h"
#include "scene3d/Scene.h"
#include "scene3d/CombinedMesh.h"
#include "scene3d/Scene3DModelView.h"
#include "scene3d/SceneBounds.h"
#include "scene3d/ScenePasses.h"
#include "scene3d/SceneDrawLists.h"
#include "scene3d/SceneSprite.h"
#include "scene3d/SkinningView.h"
#include "scene3d/SceneTurn.h"
#include "models/RuntimeModel.h"
#include "main/SystemFont.h"

namespace {

constexpr int kWidth = 1136;
constexpr int kHeight = 640;
constexpr int kTiles = 16; // per side of the board

// The font of the shop shelf's texts when nothing registered one before: DejaVu Sans (null without it).
ql::Font* shelfFont() { return openSystemSansFont(14); }

// A caption in the shipped bitmap font, drawn with the renderer's bitmap-text program (the font's page has
// one channel: its one-channel variant).
class BitmapCaption : public ql::DisplayObject {
public:
    BitmapCaption(std::shared_ptr<ql::BitmapFont> font, std::string text) : font_(std::move(font)), text_(std::move(text)) {}
    bool draw(ql::DrawContext& context, const ql::Matrix2x3& parentMatrix, const ql::ColorTransform& parentColour,
              uint32_t flags, float dt) override {
        (void)parentColour, (void)flags, (void)dt;
        if (context.renderer == nullptr || context.measuring || font_ == nullptr) {
            return false;
        }
        const ql::Matrix2x3 m = ql::Matrix2x3::concat(parentMatrix, matrix_);
        glyphs_ = ql::drawBitmapText(*context.renderer, *font_, text_, m.tx, m.ty, {1.0f, 1.0f, 0.6f, 1.0f},
                                     ql::kBitmapTextMaterial, m.a);
        return glyphs_ > 0;
    }
    uint32_t glyphs() const { return glyphs_; }

private:
    std::shared_ptr<ql::BitmapFont> font_;
    std::string text_;
    uint32_t glyphs_ = 0;
};

// A 3-D marker: an octahedron of batch vertices (8 triangles), drawn over the stage's bottom-right corner
// through the position-matrix pipeline, turning a little each frame.
std::shared_ptr<ql::Mesh> makeMarkerMesh(const std::shared_ptr<ql::ql3dContext>& device) {
    struct Vertex {
        float x, y, z;
        uint16_t u, v;
        uint8_t colour[4], colour2[4];
    };
    const float tips[6][3] = {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    const int faces[8][3] = {{0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}, {1, 0, 5}, {2, 1, 5}, {3, 2, 5}, {0, 3, 5}};
    std::vector<Vertex> vertices;
    for (const auto& face : faces) {
        for (int corner : face) {
            vertices.push_back({tips[corner][0], tips[corner][1], tips[corner][2], 0, 0, {255, 255, 255, 255}, {}});
        }
    }
    return ql::Mesh::create(device, vertices.data(), vertices.size() * sizeof(Vertex), ql::batchVertexLayout(),
                            {{0, static_cast<uint32_t>(vertices.size())}});
}

// The marker's plinth: a flat box (12 triangles) under it, indexed, in two index ranges of one material
// that the mesh merges into one; drawn through that material's cached pipelines.
std::shared_ptr<ql::Mesh> makePlinthMesh(const std::shared_ptr<ql::ql3dContext>& device, ql::Material* material) {
    auto mesh = ql::Mesh::createEmpty(device);
    if (!mesh) return nullptr;
    auto positions = std::make_shared<std::vector<uint8_t>>();
    for (int i = 0; i < 8; ++i) {
        const float p[3] = {(i & 1) != 0 ? 0.7f : -0.7f, (i & 2) != 0 ? 0.12f : -0.12f, (i & 4) != 0 ? 0.7f : -0.7f};
        const auto* bytes = reinterpret_cast<const uint8_t*>(p);
        positions->insert(positions->end(), bytes, bytes + sizeof p);
    }
    ql::VertexLayout layout;
    layout.add(ql::VertexSemantic::kPosition, 30, 0, -1);
    const uint16_t indices[36] = {0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1,
                                  2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3};
    if (!mesh->setVertexStreams(8, positions, layout, nullptr, {}, true) ||
        !mesh->setIndices(36, false, indices, {{0, 18, material}, {36, 18, material}}))
        return nullptr;
    return mesh;
}

// Column-major: the marker turned by `angle` about its vertical axis, 40 pixels across its centre at
// (x, y) of a width x height target, in clip space.
std::array<float, 16> markerMatrix(float angle, float x, float y, float width, float height) {
    const float c = std::cos(angle), s = std::sin(angle);
    const float sx = 40.0f / width * 2.0f, sy = 40.0f / height * 2.0f, sz = 0.1f;
    const float tx = x / width * 2.0f - 1.0f, ty = 1.0f - y / height * 2.0f;
    return {c * sx, 0, -s * sz, 0, 0, sy, 0, 0, s * sx, 0, c * sz, 0, tx, ty, 0.5f, 1};
}

// Column-major: a model whose placed vertices fill `bounds` (min x, y, z, max x, y, z), turned by `angle`
// about its vertical axis, its largest extent `pixels` across, centred at (x, y) of a width x height target.
std::array<float, 16> stageModelMatrix(float angle, const float* bounds, float pixels, float x, float y, float width,
                                       float height) {
    const float extent = std::max({bounds[3] - bounds[0], bounds[4] - bounds[1], bounds[5] - bounds[2], 1e-6f});
    const float cx = (bounds[0] + bounds[3]) * 0.5f, cy = (bounds[1] + bounds[4]) * 0.5f, cz = (bounds[2] + bounds[5]) * 0.5f;
    const float c = std::cos(angle), s = std::sin(angle);
    const float sx = pixels / extent / width * 2.0f, sy = pixels / extent / height * 2.0f, sz = 0.1f / extent;
    const float tx = x / width * 2.0f - 1.0f, ty = 1.0f - y / height * 2.0f;
    return {c * sx, 0, -s * sz, 0, 0, sy, 0, 0, s * sx, 0, c * sz, 0,
            tx - (c * sx * cx + s * sx * cz), ty - sy * cy, 0.5f - (-s * sz * cx + c * sz * cz), 1};
}

// The bytes of a content file of at most `cap` bytes (empty when missing or larger).
std::vector<uint8_t> readContentFile(const std::string& path, size_t cap) {
    std::vector<uint8_t> bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        return bytes;
    }
    bytes.resize(cap + 1);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
    std::fclose(f);
    if (bytes.size() > cap) {
        bytes.clear();
    }
    return bytes;
}

// The side column's content: its elements name assets of a small tree (the main clip file's loading-screen
// export); what they name is queued and shown as the asset's own clip.
struct SideContent {
    int resourceFiles = 0;  // resource files the elements' content queued
    int shown = 0;          // elements showing their content
    bool iconImage = false; // the icon element shows its file asset's image
    float iconWidth = 0;    // the icon's width once fitted to its rectangle
    std::set<std::string> files;
};

class SideContentQueue final : public ql::ResourceLoadQueue {
public:
    explicit SideContentQueue(std::set<std::string>& files) : files_(files) {}
    void add(const char* path, int32_t, int32_t, int32_t, int32_t, bool) override {
        if (path != nullptr && *path != 0) files_.insert(path);
    }
    void addPath(const ql::String& path, int32_t, int32_t, int32_t, int32_t, bool) override {
        if (!path.isEmpty()) files_.insert(std::string(path.view()));
    }

private:
    std::set<std::string>& files_;
};

// Where the side column's two images go: the shipped side layout document solved for the screen, or the
// places it describes when the document is missing or refused. The number of images it placed.
int placeSideColumn(const std::string& contentDir, const std::shared_ptr<ql::ClipFile>& clipFile, ql::Matrix2x3& card,
                    ql::Matrix2x3& exported, SideContent& content) {
    card.tx = 880;
    card.ty = 40;
    exported.tx = 880;
    exported.ty = 160;
    const std::vector<uint8_t> bytes = readContentFile(contentDir + "/ui/stage_side_layout.bin", 1u << 20);
    ql::AssetDatabase assets;
    if (clipFile) {
        ql::registerBuiltInAssetKinds();
        auto node = assets.root()->createPath("ui/main/loading_screen");
        node->setMeta(ql::newAssetMeta(ql::assetkinds::clipExport(),
                                       ql::derivedAssetId(ql::assetkinds::clipExport().nameHash,
                                                          "ui/main.qc#loading_screen")));
        auto object = std::make_shared<ql::ClipExportAsset>();
        object->clipFileName = "ui/main.qc";
        object->exportName = "loading_screen";
        node->setObject(object);
    }
    // The side icon's file asset: the checker texture, loaded when the icon is made.
    ql::registerBuiltInAssetKinds();
    if (auto icon = assets.createTyped("textures/checker", ql::assetkinds::textureAsset())) {
        icon->setFilePath(contentDir + "/textures/checker.png");
    }
    ql::AssetLayoutContentSource source(assets, [clipFile](const ql::AssetNode& node) -> std::unique_ptr<ql::DisplayObject> {
        const auto* exportAsset = dynamic_cast<const ql::ClipExportAsset*>(node.object().get());
        if (exportAsset == nullptr || exportAsset->clipFileName != "ui/main.qc") return nullptr;
        return clipFile->instantiateExport(exportAsset->exportName.c_str());
    });
    ql::setLayoutContentSource(&source);
    ql::LayoutContainer side{ql::String("stage_side")};
    side.node().setSizeRule(static_cast<float>(kWidth), static_cast<float>(kHeight), ql::LayoutNode::kNoAspect);
    if (bytes.empty() || !ql::applyLayoutDocumentBytes(side, bytes.data(), bytes.size())) {
        ql::setLayoutContentSource(nullptr);
        return 0;
    }
    SideContentQueue queue(content.files);
    side.queueContentResources(queue);
    content.resourceFiles = static_cast<int>(content.files.size());
    side.layout();
    int placed = 0;
    if (const ql::LayoutElement* e = side.findElement(ql::String("card"))) {
        card.tx = e->rect.x;
        card.ty = e->rect.y;
        ++placed;
    }
    if (ql::LayoutElement* e = side.findElement(ql::String("export"))) {
        exported.tx = e->rect.x;
        exported.ty = e->rect.y;
        ++placed;
        e->createDisplayObject();
        content.shown += e->displayObject() != nullptr ? 1 : 0;
    }
    if (ql::LayoutElement* e = side.findElement(ql::String("icon"))) {
        e->createDisplayObject();
        if (const auto* image = dynamic_cast<const ql::FileImageSprite*>(e->displayObject())) {
            ++content.shown;
            content.iconImage = image->getImage() != nullptr;
            e->applyRect();
            const ql::QuadRect bounds = e->displayObject()->getBounds();
            content.iconWidth = bounds.right - bounds.left;
        }
    }
    ql::setLayoutContentSource(nullptr);
    return placed;
}

// The loading screen of the shipped main clip file (null when the file or the export is missing).
std::unique_ptr<ql::MovieClip> loadingClip(const std::string& contentDir, std::shared_ptr<ql::ClipFile>& file) {
    FILE* f = std::fopen((contentDir + "/ui/main.qc").c_str(), "rb");
    if (f == nullptr) {
        return nullptr;
    }
    std::vector<uint8_t> bytes(1 << 20);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
    std::fclose(f);
    file = ql::ClipFile::fromBytes(bytes.data(), bytes.size(), ql::String("ui/main.qc"));
    return file ? file->instantiateExport("loading_screen") : nullptr;
}

// A small map of the board at the right: its tiles in a scroll view that a scripted gesture pinches and
// drags, then an animated move takes it back home; its title fitted into the width above it.
class BoardMap {
public:
    static constexpr float kLeft = 872, kTop = 300, kWidth = 240, kHeight = 120;

    explicit BoardMap(ql::Stage& stage) : view_(kWidth, kHeight) {
        const int cells = 12;
        const float side = 40;
        for (int y = 0; y < cells; ++y) {
            for (int x = 0; x < cells; ++x) {
                ql::ShapeItem item;
                item.rect = {x * side + 1, y * side + 1, (x + 1) * side - 1, (y + 1) * side - 1};
                item.rgba = (x + y) % 2 == 0 ? std::array<float, 4>{0.2f, 0.5f, 0.9f, 1.0f}
                                             : std::array<float, 4>{0.9f, 0.6f, 0.2f, 1.0f};
                tiles_.push_back(std::make_unique<ql::Shape>());
                tiles_.back()->setItems({item});
                view_.addContent(tiles_.back().get());
            }
        }
        view_.updateContentSize(cells * side, cells * side);
        // A frame behind the view: a unit square stretched to the view's size and a border around it.
        ql::ShapeItem unit;
        unit.rect = {0, 0, 1, 1};
        unit.rgba = {0.85f, 0.85f, 0.8f, 1.0f};
        frame_.setItems({unit});
        frame_.scaleToSize(kWidth + 6, kHeight + 6);
        frame_.setPosition(kLeft - 3, kTop - 3);
        stage.root().addChild(&frame_);
        view_.getScroller().setZoomLimits(0.5f, 2.0f);
        view_.setPosition(kLeft, kTop);
        stage.root().addChild(&view_);
        // The title is set out in a strip above the frame, then moved where it stands into the header,
        // which clips it to the frame's width (a long title never runs past the map).
        strip_.setPosition(kLeft, kTop - 22);
        stage.root().addChild(&strip_);
        header_.setPosition(kLeft - 3, kTop - 24);
        header_.setClipRect({0, 0, kWidth + 6, 24});
        stage.root().addChild(&header_);
        title_.setBox({0, 0, kWidth, 20});
        strip_.addChild(&title_);
        title_.setOutlineColour({0.1f, 0.1f, 0.2f, 1.0f});
        if (title_.resolveFont(ql::String("shelf"), false, false, 14)) {
            title_.setAutoFit(false);
            designed_ = title_.getOriginalFontSize();
            title_.setTextFitted(ql::String("Board map: pinch, drag and glide home"));
            fitted_ = title_.getFontSize();
        }
        ql::Sprite::placeChildAt(&title_, &header_, -1);
        strip_.removeFromParent();
        // A motto bent over the bottom of the map that types itself out, one character a frame (its
        // caret, which leads the typing, is shown and fades in and out as entries' carets do).
        motto_.setBox({0, 0, kWidth - 4, 24});
        motto_.setPosition(kLeft, kTop + kHeight - 36);
        motto_.setTextColour({1.0f, 0.95f, 0.7f, 1.0f});
        motto_.setOutlineColour({0.2f, 0.1f, 0.0f, 1.0f});
        motto_.setAlignFlags(2);
        motto_.setArc(kMottoArc);
        motto_.setShiftByTwo(true);
        motto_.setTypewriter(true);
        if (motto_.resolveFont(ql::String("shelf"), false, false, 14)) {
            motto_.setText(ql::String(kMotto));
            motto_.setCaret(0, true);
            stage.root().addChild(&motto_);
        }
    }

    // One frame of the motto's typing.
    void step() {
        if (motto_.getParent() != nullptr && typed_ < static_cast<int>(std::strlen(kMotto))) {
            ++typed_;
            motto_.setCaret(typed_, typed_ < static_cast<int>(std::strlen(kMotto)));
        }
    }
    ~BoardMap() { view_.clearContent(); }

    // The map stays above what is laid out later over the right of the stage (the widget shelf's battle
    // mode panel reaches over it): a finger on the map reaches the map, as the player sees it on top.
    void raise(ql::Stage& stage) {
        for (ql::DisplayObject* part : std::initializer_list<ql::DisplayObject*>{&frame_, &view_, &header_}) {
            stage.root().addChild(part);
        }
        if (motto_.getParent() != nullptr) {
            stage.root().addChild(&motto_);
        }
    }

    // The gesture, once the map has been drawn: two fingers spread apart (kPinchFrom to kPinchTo apart),
    // then one drags by (kDragX, kDragY) pixels; the map then glides home over half a second.
    void gesture(ql::Stage& stage) {
        const float cx = kLeft + kWidth / 2;
        const float cy = kTop + kHeight / 2;
        ql::Scroller& s = view_.getScroller();
        startZoom_ = s.getScale();
        stage.touchBegan(event(1, cx - kPinchFrom / 2, cy));
        stage.touchBegan(event(2, cx + kPinchFrom / 2, cy));
        for (int step = 1; step <= kSteps; ++step) {
            stage.touchMoved(event(2, cx - kPinchFrom / 2 + kPinchFrom + (kPinchTo - kPinchFrom) * step / kSteps, cy));
        }
        zoom_ = s.getScale();
        stage.touchEnded(event(2, cx - kPinchFrom / 2 + kPinchTo, cy));
        stage.touchEnded(event(1, cx - kPinchFrom / 2, cy));
        dragFrom_[0] = s.getX();
        dragFrom_[1] = s.getY();
        stage.touchBegan(event(3, cx, cy));
        for (int step = 1; step <= kSteps; ++step) {
            stage.touchMoved(event(3, cx + kDragX * step / kSteps, cy + kDragY * step / kSteps));
        }
        stage.touchEnded(event(3, cx + kDragX, cy + kDragY));
        dragTo_[0] = s.getX();
        dragTo_[1] = s.getY();
        panned_ = std::hypot(dragTo_[0] - dragFrom_[0], dragTo_[1] - dragFrom_[1]);
        s.stop();
        // The glide home is kept as a transition: from where the drag left the map to the top-left
        // corner at zoom 1.
        glide_.current = {s.getX(), s.getY(), s.getScale()};
        ql::startTransition(glide_, kGlideHome, 0.0f, 0.0f, 1.0f, 0.0f, kGlideSeconds);
        s.animateOver(glide_.params[0], glide_.params[1], glide_.params[2], glide_.duration);
    }
    std::string summary() const {
        const ql::Scroller& s = view_.getScroller();
        char line[256];
        std::snprintf(line, sizeof line, ", a board map zoomed by a pinch to %.2fx and dragged %.0f units, %s (zoom %.2f, left %.0f)",
                      zoom_, panned_, s.isAnimating() ? "gliding home" : "home again", s.getScale(), s.getVisibleLeft());
        std::string text = line;
        if (glide_.active) {
            std::snprintf(line, sizeof line, ", a glide home from (%.0f, %.0f) at zoom %.2f over %.1f s",
                          glide_.start[0], glide_.start[1], glide_.start[2], glide_.duration);
            text += line;
        }
        if (fitted_ > 0) {
            std::snprintf(line, sizeof line, " under an outlined title fitted at %d of %d points (in the clipped header at %.0f, %.0f)",
                          fitted_, designed_, title_.getX(), title_.getY());
            text += line;
        }
        if (motto_.getParent() != nullptr) {
            std::snprintf(line, sizeof line, ", over a motto on a %.0f-degree arc typed to %d of %d characters",
                          static_cast<double>(kMottoArc) / 32767.0 * 360.0, typed_, static_cast<int>(std::strlen(kMotto)));
            text += line;
        }
        // What the gesture did to the map: its scale against the fingers' spread, its centre (in content
        // units) against the drag (in pixels, at the pinched scale).
        std::snprintf(line, sizeof line,
                      ", the map's gesture: scale x%.2f for fingers x%.2f apart (%.2f to %.2f); the centre moved "
                      "(%.1f, %.1f) units against a (%.0f, %.0f) pixel drag at %.2fx",
                      startZoom_ > 0.0f ? zoom_ / startZoom_ : 0.0f, kPinchTo / kPinchFrom, startZoom_, zoom_,
                      dragTo_[0] - dragFrom_[0], dragTo_[1] - dragFrom_[1], kDragX, kDragY, zoom_);
        text += line;
        return text;
    }

private:
    static ql::TouchEvent event(int id, float x, float y) {
        ql::TouchEvent e;
        e.touchId = id;
        e.x = x;
        e.y = y;
        return e;
    }

    static constexpr int32_t kGlideHome = 1;
    static constexpr float kGlideSeconds = 0.5f;
    static constexpr int kSteps = 4;
    static constexpr float kPinchFrom = 80.0f, kPinchTo = 120.0f;
    static constexpr float kDragX = -60.0f, kDragY = -45.0f;

    ql::Shape frame_;
    ql::ScrollView view_;
    ql::TransitionRecord glide_;
    std::vector<std::unique_ptr<ql::Shape>> tiles_;
    ql::ClipRectSprite header_;
    ql::Sprite strip_;
    ql::TextField title_;
    static constexpr const char* kMotto = "Every tile a story";
    static constexpr int16_t kMottoArc = 2730; // 30 degrees
    ql::TextField motto_;
    int typed_ = 0;
    float startZoom_ = 0.0f;
    float zoom_ = 0.0f;
    float panned_ = 0.0f;
    float dragFrom_[2] = {0.0f, 0.0f};
    float dragTo_[2] = {0.0f, 0.0f};
    int designed_ = 0;
    int fitted_ = 0;
};

} // namespace

namespace {

// A movie clip as the asset library's clip frame source plays it: its box moved to the origin.
class MovieClipContent : public ql::IClipContent {
public:
    explicit MovieClipContent(std::unique_ptr<ql::MovieClip> clip) : clip_(std::move(clip)) {}
    int32_t frameCount() const override { return clip_->getFrameCount(); }
    float frameTime() const override { return clip_->getFrameTime(); }
    void showFrame(int32_t frame) override { clip_->gotoAndStop(frame); }
    std::array<float, 2> size() override {
        clip_->setMatrix(ql::Matrix2x3());
        box_ = clip_->getBounds();
        return {box_.right - box_.left, box_.bottom - box_.top};
    }
    void draw(ql::BatchRenderer& renderer, float sx, float sy) override {
        ql::Matrix2x3 m;
        m.a = sx;
        m.d = sy;
        m.tx = -box_.left * sx;
        m.ty = -box_.top * sy;
        ql::DrawContext inner;
        inner.renderer = &renderer;
        inner.viewport = {0, 0, static_cast<float>(renderer.width()), static_cast<float>(renderer.height())};
        clip_->draw(inner, m, ql::ColorTransform(), 0, 0.0f);
        while (renderer.maskDepth() > 0) renderer.popMask();
    }

private:
    std::unique_ptr<ql::MovieClip> clip_;
    ql::QuadRect box_{0, 0, 0, 0};
};

} // namespace

// The HUD's layout file: tabs hanging from the top centre and standing on the bottom centre.
std::shared_ptr<ql::ClipFile> hudLayoutFile() {
    ql::ClipFileWriter w;
    w.addShape(1, {{-30, 0, 30, 10, 120, 220, 140, 255}});
    w.addShape(2, {{-30, -10, 30, 0, 120, 220, 140, 255}});
    w.addTimeline(10, {{1, "tab"}});
    w.addTimeline(11, {{2, "tab"}});
    w.addExport("hud_a2", 10);
    w.addExport("hud_a3", 11);
    const std::vector<uint8_t> bytes = w.write();
    return std::shared_ptr<ql::ClipFile>(ql::ClipFile::fromBytes(bytes.data(), bytes.size(), ql::String("builtin/hud.qc")));
}

// The board's note: a caption and a badge (title and text over a face), and a swatch frame holding a dial
// of two frames; a second, taller dial replaces the first.
std::shared_ptr<ql::ClipFile> boardNoteFile() {
    ql::ClipFileWriter w;
    w.addShape(1, {{0, 0, 90, 30, 60, 70, 160, 255}});
    w.addShape(2, {{0, 0, 30, 30, 230, 190, 60, 255}});
    w.addShape(3, {{0, 0, 30, 40, 200, 90, 200, 255}});
    w.addTextField(4, ql::String("?"), {0, 0, 90, 16});
    w.addTimeline(10, {{1, "face"}, {4, "title"}, {4, "text"}});
    w.addTimeline(11, {{4, "caption"}, {10, "badge"}});
    w.addTimeline(12, {{2, "face"}}, 2);
    w.addTimeline(13, {{3, "face"}}, 2);
    w.addTimeline(14, {{12, "dial"}});
    w.addExport("board_note", 11);
    w.addExport("swatch_tall", 13);
    w.addExport("swatch_frame", 14);
    const std::vector<uint8_t> bytes = w.write();
    return std::shared_ptr<ql::ClipFile>(
        ql::ClipFile::fromBytes(bytes.data(), bytes.size(), ql::String("builtin/board_note.qc")));
}

int runStageScreen(const std::string& contentDir, int frames, double dt, bool openGl, const std::string& findText) {
    const int errorsBefore = ql::getErrorCount();
    ql::SurfaceConfig surface;
    surface.allowedGraphicsApi = openGl ? (ql::GraphicsApi::kGles3 | ql::GraphicsApi::kGles2) : ql::GraphicsApi::kNull;
    std::shared_ptr<ql::ql3dContext> device = ql::selectRenderDevice(surface);
    if (!device) {
        std::fprintf(stderr, "client: no render device for the stage screen\n");
        return 1;
    }
    ql::setCurrentDevice(device);
    int cachedRenders = 0;
    int backdrops = 0;
    uint32_t lastDraws = 0;
    long long softPixels = -1; // colours counted in the read-back frame
    int cardFrames = -1;        // -1: no clip to pre-render
    int cardSwapFrame = -1;     // the frame a second clip given to the card stopped at (-1: none given)
    int cardSwapShown = -1;     // the frame the card showed before
    int cardSwapStripLeft = -1; // pre-rendered frames left after it
    uint32_t particleQuads = 0;     // quads of the torch smoke in the last frame
    size_t effectSpriteTriangles = 0; // triangles the effect sprite's layers drew in the last frame
    size_t effectSpriteLayers = 0;
    size_t effectSpriteEffects = 0;
    long long particlePixels = -1;  // pixels it lit left of the board in the read-back frame
    int atlasIcons = 0;             // objects shown from the object atlas
    int markerTriangles = -1;       // triangles of the 3-D marker in the last frame
    int modelTriangles = -1;        // triangles of the sample model in the last frame
    int modelParts = 0;             // parts of the sample model
    int plinthDraws = -1;           // index-range draws of the marker's plinth in the last frame
    int plinthPipelines = 0, plinthMerged = 0;
    long long plinthHits = 0;
    int plinthEffectVariants = 0, plinthEffectReplays = 0; // the recorded effect plinth
    int plinthMatrixReadBacks = 0; // frames whose written plinth matrix its parameters gave back unchanged
    int plinthEffectRecorded = 0;                            // its parts recorded from its model
    std::string modelMaterialName; // the sample model's material bound through its parameters
    int stageRuntimeMaterials = 0; // the run-time character's primitives with a described material
    std::string stageRuntimeMaterialKey; // the shader key of the last of them
    int modelTextureMask = -1, modelTexturesLoaded = 0;
    float stageModelClockSeconds = -1.0f; // the game clock its material read at its last frame
    int stageGpuPrimitives = 0; // the run-time model's primitives uploaded as device meshes
    int stageModelLinks = 0;    // links between the stage's run-time models
    float stageModelHeight = 0; // the run-time model's height from its merged mesh bounds
    float plinthModelWidth = 0.0f;                          // both plinths' bounds as one model
    int stageClipNodes = 0;         // nodes of the sample model that its clip player moves
    int shadowRegions = -1;         // region passes drawn into the sample model's shadow map
    int shadowCasterDraws = 0;      // draws of the model into those regions
    uint32_t shadowWidth = 0, shadowHeight = 0;
    size_t stageSkinnedParts = 0, stageSkinnedVertices = 0; // the mixer-posed character's last skinning
    size_t stageSkinnedGpuBytes = 0;                         // ... written into the frame's GPU vertex buffer
    int stageCrossFades = 0;        // cross-fades between the character's two animations
    size_t stagePaletteSlots = 0;   // joint palette slots the character wrote in the last frame
    size_t stageSkinBindings = 0, stageBoundBones = 0, stageUnboundBones = 0; // its parts' skin bindings
    uint32_t stageBindingPoses = 0; // poses the first binding took
    size_t stageSceneVisible = 0, stageSceneCulled = 0; // the character's scene node seen, then culled
    int stageTouchDrawables = -1, stageCornerDrawables = -1; // touches through the scene's sprite
    size_t stageSceneItems = 0;  // items the scene's collection queued into its draw lists in the last frame
    uint32_t stageSceneDraws = 0; // draws of those lists, all frames
    std::string stageSceneWalkSummary; // the last frame's walk of those lists: runs, draws saved, mesh changes
    size_t stageBuiltEntries = 0;  // entries of the sample model's built draw list
    uint32_t stageBuiltIndices = 0; // indices of their meshes
    int stageSceneMarked = 0;     // frames whose marked collection found the character drawn
    size_t stageShadowParts = 0;  // parts the still-caster collection took in the last frame
    float stageTurnDegrees = -1.0f; // how far the character's part is turned toward the camera (-1: no turn)
    int stageModelSpriteDraws = 0;     // draws of the model sprite holding that view
    float stageModelSpriteRate = 0.0f; // the play rate it drove the view at
    int stageModelSpriteLive = 0;      // live model sprites at the end of the run
    int stageModelViewFrames = -1;     // frames the sample model's display-list view drew (-1: none made)
    int stageGpuSkinnedFrames = -1;    // frames the GPU-skinned character drew (-1: no such draw set up)
    int stageAlternateDraws = 0;       // ... of them through its material's alternate pipeline state
    size_t stageGpuSkinnedJoints = 0;  // joints of its bone palette in the last frame
    std::string stageGpuSkinnedProgram; // the vertex stage of the pipeline state it drew through last
    size_t stageModelViewParts = 0;    // parts it queued in its last frame
    bool stageModelViewPicked = false; // its centre pixel touches the model
    float stageOverlayX = -1.0f, stageOverlayY = -1.0f; // where the scene placed the character's overlay
    float stageGroundWidth = 0.0f;                      // the ground the scene's camera spans
    std::array<float, 2> stageCentreGround{0.0f, 0.0f}; // the ground under the screen's centre, through the scene
    std::array<float, 2> stageOriginPixel{0.0f, 0.0f};  // where the scene shows the world's origin
    bool stageConversions = false;
    size_t stageShadowFitCasters = 0;                   // casters the scene's light camera was fitted round
    // The light camera of the last fit lights the next frame's front pass; the lights its draw parameters
    // carried in the last frame, and whether their first was that camera.
    ql::Matrix4 stageFittedLight;
    bool stageLightFitted = false;
    int32_t stagePassLights = -1;
    bool stagePassLitByFit = false;
    float stageModelsWidth = 0.0f;                      // the width of the box of the scene's models
    float stageModelNodeWidth = -1.0f; // the tree box width of the node holding the played run-time model
    bool stageModelNodeShown = false;   // whether that model's visibility component says it is shown
    size_t stageSpriteShadowParts = 0;  // parts the light fit queued into the scene sprite's own shadow list
    bool stageTreeMatches = false;                      // the character's tree has that box too
    int markerClipRenders = -1;     // drawings of the marker's clip texture
    int clipFrameRenders = -1;      // frames of the clip frame source drawn into its texture
    int clipComponentRenders = -1;  // drawings of the clip texture component
    float ribbonScale = 0.0f;       // x scale of the ribbon stretched across the stage
    std::array<float, 2> centrePixel{-1.0f, -1.0f}; // the stage's centre scaled into pixels
    int captionGlyphs = -1;         // glyphs of the bitmap-font caption in the last frame
    // The model viewport at the stage's right edge: its frames, the passes of its last frame, its shadow
    // passes and the pixel columns the edge left it.
    int viewportFrames = -1;
    int viewportEffectFrames = 0;
    size_t viewportEffectDraws = 0;
    size_t viewportEffectChunks = 0;
    size_t viewportPasses = 0;
    size_t viewportLayerPasses = 0; // layer 0's pass table, from its set-up commands
    int viewportSortedLists = 0;
    int viewportShadowPasses = 0;
    size_t viewportShadowCasters = 0;
    int viewportColumns = 0;
    int viewportOffscreenSide = -1;
    int viewportPictureFrames = 0;
    long long viewportModelDraws = 0;
    std::string viewportCasterA = "none";
    std::string viewportCasterB = "none";
    // The model card beside the viewport, the shimmering caption and the thrown coin.
    int cardPixels = -1;
    StageLayers3DSummary layers3d;
    int cardAtlasWidth = 0;
    int cardAtlasHeight = 0;
    std::string cardMaterial;
    int shimmerGlyphs = 0;
    int shimmerSparklesThrown = 0;
    int stageEffectFrames = 0;
    int stageEffectsRemoved = 0;
    int sceneSpriteFrames = -1;
    size_t sceneSpriteChunks = 0;
    size_t sceneSpriteDraws = 0;
    size_t sceneSpriteBatches = 0;
    size_t sceneSpriteVertices = 0;
    int sceneSpriteOffscreen = 0;
    int sceneSpriteTargetSide = 0;
    // The world view left of the model viewport: its frames, the lists of its last frame, its shadow passes.
    int worldFrames = -1;
    std::string twoTargetLine; // the two-target sprite's clause
    size_t worldPasses = 0, worldItems = 0, worldShadowItems = 0;
    int worldShadowPasses = 0, worldLateTasks = 0;
    int worldCardFrames = 0;        // frames the fading model was shown through its card
    size_t worldCardAtlasFrames = 0; // frames its card's picture was drawn into the world's card atlas
    uint64_t worldCardQuadWrites = 0; // the card material's vertex blocks written so far
    int worldCardQuadFrames = 0;     // frames its card's quad was drawn with the card material's uniforms
    bool worldFadingShown = false;  // the fading model shown as itself once opaque again
    long long previewPixels = -1;   // lit pixels of the preview the last frame was copied into
    bool exportDrawn = false;   // the loading screen's export shown through its export texture
    const uint64_t capturesBefore = ql::BlurBackdrop::totalCaptures();
    int sidePlaced = 0; // images of the side column its layout document placed
    std::string shelfLine; // what the widget shelf below the board showed
    SideContent sideContent;
    // The shelf's texts: a glyph cache and a font manager with one font, unless the program made them.
    const bool ownGlyphs = ql::GlyphCache::get() == nullptr && ql::GlyphCache::create(512, 512) != nullptr;
    const bool ownFonts = ql::FontManager::get() == nullptr;
    if (ownFonts) {
        if (ql::Font* font = shelfFont()) {
            ql::FontManager::create()->registerFont(font, ql::String("shelf"));
        }
    }
    struct QuestionSummary {
        ql::QuestionPopup* popup = nullptr;
        bool shown = false;
        bool closed = false;
        bool sold = false;
        int info = 0;
        float noticeFade = -1.0f;
        int stacked = 0;
        int codesSent = 0;
        bool anchored = false;
        int amount = 0;
        ql::String amountLine;
        ql::String code;
        ql::String codeShown;
        float textPopupWidth = -1.0f; // the info text popup beside the notes
        bool textPopupToggled = false;
    } question;
    struct NotesSummary {
        ql::NotesPopup* popup = nullptr;
        bool shown = false;
        float scrolled = 0.0f;
        ql::String info;
        bool closed = false;
        int events = 0;
        int eventsSent = 0;
    } notes;
    struct OptionsSummary {
        ql::OptionsPanel* popup = nullptr;
        uint32_t word = 1u; // the first option switched off
        bool shown = false;
        bool on[ql::OptionsPanel::kOptionCount] = {false, false, false};
        int requests = 0;
    } options;
    ql::String sharedCode; // the friend code as the code popup shows it
    std::unique_ptr<ql::ChatBubble> chat; // a chat message over the board
    float chatWidth = 0.0f;
    // The chatting clan mate's row of the member list (offline: a group of one, seen two hours ago).
    ql::GroupState group;
    std::unique_ptr<ql::GroupMemberRow> memberRow;
    // The member's info toggle, opened over the row: its state clip shows what the member is doing.
    std::unique_ptr<ql::ScaleToggle> memberToggle;
    bool chatWrapped = false;
    // The settings form beside the board: typed into, then submitted once.
    std::unique_ptr<ql::SettingsForm> settingsForm;
    bool formBlockedEmpty = false, formReadyTyped = false;
    int formSentType = 0, formSends = 0;
    // The three-tab panel (kind 99) opened by its kind over the shelf; its third tab pressed.
    int tabPanelTab = -1, tabPanelChanges = 0;

    struct ShelfSummary {
        bool shown = false;
        int offer = -1;
        ql::String price;
        long long coins = 0;
        int owned = 0;
        int flying = 0;
        ql::String search;
        int selected = 0;
        int links = 0;
        int toggle = -1;
        int receipts = 0;
        bool bubble = false;
    } shelf;
    struct CaptureSummary {
        ql::CapturePopup* popup = nullptr;
        int shared = 0;
        int width = 0;
        int height = 0;
        long long lit = 0;
        bool closed = false;
    } capture;
    std::string boardMapLine; // what the board map went through
    struct ActionCardSummary {
        bool built = false;
        int presses = 0;          // inner presses the card handed on
        int strip = 0;            // the strip and part of the last one
        bool replacement = false;
        int kind = -1;            // the kind of the card that handed the last press on
        long long face = -1;      // read-back pixels of the card face, strip 1's ribbon and the markers
        long long ribbon = -1;
        long long markers = -1;
        ql::String stripText;
        ql::String label;         // the info label below the card
        long long labelPixels = -1;
        long long framePixels = -1; // the corner frame around the card
        int hudParts = 0;           // screen-anchored parts of the HUD
        int gridCategory = 0;       // the collection grid's category after the tap on its third tab
        int gridCards = 0;
        int hudTabsLit = -1;        // of them, those seen at their anchors in the read-back
    } actionCard;
    struct WidgetBoardSummary {
        float clipWidth = -1.0f;   // the loading screen's width, measured once
        float fadeAlpha = -1.0f;   // the fade-in clip's alpha after the last frame
        long long fadePixels = -1; // lit pixels where it shows, in the read-back frame
        ql::String first, second;  // the two texts under it
        int links = -1;            // links the link button opened
        int effectsPlaced = -1;    // effect placeholders of the fade-in clip replaced by effects
        int rows = 0;              // rows of the board's list
        bool rowFound = false;     // the list scrolled to the row asked for
        float rowScrolled = -1.0f; // how far it scrolled
        bool noteBuilt = false;    // the note under the list
        ql::String badgeTitle;     // the title its badge widget shows
        size_t badgeTexts = 0;     // the text fields among its badge's children
        float captionWidth = -1.0f; // its caption's measured width and lines
        int captionLines = 0;
        int swatchFrame = -1;      // the frame the replaced swatch dial shows (the chosen entry)
    } widgetBoard;
    {
        ql::Stage stage;
        ql::Stage* previousStage = ql::mainStage();
        ql::setMainStage(&stage);
        stage.setViewport(static_cast<float>(kWidth), static_cast<float>(kHeight));
        // The board: tiles in a checker of two colours, drawn once into the cached sprite's texture.
        const float side = 576.0f / kTiles;
        ql::CachedSprite board(512, 512, {0, 0, 576, 576});
        std::vector<std::unique_ptr<ql::Shape>> tiles;
        for (int y = 0; y < kTiles; ++y) {
            for (int x = 0; x < kTiles; ++x) {
                ql::ShapeItem item;
                item.rect = {x * side + 1, y * side + 1, (x + 1) * side - 1, (y + 1) * side - 1};
                item.rgba = (x + y) % 2 == 0 ? std::array<float, 4>{0.2f, 0.5f, 0.9f, 1.0f}
                                             : std::array<float, 4>{0.9f, 0.6f, 0.2f, 1.0f};
                tiles.push_back(std::make_unique<ql::Shape>());
                tiles.back()->setItems({item});
                board.addChild(tiles.back().get());
            }
        }
        ql::Matrix2x3 place;
        place.tx = 224;
        board.setMatrix(place);
        stage.root().addChild(&board);
        // A model viewport hanging 40 pixels over the stage's right edge: its camera shows the part the edge
        // leaves, its shadow map (kept: mode 1) drawn on the first frame only.
        auto stageViewport = std::make_shared<ql::ModelViewport>();
        stageViewport->shadowMode = 1;
        // The stand is a white box, drawn with positions only.
        ql::FixedPipelineMaterial standMaterial(ql::RenderToolkit(device).positionMatrixPipelineDescription(), 4);
        std::shared_ptr<ql::Mesh> standMesh;
        if (device != nullptr) {
            struct StandVertex {
                float x, y, z;
                uint16_t u, v;
                uint8_t colour[4], colour2[4];
            };
            std::vector<StandVertex> vertices;
            const float corners[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
            for (int axis = 0; axis < 3; ++axis) {
                for (float side : {-1.0f, 1.0f}) {
                    for (const auto& c : corners) {
                        float q[3];
                        q[axis] = side;
                        q[(axis + 1) % 3] = c[0];
                        q[(axis + 2) % 3] = c[1];
                        vertices.push_back({q[0], q[1], q[2] + 1.0f, 0, 0, {255, 255, 255, 255}, {0, 0, 0, 0}});
                    }
                }
            }
            standMesh = ql::Mesh::create(device, vertices.data(), vertices.size() * sizeof(StandVertex),
                                         ql::batchVertexLayout(), {{0, static_cast<uint32_t>(vertices.size())}});
        }
        stageViewport->camera->setTargetAndDistance(0, 0, 1, 9);
        stageViewport->camera->update();
        stageViewport->projection = stageViewport->camera->projection;
        {
            auto stand = std::make_unique<ql::ModelView>();
            if (standMesh != nullptr) {
                stand->drawList.addMesh(standMesh, nullptr, nullptr);
                stand->drawList.parts[0].materials = {&standMaterial};
                stand->node.view = stand.get();
            }
            stand->node.localBounds = ql::Box3::fromCorners({-1.0f, -1.0f, 0.0f}, {1.0f, 1.0f, 2.0f});
            stand->node.updateTransform(true);
            stageViewport->views.push_back(std::move(stand));
        }
        auto stageViewportContent = std::make_shared<ql::ModelViewportContent>(stageViewport, 160.0f, 120.0f);
        // Shown as a picture: its passes go into its offscreen pass, laid over the board by their alpha.
        stageViewportContent->showAsPicture = true;
        if (const ql::GameInstance* game = ql::GameInstance::current()) {
            stageViewportContent->offscreenPassSize = game->offscreenPassSize();
        }
        ql::Scene3DView stageViewportView(stageViewportContent);
        stageViewportView.setClipRect({0, 0, 160, 120});
        ql::Matrix2x3 viewportPlace;
        viewportPlace.tx = static_cast<float>(kWidth) - 120.0f;
        viewportPlace.ty = static_cast<float>(kHeight) - 130.0f;
        stageViewportView.setMatrix(viewportPlace);
        stage.root().addChild(&stageViewportView);
        // A model drawn as one flat picture: a card of the viewport's card batch stands in for it, its cell
        // packed into the card atlas each frame.
        ql::ViewportModelCards stageCards;
        ql::ModelView stageCardModel;
        stageCardModel.node.view = &stageCardModel;
        ql::ViewportModelCardEntry& stageCardEntry = ql::addViewportModel(
            stageCards, stageCardModel, ql::String("stand"), ql::String(), nullptr, false, true);
        stageCardEntry.card->setPixelSize(ql::ModelViewport::cardPixelSize(48.0f, 1.0f, 0, 1.0f));
        // The viewport takes the carded model's depth in its depth-only pass and sizes its card each frame.
        stageViewport->cardSize = 48.0f;
        stageViewportContent->cards = &stageCards;
        // A shimmering gold caption under the viewport: a gradient runs through its glyphs and it throws
        // sparkles over them.
        std::unique_ptr<ql::ShimmerTextField> shimmer;
        std::vector<ql::MovieClip*> shimmerSparkles;
        {
            ql::TextField shimmerSource;
            ql::FontManager* shimmerFonts = ql::FontManager::get();
            shimmerSource.setFont(shimmerFonts != nullptr && shimmerFonts->getFontCount() > 0 ? shimmerFonts->getFont(0)
                                                                                               : nullptr);
            shimmerSource.setBox({0, 0, 160, 20});
            shimmerSource.setTextColour({1.0f, 0xD6 / 255.0f, 0x3F / 255.0f, 1.0f}); // the gold marker colour
            // Fourteen glyphs: one is chosen for a sparkle every 2 / 14 s, within the first 12 frames.
            shimmerSource.setText(ql::String("GOLD RUSH HOUR"));
            shimmer = std::make_unique<ql::ShimmerTextField>(shimmerSource, nullptr);
            shimmer->setFont(shimmerSource.getFont());
            for (uint32_t stop : {0xFFFFD63Fu, 0xFFFFFFFFu, 0xFFFF8C00u}) {
                shimmer->addGradientColor(stop);
            }
            shimmer->gradientEnabled = true;
            shimmer->sparklesEnabled = true;
            for (int i = 0; i < 3; ++i) {
                auto sparkle = ql::MovieClip::createEmpty();
                shimmerSparkles.push_back(sparkle.get());
                shimmer->addSparkle(std::move(sparkle));
            }
            ql::Matrix2x3 shimmerPlace;
            shimmerPlace.tx = static_cast<float>(kWidth) - 120.0f;
            shimmerPlace.ty = static_cast<float>(kHeight) - 152.0f;
            shimmer->setMatrix(shimmerPlace);
            stage.root().addChild(shimmer.get());
            for (ql::MovieClip* sparkle : shimmerSparkles) {
                stage.root().addChild(sparkle);
            }
        }
        // A coin thrown up from the viewport's corner as a timed screen effect: it waits, rises along an arc,
        // fades and is deleted by the list the frame loop advances.
        struct StageCoinArc : ql::IScreenEffectPath {
            float t = 0.0f;
            ql::Vector3 advance(float dt) override {
                t += dt;
                return {t * 0.2f, ql::arcHeight(-1.5f, 0.15f, t, 0.0f, 30.0f), 0.0f};
            }
        };
        const ql::Matrix4 stageCoinCamera = ql::Matrix4::fromTranslation(static_cast<float>(kWidth) - 60.0f,
                                                                         static_cast<float>(kHeight) - 20.0f, 0.0f);
        // A 3-D scene sprite at the viewport's left: its mesh layer's strips, refilled every frame, drawn
        // straight into the frame's encoder with the batch renderer's program for their state.
        auto sceneSprite = std::make_shared<ql::SceneSpriteContent>(device);
        ql::MeshLayer& sceneSpriteMesh = sceneSprite->addMeshLayer();
        // The sprite shows its scene as a picture: the layers go into its offscreen target of the game
        // instance's pass size, which the sprite's quad shows over the view.
        ql::Scene sceneSpriteScene;
        ql::SceneSprite sceneSpriteHolder(sceneSpriteScene, 0, device);
        const ql::GameInstance* sceneSpriteGame = ql::GameInstance::current();
        const int sceneSpritePassSize =
            sceneSpriteGame != nullptr ? sceneSpriteGame->offscreenPassSize() : ql::GameInstance::kDefaultOffscreenPassSize;
        sceneSpriteHolder.offscreenPass = std::make_unique<ql::SceneOffscreenPass>(device, sceneSpritePassSize);
        sceneSprite->sprite = &sceneSpriteHolder;
        // Shown as a picture: the sprite renders into its own target of the pass size.
        sceneSprite->setOffscreenMode(true, sceneSpritePassSize, sceneSpritePassSize, nullptr, nullptr, 0, 0, 0, 0);
        ql::Scene3DView sceneSpriteView(sceneSprite);
        sceneSpriteView.setClipRect({0, 0, 32, 32});
        ql::Matrix2x3 sceneSpritePlace;
        sceneSpritePlace.tx = static_cast<float>(kWidth) - 160.0f;
        sceneSpritePlace.ty = static_cast<float>(kHeight) - 130.0f;
        sceneSpriteView.setMatrix(sceneSpritePlace);
        stage.root().addChild(&sceneSpriteView);
        std::vector<std::unique_ptr<ql::TimedScreenEffect>> stageEffects;
        {
            auto coin = std::make_unique<ql::Shape>();
            ql::ShapeItem coinItem;
            coinItem.rect = {-4, -4, 4, 4};
            coinItem.rgba = {1.0f, 0.84f, 0.25f, 1.0f};
            coin->setItems({coinItem});
            auto effect = std::make_unique<ql::TimedScreenEffect>(std::move(coin));
            effect->delay = 0.02f;
            effect->firstDuration = 0.06f;
            effect->secondDuration = 0.06f;
            effect->middleOffset = {0.0f, -12.0f};
            effect->endOffset = {0.0f, -24.0f};
            effect->path = std::make_unique<StageCoinArc>();
            effect->hostViewProjection = &stageCoinCamera;
            stage.root().addChild(effect.get());
            stageEffects.push_back(std::move(effect));
        }
        // A world view beside it, through the battle's scene view: the marker hangs in its middle layer
        // (once the device's marker mesh exists), lit by the world's light and drawn into its shadow map.
        ql::BattleSceneView stageWorldView(static_cast<float>(kWidth), static_cast<float>(kHeight));
        stageWorldView.setClipRect({0, 0, 120, 120});
        stageWorldView.setCameraMatrices(ql::Matrix4{}, ql::Matrix4::perspective(50.0f, 1.0f, 1.0f, 50.0f));
        ql::Matrix2x3 worldPlace;
        worldPlace.tx = static_cast<float>(kWidth) - 250.0f;
        worldPlace.ty = static_cast<float>(kHeight) - 130.0f;
        stageWorldView.setMatrix(worldPlace);
        stage.root().addChild(&stageWorldView);
        // A turning cube through a two-target sprite left of the world view (its second target a silhouette).
        ql::StageTwoTargetView stageTwoTarget(device, stage.root(), static_cast<float>(kWidth) - 330.0f,
                                              static_cast<float>(kHeight) - 130.0f);
        // The side column's places, from its layout document.
        ql::Matrix2x3 cardPlace;
        ql::Matrix2x3 exportPlace;
        // The loading screen of the main clip file as a small image pre-rendered into a strip of its frames.
        std::shared_ptr<ql::ClipFile> clipFile;
        std::unique_ptr<ql::OffscreenImage> card;
        std::unique_ptr<ql::MovieClip> loadingCard = loadingClip(contentDir, clipFile);
        sidePlaced = placeSideColumn(contentDir, clipFile, cardPlace, exportPlace, sideContent);
        if (auto clip = std::move(loadingCard)) {
            card = std::make_unique<ql::OffscreenImage>(std::move(clip), 192, 108);
            card->setMatrix(cardPlace);
            stage.root().addChild(card.get());
        }
        // Torch smoke of the effect library rising at the bottom left, beside the board.
        const InstalledParticleImages particleImages(contentDir); // the ids the effects list their textures by
        ql::EffectLibrary effects(false, contentDir + "/effects/library", "stage.effects");
        effects.load();
        std::unique_ptr<ql::ParticleDisplayObject> smoke;
        if (const ql::EffectDefinition* torch = effects.find("torch_smoke")) {
            auto textures = std::make_shared<ql::ParticleTextures>(device, 32, contentDir + "/textures/particles");
            smoke = std::make_unique<ql::ParticleDisplayObject>(torch->createInstance(), textures, 24.0f, 9.0f);
            ql::Matrix2x3 foot;
            foot.tx = 112;
            foot.ty = kHeight - 48;
            smoke->setMatrix(foot);
            stage.root().addChild(smoke.get());
        }
        // The same smoke rising from the viewport's stand: an effect of the viewport, laid into its effect
        // list 4 each frame and drawn through its layer 1 over the stand's depth. Played again when it ends.
        std::shared_ptr<ql::ParticleTextures> viewportSmokeTextures;
        const ql::EffectDefinition* viewportSmoke = effects.find("torch_smoke");
        const auto playViewportSmoke = [&] {
            if (viewportSmoke == nullptr) return;
            if (!viewportSmokeTextures) {
                viewportSmokeTextures = std::make_shared<ql::ParticleTextures>(device, 32, contentDir + "/textures/particles");
            }
            ql::LayerParticleStyle style;
            style.textureOf = [textures = viewportSmokeTextures](const std::string& image) { return textures->find(image); };
            stageViewportContent->effects().effects.push_back(std::make_unique<ql::ParticleSceneEffect>(
                viewportSmoke->createInstance(), ql::ModelViewportContent::kEffectLayerList, std::move(style)));
        };
        playViewportSmoke();
        // The same smoke played by an effect sprite in the bottom right corner under a marker square: the
        // particles laid into the sprite's first layer as quads, the square into the second as a flat
        // sprite, both drawn through the stage's renderer.
        std::unique_ptr<ql::EffectSprite> effectSprite;
        if (const ql::EffectDefinition* torch = effects.find("torch_smoke")) {
            auto textures = std::make_shared<ql::ParticleTextures>(device, 32, contentDir + "/textures/particles");
            ql::LayerParticleStyle style;
            style.textureOf = [textures](const std::string& image) { return textures->find(image); };
            auto effect = std::make_unique<ql::ParticleSceneEffect>(torch->createInstance(), 0, std::move(style));
            effect->setPosition(1090.0f * ql::effectUnitScale, 600.0f * ql::effectUnitScale, 0.0f);
            effectSprite = std::make_unique<ql::EffectSprite>();
            effectSprite->addEffect(std::move(effect));
            // An amber marker square over the smoke, laid into the next layer as a flat sprite.
            auto square = std::make_unique<ql::Shape>();
            ql::ShapeItem box;
            box.rect = {-6, -6, 6, 6};
            box.rgba = {1.0f, 0.7f, 0.2f, 1.0f};
            square->setItems({box});
            auto marker = std::make_unique<ql::DisplayObjectSceneEffect>(std::move(square), 1, 0);
            marker->setPosition(1090.0f * ql::effectUnitScale, 560.0f * ql::effectUnitScale, 0.0f);
            effectSprite->addEffect(std::move(marker));
            stage.root().addChild(effectSprite.get());
        }
        // A caption in the bitmap font at the top left.
        std::unique_ptr<BitmapCaption> caption;
        if (auto font = ql::readBitmapFont(contentDir + "/fonts/debug.fnt")) {
            caption = std::make_unique<BitmapCaption>(std::move(font), "STAGE");
            ql::Matrix2x3 corner;
            corner.tx = 8;
            corner.ty = 8;
            corner.a = corner.d = 2;
            caption->setMatrix(corner);
            stage.root().addChild(caption.get());
        }
        // The same export as a clip-export texture, drawn once and shown as a textured quad below the card.
        std::unique_ptr<ql::ClipExportTexture> exportTexture;
        std::unique_ptr<ql::RenderTargetView> exportView;
        if (clipFile) {
            exportTexture = std::make_unique<ql::ClipExportTexture>(clipFile->instantiateExport("loading_screen"), 96, 54);
        }
        BoardMap boardMap(stage);
        // A board of small widgets at the bottom right: the loading screen fading in at 96 units wide (its
        // width measured once through a clip render source), the board's size as two texts, and a help
        // link (offline, the link goes nowhere: no opener is installed).
        constexpr float kWidgetX = 880.0f, kWidgetY = 380.0f, kWidgetWidth = 96.0f;
        std::unique_ptr<ql::FadeInClipSprite> fadeIn;
        ql::TwoTextSprite boardTexts;
        ql::LinkButton helpLink;
        if (clipFile) {
            ql::ClipRenderSource measured(clipFile, clipFile->instantiateExport("loading_screen"));
            widgetBoard.clipWidth = measured.getWidth();
            fadeIn = std::make_unique<ql::FadeInClipSprite>(clipFile, ql::String("loading_screen"), 0.2f);
            // Effect placeholders ("fx_<name>") in the clip become effects of the library.
            auto placeholderTextures =
                std::make_shared<ql::ParticleTextures>(device, 32, contentDir + "/textures/particles");
            ql::setPlaceholderEffectFactory([&effects, placeholderTextures](const ql::String& name, bool)
                                                -> std::unique_ptr<ql::DisplayObject> {
                const ql::EffectDefinition* effect = effects.find(std::string(name.c_str()));
                if (effect == nullptr) {
                    return nullptr;
                }
                return std::make_unique<ql::ParticleDisplayObject>(effect->createInstance(), placeholderTextures, 24.0f,
                                                                   9.0f);
            });
            widgetBoard.effectsPlaced = fadeIn->getClip() != nullptr
                                            ? ql::replacePlaceholdersWithEffects(*fadeIn->getClip(), true)
                                            : 0;
            ql::setPlaceholderEffectFactory(nullptr);
            ql::Matrix2x3 place;
            place.a = place.d = widgetBoard.clipWidth > 0.0f ? kWidgetWidth / widgetBoard.clipWidth : 1.0f;
            place.tx = kWidgetX;
            place.ty = kWidgetY;
            fadeIn->setMatrix(place);
        }
        boardTexts.setTexts(ql::String("Tiles"), ql::String() + (kTiles * kTiles), 16.0f);
        boardTexts.setPosition(kWidgetX, kWidgetY + 64.0f);
        {
            auto face = std::make_unique<ql::Shape>();
            ql::ShapeItem back;
            back.rect = {0, 0, kWidgetWidth, 24};
            back.rgba = {0.3f, 0.7f, 0.4f, 1.0f};
            face->setItems({back});
            helpLink.setup(std::move(face));
            helpLink.setLink(ql::String("Help"), ql::String("https://help.example.org/board"));
            helpLink.setPosition(kWidgetX, kWidgetY + 104.0f);
        }
        // The board's rows as a list under the link (two rows show), scrolled to row 12 once drawn.
        ql::ScrollView rowView(kWidgetWidth * 2.0f, 36.0f);
        rowView.setScrollX(false);
        rowView.setPosition(kWidgetX, kWidgetY + 136.0f);
        ql::ScrollList rowList(rowView, kWidgetWidth * 2.0f);
        for (int row = 1; row <= kTiles; ++row) {
            auto line = std::make_unique<ql::TwoTextSprite>();
            const ql::String name = ql::String("Row ") + row;
            line->setTexts(name, ql::String() + (kTiles / 2) + " blue", 12.0f);
            rowList.appendCentredRow(std::move(line), name);
        }
        widgetBoard.rows = rowList.rowCount();
        const std::vector<ql::DisplayObject*> widgetParts{fadeIn.get(), &boardTexts, &helpLink, &rowView};
        ql::addItemsToContainer(stage.root(), widgetParts);
        // The note under the list: its caption and the badge's texts from their keys (the badge becomes a
        // widget in its place), and the swatch frame on entry 1, its dial then replaced by a taller one.
        std::shared_ptr<ql::ClipFile> noteFile = boardNoteFile();
        std::unique_ptr<ql::MovieClip> notePart = noteFile ? noteFile->instantiateExport("board_note") : nullptr;
        std::unique_ptr<ql::HeldClipSelector> swatch;
        if (notePart) {
            ql::FontManager* noteFonts = ql::FontManager::get();
            ql::Font* noteFont = noteFonts != nullptr && noteFonts->getFontCount() > 0 ? noteFonts->getFont(0) : nullptr;
            if (ql::ClipWidget* badge = ql::setupTextAndWidget(*notePart, "badge", "caption", ql::String("TID_BOARD_NOTE"),
                                                               ql::String("TID_BOARD_BADGE"), ql::String("TID_BOARD_BADGE_TEXT"))) {
                widgetBoard.noteBuilt = true;
                if (ql::TextField* title = badge->getClip()->findTextField(ql::clip_widget_texts::kTitleField)) {
                    widgetBoard.badgeTitle = title->getText();
                }
                widgetBoard.badgeTexts = ql::findClipChildren(*badge, ql::String("*"), &ql::DisplayObject::isTextField).size();
                badge->setPosition(100.0f, 0.0f);
            }
            if (ql::TextField* caption = notePart->findTextField("caption")) {
                caption->setFont(noteFont);
                ql::TextModelMetrics captionMetrics;
                captionMetrics.follow(*caption);
                widgetBoard.captionWidth = captionMetrics.width;
                widgetBoard.captionLines = captionMetrics.lines;
            }
            notePart->setPosition(kWidgetX, kWidgetY + 180.0f);
            stage.root().addChild(notePart.get());
            swatch = std::make_unique<ql::HeldClipSelector>(noteFile->instantiateExport("swatch_frame"));
            swatch->addEntry(ql::String("gold"));
            swatch->addEntry(ql::String("violet"));
            swatch->select(1);
            ql::replaceHeldClip(*swatch, noteFile->instantiateExport("swatch_tall"));
            widgetBoard.swatchFrame = swatch->heldClip() != nullptr ? swatch->heldClip()->getCurrentFrame() : -1;
            swatch->setPosition(kWidgetX + 200.0f, kWidgetY + 180.0f);
            stage.root().addChild(swatch.get());
        }
        ql::PopupManager::createInstance();
        ql::PopupManager* popups = ql::PopupManager::findInstance();
        if (popups->getStage() == nullptr) {
            stage.root().addChild(popups);
        }
        // An action card at the top right, over the popups: its first strip's marker button is tapped once
        // the card has been drawn.
        constexpr float kCardX = 1066.0f;
        constexpr float kCardY = 92.0f;
        ql::CornerFrame cardFrame; // squeezed to a 140 x 180 frame around the card
        {
            ql::Matrix2x3 at;
            at.a = 0.7f;
            at.d = 0.9f;
            at.tx = kCardX;
            at.ty = kCardY;
            cardFrame.setMatrix(at);
            stage.root().addChild(&cardFrame);
        }
        constexpr uint8_t kStageCardKind = 2; // the card shows a character
        ql::ActionCardButton actionCardButton(true);
        {
            ql::Matrix2x3 at;
            at.tx = kCardX;
            at.ty = kCardY;
            actionCardButton.setMatrix(at);
            actionCardButton.setStripText(true, ql::String("Ready<br> to play"));
            actionCardButton.setCardKind(kStageCardKind);
            actionCardButton.setActionHandler([&actionCard, &actionCardButton](int strip, bool replacement) {
                actionCard.strip = strip;
                actionCard.replacement = replacement;
                actionCard.kind = actionCardButton.getCardKind();
            });
            stage.root().addChild(&actionCardButton);
            actionCard.built = actionCardButton.stripReplaceButton() != nullptr &&
                               actionCardButton.strip2ReplaceButton() != nullptr;
        }
        // The HUD: the parts of its layout file anchored to the usable screen (top and bottom centre).
        std::shared_ptr<ql::ClipFile> hudFile = hudLayoutFile();
        std::vector<std::unique_ptr<ql::MovieClip>> hudParts;
        if (hudFile) {
            ql::addScreenAnchoredParts(stage.root(), *hudFile, ql::String("hud"), hudParts);
            for (const auto& part : hudParts) {
                actionCard.hudParts += part != nullptr ? 1 : 0;
            }
        }
        // The player's collection at the top left: category c holds 4 c cards; the third tab is tapped.
        constexpr float kGridScale = 0.55f;
        ql::CollectionGrid collection([](int category) {
            std::vector<int> items;
            for (int i = 0; i < 4 * category; ++i) {
                items.push_back(100 * category + i);
            }
            return items;
        }, [](int a, int b) { return a > b; }, 1, 100, 330.0f, 150.0f);
        if (ql::MovieClip* tabs = collection.tabBar()) {
            ql::Matrix2x3 at;
            at.a = at.d = kGridScale;
            at.tx = 8;
            at.ty = 40;
            tabs->setMatrix(at);
            at.ty = 40 + 24 * kGridScale;
            collection.view()->setMatrix(at);
            stage.root().addChild(tabs);
            stage.root().addChild(collection.view());
        }
        // Below it, an info label with the card's count and its bonus.
        ql::InfoLabelWidget cardCount(ql::String("Cards"), 12, 3);
        {
            ql::Matrix2x3 at;
            at.tx = kCardX - 40.0f;
            at.ty = kCardY + 104.0f;
            cardCount.setMatrix(at);
            stage.root().addChild(&cardCount);
            actionCard.label = cardCount.text();
        }
        // The widget shelf below the board: offer cards, an event's progress, a list and small clip parts.
        auto widgetShelf = std::make_unique<StageWidgetShelf>(stage.root());
        boardMap.raise(stage);
        {
            ql::StageRenderer renderer(device);
            ql::useBitmapTextProgram(renderer.batches()); // the caption's material
            // Particle quads carry materials of their own; everything else resolves as before.
            renderer.batches().setPipelineResolver(
                ql::particlePipelineResolver(device, renderer.batches().pipelineResolver()));
            auto target = device->createRenderTarget(kWidth, kHeight, ql::PixelFormat::kRgba8,
                                                     ql::PixelFormat::kDepth24Stencil8, 2, 0, 1);
            ql::RenderPassDesc pass;
            pass.colorAttachments[0].loadAction = 2;
            pass.colorAttachments[0].storeAction = 1;
            pass.colorAttachments[0].clearValue = 0x000000FFu;
            const float step = dt > 0.0 ? static_cast<float>(dt) : 1.0f / 60.0f;
            if (card) {
                cardFrames = card->preRender(renderer.batches()) ? card->preRenderedFrames() : 0;
            }
            if (exportTexture && exportTexture->render(renderer.batches())) {
                // The target's texture below the card, upright by the device's row order.
                exportView = std::make_unique<ql::RenderTargetView>(96, 54,
                                                                    ql::QuadRect{exportPlace.tx, exportPlace.ty,
                                                                                 exportPlace.tx + 96, exportPlace.ty + 54},
                                                                    exportTexture->textureSlot.texture,
                                                                    ql::SnapshotTarget::uprightCoordinatesOn(device.get()));
                stage.root().addChild(exportView.get());
                exportDrawn = true;
            }
            // The marker is the one item of a draw list: the mesh, a material over the position-matrix
            // pipeline, and its matrix as the item's parameters.
            auto marker = makeMarkerMesh(device);
            ql::FixedPipelineMaterial markerMaterial(ql::RenderToolkit(device).positionMatrixPipelineDescription());
            ql::ByteDrawParams markerMatrixParams({});
            ql::DrawList markerList(device);
            if (marker) {
                ql::DrawItem item;
                item.mesh = marker.get();
                item.material = &markerMaterial;
                item.params = &markerMatrixParams;
                markerList.items().push_back(item);
            }
            ql::ModelView worldMarker;
            if (marker) {
                worldMarker.drawList.addMesh(marker, nullptr, nullptr);
                worldMarker.drawList.parts[0].materials = {&markerMaterial};
                worldMarker.node.view = &worldMarker;
                worldMarker.node.localBounds = {-1, -1, -1, 1, 1, 1};
                worldMarker.node.cullIndex = -2;
                worldMarker.node.setPosition(0.0f, 0.0f, -4.0f);
                stageWorldView.world().addNode(1, &worldMarker.node);
            }
            // A fading copy of the marker beside it, one of the world's models: while translucent it is shown
            // through a card, and in the last frame, opaque again, as itself.
            ql::ModelView fadingMarker;
            std::shared_ptr<ql::Mesh> fadingMesh = marker ? makeMarkerMesh(device) : nullptr;
            if (fadingMesh) {
                fadingMesh->setBounds({-1, -1, -1, 1, 1, 1}); // the card's picture is fitted to it
            }
            if (marker && fadingMesh) {
                fadingMarker.drawList.addMesh(fadingMesh, nullptr, nullptr);
                fadingMarker.drawList.parts[0].materials = {&markerMaterial};
                fadingMarker.node.view = &fadingMarker;
                fadingMarker.node.localBounds = {-1, -1, -1, 1, 1, 1};
                fadingMarker.node.cullIndex = -2;
                fadingMarker.node.setPosition(1.5f, 0.0f, -4.0f);
                fadingMarker.colour.setAlpha(0.5f);
                stageWorldView.world().addModel(1, &fadingMarker.node);
            }
            // The sample character beside the marker: the binary model file imported into a model resource, its
            // parts placed in one mesh, drawn through its material's draw state with its own matrix.
            ql::ModelResource stageModel;
            const ql::ImportResult stageModelImport =
                ql::ModelImporter::importFile(ql::String((contentDir + "/models/character.qlm").c_str()), stageModel);
            const ql::ModelDrawMesh stageModelMesh =
                stageModelImport.ok ? ql::buildModelDrawMesh(device, stageModel) : ql::ModelDrawMesh();
            if (stageModelMesh.mesh && stageModelMesh.mesh->bounds().isEmpty()) {
                // Its box from the placed vertices, for the scene's bounds and culling.
                const float* b = stageModelMesh.bounds;
                stageModelMesh.mesh->setBounds(ql::Box3{b[0], b[1], b[2], b[3], b[4], b[5]});
            }
            ql::Material* stageModelMaterial = nullptr;
            // Its material through the model-material binding: its colours, switches and loaded textures
            // written into the model programs' blocks at each draw (the fixed draw state when that fails).
            ql::ModelMaterialBinding stageModelBinding(device, "sample model");
            if (stageModelMesh.mesh && !stageModel.materials().empty()) {
                ql::ModelMaterial& material = *stageModel.materials()[0];
                std::string problems;
                modelTexturesLoaded = ql::loadModelMaterialTextures(material, device, contentDir, problems);
                if (!problems.empty()) std::fprintf(stderr, "stage: %s", problems.c_str());
                stageModelBinding.setStagePixelSize(static_cast<float>(kWidth), static_cast<float>(kHeight));
                if (stageModelBinding.build(ql::kModelMaterialProgram, material)) {
                    stageModelMaterial = &stageModelBinding;
                    modelMaterialName = std::string(material.name.view());
                    modelTextureMask = static_cast<int>(stageModelBinding.textureMask());
                } else {
                    stageModelMaterial = material.prepare(device, ql::batchVertexLayout());
                }
            }
            ql::ByteDrawParams stageModelParams({});
            ql::DrawList stageModelList(device);
            if (stageModelMesh.mesh && stageModelMaterial != nullptr) {
                ql::DrawItem item;
                item.mesh = stageModelMesh.mesh.get();
                item.material = stageModelMaterial;
                item.params = &stageModelParams;
                stageModelList.items().push_back(item);
                modelParts = static_cast<int>(stageModel.parts().size());
            } else if (!stageModelImport.ok) {
                std::fprintf(stderr, "stage: %s\n", stageModelImport.message.c_str());
            }
            // The sample character once more, skinned on the GPU: its skinned part in the lit skinned layout, drawn
            // through its material's pipeline states, where the draw's skin data (the posed twin's joint
            // matrices as its bone palette) chooses the alternate, lit skinned one.
            const ql::LitSkinnedMesh stageLitMesh =
                stageModelImport.ok ? ql::buildLitSkinnedMesh(device, stageModel) : ql::LitSkinnedMesh();
            ql::ModelPipelineChoice stageModelPipelines(stageModelBinding);
            ql::SkinnedDrawParams stageSkinParams;
            ql::DrawList stageSkinnedList(device);
            if (stageLitMesh.mesh && stageModelMaterial == &stageModelBinding &&
                stageModelPipelines.buildAlternate(device, *stageModel.materials()[0])) {
                ql::DrawItem item;
                item.mesh = stageLitMesh.mesh.get();
                item.material = &stageModelPipelines;
                item.params = &stageSkinParams;
                stageSkinnedList.items().push_back(item);
                stageGpuSkinnedFrames = 0;
            }
            // The model's draw list as a model view builds it, every rigid mesh combined with those of the same
            // vertex streams (after the material's own draw state is made: the meshes share it).
            struct StageCombineRigid final : ql::ModelDrawSettings {
                int classifyComponent(const ql::ModelPart&, int32_t kind) const override {
                    return kind == ql::PartComponent::kMesh ? 1 : 0;
                }
            } stageCombineRigid;
            ql::CombinedMeshCache stageCombinedMeshes;
            ql::ModelDrawList stageBuiltList;
            if (stageModelImport.ok) {
                stageBuiltList.build(stageModel, &stageCombineRigid, nullptr, stageCombinedMeshes, device);
                stageBuiltEntries = stageBuiltList.partCount();
                for (const ql::DrawListPart& part : stageBuiltList.parts) {
                    if (part.mesh) stageBuiltIndices += part.mesh->indexCount();
                }
            }
            // The sample model once more as a 3-D view of the display list, made by the view factory: its draw
            // list built from the model, drawn in the viewport of its clip rectangle at the top right through a
            // camera fitted to its bounds.
            ql::FixedPipelineMaterial stageModelViewFallback(ql::RenderToolkit(device).positionMatrixPipelineDescription());
            // The view is held by a model sprite, which drives its play rate and clips what it draws to the
            // view's box.
            ql::Scene3DView* stageModelDisplay = nullptr;
            std::unique_ptr<ql::ModelSprite> stageModelSprite;
            ql::Matrix4 stageModelDisplayCamera;
            ql::Matrix4 stageModelDisplayProjection;
            if (stageModelImport.ok && stageModelMesh.mesh) {
                stageModelSprite = ql::ModelSprite::create(1, nullptr, nullptr, 0, 1.0f, 1.0f);
                stageModelSprite->setView(ql::getScene3DViewFactory().createForModel(
                    &stageModel, nullptr, ql::Scene3DDrawSettings{device, &stageModelViewFallback}, nullptr));
                stageModelDisplay = stageModelSprite->getView();
                // The camera looks at the box of what the view draws.
                const ql::Scene3DModelView* shown = ql::scene3DModelOf(*stageModelDisplay);
                const ql::Box3 drawnBox = shown != nullptr ? shown->bounds() : ql::Box3{};
                const ql::Vector3 low = drawnBox.isValid() ? drawnBox.minimum() : ql::Vector3{};
                const ql::Vector3 high = drawnBox.isValid() ? drawnBox.maximum() : ql::Vector3{};
                const ql::Vector3 centre = (low + high) * 0.5f;
                const ql::Vector3 extent = high - low;
                const float radius = std::max(0.5f * extent.length(), 1e-3f);
                stageModelDisplayCamera =
                    ql::Matrix4::lookAt(centre + ql::Vector3{0.0f, 0.0f, 3.0f * radius}, centre, ql::Vector3{0.0f, 1.0f, 0.0f});
                stageModelDisplayProjection = ql::Matrix4::perspective(45.0f, 1.0f, 0.1f * radius, 10.0f * radius);
                stageModelDisplay->setCameraMatrices(stageModelDisplayCamera, stageModelDisplayProjection);
                stageModelDisplay->setClipRect({0, 0, 160, 160});
                ql::Matrix2x3 displayPlace;
                displayPlace.tx = static_cast<float>(kWidth) - 170.0f;
                displayPlace.ty = 10.0f;
                stageModelDisplay->setMatrix(displayPlace);
                {
                    float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
                    renderer.batches().toScaledPoint(displayPlace.tx, displayPlace.ty, x0, y0);
                    renderer.batches().toScaledPoint(displayPlace.tx + 160.0f, displayPlace.ty + 160.0f, x1, y1);
                    const auto& origin = renderer.batches().viewportPixels();
                    stageModelSprite->clipEnabled = 1;
                    stageModelSprite->clipRect = {x0 - static_cast<float>(origin[0]), y0 - static_cast<float>(origin[1]),
                                                  x1 - static_cast<float>(origin[0]), y1 - static_cast<float>(origin[1])};
                }
                stage.root().addChild(stageModelSprite.get());
            }
            // The model through two 3-D layers, as a card of the card batch, and a banner over the root view.
            StageLayers3D stageLayers3D;
            if (stageModelDisplay) {
                stageLayers3D.setup(stage.root(), stageModel, ql::Scene3DDrawSettings{device, &stageModelViewFallback},
                                    stageModelDisplayCamera, stageModelDisplayProjection, stageModelMesh.mesh,
                                    stageModelMaterial, device, static_cast<float>(kWidth), static_cast<float>(kHeight));
            }
            // The sample model's shadow map, sized by its bounds as drawn (80 units a model unit); each
            // frame one half of it is drawn in a region pass of its own, the model as its caster.
            ql::SceneShadowTarget stageShadow;
            std::unique_ptr<ql::ShadowRegionPass> stageShadowPass;
            if (stageModelMesh.mesh) {
                const float* b = stageModelMesh.bounds;
                const ql::Box3 drawn = ql::Box3::fromCorners({b[0] * 80.0f, b[1] * 80.0f, b[2] * 80.0f},
                                                             {b[3] * 80.0f, b[4] * 80.0f, b[5] * 80.0f});
                if (ql::setupSceneShadowTarget(stageShadow, {drawn}, kWidth, kHeight)) {
                    stageShadowPass = std::make_unique<ql::ShadowRegionPass>(
                        device, stageShadow.shadowTarget, stageShadow.shadowClearPass, stageShadow.shadowLoadPass,
                        stageShadow.shadowSize.width, stageShadow.shadowSize.height);
                    shadowWidth = stageShadow.shadowSize.width;
                    shadowHeight = stageShadow.shadowSize.height;
                    shadowRegions = 0;
                }
            }
            // The plinth under the marker: a material with programs of its own and an indexed mesh.
            ql::ProgramMaterial plinthMaterial(device, "marker plinth", 4);
            const bool plinthProgrammed =
                plinthMaterial.build(ql::toolkit_programs::kPositionMatrixVertex, ql::toolkit_programs::kPositionMatrixFragment);
            {
                // The position-matrix programs read one vertex block: the matrix at offset 0.
                ql::MaterialUniformLayouts layouts;
                layouts.setLayout(0, {{0, -1, -1, -1, -1}, 64}, {{}, 0});
                plinthMaterial.setPlainUniformLayouts(std::move(layouts));
            }
            auto plinth = plinthProgrammed ? makePlinthMesh(device, &plinthMaterial) : nullptr;
            // The two plinths as the parts of one model: its bounds from the mesh's bounds attachment.
            ql::AttachmentHolder plinthModel;
            if (plinth) {
                ql::Matrix4 left = ql::Matrix4::fromTranslation(-1.5f, 0, 0);
                const ql::BoundsAttachment* bounds =
                    ql::addModelBounds(plinthModel, {{&plinth->attachments(), ql::Matrix4{}}, {&plinth->attachments(), left}});
                plinthModelWidth = bounds->box.isEmpty() ? 0.0f : bounds->box.maxX - bounds->box.minX;
            }
            ql::ByteDrawParams plinthMatrixParams({});
            ql::DrawList plinthList(device);
            if (plinth) {
                for (int32_t range = 0; range < 2; ++range) {
                    ql::DrawItem item;
                    item.mesh = plinth.get();
                    item.partIndex = range;
                    item.material = &plinthMaterial;
                    item.params = &plinthMatrixParams;
                    plinthList.items().push_back(item);
                }
            }
            // A second plinth left of the marker, recorded as an effect draw and replayed each frame: the
            // effect material's matrix buffer goes through the upload pool.
            auto plinthEffect = std::make_shared<ql::EffectMaterial>(device, ql::toolkit_programs::kPositionMatrixVertex,
                                                                     ql::toolkit_programs::kPositionMatrixFragment);
            plinthEffect->basePipeline().cullMode = 0;
            // Its matrix is a named parameter (four float4 columns of vertex block 1), written each frame
            // through the parameter writer into an instance that a setter configured.
            plinthEffect->addUniformParameter("matrix", 31, 4, 0, 0);
            plinthEffect->uniformBuffers()[0].vertexIndex = 1;
            ql::MaterialParameterSetter plinthSetter(plinthEffect);
            plinthSetter.setName("effect plinth");
            plinthSetter.setBlend(0, 0, 0, 1, 1, 0, 0);
            const std::shared_ptr<ql::EffectMaterial> plinthEffectInstance = plinthSetter.material();
            uint64_t plinthMatrixHash = 0;
            ql::fnv1a64OfCString(&plinthMatrixHash, "matrix");
            auto plinthGeometry = std::make_shared<ql::RecordedGeometry>();
            if (plinth) {
                plinthGeometry->indexCount = static_cast<int32_t>(plinth->indexCount());
                plinthGeometry->indexType = plinth->indices32() ? 1 : 0;
                plinthGeometry->indexBuffer = plinth->indexBuffer();
                plinthGeometry->streams = {{0, plinth->vertexBuffer(), plinth->vertexBufferOffset()}};
                ql::VertexLayout named = plinth->baseLayout();
                for (auto& attribute : named.attributes) attribute.name = ql::attributeName(attribute.location);
                plinthGeometry->streamDescriptions = {named};
            }
            auto plinthRecordedModel = std::make_shared<ql::RecordedModel>();
            plinthRecordedModel->parts.push_back({plinthGeometry, plinthEffectInstance});
            ql::RecordedDrawQueue effectQueue;
            auto effectUploads = ql::createUploadBufferPool(device, 4096, 4);
            int effectDraws = 0;
            effectQueue.setEndHook([&effectDraws](ql::ql3dRenderEncoder&) { ++effectDraws; });
            // The same file as a run-time model whose clip player plays its animation every frame; the turn
            // of its animated node sways the drawn model.
            std::shared_ptr<ql::RuntimeModel> stageRuntimeModel;
            // The node that holds it: its clip player plays through the node, and the node's tree box is the
            // model's bounds under the node's placement.
            ql::SceneNode stageModelNode;
            ql::ModelLinkSet stageLinks; // the run-time models linked by node names
            // With a resource pool of the device: its skinning pass writes the deformed vertices straight into
            // the frame's GPU vertex buffer.
            ql::FrameGraph stageSkinGraph(2, std::make_shared<ql::GpuResourcePool>(device));
            // The scene of the stage's model views, made by the scene factory with one overlay layer (its own
            // sprite).
            const std::unique_ptr<ql::Scene> stageScenePtr = ql::getSceneFactory().createViewportScene(1, 1, 0);
            ql::Scene& stageScene = *stageScenePtr;
            ql::Camera stageOverlayCamera(static_cast<float>(kWidth), static_cast<float>(kHeight));
            ql::ModelView stageCharacter;
            if (stageModelImport.ok) {
                const std::string modelPath = contentDir + "/models/character.qlm";
                const std::vector<uint8_t> modelBytes = readContentFile(modelPath, ql::ModelFileLimits::kMaximumSize);
                std::string problem;
                // Its mesh nodes are uploaded on the stage's device and its bounds merged from theirs.
                const std::shared_ptr<ql::RuntimeModel> built =
                    modelBytes.empty() ? nullptr
                                       : ql::buildUploadedRuntimeModel(device, modelBytes.data(), modelBytes.size(),
                                                                       ql::String(modelPath.c_str()), problem);
                const auto* builtBounds =
                    built ? static_cast<const ql::ModelBoundsComponent*>(built->findComponent(ql::ModelBoundsComponent::kindHash()))
                          : nullptr;
                if (builtBounds != nullptr && builtBounds->bounds != nullptr && !builtBounds->bounds->box.isEmpty())
                    stageModelHeight = builtBounds->bounds->box.maxY - builtBounds->bounds->box.minY;
                // The sample prop as a second run-time model, held at the character's "upper" node.
                const std::vector<uint8_t> propBytes =
                    built ? readContentFile(contentDir + "/models/prop.qlm", ql::ModelFileLimits::kMaximumSize) : std::vector<uint8_t>();
                std::string propProblem;
                const std::shared_ptr<ql::RuntimeModel> prop =
                    propBytes.empty() ? nullptr
                                      : ql::buildUploadedRuntimeModel(device, propBytes.data(), propBytes.size(),
                                                                      ql::String("models/prop.qlm"), propProblem);
                ql::ModelLinkEntry* holder = built ? stageLinks.addModel(built) : nullptr;
                ql::ModelLinkEntry* held = prop ? stageLinks.addModel(prop) : nullptr;
                if (holder != nullptr && held != nullptr && prop->node(0) != nullptr) {
                    holder->link(held, "upper", prop->node(0)->name.c_str());
                }
                stageModelLinks = static_cast<int>(stageLinks.linkCount());
                if (built && prop) {
                    std::printf("stage models: the character in slot %llu, the prop in slot %llu, %zu live model(s)\n",
                                static_cast<unsigned long long>(built->registryId()),
                                static_cast<unsigned long long>(prop->registryId()),
                                ql::ObjectRegistry<ql::RuntimeModel>::instance().liveCount());
                }
                if (built) {
                    for (const auto& entry : built->meshes) {
                        for (const ql::MeshPrimitiveRecord& record : *entry->instance->geometry)
                            stageGpuPrimitives += record.deviceMesh ? 1 : 0;
                        for (const std::shared_ptr<ql::ModelMaterial>& material : entry->instance->materials) {
                            if (!material) continue;
                            ++stageRuntimeMaterials;
                            stageRuntimeMaterialKey = std::string(material->shaderKey.view());
                        }
                    }
                }
                if (built && built->animation) {
                    // The instance shown is a clone whose player plays the loaded model's animation.
                    stageRuntimeModel = built->clone();
                    stageRuntimeModel->addComponent(std::make_unique<ql::ModelClipPlayer>(*stageRuntimeModel, built));
                    stageModelNode.setModel(stageRuntimeModel);
                    for (const auto& track : built->animation->tracks) {
                        stageClipNodes += track.size() >= 2 ? 1 : 0;
                    }
                } else if (!problem.empty()) {
                    std::fprintf(stderr, "stage: run-time model: %s\n", problem.c_str());
                }
                if (built && built->animation) {
                    // A second instance posed by an animation mixer: the clip's two halves as animations 0
                    // and 1, cross-faded in turn, its skinned parts deformed by the render graph's pass.
                    stageCharacter.setAnimatedModel(built->clone(), &stageModel);
                    if (ql::AnimationMixer* mixer = stageCharacter.mixer()) {
                        const float middle = (built->animation->start + built->animation->end) * 0.5f;
                        mixer->addLayer(built, 0, built->animation->start, middle);
                        mixer->addLayer(built, 1, middle, built->animation->end);
                        stageCharacter.setAnimation(0, -1, false, 0.0f);
                        stageCharacter.skinningGraph = &stageSkinGraph;
                        // Where the device reads float textures, the joints also fill the GPU palette.
                        if (ql::setGpuSkinningEnabled(true, device.get())) stageCharacter.paletteDevice = device.get();
                        // Its node in a scene: advanced by the scene's model update and culled by its
                        // bind-pose box.
                        ql::SceneNode& node = stageCharacter.node;
                        node.scene = &stageScene;
                        node.view = &stageCharacter;
                        node.localBounds = ql::Box3::empty();
                        for (const ql::MeshPart& part : stageCharacter.skinningView().parts) {
                            for (const ql::Vector3& p : part.positions) node.localBounds.extend(p);
                        }
                        node.cullIndex = -2;
                        node.onAddedToScene();
                        // Its overlay: a small marker the scene places over the node each frame, in the scene's
                        // overlay layer shown on the stage.
                        auto mark = std::make_unique<ql::Shape>();
                        ql::ShapeItem markItem;
                        markItem.rect = {-6, -6, 6, 6};
                        markItem.rgba = {1.0f, 0.85f, 0.2f, 1.0f};
                        mark->setItems({markItem});
                        node.setOverlayObject(std::move(mark));
                        if (node.overlaySprite != nullptr) node.overlaySprite->clamp = true;
                        if (!stageScene.overlayLayers.empty() && stageScene.overlayLayers[0] != nullptr) {
                            stage.root().addChild(stageScene.overlayLayers[0]);
                        }
                        // What the view draws: the sample model's mesh with its material.
                        if (stageModelMesh.mesh && stageModelMaterial != nullptr) {
                            stageCharacter.drawList.addMesh(stageModelMesh.mesh, nullptr, nullptr);
                            for (ql::Material*& m : stageCharacter.drawList.parts.back().materials) m = stageModelMaterial;
                        }
                    }
                }
            }
            // The scene's draw lists are its sprite's: nothing written to depth (the frame's 2-D layers share
            // its depth). The sprite goes before the scene.
            ql::SceneSprite stageSceneSprite(stageScene, 0, device);
            stage.root().addChild(&stageSceneSprite); // for the touch pass: it draws nothing of its own
            ql::DrawList& stageSceneList = stageSceneSprite.mainList;
            stageSceneList.setFirstDepthMode(2);
            stageSceneList.setSecondDepthMode(2);
            ql::DrawPassDesc scenePassDesc;
            scenePassDesc.cullFaces = false;
            scenePassDesc.depthTest = false;
            scenePassDesc.depthWrite = false;
            stageSceneList.setPassState(scenePassDesc);
            // The still shadow casters of the scene, counted (the stage has no shadow pass of its own for them).
            ql::DrawList& stageShadowList = stageSceneSprite.shadowList;
            stageShadowList.cullEnabled = false;
            stageShadowList.setFirstOverride(stageModelMaterial, 0);
            // The character's first part turns toward the camera, on the scene's first render layer.
            ql::TurnLayers stageTurns;
            if (!stageCharacter.drawList.parts.empty()) {
                stageTurns.layers[0].push_back(ql::TurnEntry{&stageCharacter.node, nullptr, ql::Quaternion{0, 0, 0, 0}, {0}});
                stageTurns.target = {0.0f, -6.0f, 1.0f};
            }
            ql::ShopShelfPopup* shelfPopup = nullptr;
            // The marker also as an icon: drawn once into its cell of an object atlas (and a second cell),
            // the cell shown on the stage below the clip-export texture.
            ql::ObjectAtlas atlas(device);
            ql::ByteDrawParams iconMatrix({});
            ql::Shape icon;
            if (marker) {
                const std::array<float, 16> m = markerMatrix(0.6f, 21.8f, 21.8f, 43.6f, 43.6f); // 44 of 48 pixels
                iconMatrix.setBytes(m.data(), sizeof m);
                std::vector<ql::AtlasObject> objects(1);
                objects[0].width = objects[0].height = 48;
                objects[0].wantsSecondCell = true;
                ql::DrawItem item = markerList.items()[0];
                item.params = &iconMatrix;
                objects[0].items.push_back(item);
                ql::DrawPassDesc iconPass;
                iconPass.cullFaces = false;
                markerList.beginPass(iconPass);
                if (atlas.render(markerList, objects, &markerMaterial) && atlas.texture()) {
                    const float w = static_cast<float>(atlas.target().width), h = static_cast<float>(atlas.target().height);
                    const auto& cell = objects[0];
                    ql::ShapeItem item;
                    item.rect = {0, 0, 48, 48};
                    // The cell's rows upright by the device's row order: v runs from the upright top to bottom.
                    const ql::QuadRect up = ql::SnapshotTarget::uprightCoordinatesOn(device.get());
                    const auto cellV = [&](float y) { return up.top + (up.bottom - up.top) * y / h; };
                    item.uv = {cell.cellX / w, cellV(cell.cellY), (cell.cellX + 48) / w, cellV(cell.cellY + 48)};
                    item.texture = atlas.texture();
                    item.material = ql::DrawContext::kImageMaterial;
                    icon.setItems({item});
                    ql::Matrix2x3 place;
                    place.tx = 880;
                    place.ty = 230;
                    icon.setMatrix(place);
                    stage.root().addChild(&icon);
                    atlasIcons = 1;
                }
            }
            // The marker's face texture: a second copy of the loading screen drawn into a clip texture of
            // the marker's model sprite before every frame, shown beside the atlas icon.
            // The clip outlives the sprite (whose clip texture resolves its pending work when it is destroyed).
            std::unique_ptr<ql::MovieClip> faceClip = clipFile ? clipFile->instantiateExport("loading_screen") : nullptr;
            ql::ModelClipTextureSet markerSprite(device, 48, 48);
            ql::Shape face;
            bool faceShown = false;
            if (faceClip) {
                // The face's content is prepared on a loading thread and installed when the texture's pending
                // work is resolved on this thread, after the first frame's clip textures. The clip is measured
                // here: measuring lays out its text, which the main thread's fonts and glyph cache serve.
                ql::ModelClipTexture& faceTexture = markerSprite.addClipTexture({});
                ql::MovieClip* clip = faceClip.get();
                const ql::Matrix2x3 facePlace = ql::fitBoundsInto(*clip, 48, 48);
                faceTexture.setPending(std::async(std::launch::async, [clip, &faceTexture, facePlace] {
                    return std::function<void()>([clip, &faceTexture, facePlace] {
                        faceTexture.setContent([clip, facePlace](ql::BatchRenderer& r, float clipDt) {
                            ql::DrawContext inner;
                            inner.renderer = &r;
                            inner.viewport = {0, 0, 48, 48};
                            clip->draw(inner, facePlace, ql::ColorTransform(), 0, clipDt);
                            while (r.maskDepth() > 0) r.popMask();
                        });
                    });
                }).share());
            }
            // The loading screen once more as a clip frame source, its frame for the time shown below the icons.
            std::unique_ptr<ql::ClipFrameSource> clipFrames;
            ql::Shape clipFrameView;
            if (clipFile) {
                if (auto clip = clipFile->instantiateExport("loading_screen")) {
                    clipFrames = std::make_unique<ql::ClipFrameSource>(
                        std::make_shared<MovieClipContent>(std::move(clip)), 96, 54, device, &renderer.batches());
                    ql::Matrix2x3 place;
                    place.tx = 880;
                    place.ty = 290;
                    clipFrameView.setMatrix(place);
                    stage.root().addChild(&clipFrameView);
                }
            }
            // The same export named by an asset reference: a clip texture component follows it to the export
            // asset, instantiates the export through the clip files loaded here and draws it every frame.
            ql::AssetDatabase clipAssets;
            std::unique_ptr<ql::ClipTextureComponent> clipComponent;
            ql::Shape clipComponentView;
            if (clipFile) {
                ql::registerBuiltInAssetKinds();
                ql::setClipExportInstantiator([clipFile](const std::string& file, const std::string& name)
                                                  -> std::shared_ptr<ql::IClipContent> {
                    if (file != "ui/main.qc") return nullptr;
                    auto clip = clipFile->instantiateExport(name.c_str());
                    return clip ? std::make_shared<MovieClipContent>(std::move(clip)) : nullptr;
                });
                auto exportNode = clipAssets.root()->createPath("ui/main/loading_screen");
                const ql::AssetId exportId = ql::derivedAssetId(ql::assetkinds::clipExport().nameHash,
                                                                "ui/main.qc#loading_screen");
                exportNode->setMeta(ql::newAssetMeta(ql::assetkinds::clipExport(), exportId));
                auto exportObject = std::make_shared<ql::ClipExportAsset>();
                exportObject->clipFileName = "ui/main.qc";
                exportObject->exportName = "loading_screen";
                exportNode->setObject(exportObject);
                clipComponent = std::make_unique<ql::ClipTextureComponent>(clipAssets);
                clipComponent->clipRef.id = exportId.bytes;
                clipComponent->size = 64;
                clipComponent->like = &renderer.batches();
                ql::Matrix2x3 place;
                place.tx = 992;
                place.ty = 290;
                clipComponentView.setMatrix(place);
                stage.root().addChild(&clipComponentView);
            }
            // A ribbon along the bottom edge, stretched to the stage width once the stage's scale is known.
            ql::Shape ribbon;
            {
                ql::ShapeItem band;
                band.rect = {0, 0, 100, 3};
                band.rgba = {0.9f, 0.8f, 0.3f, 1.0f};
                ribbon.setItems({band});
                ql::Matrix2x3 bottom;
                bottom.ty = kHeight - 6;
                ribbon.setMatrix(bottom);
            }
            for (int frame = 0; frame < frames; ++frame) {
                // The game clock runs by the frames' steps: what draws with time draws the same every run.
                ql::setGameClockMilliseconds(static_cast<int64_t>(static_cast<double>(step) * 1000.0 * frame));
                if (stageModelMaterial == &stageModelBinding && stageModelBinding.material() != nullptr) {
                    stageModelClockSeconds = stageModelBinding.material()->timeSeconds();
                }
                if (fadingMesh && frame == frames - 1 && frames > 1) {
                    fadingMarker.colour.setAlpha(1.0f);
                }
                widgetShelf->step(stage, popups, frame, frames, step);
                if (stageViewportContent->effects().effects.empty()) {
                    playViewportSmoke();
                }
                stageCards.batch.fitCards();
                stageLayers3D.frame(frame);
                // Two quads of one state side by side: the sink joins the second to the first in one batch.
                for (int q = 0; q < 2; ++q) {
                    sceneSpriteMesh.sink.beginTextureHolder(nullptr, ql::kBitmapTextMaterial,
                                                            ql::QuadRect{0, 0, 32, 32});
                    sceneSpriteMesh.sink.announceQuad();
                    for (int v = 0; v < 4; ++v) {
                        sceneSpriteMesh.sink.addVertex(static_cast<float>(q + v / 2) * 16.0f,
                                                       static_cast<float>(v % 2) * 32.0f, 0.0f, 0.0f,
                                                       {0.4f, 0.8f, 1.0f, 1.0f});
                    }
                }
                sceneSpriteBatches = sceneSpriteMesh.sink.batches().size();
                sceneSpriteVertices = sceneSpriteMesh.sink.vertices().size();
                sceneSpriteMesh.segments.push_back({0, 0, 1});
                if (!stageEffects.empty() && stageEffects.front()->visual()->isVisible()) {
                    ++stageEffectFrames;
                }
                stageEffectsRemoved += ql::updateTimedScreenEffects(stageEffects, step);
                if (memberToggle) {
                    memberToggle->update(step);
                }
                boardMap.step();
                const bool faceDrawn = faceClip && markerSprite.renderClipTextures(renderer.batches(), step) > 0;
                markerSprite.resolvePending();
                // Work the loading threads prepared for the model sprites' clip textures.
                ql::ModelSprite::resolveAllModelSprites();
                if (faceDrawn && !faceShown) {
                    faceShown = true;
                    ql::ShapeItem item;
                    item.rect = {0, 0, 48, 48};
                    item.uv = ql::SnapshotTarget::uprightCoordinatesOn(device.get()); // upright by row order
                    item.texture = markerSprite.textureSet().slot().texture;
                    item.material = ql::DrawContext::kImageMaterial;
                    face.setItems({item});
                    ql::Matrix2x3 place;
                    place.tx = 936;
                    place.ty = 230;
                    face.setMatrix(place);
                    stage.root().addChild(&face);
                }
                if (clipFrames) {
                    const ql::ImageFrame shown = clipFrames->frameAt(static_cast<float>(frame) * step);
                    ql::ShapeItem item;
                    item.rect = {0, 0, 96, 54};
                    item.uv = {shown.uMin, shown.vMin, shown.uMax, shown.vMax};
                    item.texture = shown.texture;
                    item.material = ql::DrawContext::kImageMaterial;
                    clipFrameView.setItems({item});
                }
                if (clipComponent) {
                    clipComponent->time = static_cast<float>(frame) * step;
                    clipComponent->update();
                    ql::ShapeItem item;
                    item.rect = {0, 0, 64, 64};
                    item.uv = ql::SnapshotTarget::uprightCoordinatesOn(device.get()); // upright by row order
                    item.texture = clipComponent->texture;
                    item.material = ql::DrawContext::kImageMaterial;
                    clipComponentView.setItems({item});
                }
                if (frame == 1) {
                    // The collection's third tab (its centre 100, 10 in the tab bar).
                    ql::TouchEvent tab;
                    tab.touchId = 8;
                    tab.x = tab.startX = tab.previousX = 8.0f + 100.0f * kGridScale;
                    tab.y = tab.startY = tab.previousY = 40.0f + 10.0f * kGridScale;
                    stage.touchBegan(tab);
                    stage.touchEnded(tab);
                }
                if (frame == 1) {
                    // The first strip sits 50 units up, its marker 30..48 units right of the strip's centre.
                    ql::TouchEvent tap;
                    tap.touchId = 7;
                    tap.x = tap.startX = tap.previousX = kCardX + 39.0f;
                    tap.y = tap.startY = tap.previousY = kCardY - 50.0f;
                    stage.touchBegan(tap);
                    stage.touchEnded(tap);
                }
                if (frames >= 4 && frame == 1) {
                    // A capture popup whose button hands a picture of its card to the share service.
                    auto card = std::make_unique<ql::Shape>();
                    ql::ShapeItem back;
                    back.rect = {0, 0, 120, 60};
                    back.rgba = {0.95f, 0.95f, 0.9f, 1.0f};
                    ql::ShapeItem stripe;
                    stripe.rect = {10, 24, 110, 36};
                    stripe.rgba = {0.1f, 0.6f, 0.3f, 1.0f};
                    card->setItems({back, stripe});
                    auto made = std::make_unique<ql::CapturePopup>(
                        std::move(card), std::make_unique<ql::Button>(),
                        [&capture](const ql::String&, int width, int height, std::vector<uint8_t> pixels) {
                            capture.width = width;
                            capture.height = height;
                            for (size_t i = 0; i + 3 < pixels.size(); i += 4) {
                                capture.lit += (pixels[i] | pixels[i + 1] | pixels[i + 2]) != 0 ? 1 : 0;
                            }
                            ++capture.shared;
                        });
                    capture.popup = made.get();
                    if (!popups->showPopup(std::move(made), true)) {
                        capture.popup = nullptr;
                    }
                }
                if (capture.popup != nullptr && frame == 2) { // taken at the next draw
                    capture.popup->onButtonPressed(*capture.popup->captureButton());
                }
                if (capture.popup != nullptr && frame == 3) {
                    capture.closed = capture.popup->isClosed();
                    capture.popup = nullptr; // the manager deletes it once closed
                }
                if (frame == 1) {
                    const ql::BatchRenderer& batches = renderer.batches();
                    batches.toScaledPoint(batches.stageWidth() * 0.5f, batches.stageHeight() * 0.5f, centrePixel[0],
                                          centrePixel[1]);
                    ribbonScale = ql::fitToStageWidth(ribbon, renderer.batches(), true, false);
                    stage.root().addChild(&ribbon);
                    boardMap.gesture(stage);
                    // A tap on the help link.
                    ql::TouchEvent tap;
                    tap.touchId = 9;
                    tap.x = tap.startX = tap.previousX = kWidgetX + kWidgetWidth * 0.5f;
                    tap.y = tap.startY = tap.previousY = kWidgetY + 116.0f;
                    stage.touchBegan(tap);
                    stage.touchEnded(tap);
                    // The list's callback holder scrolls it to the row asked for.
                    ql::CallbackHolder rowCallbacks;
                    rowCallbacks.add(ql::OwnedCallbackEntry(ql::scrollToOwnerItem(&rowList, ql::String("Row 12")), &rowList));
                    rowCallbacks.runAll();
                    widgetBoard.rowScrolled = rowView.getNegatedY();
                    widgetBoard.rowFound = widgetBoard.rowScrolled > 0.0f;
                }
                if (frames >= 8 && frame == frames / 4) {
                    // A page of notes in a popup's scroll area, scrolled to its end; the info panel under it
                    // says how many there are.
                    // Its UI event goes the way the client sends it (dropped here: the offline screen has no
                    // connection), counted for the summary.
                    ql::setUiEventSender([&notes](const ql::String& value) {
                        ++notes.events;
                        const bool sent = ql::sendPopupUiEvent(value);
                        notes.eventsSent += sent ? 1 : 0;
                        return sent;
                    });
                    auto made = std::make_unique<ql::NotesPopup>(ql::String("Notes"), ql::String("notes.caption"));
                    ql::installUiEventSender(); // the client's own sender again
                    ql::NotesPopup* shown = made.get();
                    if (popups->showPopup(std::move(made), true)) {
                        shown->setInfo(ql::String("10 notes"));
                        if (ql::ScrollView* area = shown->scrollArea()) {
                            area->scrollTo(0.0f, 1000.0f);
                        }
                        notes.popup = shown;
                        notes.shown = true;
                    }
                }
                if (notes.popup != nullptr && (frame == frames / 4 + 1 || frame == frames / 4 + 2)) {
                    // The notes' info text beside them; the same info tapped again takes it away.
                    ql::TransientPopup* info = ql::showTextPopup(
                        ql::String("Notes"), ql::String("The ten notes of your last battles."), notes.popup, 0x28,
                        31, 0, true, true, -1.0f, 0);
                    if (info != nullptr) {
                        question.textPopupWidth = static_cast<ql::TextBubble*>(info)->textField()->getBoxWidth();
                    } else if (popups->transientPopup() != nullptr) {
                        question.textPopupToggled = popups->transientPopup()->isClosing();
                    }
                }
                if (notes.popup != nullptr && frame == frames / 2 - 1) {
                    if (ql::ScrollView* area = notes.popup->scrollArea()) {
                        notes.scrolled = area->getNegatedY();
                    }
                    if (ql::ClipWidget* info = notes.popup->findRegisteredWidget(ql::String("info"))) {
                        if (ql::MovieClip* box = info->getClip()->findMovieClip(ql::info_panel::kInfoBox)) {
                            if (ql::TextField* text = box->findTextField(ql::info_panel::kInfoText)) {
                                notes.info = text->getText();
                            }
                        }
                    }
                    notes.popup->close();
                    notes.closed = notes.popup->isClosed();
                    notes.popup = nullptr; // the manager deletes it in its next update
                }
                if (frame == frames / 2) {
                    // The second half under the shop shelf: a player picks the second offer, buys it, types
                    // a search and selects its first word.
                    auto made = std::make_unique<ql::ShopShelfPopup>(500);
                    shelfPopup = made.get();
                    if (popups->showPopup(std::move(made), true)) {
                        shelfPopup->selectOffer(1);
                        shelfPopup->buy();
                        if (ql::PanelInputField* search = shelfPopup->search()) {
                            search->setActive(true);
                            search->view().insertText(ql::String("elixir jars"));
                            search->view().select(0, 6);
                        }
                    } else {
                        shelfPopup = nullptr;
                    }
                }
                if (frames >= 8 && frame == frames / 2 + 1 && shelfPopup != nullptr) {
                    // A question over the shelf: its info button is pressed, then it is cancelled.
                    auto made = std::make_unique<ql::QuestionPopup>(ql::String("Sell back?"),
                                                                    ql::String("Sell the elixir jar back for 150 coins?"),
                                                                    [&question] { question.sold = true; });
                    ql::QuestionPopup* asked = made.get();
                    ql::ValueSlider* amount = asked->addAmountChooser(ql::String("Jars"), 1, 20, 150);
                    if (popups->showPopup(std::move(made)) && asked->infoButton() != nullptr) {
                        asked->onButtonPressed(*asked->infoButton());
                        if (amount != nullptr) {
                            amount->setValue(12);
                            question.amount = amount->getValue();
                            question.amountLine = asked->amountLine()->valueText();
                        }
                        question.shown = true;
                        question.info = asked->infoPresses();
                        question.popup = asked;
                    }
                }
                if (question.popup != nullptr && frame == 3 * frames / 4) {
                    if (question.popup->cancelButton() != nullptr) {
                        question.popup->onButtonPressed(*question.popup->cancelButton());
                    }
                    question.closed = question.popup->isClosed();
                    question.popup = nullptr; // the manager deletes it in its next update
                    float w = 0, h = 0;
                    ql::PopupManager::usableScreen(w, h);
                    auto notice = std::make_unique<ql::NoticeWithButton>(
                        nullptr, ql::String("Your elixir jar is on its way to the bag."), ql::String("Fine"));
                    notice->setPosition(std::floor(w * 0.5f), std::floor(h * 0.62f));
                    popups->showTransientPopup(std::move(notice));
                }
                if (frames >= 12 && frame == frames - 3 && shelfPopup != nullptr && shelfPopup->buyButton() != nullptr) {
                    // The notice gives way to a hint beside the shelf's buy button.
                    popups->showTransientPopup(std::make_unique<ql::AnchoredNotice>(
                        shelfPopup->buyButton(), ql::String("Tap again to buy one more jar.")));
                    question.anchored = true;
                }
                if (frames >= 8 && frame == frames - 2) {
                    // A code to redeem arrives with a link: cleaned, cut to its length, sent once.
                    auto made = std::make_unique<ql::CodeRedeemPopup>(ql::String("ql7-friend 2026"), ql::CodeRedeemPopup::configuredCodeLength(),
                                                                      [&question](const ql::String& code) {
                                                                          ++question.codesSent;
                                                                          question.code = code;
                                                                      });
                    ql::CodeRedeemPopup* redeem = made.get();
                    if (popups->showPopup(std::move(made)) && redeem->sendButton() != nullptr) {
                        redeem->onButtonPressed(*redeem->sendButton());
                        redeem->onButtonPressed(*redeem->sendButton()); // a second press sends nothing
                        if (redeem->input() != nullptr && redeem->input()->field() != nullptr) {
                            question.codeShown = redeem->input()->field()->getText();
                        }
                    }
                }
                if (frames >= 12 && frame == frames / 2 + 2) {
                    // The player's options over the shelf, on a local flags word (offline: no home command);
                    // the second option is switched off by a click.
                    auto made = std::make_unique<ql::OptionsPanel>([&options] { return options.word; },
                                                                   [&options](int bit) {
                                                                       options.word ^= 1u << bit;
                                                                       return true;
                                                                   });
                    ql::OptionsPanel* shown = made.get();
                    if (popups->showPopup(std::move(made))) {
                        shown->clickOption(1);
                        options.popup = shown;
                    }
                }
                if (options.popup != nullptr && frame == frames / 2 + 4) {
                    for (int i = 0; i < ql::OptionsPanel::kOptionCount; ++i) {
                        const ql::CallbackCheckButton* button = options.popup->optionButton(i);
                        options.on[i] = button != nullptr && button->isChecked();
                    }
                    options.requests = options.popup->requestsSent();
                    options.shown = true;
                    options.popup->close();
                    options.popup = nullptr; // the manager deletes it once closed
                }
                if (frames >= 8 && frame == frames - 1) {
                    // The player's own friend code to pass on, in groups of four.
                    auto made = std::make_unique<ql::CodeDisplayPopup>(ql::String("QL7FRIEND26"), 1);
                    const int fields = made->fieldCount();
                    if (popups->showPopup(std::move(made)) && fields == 2) {
                        sharedCode = ql::CodeDisplayPopup::groupedCode(ql::String("QL7FRIEND26"));
                    }
                }
                if (frames >= 8 && frame == frames / 2 + 3) {
                    // A clan mate's chat message beside the board, wrapped at 220 units.
                    chat = ql::ChatBubble::create(220.0f, false);
                    if (ql::MovieClip* clip = chat->getClip()) {
                        if (ql::TextField* name = clip->findTextField(ql::ChatBubble::kNameField)) {
                            name->setText(ql::String("Mira"));
                        }
                    }
                    chat->layoutText(ql::String("Who brings the elixir jars to the board tonight? I can take two."));
                    chat->setPosition(24.0f, 24.0f);
                    stage.root().addChild(chat.get());
                    memberRow = std::make_unique<ql::GroupMemberRow>(group, true);
                    memberRow->setRecord({ql::LongId(3, 42), ql::String("Mira"), 2 * 3600 + 125});
                    memberRow->setPosition(24.0f, 4.0f);
                    stage.root().addChild(memberRow.get());
                    memberToggle = std::make_unique<ql::ScaleToggle>(&group);
                    memberToggle->setPosition(200.0f, 4.0f);
                    stage.root().addChild(memberToggle.get());
                    memberToggle->open(memberRow->record()->id);
                    memberToggle->showMemberState();
                    if (ql::TextField* message = chat->messageField()) {
                        chatWidth = message->getBoxWidth();
                        chatWrapped = message->isMultiline();
                    }
                }
                if (frames >= 8 && frame == frames / 2 + 4) {
                    // A new entity's settings: the offline screen has no home, so nothing is locked and
                    // the cost is always met.
                    ql::SettingsForm::Hooks hooks;
                    hooks.send = [&](const ql::SettingsFormMessage& m) {
                        formSentType = m.type;
                        ++formSends;
                    };
                    settingsForm = std::make_unique<ql::SettingsForm>(
                        false, std::vector<int>{5, 10, 20},
                        std::vector<ql::SettingsStyleRow>{{ql::String("plain"), ql::String("Plain"), ql::String("Grey")}},
                        std::move(hooks));
                    settingsForm->setPosition(kWidth * 0.75f, kHeight * 0.5f);
                    stage.root().addChild(settingsForm.get());
                    if (settingsForm->firstEntry != nullptr && settingsForm->submitButton != nullptr) {
                        formBlockedEmpty = !settingsForm->canSubmit(false);
                        settingsForm->onButtonPressed(*settingsForm->firstFieldButton);
                        settingsForm->firstEntry->view().insertText(ql::String("Night Watch"));
                        settingsForm->onButtonPressed(*settingsForm->nextValueButton);
                        settingsForm->update(step);
                        formReadyTyped = settingsForm->submitButton->isEnabled();
                        settingsForm->onButtonPressed(*settingsForm->submitButton);
                        settingsForm->onButtonPressed(*settingsForm->submitButton); // ignored once sent
                    }
                }
                if (settingsForm) {
                    settingsForm->update(step);
                }
                if (frames >= 12 && frame == frames / 2 + 5) {
                    ql::registerStandardPopupKinds(); // the kinds the game instance registers in a full run
                }
                if (frames >= 12 && frame == frames / 2 + 5 && ql::showPopupNamed(ql::String("tab_panel"))) {
                    ql::selectPopup99Tab2(); // what the third tab's press runs
                    if (auto* tabs = popups->findOpenPopup<ql::TabPanelPopup>(ql::TabPanelPopup::kKind)) {
                        tabPanelTab = tabs->shownPage();
                        tabPanelChanges = tabs->tabChanges();
                        tabs->close(); // deleted by the manager's next update
                    }
                }
                popups->update(step);
                if (card) {
                    card->update(step);
                }
                auto commands = device->mainCommandQueue()->commandBuffer();
                auto encoder = commands->renderEncoder(device->createPassDescription(pass), target);
                lastDraws = renderer.draw(stage, encoder, kWidth, kHeight, step);
                if (const ql::BackdropQuad* fadingCard = stageWorldView.world().modelCard(&fadingMarker.node);
                    fadingMesh && fadingCard != nullptr && !fadingMarker.node.isVisible()) {
                    ++worldCardFrames;
                    // The quad's block written for this frame's draw: its corners, the atlas mapping.
                    if (fadingCard->material && fadingCard->material->valueWrites() > worldCardQuadWrites) {
                        worldCardQuadWrites = fadingCard->material->valueWrites();
                        ++worldCardQuadFrames;
                    }
                }
                // The marker and its plinth turn together, each list drawn without face culling.
                auto submitTurning = [&](ql::DrawList& list, ql::ByteDrawParams& params, float y) {
                    const std::array<float, 16> m =
                        markerMatrix(0.05f * static_cast<float>(frame), kWidth - 60.0f, y, kWidth, kHeight);
                    params.setBytes(m.data(), sizeof m);
                    ql::DrawPassDesc turningPass;
                    turningPass.cullFaces = false;
                    list.beginPass(turningPass);
                    return list.submit(*encoder);
                };
                if (marker) {
                    markerTriangles = submitTurning(markerList, markerMatrixParams, kHeight - 60.0f) > 0
                                          ? static_cast<int>(marker->triangleCount())
                                          : 0;
                }
                if (plinth) {
                    plinthDraws = static_cast<int>(submitTurning(plinthList, plinthMatrixParams, kHeight - 28.0f));
                    plinthPipelines = static_cast<int>(plinthMaterial.cachedPipelineCount());
                    plinthHits = static_cast<long long>(plinthMaterial.cacheHits());
                    plinthMerged = plinth->mergedRange() != nullptr ? static_cast<int>(plinth->mergedRange()->indexCount) : 0;
                    const std::array<float, 16> m = markerMatrix(-0.05f * static_cast<float>(frame), kWidth - 120.0f,
                                                                 kHeight - 28.0f, kWidth, kHeight);
                    ql::writeUniformElements(*plinthEffectInstance, plinthMatrixHash, 31, 0, 4, m.data());
                    // The matrix as the instance now holds it, the bytes its next bind uploads.
                    std::array<float, 16> held{};
                    if (ql::readParameterElements(*plinthEffectInstance, plinthMatrixHash, 31, 0, 4, held.data()) &&
                        held == m)
                        ++plinthMatrixReadBacks;
                    // The plinth as a one-part model recorded through a draw request.
                    ql::DrawRequest plinthRequest(effectQueue);
                    plinthRequest.model = plinthRecordedModel;
                    plinthRequest.featureMask = 0;
                    plinthEffectRecorded += static_cast<int>(ql::recordModelParts(plinthRequest));
                    effectUploads->pushCommandBuffer(commands);
                    effectQueue.replay(*encoder, *effectUploads);
                    effectUploads->popCommandBuffer();
                    plinthEffectVariants = static_cast<int>(plinthEffectInstance->variantCount());
                    plinthEffectReplays = effectDraws;
                }
                stageTwoTarget.advance(step);
                float stageSway = 0.0f;
                const ql::ModelAnimation* stageClip =
                    stageRuntimeModel && stageRuntimeModel->sourceModel() ? stageRuntimeModel->sourceModel()->animation.get() : nullptr;
                if (stageClip != nullptr) {
                    stageModelNode.updateModels(step * stageClip->frameRate);
                    stageRuntimeModel->updateTransforms();
                    {
                        ql::Box3 held = ql::Box3::empty();
                        stageModelNode.treeBounds(held);
                        stageModelNodeWidth = held.isValid() ? held.maxX - held.minX : 0.0f;
                        const auto* shown = static_cast<const ql::ModelVisibilityComponent*>(
                            stageRuntimeModel->findComponent(ql::ModelVisibilityComponent::kindHashOfClass()));
                        stageModelNodeShown = shown != nullptr && shown->visible;
                    }
                    for (size_t n = 0; n < stageRuntimeModel->nodes.size(); ++n) {
                        if (n < stageClip->tracks.size() && stageClip->tracks[n].size() >= 2) {
                            stageSway = ql::Quaternion::angleBetween(ql::Quaternion::identity(), stageRuntimeModel->transforms[n].rotation);
                            break;
                        }
                    }
                }
                if (stageCharacter.mixer() != nullptr) {
                    // Every 20 frames the other animation cross-fades in over a quarter second.
                    if (frame > 0 && frame % 20 == 0) {
                        const int next = stageCharacter.animation == 0 ? 1 : 0;
                        stageCrossFades += stageCharacter.setAnimation(next, -1, false, 0.25f) ? 1 : 0;
                    }
                    stageScene.updateModels(step);
                    stageScene.updateTransforms();
                    // A camera 6 units in front of the character, then one turned away from it.
                    const ql::Matrix4 projection = ql::Matrix4::perspective(50.0f, 1.0f, 0.5f, 50.0f);
                    std::vector<ql::SceneNode*> seen;
                    stageScene.collectVisibleNodes(projection * ql::Matrix4::lookAt({0, -6, 1}, {0, 0, 1}, {0, 0, 1}), seen);
                    stageSceneVisible = seen.size();
                    seen.clear();
                    stageScene.collectVisibleNodes(projection * ql::Matrix4::lookAt({0, -6, 1}, {0, -12, 1}, {0, 0, 1}), seen);
                    stageSceneCulled = stageScene.culledNodes.size() - seen.size();
                    // The scene's camera looking down at the character: its matrices, the sprite scene's block and
                    // the overlay placed over the node.
                    stageOverlayCamera.projection =
                        ql::Matrix4::perspective(50.0f, static_cast<float>(kWidth) / static_cast<float>(kHeight), 0.5f, 50.0f);
                    stageOverlayCamera.inverseProjection = stageOverlayCamera.projection.inverted();
                    stageOverlayCamera.view = ql::Matrix4::lookAt({0, -6, 6}, {0, 0, 0}, {0, 0, 1});
                    stageOverlayCamera.inverseView = stageOverlayCamera.view.inverted();
                    stageOverlayCamera.updateFrustum();
                    stageScene.camera = &stageOverlayCamera;
                    stageScene.screen = {static_cast<float>(kWidth), static_cast<float>(kHeight), 1.0f, {}};
                    stageScene.updateCameraMatrices();
                    stageScene.updateSpriteSceneUniforms();
                    stageScene.placeOverlays();
                    if (const ql::SceneOverlaySprite* overlay = stageCharacter.node.overlaySprite.get()) {
                        stageOverlayX = overlay->getMatrix().tx;
                        stageOverlayY = overlay->getMatrix().ty;
                    }
                    stageGroundWidth = stageScene.visibleGroundWidth;
                    stageCentreGround = stageScene.screenToGround(kWidth * 0.5f, kHeight * 0.5f, 0.0f);
                    stageOriginPixel = stageScene.worldToScreen(0.0f, 0.0f, 0.0f);
                    stageConversions = true;
                    // Touches through the scene sprite: one at the overlay's place reaches the character's
                    // node, one at the stage's corner reaches nothing.
                    stageCharacter.node.setInteractive(true);
                    stage.collectTouchTargets(stageOverlayX, stageOverlayY);
                    stageTouchDrawables = static_cast<int>(std::count(stage.touchDrawables().begin(),
                                                                      stage.touchDrawables().end(), &stageCharacter));
                    stage.collectTouchTargets(1.0f, 1.0f);
                    stageCornerDrawables = static_cast<int>(stage.touchDrawables().size());
                    // The box of the scene's models, and of the character's node tree.
                    {
                        ql::Box3 models = ql::Box3::empty();
                        ql::modelListBounds(models, stageScene.nodes);
                        ql::Box3 tree = ql::Box3::empty();
                        stageCharacter.node.treeBounds(tree);
                        stageModelsWidth = models.isValid() ? models.maxX - models.minX : 0.0f;
                        stageTreeMatches = tree.isValid() && models.isValid() && tree.minX == models.minX && tree.maxX == models.maxX;
                    }
                    // The front camera's pass through the scene's collection into its sorted draw lists,
                    // drawn small in the frame's lower-left corner.
                    ql::ViewDrawState scenePass;
                    scenePass.viewProjection = ql::Matrix4::fromTranslation(-0.8f, -0.8f, 0.0f) *
                                               ql::Matrix4::fromScale({0.15f, 0.15f, 1.0f}) * projection *
                                               ql::Matrix4::lookAt({0, -6, 1}, {0, 0, 1}, {0, 0, 1});
                    ql::turnTowardTarget(stageTurns, nullptr, 0, step);
                    if (!stageTurns.layers[0].empty()) {
                        stageTurnDegrees = ql::Quaternion::angleBetweenDegrees(ql::Quaternion::identity(),
                                                                               stageTurns.layers[0][0].rotation);
                    }
                    const ql::Matrix4 frontView = ql::Matrix4::lookAt({0, -6, 1}, {0, 0, 1}, {0, 0, 1});
                    const ql::Matrix4 frontProjection = ql::Matrix4::fromTranslation(-0.8f, -0.8f, 0.0f) *
                                                        ql::Matrix4::fromScale({0.15f, 0.15f, 1.0f}) * projection;
                    ql::ScenePass frontPass;
                    frontPass.drawParamsOverride = &scenePass;
                    frontPass.drawListOverride = &stageSceneList;
                    frontPass.viewOverride = &frontView;
                    frontPass.projectionOverride = &frontProjection;
                    frontPass.markDrawn = true;
                    if (stageLightFitted) {
                        frontPass.lightMatrices[0] = stageFittedLight;
                        frontPass.lightCount = 1;
                    } else {
                        frontPass.lightCount = 0;
                    }
                    stageScene.collectPass(frontPass);
                    stagePassLights = scenePass.lightCount();
                    stagePassLitByFit = stageLightFitted && std::equal(std::begin(scenePass.lightMatrices[0].m),
                                                                       std::end(scenePass.lightMatrices[0].m),
                                                                       std::begin(stageFittedLight.m));
                    stageSceneMarked += stageCharacter.node.drawnThisFrame ? 1 : 0;
                    stageSceneItems = stageSceneList.items().size() + stageSceneList.secondItems().size();
                    // The last frame's walk of the scene's lists keeps its draw statistics for the report.
                    const bool walkStats = frame == frames - 1 && !ql::drawListDebugStats();
                    if (walkStats) ql::setDrawListDebugStats(true);
                    stageSceneDraws += stageSceneList.sortAndDraw(*encoder);
                    if (walkStats) {
                        ql::setDrawListDebugStats(false);
                        const ql::DrawList* walked = nullptr;
                        const std::string texts = ql::drawListDebugLabel(&walked);
                        if (walked == &stageSceneList) stageSceneWalkSummary = texts.substr(texts.rfind('\n') + 1);
                    }
                    ql::collectShadowCasters(stageScene, stageShadowList, scenePass, true);
                    stageShadowParts = stageShadowList.items().size() + stageShadowList.secondItems().size();
                    stageShadowList.clear();
                    // The light camera of the scene's shadow fitted round the overlay camera's view and its casters.
                    {
                        ql::Vector3 corners[8];
                        for (int i = 0; i < 8; ++i) corners[i] = stageOverlayCamera.frustumCorners[static_cast<size_t>(i)];
                        ql::Vector3 light{0.3f, 0.2f, -1.0f};
                        light.normalize();
                        ql::Matrix4 lightMatrix;
                        stageShadowFitCasters =
                            stageScene.fitShadowCamera(corners, light, lightMatrix, nullptr, nullptr);
                        stageFittedLight = lightMatrix;
                        stageLightFitted = true;
                        stageSpriteShadowParts =
                            stageSceneSprite.shadowList.items().size() + stageSceneSprite.shadowList.secondItems().size();
                        stageSceneSprite.shadowList.clear();
                    }
                    stageSkinnedParts = stageCharacter.skinnedParts;
                    stageSkinnedVertices = stageCharacter.skinnedVertices;
                    stageSkinnedGpuBytes = stageCharacter.skinnedGpuBytes;
                    stagePaletteSlots = stageCharacter.paletteSlots;
                    stageSkinBindings = ql::skinBindingCount(stageCharacter.skinningView());
                    stageBoundBones = stageUnboundBones = 0;
                    stageBindingPoses = 0;
                    for (const ql::Skin& skin : stageCharacter.skinningView().skins) {
                        if (skin.binding == nullptr) continue;
                        if (stageBindingPoses == 0) stageBindingPoses = skin.binding->poses;
                        stageUnboundBones += skin.binding->unboundBones;
                        stageBoundBones += skin.binding->bones.size() - skin.binding->unboundBones;
                    }
                }
                if (!stageSkinnedList.items().empty()) {
                    // The pose of the mixer-posed twin as the draw's palette, turned about its upright axis with
                    // the sample model beside it and lit from the front left.
                    stageSkinParams.setBones(stageCharacter.jointMatrices(0));
                    ql::LitMaterialValues& lit = stageSkinParams.values;
                    lit.model = ql::Matrix4::rotationRadians({0, 1, 0}, 0.05f * static_cast<float>(frame) + stageSway);
                    lit.normal = lit.model;
                    const std::array<float, 16> place =
                        stageModelMatrix(0.0f, stageLitMesh.bounds, 80.0f, kWidth - 260.0f, kHeight - 60.0f, kWidth, kHeight);
                    std::copy(place.begin(), place.end(), lit.viewProjection.m);
                    lit.vector = {-0.4f, 0.5f, -0.75f, 0.0f};
                    const std::array<float, 4> base = ql::unpackMaterialColour(stageModel.materials()[0]->colour1);
                    lit.groupB = base[3] > 0.0f ? std::array<float, 3>{base[0], base[1], base[2]}
                                                : std::array<float, 3>{1.0f, 1.0f, 1.0f};
                    ql::DrawPassDesc skinnedPass;
                    skinnedPass.cullFaces = false;
                    stageSkinnedList.beginPass(skinnedPass);
                    if (stageSkinnedList.submit(*encoder) > 0) {
                        ++stageGpuSkinnedFrames;
                        stageGpuSkinnedJoints = stageSkinParams.values.bones.size();
                        if (stageModelPipelines.activePipelineState() == stageModelPipelines.alternatePipelineState())
                            ++stageAlternateDraws;
                        if (const auto program = stageModelPipelines.pipelineProgram(); program && program->vertex)
                            stageGpuSkinnedProgram = program->vertex->name();
                    }
                }
                if (!stageModelList.items().empty()) {
                    const std::array<float, 16> m = stageModelMatrix(0.05f * static_cast<float>(frame) + stageSway, stageModelMesh.bounds,
                                                                     80.0f, kWidth - 150.0f, kHeight - 60.0f, kWidth, kHeight);
                    stageModelParams.setBytes(m.data(), sizeof m);
                    ql::DrawPassDesc modelPass;
                    modelPass.cullFaces = false;
                    stageModelList.beginPass(modelPass);
                    modelTriangles = stageModelList.submit(*encoder) > 0 ? static_cast<int>(stageModelMesh.triangles) : 0;
                    if (stageShadowPass) {
                        const uint32_t half = std::max(1u, shadowWidth / 2);
                        const ql::ShadowRegionPass::Region region{frame % 2 == 0 ? 0u : shadowWidth - half, 0, half,
                                                                  shadowHeight};
                        if (const auto shadowEncoder = stageShadowPass->begin(region)) {
                            ++shadowRegions;
                            stageModelList.beginPass(modelPass);
                            shadowCasterDraws += static_cast<int>(stageModelList.submit(*shadowEncoder));
                            stageShadowPass->end();
                        }
                    }
                }
                encoder->endEncoding();
                commands->commit();
                commands->waitUntilCompleted();
            }
            if (frames > 0) {
                // The last frame copied into a quarter-size preview through the full-screen blit.
                auto preview = device->createRenderTarget(kWidth / 4, kHeight / 4, ql::PixelFormat::kRgba8,
                                                          ql::PixelFormat::kNone, 2, 0, 1);
                ql::RenderPassDesc copy;
                copy.colorAttachments[0].loadAction = 2;
                copy.colorAttachments[0].storeAction = 1;
                auto commands = device->mainCommandQueue()->commandBuffer();
                auto encoder = commands->renderEncoder(device->createPassDescription(copy), preview);
                const bool copied = ql::blitFullScreen(encoder, target->desc().colorTextures[0]);
                encoder->endEncoding();
                commands->commit();
                commands->waitUntilCompleted();
                auto* gl = ql::glObjectOf<ql::GlFramebuffer>(preview.get());
                std::vector<uint8_t> pixels(static_cast<size_t>(kWidth / 4) * (kHeight / 4) * 4);
                if (copied && gl != nullptr &&
                    gl->readPixels(0, 0, kWidth / 4, kHeight / 4, pixels.data(), pixels.size(), kWidth)) {
                    previewPixels = 0;
                    for (size_t i = 0; i < pixels.size(); i += 4) {
                        previewPixels += (pixels[i] | pixels[i + 1] | pixels[i + 2]) != 0 ? 1 : 0;
                    }
                }
            }
            if (auto* gl = ql::glObjectOf<ql::GlFramebuffer>(target.get()); gl != nullptr && frames > 0) {
                // The colours of the board beside the popup: two tile colours and the gap when sharp, many
                // when the backdrop blurred it.
                std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kHeight * 4);
                if (gl->readPixels(0, 0, kWidth, kHeight, pixels.data(), pixels.size(), kWidth * 4)) {
                    widgetShelf->countPixels(pixels.data(), kWidth, kHeight);
                    std::set<uint32_t> colours;
                    for (int y = 0; y < kHeight; ++y) {
                        for (int x = 240; x < 360; ++x) {
                            const uint8_t* p = &pixels[(static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 4];
                            colours.insert(uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2]);
                        }
                    }
                    softPixels = static_cast<long long>(colours.size());
                    // The action card: its face, the ribbon of the first strip (the second hides its own) and
                    // the two marker buttons, each counted by its colour inside the card's rectangle.
                    actionCard.face = actionCard.ribbon = actionCard.markers = 0;
                    const auto near = [](const uint8_t* p, int r, int g, int b) {
                        return std::abs(p[0] - r) <= 2 && std::abs(p[1] - g) <= 2 && std::abs(p[2] - b) <= 2;
                    };
                    for (int y = static_cast<int>(kCardY) - 80; y < static_cast<int>(kCardY) + 80; ++y) {
                        for (int x = static_cast<int>(kCardX) - 60; x < static_cast<int>(kCardX) + 60; ++x) {
                            const uint8_t* p = &pixels[(static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 4];
                            actionCard.face += near(p, 236, 226, 200) ? 1 : 0;
                            actionCard.ribbon += near(p, 190, 70, 60) ? 1 : 0;
                            actionCard.markers += near(p, 230, 190, 60) ? 1 : 0;
                        }
                    }
                    actionCard.framePixels = 0;
                    for (int y = 0; y < kHeight; ++y) {
                        for (int x = static_cast<int>(kCardX) - 72; x < kWidth; ++x) {
                            const uint8_t* p = &pixels[(static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 4];
                            actionCard.framePixels += near(p, 240, 210, 90) ? 1 : 0;
                        }
                    }
                    actionCard.hudTabsLit = 0;
                    for (const int y : {4, kHeight - 8}) {
                        const uint8_t* p = &pixels[(static_cast<size_t>(y) * kWidth + kWidth / 2) * 4];
                        actionCard.hudTabsLit += near(p, 120, 220, 140) ? 1 : 0;
                    }
                    actionCard.labelPixels = 0;
                    for (int y = static_cast<int>(kCardY) + 88; y < static_cast<int>(kCardY) + 120; ++y) {
                        for (int x = static_cast<int>(kCardX) - 150; x < static_cast<int>(kCardX) + 70; ++x) {
                            const uint8_t* p = &pixels[(static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 4];
                            actionCard.labelPixels += near(p, 40, 48, 70) ? 1 : 0;
                        }
                    }
                    // The fade-in clip's place (rows stored bottom first).
                    if (fadeIn) {
                        widgetBoard.fadePixels = 0;
                        for (int y = static_cast<int>(kWidgetY); y < static_cast<int>(kWidgetY) + 54; ++y) {
                            const size_t row = static_cast<size_t>(kHeight - 1 - y);
                            for (int x = static_cast<int>(kWidgetX); x < static_cast<int>(kWidgetX + kWidgetWidth); ++x) {
                                const uint8_t* p = &pixels[(row * kWidth + static_cast<size_t>(x)) * 4];
                                widgetBoard.fadePixels += (p[0] | p[1] | p[2]) != 0 ? 1 : 0;
                            }
                        }
                    }
                    particlePixels = 0;
                    for (int y = 0; y < kHeight; ++y) {
                        for (int x = 0; x < 220; ++x) {
                            const uint8_t* p = &pixels[(static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 4];
                            particlePixels += (p[0] | p[1] | p[2]) != 0 ? 1 : 0;
                        }
                    }
                }
            }
            actionCard.presses = actionCardButton.actionPresses();
            actionCard.gridCategory = collection.selectedCategory();
            actionCard.gridCards = collection.cardCount();
            if (ql::MovieClip* cardFace = actionCardButton.cardClip()) {
                if (ql::MovieClip* strip = cardFace->findMovieClip(ql::ActionCardButton::kTextChild)) {
                    if (const ql::TextField* field = strip->findTextField(ql::ActionCardButton::kTextField)) {
                        actionCard.stripText = field->getText();
                    }
                }
            }
            if (const ql::TransientPopup* notice = popups->transientPopup()) {
                question.noticeFade = notice->fade();
            }
            question.stacked = popups->getPopupCount();
            if (shelfPopup != nullptr) {
                shelf.shown = true;
                shelf.offer = shelfPopup->selectedOffer();
                shelf.price = shelfPopup->priceField() != nullptr ? shelfPopup->priceField()->getText() : ql::String();
                shelf.coins = static_cast<long long>(shelfPopup->coins());
                shelf.owned = shelfPopup->ownedItems();
                for (const ql::ShelfOffer& offer : ql::ShopShelfPopup::offers()) {
                    shelf.flying += popups->getFlyingCount(offer.kind);
                }
                if (ql::PanelInputField* search = shelfPopup->search()) {
                    shelf.search = search->text();
                    shelf.selected = search->field() != nullptr ? search->field()->getSelectionLength() : 0;
                }
                shelf.links = shelfPopup->linkParts();
                shelf.toggle = shelfPopup->toggle() != nullptr ? shelfPopup->toggle()->getCurrentState() : -1;
                shelf.bubble = shelfPopup->bubble() != nullptr;
                shelf.receipts = shelfPopup->receiptCount();
            }
            if (!findText.empty()) {
                printWidgetsShowingText(stage.root(), findText, frames * dt); // the screen as its last frame shows it
            }
            stage.root().removeChild(&icon);
            stage.root().removeChild(&face);
            if (marker) {
                stageWorldView.world().removeNode(1, &worldMarker.node);
            }
            if (fadingMesh) {
                worldFadingShown = fadingMarker.node.isVisible() && stageWorldView.world().modelCard(&fadingMarker.node) == nullptr;
                if (const ql::CardBatch* worldCards = stageWorldView.world().cardBatch()) {
                    worldCardAtlasFrames = worldCards->atlasFrames();
                }
                stageWorldView.world().removeModel(&fadingMarker.node);
            }
            stage.root().removeChild(&ribbon);
            markerClipRenders = faceClip ? markerSprite.clipTexture(0).renderCount() : 0;
            stage.root().removeChild(&clipFrameView);
            clipFrameRenders = clipFrames ? clipFrames->renderCount() : -1;
            stage.root().removeChild(&clipComponentView);
            if (!stageScene.overlayLayers.empty() && stageScene.overlayLayers[0] != nullptr) {
                stage.root().removeChild(stageScene.overlayLayers[0]);
            }
            stageLayers3D.finish(stage.root(), layers3d);
            if (stageModelDisplay) {
                stage.root().removeChild(stageModelSprite.get());
                stageModelSpriteDraws = stageModelSprite->draws;
                stageModelSpriteRate = stageModelSprite->drivenRate();
                stageModelSpriteLive = static_cast<int>(ql::ModelSprite::liveSprites().size());
                if (const ql::Scene3DModelView* shown = ql::scene3DModelOf(*stageModelDisplay)) {
                    stageModelViewFrames = shown->framesDrawn;
                    stageModelViewParts = shown->lastQueuedParts;
                    float distance = 0.0f;
                    stageModelViewPicked = shown->hitTestDistance(stageModelDisplayProjection, stageModelDisplayCamera, distance,
                                                                  80.0f, 80.0f, 160.0f, 160.0f);
                }
            }
            clipComponentRenders = clipComponent ? clipComponent->renderCount() : -1;
            clipComponent.reset();
            ql::setClipExportInstantiator(nullptr);
        }
        boardMapLine = boardMap.summary();
        widgetBoard.fadeAlpha = fadeIn ? fadeIn->getAlpha() : -1.0f;
        widgetBoard.first = boardTexts.getFirst();
        widgetBoard.second = boardTexts.getSecond();
        widgetBoard.links = helpLink.getOpenCount();
        ql::removeItemsFromParents(widgetParts);
        cachedRenders = board.renderCount();
        captionGlyphs = caption ? static_cast<int>(caption->glyphs()) : -1;
        viewportFrames = stageViewportContent->framesDrawn;
        viewportEffectFrames = stageViewportContent->effectFrames;
        viewportEffectChunks = stageViewportContent->lastEffectCounts.chunks;
        viewportEffectDraws = stageViewportContent->lastEffectCounts.draws;
        viewportPasses = stageViewportContent->lastPasses.size();
        if (const ql::RenderLayer* layer0 = stageViewportContent->layer(0)) {
            viewportLayerPasses = layer0->passTable.entries.size();
        }
        if (const ql::VertexListSet* effectLists = stageViewportContent->effectLists()) {
            for (size_t i = 0; i < effectLists->size(); ++i) viewportSortedLists += effectLists->sortedSpans(i) ? 1 : 0;
        }
        viewportShadowPasses = stageViewportContent->shadowPasses;
        viewportShadowCasters = stageViewportContent->shadowCasters;
        viewportColumns = stageViewportContent->widestClip;
        if (const ql::SceneOffscreenPass* pass = stageViewportContent->offscreenPass()) {
            viewportOffscreenSide = pass->target.framebuffer() != nullptr ? pass->passSize : 0;
        }
        viewportPictureFrames = stageViewportContent->pictureFrames;
        viewportModelDraws = static_cast<long long>(stageViewportContent->modelDraws);
        if (const ql::DepthCasterMaterials* casters = stageViewportContent->overrideMaterials()) {
            viewportCasterA = casters->first.name().c_str();
            viewportCasterB = casters->second.name().c_str();
        }
        cardPixels = stageCards.batch.packedCards() == 1 ? stageCardEntry.card->pixelSize : 0;
        sceneSpriteFrames = sceneSprite->framesDrawn;
        sceneSpriteChunks = sceneSprite->totalCounts.chunks;
        sceneSpriteDraws = sceneSprite->totalCounts.draws;
        sceneSpriteOffscreen = sceneSprite->offscreenFrames;
        sceneSpriteTargetSide = sceneSpriteHolder.renderTarget() != nullptr ? sceneSpriteHolder.renderTarget()->width : 0;
        sceneSprite->sprite = nullptr;
        stage.root().removeChild(&sceneSpriteView);
        cardAtlasWidth = stageCards.batch.atlasWidth();
        cardAtlasHeight = stageCards.batch.atlasHeight();
        cardMaterial = stageCardEntry.card->material->shaderName.c_str();
        for (const auto& glyph : shimmer->glyphColours()) {
            shimmerGlyphs += glyph.dirty != 0 ? 1 : 0;
        }
        shimmerSparklesThrown = shimmer->sparklesThrown;
        for (ql::MovieClip* sparkle : shimmerSparkles) {
            stage.root().removeChild(sparkle);
        }
        stage.root().removeChild(shimmer.get());
        for (const auto& effect : stageEffects) {
            stage.root().removeChild(effect.get());
        }
        twoTargetLine = stageTwoTarget.summary();
        worldFrames = stageWorldView.world().framesDrawn();
        worldPasses = stageWorldView.world().lastPasses().size();
        worldShadowPasses = stageWorldView.world().shadowPasses();
        worldShadowItems = stageWorldView.world().lastShadowItems();
        worldItems = stageWorldView.world().lastItems();
        worldLateTasks = stageWorldView.world().lateTasks();
        stage.root().removeChild(&stageWorldView);
        if (smoke) {
            particleQuads = smoke->particles().lastQuads();
        }
        if (effectSprite) {
            effectSpriteTriangles = effectSprite->lastTriangles();
            effectSpriteLayers = effectSprite->layersDrawn();
            effectSpriteEffects = effectSprite->effectCount();
        }
        backdrops = static_cast<int>(ql::BlurBackdrop::totalCaptures() - capturesBefore);
        shelfLine = widgetShelf->summary();
        widgetShelf.reset();
        ql::releaseCachedTexts(); // the screens' kept texts go with the screen
        ql::PopupManager::destroyInstance();
        // The loading card takes a second copy of its clip: its strip goes and the copy stops at the
        // frame the strip showed last.
        if (card && clipFile) {
            const int shown = card->shownFrame();
            if (card->setClip(clipFile->instantiateExport("loading_screen")) && card->content() != nullptr) {
                cardSwapFrame = card->content()->getCurrentFrame();
                cardSwapShown = shown;
                cardSwapStripLeft = card->preRenderedFrames();
            }
        }
        stage.root().removeAllChildren();
        chat.reset();
        settingsForm.reset();
        card.reset();
        smoke.reset();
        effectSprite.reset();
        caption.reset();
        exportView.reset();
        exportTexture.reset();
        ql::setMainStage(previousStage);
    }
    if (ownFonts) {
        ql::FontManager::destroy();
    }
    ql::EffectRegistry::shutdown();
    ql::setGpuSkinningEnabled(false, nullptr); // the joint palettes' textures go before their device
    // The clips given back to the pool keep their files, and the files their textures of the device.
    ql::ClipInstancePool::clear();
    ql::releaseGlyphAtlasTexture(); // the atlas slot lets go of the device before it shuts down
    if (ownGlyphs) {
        ql::GlyphCache::destroy();
    }
    device->shutdown();
    ql::setCurrentDevice(nullptr);
    std::printf("stage screen: %d frames, board of %d tiles drawn %d time(s) into its cached texture, backdrop "
                "blurred %d time(s) behind the popup, %u draws in the last frame",
                frames, kTiles * kTiles, cachedRenders, backdrops, lastDraws);
    if (cardFrames >= 0) {
        std::printf(", the loading screen pre-rendered into %d frame image(s)", cardFrames);
        if (cardSwapFrame >= 0) {
            std::printf(" (given a second copy of its clip at the end: %d frame image(s) left, the copy stopped at "
                        "frame %d, shown last %d)",
                        cardSwapStripLeft, cardSwapFrame, cardSwapShown);
        }
    }
    if (exportDrawn) {
        std::printf(", its export drawn into a 96 x 54 clip-export texture");
    }
    if (sidePlaced > 0) {
        std::printf(" (%d side images placed by the side layout document)", sidePlaced);
    }
    if (sideContent.shown > 0) {
        std::printf(", %d side image(s) shown from their content paths (%d resource file(s) queued)", sideContent.shown,
                    sideContent.resourceFiles);
        if (sideContent.iconImage) {
            std::printf(", the side icon a file asset's image fitted to %.0f wide", sideContent.iconWidth);
        }
    }
    if (softPixels >= 0) {
        std::printf(", %lld colours in the board beside the popup (3 when sharp)", softPixels);
    }
    if (shelf.shown) {
        std::printf(", the shop shelf in the popup (offer %d of 3 at %s, %lld coins left, %d pieces in the bag "
                    "and %d flying, %d receipt(s), search \"%s\" with %d characters selected, %d link parts, toggle "
                    "state %d%s)",
                    shelf.offer + 1, shelf.price.c_str(), shelf.coins, shelf.owned - shelf.flying, shelf.flying,
                    shelf.receipts, shelf.search.c_str(), shelf.selected, shelf.links, shelf.toggle,
                    shelf.bubble ? ", a bubble over the buy button" : "");
    }
    std::printf("%s", boardMapLine.c_str());
    std::printf("%s", shelfLine.c_str());
    if (widgetBoard.clipWidth >= 0.0f) {
        std::printf(", a widget board (the loading screen measured %.0f units wide, faded in to alpha %.2f",
                    static_cast<double>(widgetBoard.clipWidth), static_cast<double>(widgetBoard.fadeAlpha));
        if (widgetBoard.fadePixels >= 0) {
            std::printf(" lighting %lld pixels", widgetBoard.fadePixels);
        }
        std::printf(", %d effect placeholder(s) in it replaced", widgetBoard.effectsPlaced);
        std::printf("; texts \"%s\" / \"%s\"; the help link opened %d time(s); a list of %d rows %s)",
                    widgetBoard.first.c_str(), widgetBoard.second.c_str(), widgetBoard.links, widgetBoard.rows,
                    widgetBoard.rowFound ? (std::string("scrolled ") + std::to_string(static_cast<int>(widgetBoard.rowScrolled)) +
                                            " units down to row 12").c_str()
                                         : "not scrolled");
        if (widgetBoard.noteBuilt) {
            std::printf(", a note \"%s\" (caption %.0f units wide on %d line(s)) with a swatch on frame %d (its badge "
                        "holds %zu text field(s))",
                        widgetBoard.badgeTitle.c_str(), static_cast<double>(widgetBoard.captionWidth),
                        widgetBoard.captionLines, widgetBoard.swatchFrame, widgetBoard.badgeTexts);
        }
    }
    if (capture.shared > 0) {
        std::printf(", a capture popup handing on a %d x %d picture of its card (%lld lit pixels, %s)", capture.width,
                    capture.height, capture.lit, capture.closed ? "then closed" : "still open");
    }
    if (question.shown) {
        std::printf(", a question over the shelf (amount %d: \"%s\", info pressed %d time(s), %s, %s) then a notice "
                    "bubble (the last bubble faded in to %.2f), %d popup(s) left open",
                    question.amount, question.amountLine.c_str(), question.info, question.closed ? "closed by cancel" : "still open",
                    question.sold ? "sold" : "not sold", question.noticeFade, question.stacked);
    }
    if (question.textPopupWidth >= 0.0f) {
        std::printf(", an info text popup beside the notes (%.0f points wide, %s)", question.textPopupWidth,
                    question.textPopupToggled ? "closed by a second tap" : "left open");
    }
    if (question.anchored) {
        std::printf(", a hint bubble beside the buy button");
    }
    if (notes.shown) {
        std::printf(", a notes popup scrolled %.0f points down its page (info \"%s\", %s; %d UI event(s), %d sent)",
                    notes.scrolled, notes.info.c_str(), notes.closed ? "closed" : "left open", notes.events,
                    notes.eventsSent);
    }
    if (question.codesSent > 0) {
        std::printf(", a code to redeem sent %d time(s) as %s (shown %s)", question.codesSent, question.code.c_str(),
                    question.codeShown.c_str());
    }
    if (options.shown) {
        std::printf(", an options popup (options %s, %s, %s; %d change(s) asked for, flags word %u)",
                    options.on[0] ? "on" : "off", options.on[1] ? "on" : "off", options.on[2] ? "on" : "off",
                    options.requests, options.word);
    }
    if (actionCard.built) {
        std::printf(", an action card \"%s\" with two action strips (%d inner press(es), the last on strip %d%s)",
                    actionCard.stripText.c_str(), actionCard.presses, actionCard.strip,
                    actionCard.replacement ? " at its marker" : "");
        if (actionCard.kind >= 0) {
            std::printf(", handed on by a card of kind %d", actionCard.kind);
        }
        if (actionCard.face >= 0) {
            std::printf(" drawn with %lld face, %lld ribbon and %lld marker pixels", actionCard.face,
                        actionCard.ribbon, actionCard.markers);
        }
        if (actionCard.framePixels >= 0) {
            std::printf(" in a corner frame of %lld pixels", actionCard.framePixels);
        }
        std::printf(", an info label \"%s\" below it", actionCard.label.c_str());
        if (actionCard.labelPixels >= 0) {
            std::printf(" (%lld strip pixels)", actionCard.labelPixels);
        }
    }
    if (actionCard.gridCategory > 0) {
        std::printf(", a collection grid on category %d of 5 (%d cards)", actionCard.gridCategory,
                    actionCard.gridCards);
    }
    if (actionCard.hudParts > 0) {
        std::printf(", %d screen-anchored HUD part(s)", actionCard.hudParts);
        if (actionCard.hudTabsLit >= 0) {
            std::printf(" (%d seen at their anchors)", actionCard.hudTabsLit);
        }
    }
    if (chatWidth > 0.0f) {
        std::printf(", a chat bubble %s at %.0f units", chatWrapped ? "wrapped" : "on one line",
                    static_cast<double>(chatWidth));
    }
    if (formSends > 0 || formBlockedEmpty) {
        std::printf(", a settings form (%s while empty, %s once typed; sent %d message(s) of type %d)",
                    formBlockedEmpty ? "held" : "open", formReadyTyped ? "ready" : "held", formSends, formSentType);
    }
    if (!sharedCode.isEmpty()) {
        std::printf(", a friend code shown as %s", sharedCode.c_str());
    }
    if (memberRow) {
        std::printf(", a group member row \"%s: %s, %s\"", memberRow->nameField().getText().c_str(),
                    memberRow->statusField().getText().c_str(), memberRow->lastSeenField().getText().c_str());
    }
    if (memberToggle && memberToggle->stateClipHolder() != nullptr &&
        memberToggle->stateClipHolder()->getClip() != nullptr) {
        std::printf(", a member toggle at scale %.2f showing state frame %d", static_cast<double>(memberToggle->scale()),
                    memberToggle->stateClipHolder()->getClip()->getCurrentFrame());
    }
    if (tabPanelTab >= 0) {
        std::printf(", a tab panel showing page %d of 3 (%d tab change(s))", tabPanelTab + 1, tabPanelChanges);
    }
    std::printf(", torch smoke of %u particle quads in the last frame", particleQuads);
    if (particlePixels >= 0) {
        std::printf(" lighting %lld pixels left of the board (blurred behind the popup)", particlePixels);
    }
    std::printf(", an effect sprite of %zu effect(s) drawing %zu triangle(s) in %zu layer(s)", effectSpriteEffects,
                effectSpriteTriangles, effectSpriteLayers);
    if (clipFrameRenders >= 0) {
        std::printf(", the loading screen played through a clip frame source (%d frame(s) drawn)", clipFrameRenders);
    }
    if (clipComponentRenders >= 0) {
        std::printf(", a clip texture component drawing it %d time(s)", clipComponentRenders);
    }
    if (ribbonScale > 0.0f) {
        std::printf(", a ribbon stretched to the stage width (x scale %.2f; the stage centre at pixel %.0f, %.0f)",
                    static_cast<double>(ribbonScale), static_cast<double>(centrePixel[0]),
                    static_cast<double>(centrePixel[1]));
    }
    if (markerTriangles >= 0) {
        std::printf(", a 3-D marker of %d triangles (%d icon(s) from its object atlas, its clip texture drawn %d "
                    "time(s))",
                    markerTriangles, atlasIcons, markerClipRenders);
    }
    if (modelTriangles >= 0) {
        std::printf(", a sample model of %d parts and %d triangles beside it", modelParts, modelTriangles);
        if (stageClipNodes > 0) {
            std::printf(" (its clip swinging %d node%s, %d GPU mesh primitive(s) uploaded from its nodes, %.2f units tall, %d "
                        "model link(s) to the prop)",
                        stageClipNodes, stageClipNodes == 1 ? "" : "s", stageGpuPrimitives, static_cast<double>(stageModelHeight),
                        stageModelLinks);
        }
        if (stageRuntimeMaterials > 0) {
            // The shader key on one line: its defines joined by '|'.
            std::string key = stageRuntimeMaterialKey;
            while (!key.empty() && key.back() == '\n') key.pop_back();
            for (char& ch : key) ch = ch == '\n' ? '|' : ch;
            std::printf(", its run-time primitives drawing with %d material(s) built from their descriptions (shader key '%s')",
                        stageRuntimeMaterials, key.c_str());
        }
        if (modelTextureMask >= 0) {
            std::printf(", its material '%s' bound through its parameters (texture mask 0x%x, %d texture(s) loaded)",
                        modelMaterialName.c_str(), static_cast<unsigned>(modelTextureMask), modelTexturesLoaded);
            if (stageModelClockSeconds >= 0.0f) {
                std::printf(", its last frame drawn at %.3f s of the game clock", stageModelClockSeconds);
            }
        }
        if (shadowRegions >= 0) {
            std::printf(", its shadow map of %u x %u drawn in %d region pass(es) with %d caster draw(s)", shadowWidth,
                        shadowHeight, shadowRegions, shadowCasterDraws);
        }
        if (stageSkinnedParts > 0) {
            std::printf(", its mixer-posed twin skinned in %zu part(s) of %zu vertices by the render graph after %d "
                        "cross-fade(s)",
                        stageSkinnedParts, stageSkinnedVertices, stageCrossFades);
            if (stagePaletteSlots > 0) {
                std::printf(" and %zu joint palette slot(s) for the GPU", stagePaletteSlots);
            }
            std::printf(", its scene node seen by %zu camera and culled by %zu", stageSceneVisible, stageSceneCulled);
            std::printf(", %zu skin binding(s) of its device meshes with %zu bone(s) bound by name and %zu unbound, "
                        "posed %u time(s)",
                        stageSkinBindings, stageBoundBones, stageUnboundBones, stageBindingPoses);
            std::printf(", its scene's draw lists holding %zu item(s) a frame drawn %u time(s)", stageSceneItems, stageSceneDraws);
            if (!stageSceneWalkSummary.empty()) {
                std::printf(" (the last walk's statistics: %s)", stageSceneWalkSummary.c_str());
            }
            std::printf(", marked drawn in %d frame(s), %zu still shadow caster part(s)", stageSceneMarked, stageShadowParts);
            if (stageTurnDegrees >= 0.0f) {
                std::printf(", its part turned %.0f degree(s) toward the camera", static_cast<double>(stageTurnDegrees));
            }
            if (stageBuiltEntries > 0) {
                std::printf(", its model's built draw list of %zu entr%s and %u indices", stageBuiltEntries,
                            stageBuiltEntries == 1 ? "y" : "ies", stageBuiltIndices);
            }
            std::printf(", its overlay placed at (%.0f, %.0f) over a ground %.1f units wide", static_cast<double>(stageOverlayX),
                        static_cast<double>(stageOverlayY), static_cast<double>(stageGroundWidth));
            std::printf(", its light camera fitted round %zu caster(s)", stageShadowFitCasters);
            std::printf(", its models within a box %.2f units wide (%s its node tree's)", static_cast<double>(stageModelsWidth),
                        stageTreeMatches ? "the same as" : "not");
            if (stageConversions) {
                std::printf(", the ground under its screen's centre at (%.1f, %.1f) and the world's origin seen at "
                            "(%.0f, %.0f)",
                            static_cast<double>(stageCentreGround[0]), static_cast<double>(stageCentreGround[1]),
                            static_cast<double>(stageOriginPixel[0]), static_cast<double>(stageOriginPixel[1]));
            }
            if (stagePassLights >= 0) {
                std::printf(", its front pass lit by %d light(s)%s", stagePassLights,
                            stagePassLitByFit ? " through the light camera fitted the frame before" : "");
            }
            if (stageModelNodeWidth >= 0.0f) {
                std::printf(", its run-time model played through a scene node of its own (%s, its tree box %.2f units wide)",
                            stageModelNodeShown ? "shown" : "hidden", static_cast<double>(stageModelNodeWidth));
            }
            if (stageLightFitted) {
                std::printf(", its light fit queuing %zu part(s) into the scene sprite's own shadow list", stageSpriteShadowParts);
            }
            if (stageTouchDrawables >= 0) {
                std::printf(", its node touched at its overlay through the scene's sprite (%d drawable(s) reached, %d at "
                            "the stage's corner)",
                            stageTouchDrawables, stageCornerDrawables);
            }
            std::printf(", its skinned vertices written straight into a GPU vertex buffer: %zu byte(s)", stageSkinnedGpuBytes);
            if (stageGpuSkinnedFrames >= 0) {
                std::printf(", skinned on the GPU in %d frame(s) by a bone palette of %zu joint(s), %d of them through its "
                            "material's alternate pipeline state ('%s')",
                            stageGpuSkinnedFrames, stageGpuSkinnedJoints, stageAlternateDraws,
                            stageGpuSkinnedProgram.c_str());
            }
        }
        if (stageModelViewFrames >= 0) {
            std::printf(", its display-list view from the view factory drawing %zu part(s) in %d frame(s) (picked at its "
                        "centre: %s)",
                        stageModelViewParts, stageModelViewFrames, stageModelViewPicked ? "yes" : "no");
            std::printf(", held by a model sprite drawn %d time(s) that drove its play rate at %.2f and clipped it to "
                        "its box (%d live model sprite(s))",
                        stageModelSpriteDraws, static_cast<double>(stageModelSpriteRate), stageModelSpriteLive);
        }
    }
    if (plinthDraws >= 0) {
        std::printf(", its plinth drawn in %d index range(s) (%d indices mergeable into one draw) with %d cached "
                    "material pipeline(s) and %lld cache hit(s)",
                    plinthDraws, plinthMerged, plinthPipelines, plinthHits);
        std::printf(", a second plinth replayed as a recorded effect draw %d time(s) with %d shader variant(s), its "
                    "matrix read back from its parameters %d time(s) (both "
                    "plinths %.1f units across as one model), its %d part draw(s) recorded from a one-part model",
                    plinthEffectReplays, plinthEffectVariants, plinthMatrixReadBacks,
                    static_cast<double>(plinthModelWidth), plinthEffectRecorded);
    }
    if (viewportFrames >= 0) {
        std::printf(", a model viewport drawn %d time(s) in %zu passes, %d of its 160 pixel columns on the stage, "
                    "its shadow map drawn %d time(s) from %zu caster(s)",
                    viewportFrames, viewportPasses, viewportColumns, viewportShadowPasses, viewportShadowCasters);
        std::printf(", its layer 0 holding %zu effect-list pass(es) from its set-up commands (%d list(s) drawn by "
                    "sorted spans)",
                    viewportLayerPasses, viewportSortedLists);
        std::printf(", its offscreen pass %d x %d pixels (the viewport shown through it as a picture %d time(s))",
                    viewportOffscreenSide, viewportOffscreenSide, viewportPictureFrames);
        std::printf(", its stand drawn into it in %lld draw(s) in the last frame", viewportModelDraws);
        std::printf(", its shadow casters drawn through \"%s\" and \"%s\"", viewportCasterA.c_str(),
                    viewportCasterB.c_str());
        std::printf(", a model card of %d px packed into a %d x %d card atlas as \"%s\", a shimmering text field of %d "
                    "coloured glyph(s) throwing %d sparkle(s), a timed coin effect shown %d frame(s) and %d removed",
                    cardPixels, cardAtlasWidth, cardAtlasHeight, cardMaterial.c_str(), shimmerGlyphs,
                    shimmerSparklesThrown, stageEffectFrames, stageEffectsRemoved);
        std::printf(", a scene sprite drawn %d time(s), its mesh layer's strips copied in %zu chunk(s) and drawn in %zu",
                    sceneSpriteFrames, sceneSpriteChunks, sceneSpriteDraws);
        std::printf(", shown %d time(s) through its %d x %d offscreen target", sceneSpriteOffscreen, sceneSpriteTargetSide,
                    sceneSpriteTargetSide);
        std::printf(", its two quads joined in %zu batch(es) of %zu vertices", sceneSpriteBatches, sceneSpriteVertices);
        std::printf(", the model viewport's smoke effect laid into its effect list 4 and drawn through its layer 1 in %d frame(s) "
                    "(%zu chunk(s), %zu draw(s) in the last)",
                    viewportEffectFrames, viewportEffectChunks, viewportEffectDraws);
    }
    if (worldFrames >= 0) {
        std::printf(", a world view drawn %d time(s) in %zu list passes with %zu item(s) in its layers, its shadow "
                    "map drawn %d time(s) from %zu caster(s), %d late task(s)",
                    worldFrames, worldPasses, worldItems, worldShadowPasses, worldShadowItems, worldLateTasks);
        std::printf(", its fading model shown through a card for %d frame(s) (its picture drawn into the card atlas in "
                    "%zu) and as itself when opaque: %s",
                    worldCardFrames, worldCardAtlasFrames, worldFadingShown ? "yes" : "no");
        std::printf(", its card's quad drawn with the card material's uniforms in %d frame(s)", worldCardQuadFrames);
    }
    layers3d.print();
    std::printf("%s", twoTargetLine.c_str());
    if (captionGlyphs >= 0) {
        std::printf(", a caption of %d bitmap-font glyphs", captionGlyphs);
    }
    if (previewPixels >= 0) {
        std::printf(", the last frame copied into a %d x %d preview (%lld lit pixels)", kWidth / 4, kHeight / 4,
                    previewPixels);
    }
    std::printf("\n");
    return ql::getErrorCount() == errorsBefore ? 0 : 1;
}
