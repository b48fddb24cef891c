/*
 * Makes a vertex and a fragment stage, from the GLSL texts here or as two named stages on the null
 * device, and attaches to each the reflection of its uniform block and textures. cardQuadProgram
 * asks cardQuadStage for both stages and hands them out as a pair. cardQuadBlocks mirrors the
 * uniform blocks of the two texts by hand, so a member added or moved in a text has to change in
 * its table too. A call builds a new pair, so a caller that draws often should keep the one it
 * got.
 */
#include "views3d/CardQuadProgram.h"

#include <string>
#include <vector>

#include "render/MaterialPipelines.h"
#include "render/device/GpuResource.h"
#include "render/device/gl/GlContext.h"
#include "render/device/null/NullContext.h"
#include "render/device/ql3dContext.h"

namespace ql {

namespace {

// The atlas coordinates are linear in screen space: they travel multiplied by the clip w and are divided
// by the interpolated w in the fragment stage, which undoes the interpolation's division by depth.
constexpr const char* kCardQuadVertexGlsl = R"(#version 300 es
layout(location = 0) in vec4 position;
layout(std140) uniform VertexUniforms2 {
    mat4 drawMatrix;
    vec3 colourValue0;
    vec3 colourValue1;
    vec3 colourValue2;
    vec3 colourValue3;
    vec3 transform0Row0;
    vec3 transform0Row1;
    vec3 transform1Row0;
    vec3 transform1Row1;
    vec2 vertexPair;
} card;
out vec3 vAtlas;
void main() {
    vec3 corner = position.x * card.colourValue0 + position.y * card.colourValue1 + position.z * card.colourValue2 +
                  position.w * card.colourValue3;
    vec4 clip = card.drawMatrix * vec4(corner, 1.0);
    gl_Position = clip;
    float w = clip.w != 0.0 ? clip.w : 1.0;
    vec3 pixel = vec3((clip.xy / w * 0.5 + 0.5) * card.vertexPair, 1.0);
    vec2 uv = vec2(dot(card.transform0Row0, pixel), dot(card.transform0Row1, pixel));
    vAtlas = vec3(uv * w, w);
}
)";
constexpr const char* kCardQuadFragmentGlsl = R"(#version 300 es
precision mediump float;
uniform sampler2D texture0;
layout(std140) uniform FragmentUniforms2 { vec4 fragmentVector; vec2 fragmentPair; } card;
in vec3 vAtlas;
out vec4 fragColor;
void main() {
    vec4 picture = texture(texture0, vAtlas.xy / vAtlas.z);
    // The atlas holds premultiplied pictures: fading scales colour and alpha alike.
    fragColor = vec4(picture.rgb + card.fragmentVector.rgb * picture.a, picture.a) * card.fragmentVector.a;
}
)";

constexpr int32_t kFloat2 = 29, kFloat3 = 30, kFloat4 = 31, kFloat4x4 = 102;

// The std140 layout of the blocks above.
std::vector<UniformBlockInfo> cardQuadBlocks(bool vertex) {
    if (vertex) {
        // std140 aligns a vec3 to 16 bytes, so the eight vectors after the 64-byte matrix start at
        // 64, 80 and so on up to 176, though each holds 12 bytes. The vec2 at 192 ends at 200, and
        // the block is rounded up to a multiple of 16, which gives 208.
        return {{"VertexUniforms2", MaterialBlock::kModelMaterial, 208,
                 {{kFloat4x4, 1, 0, "drawMatrix"},
                  {kFloat3, 1, 64, "colourValue0"},
                  {kFloat3, 1, 80, "colourValue1"},
                  {kFloat3, 1, 96, "colourValue2"},
                  {kFloat3, 1, 112, "colourValue3"},
                  {kFloat3, 1, 128, "transform0Row0"},
                  {kFloat3, 1, 144, "transform0Row1"},
                  {kFloat3, 1, 160, "transform1Row0"},
                  {kFloat3, 1, 176, "transform1Row1"},
                  {kFloat2, 1, 192, "vertexPair"}}}};
    }
    // The vec2 after the 16-byte vector ends at 24, rounded up to 32 for the block.
    return {{"FragmentUniforms2", MaterialBlock::kModelMaterial, 32,
             {{kFloat4, 1, 0, "fragmentVector"}, {kFloat2, 1, 16, "fragmentPair"}}}};
}

std::shared_ptr<ShaderFunction> cardQuadStage(const std::shared_ptr<ql3dContext>& device, bool vertex) {
    const std::string name = vertex ? "card_quad_vert" : "card_quad_frag";
    std::shared_ptr<ShaderFunction> stage;
    if (auto* gl = glObjectOf<GlContext>(device.get())) {
        stage = gl->createShaderFunction(name, vertex, vertex ? kCardQuadVertexGlsl : kCardQuadFragmentGlsl);
    } else if (auto* null = dynamic_cast<NullContext*>(device.get())) {
        stage = null->createShaderFunction(name);
    }
    // Reached with no stage on a device that is neither GL nor null, or when the device could not
    // make the function.
    if (!stage) return nullptr;
    std::vector<SampledImageBinding> textures;
    if (!vertex) textures.push_back({"texture0", 0, 0, 1, true});
    stage->setReflection(cardQuadBlocks(vertex), 0, nullptr, {}, {}, std::move(textures), {});
    return stage;
}

} // namespace

std::shared_ptr<ProgramPair> cardQuadProgram(const std::shared_ptr<ql3dContext>& device) {
    if (device == nullptr) return nullptr;
    auto pair = std::make_shared<ProgramPair>();
    pair->vertex = cardQuadStage(device, true);
    pair->fragment = cardQuadStage(device, false);
    // Half a pair is never returned: if one stage is missing, the other is released with the pair.
    if (!pair->vertex || !pair->fragment) return nullptr;
    return pair;
}

} // namespace ql
