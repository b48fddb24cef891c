/*
 * Builds an engine material from the description kept among a glTF material's extensions and
 * extras, and turns texture indices into file paths. buildModelMaterial runs a Builder once: it
 * finds the description, reads the header, creates the object through the registered factory or as
 * a plain EngineMaterial, sets the flags and then applies the parameters one by one. A parameter
 * goes through the property table when its key is listed there and its value fits, otherwise it
 * may become a named parameter. The factory pointer and the prefix list are process-wide, guarded
 * by an atomic and a mutex. A null result means that there is no material to use.
 */
#include "json/gltf/GltfMaterialBuilder.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cfloat>
#include <cstring>
#include <mutex>

#include "stream/PackReader.h"
#include "core/Log.h"
#include "json/gltf/GltfJson.h"
#include "json/gltf/GltfReport.h"
#include "json/gltf/GltfTexts.h"

namespace ql {

namespace texts = gltf_texts;

namespace {

using Json = GltfJson;

// A borrowed pointer that is never deleted here: the factory has to stay alive as long as a build
// may be using it.
std::atomic<MaterialFactory*> gMaterialFactory{nullptr};

std::mutex& prefixMutex() {
    static std::mutex mutex;
    return mutex;
}

// Touch the list only with prefixMutex held. Both are local statics, so they exist on first use
// whatever the initialization order of other sources.
std::vector<std::string>& prefixList() {
    static std::vector<std::string> prefixes;
    return prefixes;
}

String toString(const std::string& text) {
    return String::fromBytes(text.data(), static_cast<int>(text.size()), -1);
}

// Numbers and booleans count as numbers (1 / 0); floats beyond the float range saturate.
bool numberValue(const Json& value, float& out) {
    // Handled apart because is_number is false for a boolean. When the result is false, out keeps
    // its former value.
    if (value.is_boolean()) {
        out = value.get<bool>() ? 1.0f : 0.0f;
        return true;
    }
    if (!value.is_number()) {
        return false;
    }
    const double d = value.get<double>();
    // The range is cut before narrowing, since converting a double outside the float range is
    // undefined: 1e40 becomes FLT_MAX.
    out = d > FLT_MAX ? FLT_MAX : d < -FLT_MAX ? -FLT_MAX : static_cast<float>(d);
    return true;
}

int32_t intValue(const Json& value) {
    if (value.is_number_integer()) {
        // Keeps the low 32 bits: 4294967297 becomes 1, and -1 stays -1 by way of the unsigned
        // types.
        return static_cast<int32_t>(static_cast<uint32_t>(value.get<uint64_t>()));
    }
    float f = 0.0f;
    // Other values pass through float, so 2.9 gives 2 and 16777217.0 gives 16777216. What is
    // neither number nor boolean leaves f at 0.
    numberValue(value, f);
    // True only for NaN, whose conversion to an integer would be undefined.
    if (!(f == f)) {
        return 0;
    }
    // 2147483647.0f is really 2147483648 as a float, hence >=; the next lower float, 2147483520,
    // still fits the cast.
    return f >= 2147483647.0f ? INT32_MAX : f <= -2147483648.0f ? INT32_MIN : static_cast<int32_t>(f);
}

// Serves one material and one build() call. Apart from the material name it holds only references
// and a borrowed resource pointer, so the constructor's arguments must outlive it;
// buildModelMaterial ensures that by using it as a temporary.
class Builder {
public:
    Builder(ModelResource* resource, const GltfDocument& document, const GltfMaterial& material,
            const std::string& baseDirectory, std::set<std::string>& texturePaths, const std::string& modelName)
        : resource_(resource), document_(document), material_(material), baseDirectory_(baseDirectory),
          texturePaths_(texturePaths), modelName_(modelName) {}

