/*
 * Writes named values into one effect material through a common path: hash the name, look the
 * parameter up, check its kind and type, then write the uniform or slot. Blend settings skip the
 * lookup and go to the material's base pipeline. Without a material the setters do nothing, and
 * those that return a result return false.
 */
#include "render/MaterialParameterSetter.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/Hash.h"
#include "core/Log.h"
#include "core/String.h"
#include "render/EffectMaterial.h"

namespace ql {

namespace {

// The float types are numbered in a row, so type - 27 is the component count: 28 gives 1 and 31
// gives 4. setFloatVector relies on this.
constexpr int32_t kSetterFloat = 28, kSetterFloat4 = 31, kSetterInt = 32;

// A null name is hashed as an empty one, so the lookups need no null check of their own.
uint64_t setterNameHash(const char* name) {
    uint64_t hash = 0;
    fnv1a64OfCString(&hash, name != nullptr ? name : "");
    return hash;
}

} // namespace

MaterialParameterSetter::MaterialParameterSetter(const std::shared_ptr<EffectMaterial>& source)
    : material_(createMaterialInstance(source)) {}

void MaterialParameterSetter::setName(const char* name) {
    if (material_ && name != nullptr) material_->setName(name);
}

void MaterialParameterSetter::setShader(const char* name, const std::vector<std::string>& sourceStrings,
                                        const ShaderConstantMap& defines) {
    if (material_ && name != nullptr) material_->setShader(name, sourceStrings, defines);
}

void MaterialParameterSetter::setFloat(const char* name, float value) {
    if (!material_) return;
    const uint64_t hash = setterNameHash(name);
    const EffectParameter* p = material_->findParameter(hash);
    if (p == nullptr || p->kind != EffectParameter::kUniform) return;
    if (p->type == kSetterFloat) {
        writeUniformElements(*material_, hash, kSetterFloat, 0, 1, &value);
    } else if (p->type == kSetterInt) {
        // Truncation toward zero; values outside the int range (and NaN) are clamped rather than undefined.
        const float t = std::isnan(value) ? 0.0f : std::trunc(value);
        // 2147483647 has no exact float and rounds up to 2147483648, so >= catches the first value
        // that would overflow the cast. For example, -2.7 has already become -2 here.
        const int32_t v = t >= 2147483647.0f ? INT32_MAX : t <= -2147483648.0f ? INT32_MIN : static_cast<int32_t>(t);
        writeUniformElements(*material_, hash, kSetterInt, 0, 1, &v);
    }
}

void MaterialParameterSetter::setFloatVector(const char* name, const float* values, uint32_t count) {
    if (!material_) return;
    const uint64_t hash = setterNameHash(name);
    const EffectParameter* p = material_->findParameter(hash);
    if (p == nullptr || p->kind != EffectParameter::kUniform || p->type < kSetterFloat || p->type > kSetterFloat4) return;
    // Starts at zero because the uniform is written whole: two values for a three-component
    // uniform leave the third at 0.
    std::array<float, 4> vector{};
    // Null values give a count of 0, which writes zeros to the uniform instead of leaving it as it
    // was.
    const uint32_t n = values == nullptr ? 0 : std::min(count, static_cast<uint32_t>(p->type - 27));
    std::copy(values, values + n, vector.begin());
    writeUniformElements(*material_, hash, p->type, 0, 1, vector.data());
}

// Stricter than setFloat: a float uniform is not converted but counts as a miss.
void MaterialParameterSetter::setInt(const char* name, int32_t value) {
    if (!material_) return;
    const uint64_t hash = setterNameHash(name);
    const EffectParameter* p = material_->findParameter(hash);
    if (p == nullptr || p->kind != EffectParameter::kUniform || p->type != kSetterInt) {
        debugLog(String::format("material parameters: '%s' is no int uniform of material '%s'", name != nullptr ? name : "",
                                material_->name().c_str()));
        return;
    }
    writeUniformElements(*material_, hash, kSetterInt, 0, 1, &value);
}

bool MaterialParameterSetter::setTexture(const char* name, std::shared_ptr<GpuTexture> texture) {
    if (!material_) return false;
    const EffectParameter* p = material_->findParameter(setterNameHash(name));
    if (p == nullptr || p->kind != EffectParameter::kBinding) return false;
    // For a binding parameter, offset holds the slot number rather than a byte position.
    return material_->setBindingTexture(static_cast<uint32_t>(p->offset), std::move(texture));
}

bool MaterialParameterSetter::setSampler(const char* name, std::shared_ptr<SamplerState> sampler) {
    if (!material_) return false;
    const EffectParameter* p = material_->findParameter(setterNameHash(name));
    if (p == nullptr || p->kind != EffectParameter::kBinding) return false;
    return material_->setBindingSampler(static_cast<uint32_t>(p->offset), std::move(sampler));
}

void MaterialParameterSetter::setBlend(uint32_t attachment, int32_t colourOperation, int32_t alphaOperation,
                                       int32_t sourceColour, int32_t sourceAlpha, int32_t destinationColour,
                                       int32_t destinationAlpha) {
    // The bounds check must come first, as the attachment number is passed on as an index.
    if (!material_ || attachment >= material_->basePipeline().colorAttachments.size()) return;
    PipelineOverride change;
    change.kind = 1;
    change.attachment = static_cast<int32_t>(attachment);
    // The order matters: both operations, then the source factors, then the destination factors,
    // colour before alpha each time.
    change.values = {colourOperation, alphaOperation, sourceColour, sourceAlpha, destinationColour, destinationAlpha};
    applyPipelineOverride(material_->basePipeline(), change);
}

} // namespace ql
