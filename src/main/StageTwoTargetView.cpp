/*
 * Shows a turning cube through a sprite with two render targets, bakes a small grid of tile cubes
 * into a texture once, and reports both as text. The constructor builds everything inside Parts
 * and hangs two display objects in the parent. After that advance() changes only the matrix the
 * sprite's cube is drawn with, and summary() reads counters back. Parts stays null without a
 * device, which the other methods test first.
 */
#include "main/StageTwoTargetView.h"

#include <cstdio>
#include <vector>

#include "render/DrawList.h"
#include "render/Mesh.h"
#include "render/OffscreenTarget.h"
#include "render/RenderToolkit.h"
#include "render/SnapshotTarget.h"
#include "scene3d/ModelHolder.h"
#include "scene3d/SceneDrawLists.h"
#include "scene3d/TileGridBake.h"
#include "scene3d/TwoTargetRender.h"
#include "ui/DrawContext.h"

namespace ql {

namespace {

// Goes to Mesh::create as raw bytes under batchVertexLayout(), so field order and sizes must match
// that layout: 12 bytes of position, 4 of texture coordinates and 8 for the two colours, 24 in
// all.
struct CubeVertex {
    float x, y, z;
    uint16_t u, v;
    uint8_t colour[4], colour2[4];
};

// The cube from -1 to 1: twelve triangles of batch vertices.
std::shared_ptr<Mesh> stageCube(const std::shared_ptr<ql3dContext>& device) {
    std::vector<CubeVertex> vertices;
    const float corners[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
    for (int axis = 0; axis < 3; ++axis) {
        for (float side : {-1.0f, 1.0f}) {
            for (const auto& c : corners) {
                float p[3];
                // The face lies at `side` on one axis and the corner fills the other two in cyclic
                // order. With axis 1, side 1 and corner (-1, 1), p[1] = 1, p[2] = -1 and p[0] = 1,
                // the point (1, 1, -1).
                p[axis] = side;
                p[(axis + 1) % 3] = c[0];
                p[(axis + 2) % 3] = c[1];
                vertices.push_back({p[0], p[1], p[2], 0, 0, {255, 255, 255, 255}, {0, 0, 0, 0}});
            }
        }
    }
    // Three axes, two sides and six corners give 36 vertices (864 bytes), drawn as one range from
    // 0.
    return Mesh::create(device, vertices.data(), vertices.size() * sizeof(CubeVertex), batchVertexLayout(),
                        {{0, static_cast<uint32_t>(vertices.size())}});
}

} // namespace

struct StageTwoTargetView::Parts {
    explicit Parts(const std::shared_ptr<ql3dContext>& device)
        : material(RenderToolkit(device).positionMatrixPipelineDescription()),
          silhouette(RenderToolkit(device).positionMatrixPipelineDescription()),
          sprite(device, 64, 64, &silhouette), baker(device) {}
    std::shared_ptr<Mesh> cube;
    FixedPipelineMaterial material;
    FixedPipelineMaterial silhouette; // the second target's override
    ModelView view;
    ViewDrawState state;
    // Built with the address of `silhouette`, so it is declared after it: members are built in
    // this order and destroyed in reverse.
    TwoTargetSprite sprite;
    float angle = 0.0f;
    bool shown = false;
    // A 3 x 2 grid of tile cubes baked once from above into a 48 x 32 target, its picture beside the sprite.
    std::vector<std::unique_ptr<ModelView>> tiles;
    SceneNodeGrid grid;
    OffscreenTarget bakeTarget;
    SceneBakeRenderer baker;
    // Negative until the grid is baked; summary() then leaves the grid out.
    int32_t bakeDraws = -1;
    Shape baked;
};

StageTwoTargetView::StageTwoTargetView(std::shared_ptr<ql3dContext> device, Sprite& parent, float x, float y) {
    if (device == nullptr) return;
    parts_ = std::make_unique<Parts>(device);
    Parts& p = *parts_;
    p.cube = stageCube(device);
    if (p.cube != nullptr) {
        p.view.drawList.addMesh(p.cube, nullptr, nullptr);
        p.view.drawList.parts[0].materials = {&p.material};
        p.view.node.updateTransform(true);
        // The sprite gets pointers to the view and state, so what advance() writes into the state
        // reaches it without adding the item again.
        p.sprite.items.push_back(GroupView{&p.view, &p.state});
    }
    // The cube's front faces only; moved 4 pixels right inside the target by the record's offset.
    p.sprite.targets.offset = {-4.0f, 0.0f};
    Matrix2x3 place;
    place.tx = x;
    place.ty = y;
    p.sprite.setMatrix(place);
    parent.addChild(&p.sprite);
    p.shown = true;
    // The tile grid: a cube 10 pixels wide at the middle of each 16-pixel cell, the second row's turned.
    if (p.cube != nullptr && p.bakeTarget.ensureSize(*device, 48, 32)) {
        p.grid.width = 3;
        p.grid.height = 2;
        for (int32_t i = 0; i < p.grid.height; ++i) {
            for (int32_t j = 0; j < p.grid.width; ++j) {
                // Each tile is its own heap object, because the grid keeps node pointers that must
                // survive the vector growing.
                p.tiles.push_back(std::make_unique<ModelView>());
                ModelView& tile = *p.tiles.back();
                tile.drawList.addMesh(p.cube, nullptr, nullptr);
                tile.drawList.parts[0].materials = {&p.material};
                tile.node.view = &tile;
                tile.node.setUniformScale(5.0f);
                tile.node.setRotationZ(i == 1 ? 45.0f : 0.0f);
                // Centres fall at 8, 24 and 40 across and 8 and 24 down. The 2-unit cube scaled by
                // 5 is 10 wide; turned by 45 degrees it spans about 14.1, still inside its
                // 16-pixel cell.
                tile.node.setPosition(8.0f + 16.0f * static_cast<float>(j), 8.0f + 16.0f * static_cast<float>(i), 0.0f);
                tile.node.updateTransform(true);
                p.grid.cells.push_back(&tile.node);
            }
        }
        p.bakeDraws = bakeTileGrid(p.baker, p.grid, p.bakeTarget, &p.material, false, 0, 0, 0);
        if (std::shared_ptr<GpuTexture> texture = p.bakeTarget.texture()) {
            ShapeItem item;
            item.rect = {0, 0, 48, 32};
            item.uv = SnapshotTarget::uprightCoordinatesOn(device.get());
            item.texture = texture;
            item.material = DrawContext::kImageMaterial;
            p.baked.setItems({item});
            Matrix2x3 bakedPlace;
            bakedPlace.tx = x;
            // The sprite is 64 high, so this leaves a gap of 6.
            bakedPlace.ty = y + 70.0f;
            p.baked.setMatrix(bakedPlace);
            parent.addChild(&p.baked);
        }
    }
    // Gives the state its first viewProjection before anything is drawn.
    advance(0.0f);
}

StageTwoTargetView::~StageTwoTargetView() {
    if (parts_ == nullptr) return;
    // Both objects live in Parts, so they leave their parent before Parts is freed.
    if (parts_->sprite.getParent() != nullptr) parts_->sprite.getParent()->removeChild(&parts_->sprite);
    if (parts_->baked.getParent() != nullptr) parts_->baked.getParent()->removeChild(&parts_->baked);
}

void StageTwoTargetView::advance(float dt) {
    if (parts_ == nullptr) return;
    // Degrees: a dt total of 9 makes a full turn.
    parts_->angle += dt * 40.0f;
    // Read from the right: the cube turns about z first, then the camera and the projection apply.
    // The eye is 5 units from the origin, so the cube stays between the planes at 1 and 20.
    parts_->state.viewProjection = Matrix4::perspective(50.0f, 1.0f, 1.0f, 20.0f) *
                                   Matrix4::lookAt({0.0f, -4.0f, 3.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}) *
                                   Matrix4::rotationDegrees({0.0f, 0.0f, 1.0f}, parts_->angle);
}

std::string StageTwoTargetView::summary() const {
    if (parts_ == nullptr) return std::string();
    const TwoTargetRender& record = parts_->sprite.targets;
    char line[512];
    std::snprintf(line, sizeof line,
                  ", a two-target sprite showing a turning cube %d time(s) (%d pass(es) into its %d x %d targets, the "
                  "second a silhouette%s)",
                  parts_->sprite.framesShown, record.passesRendered, record.firstTarget->width, record.firstTarget->height,
                  record.secondTarget != nullptr ? "" : " missing");
    std::string text = line;
    if (parts_->bakeDraws >= 0) {
        std::snprintf(line, sizeof line, ", a %d x %d grid of tile nodes baked from above into a %d x %d target in %d draw(s)",
                      parts_->grid.width, parts_->grid.height, parts_->bakeTarget.width, parts_->bakeTarget.height,
                      parts_->bakeDraws);
        text += line;
        // The turn of each row as its first tile's world rotation gives it.
        if (parts_->tiles.size() >= 4) {
            // Rows of three are stored one after another, so tile 3 is the first of the second
            // row.
            const float first = Quaternion::angleBetweenDegrees(Quaternion::identity(), parts_->tiles[0]->node.getWorldRotation());
            const float second = Quaternion::angleBetweenDegrees(Quaternion::identity(), parts_->tiles[3]->node.getWorldRotation());
            std::snprintf(line, sizeof line, " (rows turned %.0f and %.0f degree(s) in the world)", static_cast<double>(first),
                          static_cast<double>(second));
            text += line;
        }
    }
    return text;
}

} // namespace ql