    std::unique_ptr<EngineMaterial> build() {
        const Json* description = findDescription();
        // A glTF material without a description is no error, so nothing is reported.
        if (description == nullptr) {
            return nullptr;
        }
        // Header.
        std::string materialKind = texts::kDefaultMaterialKind;
        int32_t mode = texts::kDefaultMaterialMode;
        std::string name;
        if (const Json* member = find(*description, texts::kMaterialKindKey)) {
            if (!member->is_string()) {
                return reject(texts::kMaterialBadKind);
            }
            materialKind = member->get_ref<const std::string&>();
        }
        if (const Json* member = find(*description, texts::kMaterialModeKey)) {
            // A number is taken without a check against the known mode texts.
            if (member->is_number()) {
                mode = intValue(*member);
            } else if (member->is_string()) {
                mode = modeOfText(member->get_ref<const std::string&>());
            } else {
                return reject(texts::kMaterialBadMode);
            }
        }
        if (const Json* member = find(*description, texts::kMaterialNameKey)) {
            if (!member->is_string()) {
                return reject(texts::kMaterialBadName);
            }
            name = member->get_ref<const std::string&>();
        }
        // Has to be set before the parameters are applied, because texturePath passes it on for
        // the reports about textures.
        materialName_ = name;

        // The material.
        const String kindText = toString(materialKind);
        // Loaded once, so the object and its flags come from the same factory even if
        // setMaterialFactory runs in between.
        MaterialFactory* factory = getMaterialFactory();
        std::unique_ptr<EngineMaterial> result;
        if (factory != nullptr) {
            result = factory->createMaterial(resource_, kindText);
        }
        // The factory may return null for a kind. The plain material then takes its place, but the
        // flag names below are still resolved by the factory.
        if (result == nullptr) {
            result = std::make_unique<EngineMaterial>(resource_);
        }
        // Set after creation, so these three replace whatever the factory put there.
        result->kindPath =
            toString(std::string(texts::kMaterialKindPathPrefix) + materialKind + texts::kMaterialKindPathSuffix);
        result->mode = mode;
        result->name = toString(name);

        // Flags.
        // A factory knows its own feature names (an unknown one adds nothing, unreported); without one the
        // built-in names are used and an unknown one is reported.
        uint32_t flags = texts::kDefaultMaterialFlags;
        if (const Json* member = find(*description, texts::kMaterialFlagsKey)) {
            std::vector<std::string> names;
            // Iterating a JSON value that is no list also works: a lone text acts as a list of one
            // name, and an object yields its member values.
            for (const Json& element : *member) {
                if (factory != nullptr) {
                    // With a factory, an element that is no text refuses the whole material;
                    // without one it is skipped.
                    if (!element.is_string()) {
                        return reject(texts::kMaterialBadFlag);
                    }
                    flags |= factory->flagBits(toString(element.get_ref<const std::string&>()));
                } else if (element.is_string()) {
                    names.push_back(element.get_ref<const std::string&>());
                }
            }
            if (factory == nullptr) {
                // Assigned rather than combined, as featureFlagsFromNames starts from the default
                // flags itself.
                flags = featureFlagsFromNames(names, modelName_);
            }
        }
        result->setFlags(flags);

        // Parameters.
        const Json* parameters = find(*description, texts::kMaterialParametersKey);
        // Without a parameters object there is no material, and no report either; an empty object
        // is enough to get one.
        if (parameters == nullptr || !parameters->is_object()) {
            return nullptr;
        }
        // The parsed object iterates in sorted key order, not in the order of the file. When a
        // parameter is refused, paths already put into the caller's set by earlier ones stay
        // there.
        for (auto it = parameters->begin(); it != parameters->end(); ++it) {
            if (!applyParameter(*result, it.key(), it.value())) {
                return nullptr;
            }
        }
        return result;
    }

private:
    // The pointer leads into the document's own JSON and is valid only as long as that is. A
    // member whose value is JSON null is found, not treated as absent.
    static const Json* find(const Json& object, const char* key) {
        if (!object.is_object()) {
            return nullptr;
        }
        const auto it = object.find(key);
        return it != object.end() ? &*it : nullptr;
    }

