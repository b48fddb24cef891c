#pragma once

#include <memory>

#include "GlTestSupport.h"
#include "render/Mesh.h"
#include "render/RenderToolkit.h"
#include "scene3d/ModelHolder.h"

// What the 3-D view image tests draw: the pipeline of their cubes: positions through the part's matrix, in the
// vertices' own colour.

namespace ql::test {

inline PipelineDescription colouredPartPipeline(const std::shared_ptr<GlContext>& device) {
    return [base = RenderToolkit(device).positionMatrixPipelineDescription(batchVertexLayout()),
            device](RenderPipelineDesc& d) {
        base(d);
        d.vertexFunction = device->createShaderFunction("coloured_part_test_vs", true, R"(#version 300 es
layout(location = 0) in vec3 position;
layout(location = 2) in vec4 color;
layout(std140) uniform VertexUniforms1 { mat4 matrix; };
out vec4 vColor;
void main() { vColor = color; gl_Position = matrix * vec4(position, 1.0); }
)");
        d.fragmentFunction = device->createShaderFunction("coloured_part_test_fs", false, glsl::kColouredFragment);
    };
}

// A model viewport (the given shadow mode) whose camera looks at the origin from 6 units, holding one view of
// `cube` drawn with `material`, its bounds the cube's.
inline std::shared_ptr<ModelViewport> cubeViewport(const std::shared_ptr<Mesh>& cube, Material& material,
                                                   uint32_t shadowMode) {
    auto viewport = std::make_shared<ModelViewport>();
    viewport->shadowMode = shadowMode;
    viewport->camera->setTargetAndDistance(0, 0, 0, 6);
    viewport->camera->update();
    viewport->projection = viewport->camera->projection;
    auto view = std::make_unique<ModelView>();
    view->drawList.addMesh(cube, nullptr, nullptr);
    view->drawList.parts[0].materials = {&material};
    view->node.view = view.get();
    view->node.localBounds = {-1, -1, -1, 1, 1, 1};
    view->node.updateTransform(true);
    viewport->views.push_back(std::move(view));
    return viewport;
}

} // namespace ql::test
