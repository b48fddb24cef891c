#pragma once

#include <memory>

#include "GlTestSupport.h"
#include "render/RenderToolkit.h"

// The pipeline the 3-D view image tests draw their cubes with: positions through the part's matrix, in the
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

} // namespace ql::test
