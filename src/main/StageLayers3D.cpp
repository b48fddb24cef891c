/*
 * Builds a small 3-D test scene on a stage, drives it frame by frame and gathers counters from it.
 * setup() makes the layers, the object sprite, the card and the banner, and keeps them in one
 * heap-held Parts; the display list is only given raw pointers to them. frame() advances
 * animation, atlas and banner before each draw. finish() takes the objects off the stage and
 * copies their counters into the summary, which print() turns into text. The calls belong in that
 * order, and the root must still exist at finish().
 */
#include "main/StageLayers3D.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/MessageBanner.h"
#include "models/Skeleton.h"
#include "render/Mesh.h"
#include "scene3d/Camera.h"
#include "scene3d/ModelHolder.h"
#include "scene3d/Scene3DModelView.h"
#include "ui/Scene3DView.h"
#include "views3d/ModelCards.h"
#include "views3d/ObjectModelSprite.h"
#include "scene3d/SceneDrawLists.h"
#include "views3d/LayerTarget.h"
#include "views3d/Scene3DLayer.h"

// Members are destroyed in reverse order, so the card goes before the batch it was built on, and
// the commands before the sprite they target. The card model's node also points back at its own
// model, so a Parts must stay at one address once set up.
struct StageLayers3D::Parts {
    std::unique_ptr<ql::Scene3DLayer> offscreenLayer;
    std::unique_ptr<ql::Scene3DLayer> directLayer;
    std::unique_ptr<ql::Scene3DView> offscreenView;
    std::unique_ptr<ql::Scene3DView> directView;
    std::unique_ptr<ql::CardBatch> cards;
    ql::ModelView cardModel;
    std::unique_ptr<ql::BackdropQuad> card;
    std::unique_ptr<ql::Camera> camera;
    std::unique_ptr<ql::MessageBanner> banner;
    int bannerPresses = 0;
    std::unique_ptr<ql::ObjectModelSprite> objectSprite;
    ql::ObjectModelRowScales objectRow; // the game object's row: a spinner model
    ql::ActionSequence objectCommands;
    bool objectAnimated = false;
};

StageLayers3D::StageLayers3D() : parts_(std::make_unique<Parts>()) {}

// The banner's press handler captures this object, so the panel leaves the root view and the
// banner callback is cleared before the parts are freed. The panel is also removed here when
// finish() was never called.
StageLayers3D::~StageLayers3D() {
    if (parts_ && parts_->banner) parts_->banner->panel()->removeFromSuperview();
    ql::ButtonPasser::setBannerCallback(nullptr);
}

