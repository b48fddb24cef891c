/*
 * Draws a ground quad through a scene's camera into a batch renderer, first with a counting sink
 * installed and then without it. While the sink is in place it receives the bounds, strips and
 * vertices; once it is removed the same quad goes into the renderer's own batches, whose number is
 * printed. A strip behind the eye is tried while the sink still listens.
 */
#include "main/HomeTourProjectedPolygons.h"

#include <memory>
#include <vector>

#include "main/HomeTourLine.h"
#include "render/BatchRenderer.h"
#include "render/ProjectedPolygon.h"
#include "render/StripMeshSink.h"
#include "render/device/null/NullContext.h"
#include "render/device/ql3dContext.h"
#include "scene3d/Scene.h"
#include "ui/MeshShape.h"

namespace {

// What the batch hands over while it is installed: the strips and the box around them.
struct HomeTourStripCount : ql::StripMeshSink {
    // Accepts whatever texture is offered and keeps the latest bounds only.
    bool beginTextureHolder(const std::shared_ptr<ql::GpuTexture>&, uint32_t, const ql::QuadRect& bounds) override {
        box = bounds;
        return true;
    }
    // A quad announced this way raises the strip count but adds no triangles, unlike
    // announceStrip.
    void announceQuad() override { ++strips; }
    void announceStrip(int n) override {
        ++strips;
        triangles += n;
    }
    void addVertex(float, float, float, float, const std::array<float, 4>&) override { ++vertices; }
    ql::QuadRect box{0, 0, 0, 0};
    int strips = 0;
    int triangles = 0;
    int vertices = 0;
};

} // namespace

void runHomeTourProjectedPolygons(double seconds) {
    std::shared_ptr<ql::ql3dContext> device = ql::currentDevice();
    // With no current device the null context stands in, so the step also runs without graphics.
    if (device == nullptr) {
        device = ql::createNullContext();
    }
    ql::BatchRenderer renderer(device);
    renderer.beginFrame(1024, 576);
    // A camera above and behind the origin looking at it; the quad lies on the ground, given in strip order.
    ql::Scene scene;
    // The eye is 10 units from the origin (8 back, 6 up), well inside the 1 to 100 depth range set
    // next.
    scene.viewMatrix = ql::Matrix4::lookAt({0.0f, -8.0f, 6.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
    scene.projectionMatrix = ql::Matrix4::perspective(45.0f, 1024.0f / 576.0f, 1.0f, 100.0f);
    // In strip order corners 0, 1, 2 and 1, 2, 3 form the two triangles.
    const std::vector<ql::Vector3> quad = {{-1, -1, 0}, {1, -1, 0}, {-1, 1, 0}, {1, 1, 0}};
    const float uvs[8] = {0, 1, 1, 1, 0, 0, 1, 0};
    ql::PolygonColour colour;
    colour.multiplier = 0x80C0FFFFu;
    HomeTourStripCount sink;
    renderer.setVertexSink(&sink);
    const bool seen = scene.drawProjectedPolygon(renderer, quad, uvs, ql::TransformTRS{}, nullptr, 0, colour, 2.0f);
    // A strip of the mesh kind behind the camera.
    ql::ShapeStrip strip;
    strip.setVertexCount(3);
    strip.vertices[1].setPosition(1.0f, 0.0f);
    strip.vertices[2].setPosition(0.0f, 1.0f);
    // Translation applies first, then view, then projection. The strip's origin lands at y = -20,
    // which is 6 units behind the eye along its line of sight.
    const ql::Matrix4 behind = scene.projectionMatrix * scene.viewMatrix * ql::Matrix4::fromTranslation(0.0f, -20.0f, 0.0f);
    const bool behindDrawn = strip.drawProjected(renderer, behind, colour, 0);
    // The sink must be taken out here, or the next draw would go to it again and leave no batch to
    // count.
    renderer.setVertexSink(nullptr);
    const bool batched = scene.drawProjectedPolygon(renderer, quad, uvs, ql::TransformTRS{}, nullptr, 0, colour, 2.0f);
    printHomeTourLine(seconds,
                      "projected polygons: the ground quad %s as %d strip of %d triangles (%d vertices) in the box "
                      "%.0f,%.0f to %.0f,%.0f, %zu batch; the strip behind the eye %s",
                      seen ? "drawn" : "refused", sink.strips, sink.triangles, sink.vertices, sink.box.left,
                      sink.box.top, sink.box.right, sink.box.bottom, batched ? renderer.batchCount() : size_t{0},
                      behindDrawn ? "drawn" : "draws nothing");
}