    const Json* findDescription() const {
        const Json* kept = gltfJsonOf(material_.extensionsAndExtras);
        if (kept == nullptr) {
            return nullptr;
        }
        const Json* container = find(*kept, texts::kMaterialContainer);
        if (container == nullptr) {
            return nullptr;
        }
        const Json* description = find(*container, texts::kMaterialDescriptionKey);
        return description != nullptr && description->is_object() ? description : nullptr;
    }

    // Returns a null material so that build() can return the call directly. The helpers drop that
    // result and return false instead, and build() then gives null without reporting again. The
    // report carries the glTF material's name, not the one in the description.
    std::unique_ptr<EngineMaterial> reject(const std::string& reason) {
        reportError(gltfFormat(texts::kMaterialRejected, modelName_.c_str(), material_.name.c_str(), reason.c_str())
                        .c_str(),
                    false);
        return nullptr;
    }

    // The position in the text table is the mode number, so reordering the table changes what
    // files mean. The comparison is case-sensitive, and an unknown text gives the default
    // unreported.
    static int32_t modeOfText(const std::string& text) {
        for (int i = 0; i < texts::kMaterialModeCount; ++i) {
            if (text == texts::kMaterialModeTexts[i]) {
                return i;
            }
        }
        return texts::kDefaultMaterialMode;
    }

    // The first `count` elements of an array as floats, elements past its end counting as 0; false
    // (reported) when it is no array or one of the elements read is not a number.
    bool floats(const std::string& key, const Json& value, size_t count, float* out) {
        if (!value.is_array()) {
            reject(gltfFormat(texts::kMaterialBadNumbers, key.c_str()));
            return false;
        }
        for (size_t i = 0; i < count; ++i) {
            out[i] = 0.0f;
            // Each slot is zeroed before its element is read, so [0.5] with a count of 4 gives
            // 0.5, 0, 0, 0. Elements beyond count are not looked at, whatever their type.
            if (i < value.size() && !numberValue(value[i], out[i])) {
                reject(gltfFormat(texts::kMaterialBadNumbers, key.c_str()));
                return false;
            }
        }
        return true;
    }

    // The path of a texture member ({"index": n}); false (reported) when the index is not a number. A
    // member without index gives an empty path.
    bool texturePath(const std::string& key, const Json& value, std::string& path) {
        path.clear();
        const Json* index = find(value, texts::kMaterialTextureIndexKey);
        if (index == nullptr) {
            // Success with an empty path: the caller still sets the texture, to an empty name, and
            // the set gains nothing.
            return true;
        }
        if (!index->is_number() && !index->is_boolean()) {
            reject(gltfFormat(texts::kMaterialBadIndex, key.c_str()));
            return false;
        }
        // Every resolved path goes into the caller's set, an empty one too (the importer requests only
        // paths that name a file).
        path = textureUriForIndex(intValue(*index), document_, baseDirectory_, modelName_, materialName_);
        texturePaths_.insert(path);
        return true;
    }

