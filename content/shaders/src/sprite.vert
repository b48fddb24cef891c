#version 450
// Textured, tinted quads of the 2D layer.
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 uv;
layout(location = 2) in vec4 color;

layout(std140, binding = 16) uniform SpriteTransform {
    mat4 projection;
    vec2 offset;
};

layout(location = 0) out vec2 vUv;
layout(location = 1) out vec4 vColor;

void main() {
    vUv = uv;
    vColor = color;
    gl_Position = projection * vec4(position + offset, 0.0, 1.0);
}