void StageLayers3D::setup(ql::Sprite& root, ql::ModelResource& model, const ql::Scene3DDrawSettings& settings,
                          const ql::Matrix4& view, const ql::Matrix4& projection, std::shared_ptr<ql::Mesh> mesh,
                          ql::Material* material, std::shared_ptr<ql::ql3dContext> device, float stageWidth,
                          float stageHeight) {
    Parts& p = *parts_;
    constexpr int32_t kSide = 96;
    // The layer at the top shows the model through its target, fitted to the model's bounds.
    p.offscreenLayer = ql::createScene3DLayer(kSide, kSide, nullptr, device);
    p.offscreenLayer->bounds = {0, 0, static_cast<float>(kSide), static_cast<float>(kSide)};
    p.offscreenLayer->target->margin = 2;
    ql::Matrix2x3 at;
    at.tx = stageWidth - 436.0f;
    at.ty = 10.0f;
    p.offscreenLayer->setMatrix(at);
    // Beside it the same model drawn straight into the frame inside the layer's rectangle.
    p.directLayer = ql::createScene3DLayer(kSide, kSide, nullptr, device);
    p.directLayer->offscreen = false;
    p.directLayer->bounds = p.offscreenLayer->bounds;
    // The two layers stand 106 points apart and are 96 wide, which leaves a gap of 10: on a stage
    // 1024 wide they start at x 588 and 694.
    at.tx = stageWidth - 330.0f;
    p.directLayer->setMatrix(at);
    p.offscreenView = ql::getScene3DViewFactory().createForModel(&model, nullptr, settings, nullptr);
    p.directView = ql::getScene3DViewFactory().createForModel(&model, nullptr, settings, nullptr);
    for (ql::Scene3DView* v : {p.offscreenView.get(), p.directView.get()}) v->setCameraMatrices(view, projection);
    p.offscreenLayer->addChild(p.offscreenView.get());
    p.directLayer->addChild(p.directView.get());
    root.addChild(p.offscreenLayer.get());
    root.addChild(p.directLayer.get());

    // The model as a game object's sprite below the first layer: orthographic framing, the model centred
    // and about 40 points across; its animation 1 (when the model is posed) switched by a command.
    p.objectSprite = std::make_unique<ql::ObjectModelSprite>(static_cast<float>(kSide), static_cast<float>(kSide),
                                                             true, device);
    // The flag is set before the row's address is passed to addEntry. The row is a member of
    // Parts, not a local, so that the address stays valid after setup().
    p.objectRow.specialFlag = true;
    ql::ObjectModelEntry& entry = p.objectSprite->addEntry(model, settings, &p.objectRow, ql::Matrix4{});
    if (ql::Scene3DModelView* shown = entry.modelView()) {
        const ql::Box3 box = shown->bounds();
        if (box.isValid()) {
            const ql::Vector3 centre = (box.minimum() + box.maximum()) * 0.5f;
            // The size is the length of the box's diagonal, so the model fits whichever way it is
            // turned. The lower bound keeps a box shrunk to a point from causing a division by
            // zero.
            const float across = std::max((box.maximum() - box.minimum()).length(), 1e-3f);
            // This comes to 0.859375 points for each model unit. A model with a diagonal of 2
            // units covers 1.71875 points unscaled, so the scale below is about 23.3 to reach 40.
            const float unit = 96.0f / 768.0f * 5.5f * 1.25f; // points of a model unit in this framing
            // The right-hand matrix applies first: the box centre moves to the origin and is
            // scaled there. In the other order the offset would have to be scaled too.
            p.objectSprite->placements[0] = ql::Matrix4::fromUniformScale(40.0f / (across * unit)) *
                                            ql::Matrix4::fromTranslation(-centre.x, -centre.y, -centre.z);
        }
    }
    p.objectAnimated = p.objectSprite->addAnimation(entry, 1, 0.0f, -1.0f);
    // The command is only queued here; frame() steps the sequence on its second call. Whether it
    // ran can be told later from the number of commands left.
    auto command = std::make_unique<ql::SetAnimationCommand>();
    command->target = p.objectSprite.get();
    command->animationId = 1;
    p.objectCommands.add(std::move(command));
    // The position is moved by half a side in both directions, for a sprite placed by its centre.
    // On a stage 1024 wide that is x 636 and y 164, which puts its top edge 10 points under the
    // first layer.
    at.tx = stageWidth - 436.0f + 0.5f * kSide;
    at.ty = 10.0f + kSide + 10.0f + 0.5f * kSide;
    p.objectSprite->setMatrix(at);
    root.addChild(p.objectSprite.get());

    // The model's mesh as a card of the card batch, seen by the same camera in a 96 x 96 viewport.
    if (mesh != nullptr && material != nullptr) {
        p.cards = std::make_unique<ql::CardBatch>(0, device);
        p.cardModel.drawList.addMesh(mesh, nullptr, nullptr);
        // The material list belongs to the part that addMesh has just created, so this cannot come
        // earlier.
        p.cardModel.drawList.parts[0].materials = {material};
        p.cardModel.node.view = &p.cardModel;
        // The node's transform is brought up to date before the card starts to follow it.
        p.cardModel.node.updateTransform(true);
        p.card = std::make_unique<ql::BackdropQuad>(nullptr, ql::String("model_card_plain"), *p.cards);
        p.card->setPixelSize(1);
        p.card->target->margin = 1;
        p.card->follow(p.cardModel.node);
        p.cards->addCard(*p.card, false, false);
        p.camera = std::make_unique<ql::Camera>(static_cast<float>(kSide), static_cast<float>(kSide));
        p.camera->view = view;
        // The camera holds its inverses as separate fields, so they are set by hand and must be
        // changed together with view and projection.
        p.camera->inverseView = view.inverted();
        p.camera->projection = projection;
        p.camera->inverseProjection = projection.inverted();
    }

    // A banner with a button near the bottom of the root view.
    ql::NativeView& rootView = ql::nativeRootView();
    rootView.width = stageWidth;
    rootView.height = stageHeight;
    p.banner = std::make_unique<ql::MessageBanner>(
        ql::BannerRequest{ql::String("Connection lost"), ql::String("Retry"), 1, [this] { ++parts_->bannerPresses; }});
    rootView.addSubview(p.banner->panel());
}

