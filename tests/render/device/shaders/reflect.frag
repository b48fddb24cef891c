#version 450
// Exercises reflection: matrix, array and unsupported members, texture kinds and arrays, an unused texture.
layout(std140, binding = 18) uniform Material {
    vec4 diffuse;
    mat3 basis;
    float weights[4];
    ivec2 cell;
    uvec3 flags;
};

layout(std140, binding = 19) uniform Unsupported {
    double wide;
};

layout(binding = 1) uniform sampler2DArray layers[2];
layout(binding = 3) uniform samplerCube sky;
layout(binding = 4) uniform sampler3D volume;
layout(binding = 5) uniform sampler2D unused;

layout(location = 0) in vec3 vDir;
layout(location = 0) out vec4 fragColor;

void main() {
    vec4 c = diffuse * weights[1] + vec4(basis * vDir, float(cell.x + int(flags.y)));
    c += texture(layers[1], vec3(vDir.xy, 2.0)) + texture(sky, vDir) + texture(volume, vDir);
    fragColor = c * float(wide);
}
