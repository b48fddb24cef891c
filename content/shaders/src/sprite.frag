#version 450
// Samples the sprite texture and tints it; ALPHA_TEST drops almost transparent texels, constant 3 greys
// the result.
layout(constant_id = 3) const bool kGreyscale = false;

layout(binding = 0) uniform sampler2D spriteTexture;

layout(std140, binding = 17) uniform SpriteTint {
    vec4 tint;
};

layout(location = 0) in vec2 vUv;
layout(location = 1) in vec4 vColor;
layout(location = 0) out vec4 fragColor;

void main() {
    vec4 c = texture(spriteTexture, vUv) * vColor * tint;
#ifdef ALPHA_TEST
    if (c.a < 0.05) {
        discard;
    }
#endif
    if (kGreyscale) {
        float l = dot(c.rgb, vec3(0.299, 0.587, 0.114));
        c.rgb = vec3(l);
    }
    fragColor = c;
}