void StageLayers3D::frame(int index) {
    Parts& p = *parts_;
    if (p.objectSprite) {
        // On the second frame the command runs before the sprite's update, so that update already
        // works with the switched animation.
        if (index == 1) p.objectCommands.step(1.0f / 60.0f);
        p.objectSprite->update(1.0f / 60.0f);
    }
    if (p.cards && p.camera) {
        ql::ViewDrawState state;
        state.set(p.camera->projection * p.camera->view, p.camera->view, ql::Matrix4::identity());
        // The atlas is rendered first, then the quads are fitted with the same camera. The world
        // matrix in the state is the identity.
        p.cards->renderAtlas(*p.camera, state);
        p.cards->fitQuads(*p.camera, true);
    }
    if (p.banner) {
        ql::NativeView& panel = *p.banner->panel();
        // Each call adds a quarter and stops at 1: a panel starting at alpha 0 is opaque after
        // four calls, and has reached 0.75 when the button is pressed at index 2.
        panel.alpha = std::min(1.0f, panel.alpha + 0.25f);
        if (index == 2) ql::ButtonPasser::buttonPassthrough();
    }
}

void StageLayers3D::finish(ql::Sprite& root, StageLayers3DSummary& out) {
    Parts& p = *parts_;
    // Without a setup() there is no layer, so the summary is left as it came and print() stays
    // silent for a fresh one.
    if (!p.offscreenLayer) return;
    out.built = true;
    root.removeChild(p.offscreenLayer.get());
    root.removeChild(p.directLayer.get());
    if (p.objectSprite) {
        root.removeChild(p.objectSprite.get());
        out.objectModels = p.objectSprite->entries().size();
        out.objectOnScreenFrames = p.objectSprite->onScreenFrames;
        out.objectLayerRenders = p.objectSprite->layer()->offscreenRenders;
        if (const ql::LayerTarget* layerTarget = p.objectSprite->layer()->target.get()) {
            if (layerTarget->drawList != nullptr) out.objectSkinnedDraws = layerTarget->drawList->list.bindCounts().skinnedDraws;
        }
        // Entry 0 exists whenever the sprite does, since setup() adds it right after making the
        // sprite.
        out.objectAnimation = p.objectSprite->entries()[0]->mixer->currentAnimationId;
        out.objectCommandsLeft = p.objectCommands.count();
        out.objectAnimated = p.objectAnimated;
        ql::ObjectModelEntry& first = *p.objectSprite->entries()[0];
        // Results are normally collected at the next update, and after the last frame there is
        // none. Finishing here comes before the counters and skin bindings are read, so that they
        // include that last result.
        first.finishSkinning();
        out.objectSkinnedParts = first.skinnedParts;
        out.objectSkinsCollected = first.skinningsCollected;
        out.objectSpinTime = first.spinTime;
        const ql::Scene3DModelView* posed = first.modelView();
        out.objectSpinnerFound = posed != nullptr && posed->pose() != nullptr &&
                                 posed->pose()->findNode(ql::String(ql::ObjectModelEntry::kSpinnerNodeName)) != nullptr;
        if (const ql::Scene3DModelView* shown = first.modelView()) {
            for (const auto& binding : shown->skinBindings()) {
                // The first binding with a finished result is reported; null ones and those that
                // never finished are passed over. If none qualifies, the summary fields keep their
                // values.
                if (binding == nullptr || binding->finishedResults == 0) continue;
                out.objectSkinsFinished = binding->finishedResults;
                out.objectSkinBoxValid = binding->cpuResultValid && binding->bounds.isValid();
                break;
            }
        }
    }
    out.offscreenRenders = p.offscreenLayer->offscreenRenders;
    out.compositeQuads = p.offscreenLayer->compositeQuads;
    // The cast drops the fraction, so a quad 95.9 wide is reported as 95.
    out.quadWidth = static_cast<int>(p.offscreenLayer->lastQuad.right - p.offscreenLayer->lastQuad.left);
    out.quadHeight = static_cast<int>(p.offscreenLayer->lastQuad.bottom - p.offscreenLayer->lastQuad.top);
    out.directDraws = p.directLayer->directDraws;
    if (p.cards) {
        out.atlasWidth = p.cards->atlasWidth();
        out.atlasHeight = p.cards->atlasHeight();
        out.cardsDrawn = p.cards->atlasFrames();
        // This is 1 or 0, for the one card there is: whether its quad ended up with valid bounds.
        out.cardsFitted = p.card && p.card->quadBounds.isValid() ? 1 : 0;
    }
    if (p.banner) {
        const ql::NativeView& panel = *p.banner->panel();
        out.bannerBuilt = true;
        out.bannerWidth = static_cast<int>(panel.width);
        out.bannerHeight = static_cast<int>(panel.height);
        out.bannerAlpha = panel.alpha;
        out.bannerPresses = p.bannerPresses;
        p.banner->panel()->removeFromSuperview();
    }
}

