#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "effects/EffectInstance.h"
#include "effects/Emitter.h"
#include "reflection/TypeDescriptor.h"

// The saved form of an effect: its emitter settings (with the module list) and its particle visuals.
// Definitions are described to the reflection registry; a library saves and loads them through it.

namespace ql {

class FieldVisitor;
class JsonObject;

constexpr int32_t kEffectDefinitionVersion = 2;

class EffectDefinition {
public:
    virtual ~EffectDefinition();
    EffectDefinition() = default;
    EffectDefinition(const EffectDefinition& other);
    EffectDefinition& operator=(const EffectDefinition& other);

    // A new playing instance with private clones of the modules.
    std::unique_ptr<EffectInstance> createInstance(int32_t userValue = 0) const;

    String definitionText;
    EmitterSettings emitterSettings;
    ParticleVisualSettings visualSettings;

    static const TypeDescriptor* getTypeDescriptor();
    static void describeFields(FieldListBuilder<EffectDefinition>& fields);
};

// Definitions through JSON: the described rows as members of the object (defaults left out).
void writeEffectDefinition(EffectDefinition& definition, JsonObject& object);
// Reads a definition written by writeEffectDefinition; false (and reported) when the reader failed.
bool readEffectDefinition(EffectDefinition& definition, JsonObject& object);

} // namespace ql
