#pragma once

// GLSL ES 3.00 sources shared by the programs the engine builds itself on the GL device (the stage's quads
// and glyphs, the sample frame, the overlays' flat shapes, particles, the GL tests).

namespace ql::glsl {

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