// The text starts with a comma and has no line end, because it continues a line the caller has
// begun. The banner and object parts appear only if they were built, while the card figures print
// as zeros when there was no card.
void StageLayers3DSummary::print() const {
    if (!built) return;
    std::printf(", a 3-D layer rendered into its target %d time(s) and composited as %d quad(s) of %d x %d, a "
                "direct 3-D layer drawn %d time(s), a card drawn into a %d x %d card batch atlas in %zu frame(s) "
                "and fitted %zu",
                offscreenRenders, compositeQuads, quadWidth, quadHeight, directDraws, atlasWidth, atlasHeight,
                cardsDrawn, cardsFitted);
    if (bannerBuilt) {
        std::printf(", a message banner of %d x %d at alpha %.2f, its button pressed %d time(s)", bannerWidth,
                    bannerHeight, static_cast<double>(bannerAlpha), bannerPresses);
    }
    if (objectModels > 0) {
        std::printf(", an object model sprite of %zu model(s) framed orthographic, on screen in %d frame(s), its "
                    "layer rendered %d time(s), animation %d set by %s command (%s)",
                    objectModels, objectOnScreenFrames, objectLayerRenders, static_cast<int>(objectAnimation),
                    objectCommandsLeft == 0 ? "its" : "no", objectAnimated ? "posed" : "unposed");
        std::printf(", %d skinned part(s) skinned on a worker each frame, %d result(s) collected, the first part "
                    "finished %d time(s) with %s box, drawn %u time(s) from its skinned vertices",
                    objectSkinnedParts, objectSkinsCollected, objectSkinsFinished, objectSkinBoxValid ? "a posed" : "no",
                    objectSkinnedDraws);
        std::printf(", its row's spinner turning for %.2f s (%s)", static_cast<double>(objectSpinTime),
                    objectSpinnerFound ? "its node turned" : "the model has no spinner node");
    }
}