    // One fixed parameter through its table entry: false on a malformed value (the material is refused);
    // applied stays false when the value's shape is not the entry's.
    bool applyFixedParameter(EngineMaterial& material, const PropertyAccessors& entry, const std::string& key,
                             const Json& value, bool& applied) {
        PropertyValue property;
        property.name = toString(key);
        switch (entry.rule) {
        case PropertyRule::Colour:
        case PropertyRule::Vector: {
            if (!value.is_array()) {
                // True with applied still false sends the value back to applyParameter, which
                // stores it as a named parameter.
                return true;
            }
            std::array<float, 4> c{};
            if (!floats(key, value, 4, c.data())) {
                return false;
            }
            // Only colours are clamped: a component of 1.5 becomes 1 for a Colour entry and stays
            // 1.5 for a Vector.
            if (entry.rule == PropertyRule::Colour) {
                // Components are clamped to 0..1 so that none spills into its neighbours.
                for (float& component : c) {
                    component = std::clamp(component, 0.0f, 1.0f);
                }
            }
            property.kind = 2;
            property.value = c;
            break;
        }
        case PropertyRule::Texture: {
            if (!value.is_object() || entry.texturePath == nullptr) {
                return true;
            }
            std::string path;
            if (!texturePath(key, value, path)) {
                return false;
            }
            // The texture's file path, not an asset reference: set the entry's member directly.
            material.*entry.texturePath = toString(path);
            applied = true;
            return true;
        }
        case PropertyRule::Scalar: {
            // A boolean is not accepted here although numberValue would take it, because is_number
            // is asked first. [0.25, 9] gives 0.25, and an empty array leaves the material's value
            // as it was.
            float scalar = 0.0f;
            applied = true; // a scalar key never becomes a named parameter; a value that is no number is ignored
            // A number (integer or float), or the first element of an array.
            if (value.is_number() && numberValue(value, scalar)) {
                property.value = scalar;
            } else if (value.is_array() && !value.empty() && value[0].is_number() && numberValue(value[0], scalar)) {
                property.value = scalar;
            } else {
                return true;
            }
            property.kind = 1;
            break;
        }
        }
        // Reached by colours, vectors and scalars with a usable value; kind and value must already
        // agree, a four-float array with 2 and a single float with 1.
        entry.setter(material, property);
        applied = true;
        return true;
    }

    bool applyParameter(EngineMaterial& material, const std::string& key, const Json& value) {
        // The fixed members are found in the material property table and set through its entries; a fixed
        // key whose value has another shape than its entry takes is a named parameter.
        const PropertyTable& table = getPropertyTable();
        const auto fixed = table.find(toString(key));
        if (fixed != table.end()) {
            bool applied = false;
            if (!applyFixedParameter(material, fixed->second, key, value, applied)) {
                // The reason was already reported where the value was read; false only carries the
                // refusal up to build().
                return false;
            }
            if (applied) {
                return true;
            }
        }
        const String name = toString(key);
        if (value.is_object()) {
            // An object without a texture index is ignored, and the material is still built.
            if (find(value, texts::kMaterialTextureIndexKey) == nullptr) {
                return true;
            }
            std::string path;
            if (!texturePath(key, value, path)) {
                return false;
            }
            material.setTextureParameter(name, toString(path));
        } else if (value.is_array()) {
            // The whole array is taken at its own length, so one element that is neither number
            // nor boolean refuses the material. An empty array is passed on with a count of 0.
            std::vector<float> list(value.size());
            if (!floats(key, value, value.size(), list.data())) {
                return false;
            }
            material.setFloatArrayParameter(name, list.data(), static_cast<int>(list.size()));
        } else if (value.is_number()) {
            float number = 0.0f;
            numberValue(value, number);
            material.setFloatParameter(name, number);
        } else if (value.is_boolean()) {
            // Texts and null match none of these branches and are dropped without a report.
            material.setBoolParameter(name, value.get<bool>());
        }
        return true;
    }

