#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "render/device/ShaderTypes.h"

// Configures an effect material from data (a model's material description, a stage's set-up) without the
// caller knowing the material's layout: parameters are named, found by the hash of their name in the
// material's parameter list, and written into the CPU copy of their uniform buffer (dirty until the next
// bind uploads it) or into the material's texture and sampler slots.

namespace ql {

class EffectMaterial;
class GpuTexture;
class SamplerState;

class MaterialParameterSetter {
public:
    // Configures a new instance of `source` (createMaterialInstance); a null source configures nothing.
    explicit MaterialParameterSetter(const std::shared_ptr<EffectMaterial>& source);
    virtual ~MaterialParameterSetter() = default;

    virtual void setName(const char* name);
    // The programs name + "_vert" / name + "_frag" with the source strings and defines given.
    virtual void setShader(const char* name, const std::vector<std::string>& sourceStrings,
                           const ShaderConstantMap& defines);
    // A float uniform takes the value, an int uniform the value truncated toward zero; other types nothing.
    virtual void setFloat(const char* name, float value);
    // A float1..float4 uniform takes the first min(count, its components) values, the rest 0.
    virtual void setFloatVector(const char* name, const float* values, uint32_t count);
    // An int uniform takes the value; otherwise the miss is debug-logged with the parameter's name.
    virtual void setInt(const char* name, int32_t value);
    // The texture or sampler of a binding parameter; false when the name is no binding.
    virtual bool setTexture(const char* name, std::shared_ptr<GpuTexture> texture);
    virtual bool setSampler(const char* name, std::shared_ptr<SamplerState> sampler);
    // Colour attachment `attachment`'s blend operations and factors (blending is on when an operation is
    // not 0); an attachment the pipeline lacks is left alone.
    virtual void setBlend(uint32_t attachment, int32_t colourOperation, int32_t alphaOperation, int32_t sourceColour,
                          int32_t sourceAlpha, int32_t destinationColour, int32_t destinationAlpha);
    virtual std::shared_ptr<EffectMaterial> material() const { return material_; }

private:
    std::shared_ptr<EffectMaterial> material_;
};

} // namespace ql
