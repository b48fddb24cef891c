#version 450
// Flat-coloured geometry of the utility passes (debug overlays, fills).
layout(location = 0) in vec2 position;

layout(std140, binding = 16) uniform ColorTransform {
    mat4 projection;
};

void main() {
    gl_Position = projection * vec4(position, 0.0, 1.0);
}
