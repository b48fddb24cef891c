/*
 * Turns a material's feature flags and filled texture slots into shader define text and a shader
 * key, and builds its draw state on demand. One table drives both the define text and the number
 * looked up for a single bit. prepare builds the pipeline once under the lock and hands out the
 * same pointer until resetDrawState, which copyFrom calls first, drops it. The shader key does not
 * follow changes by itself: after flags, shader name or slots change, updateShaderKey has to run
 * again.
 */
#include "models/ModelMaterial.h"

#include "core/GameClock.h"
#include "render/DrawList.h"
#include "render/device/ql3dContext.h"
#include "render/RenderToolkit.h"

namespace ql {

namespace {

// The feature defines in the order they are written, each with its number.
struct ModelMaterialDefine {
    uint32_t bit;
    const char* text;
    int number;
};

// Row order, not bit order, decides the order of the define lines: SECOND (bit 7) is written
// before NORMAL_MAP (bit 2). Reordering rows therefore changes the shader keys.
constexpr ModelMaterialDefine kModelMaterialDefines[] = {
    {ModelMaterialFeature::kTint, "TINT", 301},
    {ModelMaterialFeature::kBaseTexture, "BASE", 302},
    {ModelMaterialFeature::kSecondTexture, "SECOND", 306},
    {ModelMaterialFeature::kNormalMap, "NORMAL_MAP", 309},
    {ModelMaterialFeature::kSpecularMap, "SPECULAR", 310},
    {ModelMaterialFeature::kEmissiveMap, "EMISSIVE", 313},
    {ModelMaterialFeature::kReflection, "REFLECTION", 316},
    {ModelMaterialFeature::kDetail, "DETAIL", 319},
    {ModelMaterialFeature::kAlphaTest, "ALPHA_TEST", 323},
    {ModelMaterialFeature::kSkinned, "SKINNED", 324},
    {ModelMaterialFeature::kShadowReceiver, "SHADOWS", 325},
    {ModelMaterialFeature::kFog, "FOG", 326},
    {ModelMaterialFeature::kEnvironment, "ENVIRONMENT", 0},
    {ModelMaterialFeature::kGloss, "GLOSS", 327},
    {ModelMaterialFeature::kParameters, "PARAMETERS", 328},
    {ModelMaterialFeature::kRim, "RIM", 329},
    {ModelMaterialFeature::kHdr, "HDR", 330},
};

} // namespace

int modelFeatureDefineNumber(uint32_t bit) {
    // Vertex colour has no row in the table because it writes a line only as a fallback of BASE,
    // so its number is answered here.
    if (bit == ModelMaterialFeature::kVertexColour) {
        return 304; // the base colour from the vertices
    }
    for (const ModelMaterialDefine& define : kModelMaterialDefines) {
        if (define.bit == bit) {
            return define.number;
        }
    }
    return 0;
}

void appendModelDefine(std::string& text, const char* define, int number) {
    text += "#define ";
    text += define;
    if (number != 0) {
        text += ' ';
        text += std::to_string(number);
    }
    text += '\n';
}

ModelMaterial::ModelMaterial(ModelResource* resource) : EngineMaterial(resource), owner(resource) {
    scalar1 = 1.0f;
    scalar2 = 1.0f;
}

ModelMaterial::~ModelMaterial() = default;

String& ModelMaterial::texture(int slot) {
    // Each out-of-range call empties the spare again, so text written through an earlier reference
    // does not linger, and each thread has its own.
    static thread_local String spare;
    String* slots[9] = {&texture1, &texture2, &texture3, &texture4, &texture5,
                        &texture6, &texture7, &texture8, &texture9};
    if (slot >= 0 && slot < 7) {
        return *slots[slot];
    }
    if (slot >= 7 && slot < kTextureSlots) {
        // Slot 7 is extraTextures_[0] and slot 11 is extraTextures_[4].
        return extraTextures_[slot - 7];
    }
    spare = String();
    return spare;
}

const String& ModelMaterial::texture(int slot) const {
    return const_cast<ModelMaterial*>(this)->texture(slot);
}

// Dividing as double keeps the fraction, so 1500 ms gives 1.5; the narrowing to float comes last.
float ModelMaterial::timeSeconds() const { return static_cast<float>(static_cast<double>(gameClockMilliseconds()) / 1000.0); }

bool ModelMaterial::needsSorting() const {
    if (sortOverride == 0) {
        // The blended modes whose triangles are drawn back to front; 1 (blend over the opaque pass's
        // depth), 4 (opaque), 6 and 7 are not sorted.
        const int32_t mode = renderMode();
        return mode == 0 || mode == 2 || mode == 3 || mode == 5;
    }
    return sortOverride == 1;
}

// Walks the table and writes one line per set bit, followed by lines that tell where the feature
// takes its input from. With only kBaseTexture and kFog set and texture 0 filled, the text is
// "#define BASE 302", "#define BASE_TEXTURE 303" and "#define FOG 326", each ending in a newline.
String ModelMaterial::shaderDefines(const ql3dContext* device) const {
    std::string text;
    const uint32_t bits = flags;
    for (const ModelMaterialDefine& define : kModelMaterialDefines) {
        if ((bits & define.bit) == 0) {
            continue;
        }
        appendModelDefine(text, define.text, define.number);
        switch (define.bit) {
        case ModelMaterialFeature::kBaseTexture:
            if (!texture(0).isEmpty()) {
                appendModelDefine(text, "BASE_TEXTURE", 303);
            } else if ((bits & ModelMaterialFeature::kVertexColour) != 0) {
                appendModelDefine(text, "BASE_VERTEX_COLOUR", 304);
            } else {
                appendModelDefine(text, "BASE_COLOUR", 305);
            }
            break;
        case ModelMaterialFeature::kSecondTexture:
            if (!texture(1).isEmpty()) {
                appendModelDefine(text, "SECOND_TEXTURE", 307);
            } else {
                appendModelDefine(text, "SECOND_COLOUR", 308);
            }
            break;
        case ModelMaterialFeature::kSpecularMap:
            if (!texture(4).isEmpty()) {
                appendModelDefine(text, "SPECULAR_TEXTURE", 311);
            } else {
                appendModelDefine(text, "SPECULAR_COLOUR", 312);
            }
            break;
        case ModelMaterialFeature::kEmissiveMap:
            if (!texture(5).isEmpty()) {
                appendModelDefine(text, "EMISSIVE_TEXTURE", 314);
            } else {
                appendModelDefine(text, "EMISSIVE_COLOUR", 315);
            }
            break;
        case ModelMaterialFeature::kReflection:
            if (!texture(6).isEmpty()) {
                appendModelDefine(text, "REFLECTION_TEXTURE", 317);
            } else {
                appendModelDefine(text, "REFLECTION_COLOUR", 318);
            }
            break;
        case ModelMaterialFeature::kDetail:
            // Detail maps sit in slots 7 to 9 and keep their index when others are empty: only
            // slot 8 filled gives DETAIL_1 321.
            for (int i = 0; i < 3; ++i) {
                if (!texture(7 + i).isEmpty()) {
                    static const char* const detail[3] = {"DETAIL_0", "DETAIL_1", "DETAIL_2"};
                    appendModelDefine(text, detail[i], 320 + i);
                }
            }
            break;
        case ModelMaterialFeature::kEnvironment:
            // The device's feature 3 lets the environment map be sampled at its own level of detail.
            if (device != nullptr && device->supportsFeature(3)) {
                appendModelDefine(text, "ENVIRONMENT_LOD", 0);
            }
            break;
        default: break;
        }
    }
    return String::fromBytes(text.data(), static_cast<int>(text.size()), -1);
}

void ModelMaterial::updateShaderKey(const ql3dContext* device) {
    const String defines = shaderDefines(device);
    std::string key(shaderName.view());
    key += defines.view();
    shaderKey = String::fromBytes(key.data(), static_cast<int>(key.size()), -1);
}

void ModelMaterial::resetDrawState() {
    // prepare takes the same lock, so a build and a reset cannot interleave. std::mutex is not
    // recursive, so the caller must not hold it already.
    std::lock_guard<std::mutex> guard(lock_);
    pipelineState_.reset();
    built_ = false;
    for (ModelTextureHolder& holder : textureHolders) {
        holder = ModelTextureHolder();
    }
}

void ModelMaterial::copyFrom(const ModelMaterial& other) {
    // Without this return a self-copy would drop the material's own loaded textures.
    if (&other == this) {
        return;
    }
    resetDrawState();
    // Assigns the EngineMaterial part alone; the class as a whole is not assignable because of its
    // mutex and unique_ptr.
    static_cast<EngineMaterial&>(*this) = other;
    owner = other.owner;
    shaderName = other.shaderName;
    shaderKey = other.shaderKey;
    sortOverride = other.sortOverride;
    tintColor = other.tintColor;
    color0 = other.color0;
    color1 = other.color1;
    textureParams = other.textureParams;
    params = other.params;
    passMask = other.passMask;
    options = other.options;
    for (int i = 0; i < 5; ++i) {
        extraTextures_[i] = other.extraTextures_[i];
    }
}

Material* ModelMaterial::prepare(const std::shared_ptr<ql3dContext>& device, const VertexLayout& layout) {
    std::lock_guard<std::mutex> guard(lock_);
    // The first build wins: a later call with another layout still gets the existing state until
    // it is reset.
    if (built_) {
        return pipelineState_.get();
    }
    // built_ stays false here, so a later call with a device can still build.
    if (!device) {
        return nullptr;
    }
    pipelineState_ = std::make_unique<FixedPipelineMaterial>(RenderToolkit(device).positionMatrixPipelineDescription(layout));
    pipelineState_->imageSource = this;
    built_ = true;
    return pipelineState_.get();
}

} // namespace ql