    ModelResource* resource_;
    const GltfDocument& document_;
    const GltfMaterial& material_;
    const std::string& baseDirectory_;
    std::set<std::string>& texturePaths_;
    const std::string& modelName_;
    std::string materialName_;
};

// The uri may become part of a texture path: relative, no "..", no backslash, no scheme.
bool isSafeImageUri(const std::string& uri) {
    if (!isSafeRelativeName(uri)) {
        return false;
    }
    const std::string_view first = std::string_view(uri).substr(0, uri.find('/'));
    return first.find(':') == std::string_view::npos;
}

} // namespace

uint32_t featureFlagsFromNames(const std::vector<std::string>& names, const std::string& resourceName) {
    uint32_t flags = texts::kDefaultMaterialFlags;
    for (const std::string& name : names) {
        // Zero marks a name that was not found, so every table entry needs a nonzero bit. An
        // unknown name is reported, and the remaining names still count.
        uint32_t bit = 0;
        for (const texts::MaterialFlagText& flag : texts::kMaterialFlagTexts) {
            if (name == flag.text) {
                bit = flag.bit;
                break;
            }
        }
        if (bit == 0) {
            reportError(gltfFormat(texts::kMaterialUnknownFeature, resourceName.c_str(), name.c_str()).c_str(), false);
        }
        flags |= bit;
    }
    return flags;
}

void setMaterialFactory(MaterialFactory* factory) {
    gMaterialFactory.store(factory);
}

MaterialFactory* getMaterialFactory() {
    return gMaterialFactory.load();
}

void setTextureNamePrefixes(std::vector<std::string> prefixes) {
    std::lock_guard<std::mutex> lock(prefixMutex());
    prefixList() = std::move(prefixes);
}

std::vector<std::string> textureNamePrefixes() {
    std::lock_guard<std::mutex> lock(prefixMutex());
    // Returns a copy, so callers can walk the prefixes without holding the lock while another
    // thread replaces the list.
    return prefixList();
}

std::string textureUriForIndex(int32_t index, const GltfDocument& document, const std::string& baseDirectory,
                               const std::string& modelName, const std::string& materialName) {
    // An index outside the texture list gives an empty path silently, as does a texture with a
    // negative source; a source past the image list is reported.
    if (index < 0 || static_cast<size_t>(index) >= document.textures.size()) {
        return std::string();
    }
    const int32_t source = document.textures[static_cast<size_t>(index)].source;
    if (source < 0) {
        return std::string();
    }
    if (static_cast<size_t>(source) >= document.images.size()) {
        reportError(gltfFormat(texts::kTextureImageMissing, modelName.c_str(), materialName.c_str(), index, source)
                        .c_str(),
                    false);
        return std::string();
    }
    const std::string& uri = document.images[static_cast<size_t>(source)].uri;
    if (uri.empty()) {
        return std::string();
    }
    // This uri is a marker rather than a file, so it leaves before the path test and gets neither
    // folder nor suffix.
    if (uri == texts::kNoTextureUri) {
        return uri;
    }
    if (!isSafeImageUri(uri)) {
        reportError(gltfFormat(texts::kTextureUnsafeUri, modelName.c_str(), materialName.c_str(), uri.c_str()).c_str(),
                    false);
        return std::string();
    }
    const size_t slash = uri.rfind('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    std::string path = uri;
    for (const std::string& prefix : textureNamePrefixes()) {
        // Prefixes are tried in list order on the name as already shortened, so several may go:
        // "a_b_x" with "a_", "b_" becomes "x", but with "b_", "a_" it becomes "b_x". Folders
        // before the last '/' are not touched.
        if (!prefix.empty() && path.compare(nameStart, prefix.size(), prefix) == 0) {
            path.erase(nameStart, prefix.size());
        }
    }
    // A uri that already holds the marker keeps its own options. The test runs before the folder
    // is added, so a marker in baseDirectory has no effect.
    if (path.find(texts::kTextureOptionMarker) == std::string::npos) {
        path += texts::kTexturePathSuffix;
    }
    // Only a bare file name is placed in the model's folder; "tex/wood.png" keeps its path as
    // written. baseDirectory is put in front with no separator added, so it has to end with its
    // own.
    if (slash == std::string::npos) {
        path.insert(0, baseDirectory);
    }
    return path;
}

std::unique_ptr<EngineMaterial> buildModelMaterial(ModelResource* resource, const GltfDocument& document,
                                                   const GltfMaterial& material, const std::string& baseDirectory,
                                                   std::set<std::string>& texturePaths, const std::string& modelName) {
    return Builder(resource, document, material, baseDirectory, texturePaths, modelName).build();
}

} // namespace ql
