#version 450
layout(std140, binding = 16) uniform ColorFill {
    vec4 color;
};

layout(location = 0) out vec4 fragColor;

void main() {
    fragColor = color;
}
