#pragma once

// GLSL ES 3.00 sources shared by the programs the engine builds itself on the GL device (the stage's quads
// and glyphs, the sample frame, the overlays' flat shapes, particles, the joint blend of the skinned
// programs, the GL tests).

#include <cstdint>
#include <string>
#include <string_view>

namespace ql::glsl {

// The joints the joint palette of a skinned program holds, and the vertex uniform index of its block.
inline constexpr uint32_t kJointPaletteCapacity = 64;
inline constexpr uint32_t kJointPaletteBlock = 3;
// The palette block's layout (std140): three rows of 16 bytes a joint, then the joint count (one int,
// padded to a row).
inline constexpr uint32_t kJointPaletteRowBytes = 48;
inline constexpr uint32_t kJointPaletteCountOffset = kJointPaletteRowBytes * kJointPaletteCapacity;
inline constexpr uint32_t kJointPaletteBlockBytes = kJointPaletteCountOffset + 16;

// The joint blend of the programs that skin in the vertex stage (inserted after their own inputs): up to
// four joints (attribute 5, palette indices as floats, negative for none; attribute 6, the weights) of the
// palette in vertex block 3, three rows of an affine matrix a joint, then the joint count. The influences
// are read in order until the first weight of 0; a joint that is negative or at or past the count adds its
// weight to the listed total only; the blend is scaled by listed / used weight, and a vertex no joint moves
// keeps its bind position: the blend the CPU skinning makes.
inline constexpr const char* kJointBlend = R"(layout(location = 5) in vec4 joints;
layout(location = 6) in vec4 weights;
layout(std140) uniform VertexUniforms3 { vec4 rows[192]; int count; } jointPalette;
vec3 blendJoints(vec3 position) {
    vec4 bind = vec4(position, 1.0);
    vec3 sum = vec3(0.0);
    float listed = 0.0;
    float used = 0.0;
    for (int k = 0; k < 4; ++k) {
        float w = weights[k];
        if (!(w > 0.0)) break;
        listed += w;
        if (joints[k] < 0.0) continue;
        int j = int(joints[k] + 0.5);
        if (j >= jointPalette.count || j >= 64) continue;
        sum += w * vec3(dot(jointPalette.rows[3 * j], bind), dot(jointPalette.rows[3 * j + 1], bind),
                        dot(jointPalette.rows[3 * j + 2], bind));
        used += w;
    }
    if (!(used > 0.0)) return position;
    return used != listed ? sum * (listed / used) : sum;
}
)";

// The line of a skinning program's source where the joint blend goes (after the program's own inputs).
inline constexpr std::string_view kJointBlendMarker = "//JOINT_BLEND\n";
// `source` with its joint blend line replaced by the joint blend (`skinned`) or dropped (a source without
// the line is kept as it is).
inline std::string placeJointBlend(std::string source, bool skinned) {
    if (const size_t at = source.find(kJointBlendMarker); at != std::string::npos) {
        source.replace(at, kJointBlendMarker.size(), skinned ? kJointBlend : "");
    }
    return source;
}

// Whether `text` holds `before` directly followed by the decimal digits of `value` and then `after`.
constexpr bool holdsNumber(std::string_view text, std::string_view before, uint32_t value, std::string_view after) {
    for (size_t at = text.find(before); at != std::string_view::npos; at = text.find(before, at + 1)) {
        size_t i = at + before.size();
        uint64_t read = 0;
        const size_t first = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9' && read <= value) read = read * 10 + (text[i++] - '0');
        if (i > first && read == value && text.substr(i, after.size()) == after) return true;
    }
    return false;
}
// The blend's palette rows and its bound on the joint index follow the capacity.
static_assert(holdsNumber(kJointBlend, "vec4 rows[", 3 * kJointPaletteCapacity, "]; int count;"));
static_assert(holdsNumber(kJointBlend, "|| j >= ", kJointPaletteCapacity, ") continue;"));

// Coloured vertices already in clip space: position at location 0, colour at location 1.
inline constexpr const char* kColouredVertex = R"(#version 300 es
layout(location = 0) in vec2 position;
layout(location = 1) in vec4 color;
out vec4 vColor;
void main() {
    gl_Position = vec4(position, 0.0, 1.0);
    vColor = color;
}
)";

// The interpolated vertex colour as it is.
inline constexpr const char* kColouredFragment = R"(#version 300 es
precision mediump float;
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

// Textured, coloured vertices already in clip space: position at 0, texture coordinates at 1, colour at 2.
inline constexpr const char* kTexturedVertex = R"(#version 300 es
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 uv;
layout(location = 2) in vec4 color;
out vec2 vUv;
out vec4 vColor;
void main() {
    gl_Position = vec4(position, 0.0, 1.0);
    vUv = uv;
    vColor = color;
}
)";

} // namespace ql::glsl
