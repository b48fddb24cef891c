// The glTF record readers: one function per record type, all on one Reader that holds the failure state
// and the path of the member being read (for the failure text). The rules are in json/gltf/GltfJson.h.

#include <array>
#include <cfloat>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "json/gltf/GltfJson.h"
#include "json/gltf/GltfReport.h"
#include "json/gltf/GltfTexts.h"

namespace ql {

namespace texts = gltf_texts;

namespace {

using Json = GltfJson;

// Keys longer than this are cut in failure texts.
constexpr size_t kMaxKeyInPath = 64;

// Once a failure is recorded, the member functions return without reading. The record functions
// below can therefore list their members one after another with no test in between, and the first
// failure is the one reported.
class Reader {
public:
    bool failed() const { return failed_; }
    const std::string& error() const { return error_; }

    // ---- path of the member being read ----
    void push(std::string_view key) { frames_.push_back(Frame{key, -1}); }
    // An index of 0 or more marks an array frame; key frames carry -1, which is how fail tells
    // them apart.
    void pushIndex(size_t index) { frames_.push_back(Frame{{}, static_cast<int64_t>(index)}); }
    // Runs after a failed read too, so pushes and pops stay paired. That does not harm the error
    // text, which was built when the failure happened.
    void pop() { frames_.pop_back(); }

    // The path must be built here, while the frames are still on the stack. Frames materials, 2,
    // alphaCutoff give materials[2].alphaCutoff: an index joins directly, and a key gets a dot
    // unless it comes first.
    void fail(const std::string& what) {
        if (failed_) {
            return;
        }
        failed_ = true;
        std::string path;
        for (const Frame& frame : frames_) {
            if (frame.index >= 0) {
                path += '[';
                path += std::to_string(frame.index);
                path += ']';
                continue;
            }
            if (!path.empty()) {
                path += '.';
            }
            // Limits one key, not the whole path; document keys such as attribute names can have
            // any length.
            path.append(frame.key.substr(0, kMaxKeyInPath));
        }
        // Without frames the failure concerns the value handed to the reader itself, so the
        // message stands alone.
        error_ = path.empty() ? what : gltfFormat(texts::kMemberFormat, path.c_str(), what.c_str());
    }

    // ---- members ----
    static const Json* find(const Json& object, const char* key) {
        // A value that is no object has no members here. optional therefore treats them as absent,
        // while required makes its own test to report the wrong type.
        if (!object.is_object()) {
            return nullptr;
        }
        const auto it = object.find(key);
        // Points into the object, so the result holds while the tree stays unchanged.
        return it != object.end() ? &*it : nullptr;
    }

    // An absent member leaves its target as it was. A member that is present with a JSON null is
    // not absent: it goes to read, which usually refuses it, as readFloat does with kNotNumber.
    template <class Read>
    void optional(const Json& object, const char* key, Read&& read) {
        if (failed_) {
            return;
        }
        const Json* value = find(object, key);
        if (value == nullptr) {
            return;
        }
        push(key);
        read(*value);
        pop();
    }

    // Adds two failures to what optional does: the parent is no object, or the key is not there.
    template <class Read>
    void required(const Json& object, const char* key, Read&& read) {
        if (failed_) {
            return;
        }
        if (!object.is_object()) {
            // Fails before the key is pushed, so the path names the value of the wrong type and
            // not a member it cannot have.
            fail(texts::kNotObject);
            return;
        }
        const Json* value = find(object, key);
        // Pushed before the test for absence, so that the failure names the missing key, as in
        // asset.version.
        push(key);
        if (value == nullptr) {
            fail(texts::kMissingMember);
        } else {
            read(*value);
        }
        pop();
    }

    // A nested record: a fresh one at its defaults is read and, when that succeeds, moved over the target.
    template <class Record, class Read>
    void optionalRecord(const Json& object, const char* key, Record& target, Read&& read, Record fresh = Record()) {
        // The record replaces the target as a whole: members that are absent in the JSON get the
        // defaults of fresh, not the target's former values. When the read fails, the target keeps
        // what it had.
        optional(object, key, [&](const Json& value) {
            read(value, fresh);
            if (!failed_) {
                target = std::move(fresh);
            }
        });
    }

    template <class Record, class Read>
    void requiredRecord(const Json& object, const char* key, Record& target, Read&& read, Record fresh = Record()) {
        // Same replacement as in optionalRecord, but an absent key is a failure. The callback runs
        // at most once, so moving out of fresh is fine.
        required(object, key, [&](const Json& value) {
            read(value, fresh);
            if (!failed_) {
                target = std::move(fresh);
            }
        });
    }

    // ---- values ----
    // An integer from a number (and a boolean when allowed): floating numbers truncated toward zero,
    // saturating at the 64-bit range; unsigned integers keep their bits.
    bool integral(const Json& value, bool allowBoolean, int64_t& out) {
        // The cases follow the library's own number kinds: it stores a non-negative integer from
        // parsed text as unsigned, a negative one as signed, and one with a fraction or exponent
        // as floating.
        switch (value.type()) {
        case Json::value_t::boolean:
            if (!allowBoolean) {
                return false;
            }
            out = value.get<bool>() ? 1 : 0;
            return true;
        case Json::value_t::number_integer:
            out = value.get<int64_t>();
            return true;
        case Json::value_t::number_unsigned:
            // Values above the signed range wrap: 18446744073709551615 becomes -1. readUint and
            // readInt take the low 32 bits afterwards, so they see the original bits.
            out = static_cast<int64_t>(value.get<uint64_t>());
            return true;
        case Json::value_t::number_float: {
            const double d = value.get<double>();
            // True for NaN alone, the one value that differs from itself. It has to be sorted out
            // before the cast, which is undefined for NaN.
            if (!(d == d)) {
                out = 0;
            } else if (d >= 9223372036854775807.0) {
                out = INT64_MAX;
            } else if (d <= -9223372036854775808.0) {
                out = INT64_MIN;
            } else {
                // In range now, so the cast just drops the fraction: 2.9 gives 2 and -2.9 gives
                // -2.
                out = static_cast<int64_t>(d);
            }
            return true;
        }
        default:
            return false;
        }
    }

    // Takes booleans as 0 and 1. A number outside 32 bits is not a failure.
    void readInt(const Json& value, int32_t& out) {
        int64_t v = 0;
        if (!integral(value, true, v)) {
            fail(texts::kNotNumber);
            return;
        }
        // Keeps the low 32 bits: 4294967301 gives 5, and 4294967295 gives -1. Going through
        // unsigned types makes the narrowing a plain cut of bits.
        out = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
    }

    // Like readInt with an unsigned result, so -1 is read as 4294967295.
    void readUint(const Json& value, uint32_t& out) {
        int64_t v = 0;
        if (!integral(value, true, v)) {
            fail(texts::kNotNumber);
            return;
        }
        out = static_cast<uint32_t>(static_cast<uint64_t>(v));
    }

    // Unlike readInt, it refuses booleans. The number is not compared with the enumerators, so the
    // target can hold a value that has no name, and a switch over it needs a default.
    template <class Enum>
    void readEnumNumber(const Json& value, Enum& out) {
        int64_t v = 0;
        if (!integral(value, false, v)) {
            fail(texts::kNotEnumNumber);
            return;
        }
        out = static_cast<Enum>(static_cast<uint64_t>(v));
    }

    // Integers may lose low digits, as a float holds 24 significant bits: 16777217 becomes
    // 16777216.
    bool floatValue(const Json& value, float& out) {
        switch (value.type()) {
        case Json::value_t::boolean:
            out = value.get<bool>() ? 1.0f : 0.0f;
            return true;
        case Json::value_t::number_integer:
            out = static_cast<float>(value.get<int64_t>());
            return true;
        case Json::value_t::number_unsigned:
            out = static_cast<float>(value.get<uint64_t>());
            return true;
        case Json::value_t::number_float: {
            const double d = value.get<double>();
            // A double beyond the float range is clamped, since casting it would be undefined:
            // 1e39 becomes FLT_MAX. NaN fails both comparisons and is passed on as NaN.
            if (d > FLT_MAX) {
                out = FLT_MAX;
            } else if (d < -FLT_MAX) {
                out = -FLT_MAX;
            } else {
                out = static_cast<float>(d);
            }
            return true;
        }
        default:
            return false;
        }
    }

    // floatValue writes nothing when it returns false, so a failure leaves out unchanged.
    void readFloat(const Json& value, float& out) {
        if (!floatValue(value, out)) {
            fail(texts::kNotNumber);
        }
    }

    // Strict in one direction: 0 and 1 are refused here, although the number readers accept true
    // and false.
    void readBool(const Json& value, bool& out) {
        if (!value.is_boolean()) {
            fail(texts::kNotBoolean);
            return;
        }
        out = value.get<bool>();
    }

    // The reference avoids a temporary string; the one copy made is the assignment to out.
    void readText(const Json& value, std::string& out) {
        if (!value.is_string()) {
            fail(texts::kNotString);
            return;
        }
        out = value.get_ref<const std::string&>();
    }

    // A text compared with an enumeration's texts; the first equal one assigns its value, none keeps out.
    template <class Enum, size_t N>
    void readTextEnum(const Json& value, Enum& out, const std::pair<const char*, Enum> (&choices)[N]) {
        if (!value.is_string()) {
            fail(texts::kNotString);
            return;
        }
        const std::string& text = value.get_ref<const std::string&>();
        // The comparison is exact, including case: "mask" matches no alpha mode, so the target
        // stays as it was and no failure is raised. A text unknown to the table thus does not stop
        // the document from loading.
        for (const auto& choice : choices) {
            if (text == choice.first) {
                out = choice.second;
                return;
            }
        }
    }

    // N comes from the target's type, so each record's array size sets how many numbers are
    // needed. A shorter array fails and a longer one is accepted: with N = 3, [1, 2, 3, 4] gives
    // 1, 2, 3.
    template <size_t N>
    void readFloats(const Json& value, std::array<float, N>& out) {
        if (!value.is_array() || value.size() < N) {
            fail(gltfFormat(texts::kArrayTooShort, static_cast<unsigned>(N)));
            return;
        }
        // Elements go into a copy, so a bad third number does not leave out with two new values
        // and one old.
        std::array<float, N> read = out;
        for (size_t i = 0; i < N; ++i) {
            pushIndex(i);
            readFloat(value[i], read[i]);
            pop();
            if (failed_) {
                return;
            }
        }
        out = read;
    }

    // A list: every element read into a fresh element at its defaults; the new list replaces out.
    template <class T, class ReadElement>
    void readList(const Json& value, std::vector<T>& out, ReadElement&& readElement) {
        if (!value.is_array()) {
            fail(texts::kNotArray);
            return;
        }
        std::vector<T> list;
        // The size is known, so the list grows without moving the elements already read.
        list.reserve(value.size());
        size_t index = 0;
        for (const Json& element : value) {
            // Made anew inside the loop, so that members absent in one element cannot take over
            // values from the element before.
            T item{};
            pushIndex(index++);
            readElement(element, item);
            pop();
            // Stops at the first bad element. The partial list is dropped and out keeps its former
            // content.
            if (failed_) {
                return;
            }
            list.push_back(std::move(item));
        }
        out = std::move(list);
    }

    // The four list readers below bind one value reader each. Failures name the element, as in
    // children[3].
    void readInts(const Json& value, std::vector<int32_t>& out) {
        readList(value, out, [this](const Json& v, int32_t& x) { readInt(v, x); });
    }
    void readUints(const Json& value, std::vector<uint32_t>& out) {
        readList(value, out, [this](const Json& v, uint32_t& x) { readUint(v, x); });
    }
    void readFloatList(const Json& value, std::vector<float>& out) {
        readList(value, out, [this](const Json& v, float& x) { readFloat(v, x); });
    }
    // An empty array is a valid list in this and the other list readers, and it clears out.
    void readTexts(const Json& value, std::vector<std::string>& out) {
        readList(value, out, [this](const Json& v, std::string& x) { readText(v, x); });
    }

    // Reads an object whose keys are free names and whose values are unsigned numbers, so there is
    // no fixed key list to look up and the members are walked instead.
    void readAttributes(const Json& value, GltfAttributes& out) {
        if (!value.is_object()) {
            fail(texts::kNotObject);
            return;
        }
        GltfAttributes map;
        // Set before reserve, because reserve works out the number of buckets from the load factor
        // in force at that moment.
        map.max_load_factor(1.0f);
        map.reserve(value.size());
        for (auto it = value.begin(); it != value.end(); ++it) {
            uint32_t accessor = 0;
            // The frame views the key inside the JSON object and does not copy it; it is popped
            // before the iterator moves on.
            push(it.key());
            readUint(it.value(), accessor);
            pop();
            if (failed_) {
                return;
            }
            // A JSON object holds each key once, so emplace does not meet an entry that is already
            // there.
            map.emplace(it.key(), accessor);
        }
        out = std::move(map);
    }

    // The record functions call this without a test of their own, so after a failure nothing more
    // is copied.
    void keep(const Json& object, GltfJsonValue& kept) {
        if (!failed_) {
            keepExtensionMembers(object, kept);
        }
    }

private:
    // One step of the path: either a key with index -1, or an empty key with an array index. The
    // key is a view, so its text must live until the frame is popped.
    struct Frame {
        std::string_view key;
        int64_t index;
    };
    std::vector<Frame> frames_;
    bool failed_ = false;
    // Filled by the first failure and not changed afterwards; empty until then.
    std::string error_;
};

// ---- enumeration texts (glTF's) ----

const std::pair<const char*, GltfAlphaMode> kAlphaModes[] = {
    {"OPAQUE", GltfAlphaMode::Opaque},
    {"MASK", GltfAlphaMode::Mask},
    {"BLEND", GltfAlphaMode::Blend},
};

// A sampler whose text is absent or not in this table keeps the interpolation its record started
// with.
const std::pair<const char*, GltfInterpolation> kInterpolations[] = {
    {"LINEAR", GltfInterpolation::Linear},
    {"STEP", GltfInterpolation::Step},
    {"CUBICSPLINE", GltfInterpolation::CubicSpline},
};

// The value chosen here also decides which projection member readGltfCamera demands.
const std::pair<const char*, GltfCameraType> kCameraTypes[] = {
    {"orthographic", GltfCameraType::Orthographic},
    {"perspective", GltfCameraType::Perspective},
};

// A new type needs a row here; without one its text is passed over and the accessor's type stays
// at its initial value.
const std::pair<const char*, GltfAccessorType> kAccessorTypes[] = {
    {"SCALAR", GltfAccessorType::AccessorScalar}, {"VEC2", GltfAccessorType::AccessorVec2},
    {"VEC3", GltfAccessorType::AccessorVec3},     {"VEC4", GltfAccessorType::AccessorVec4},
    {"MAT2", GltfAccessorType::AccessorMat2},     {"MAT3", GltfAccessorType::AccessorMat3},
    {"MAT4", GltfAccessorType::AccessorMat4},
};

// ---- materials ----

void readTextureInfoMembers(Reader& r, const Json& v, GltfTextureInfo& out) {
    // Shared by the three kinds of texture reference, whose records can be passed as a
    // GltfTextureInfo. Because index is required, a texture member that is present but empty
    // fails, while leaving out the whole member is fine.
    r.required(v, "index", [&](const Json& x) { r.readInt(x, out.index); });
    r.optional(v, "texCoord", [&](const Json& x) { r.readInt(x, out.texCoord); });
    r.keep(v, out.extensionsAndExtras);
}

void readTextureInfo(Reader& r, const Json& v, GltfTextureInfo& out) {
    readTextureInfoMembers(r, v, out);
}

// The extra member is read after the shared ones; if index failed, the call for scale returns at
// once.
void readNormalTextureInfo(Reader& r, const Json& v, GltfNormalTextureInfo& out) {
    readTextureInfoMembers(r, v, out);
    r.optional(v, "scale", [&](const Json& x) { r.readFloat(x, out.scale); });
}

void readOcclusionTextureInfo(Reader& r, const Json& v, GltfOcclusionTextureInfo& out) {
    readTextureInfoMembers(r, v, out);
    r.optional(v, "strength", [&](const Json& x) { r.readFloat(x, out.strength); });
}

// Binds the key and the record reader for the plain texture references. The texture is read aside
// and moved in when complete, so out does not end up with half a reference.
void readOptionalTextureInfo(Reader& r, const char* key, const Json& v, GltfTextureInfo& out) {
    r.optionalRecord(v, key, out, [&](const Json& x, GltfTextureInfo& t) { readTextureInfo(r, x, t); });
}

// The texture members nest one level deeper, so a failure there reads like
// materials[0].pbrMetallicRoughness.baseColorTexture.index.
void readPbrMetallicRoughness(Reader& r, const Json& v, GltfPbrMetallicRoughness& out) {
    r.optional(v, "baseColorFactor", [&](const Json& x) { r.readFloats(x, out.baseColorFactor); });
    readOptionalTextureInfo(r, "baseColorTexture", v, out.baseColorTexture);
    r.optional(v, "metallicFactor", [&](const Json& x) { r.readFloat(x, out.metallicFactor); });
    readOptionalTextureInfo(r, "metallicRoughnessTexture", v, out.metallicRoughnessTexture);
    r.optional(v, "roughnessFactor", [&](const Json& x) { r.readFloat(x, out.roughnessFactor); });
    r.keep(v, out.extensionsAndExtras);
}

// Has no required member, so an empty object is a valid material and leaves the record at the
// values it came with.
void readGltfMaterial(Reader& r, const Json& v, GltfMaterial& out) {
    // A text outside kAlphaModes is no failure, but a value that is not a string is.
    r.optional(v, "alphaMode", [&](const Json& x) { r.readTextEnum(x, out.alphaMode, kAlphaModes); });
    r.optional(v, "alphaCutoff", [&](const Json& x) { r.readFloat(x, out.alphaCutoff); });
    r.optional(v, "doubleSided", [&](const Json& x) { r.readBool(x, out.doubleSided); });
    r.optional(v, "emissiveFactor", [&](const Json& x) { r.readFloats(x, out.emissiveFactor); });
    readOptionalTextureInfo(r, "emissiveTexture", v, out.emissiveTexture);
    r.optional(v, "name", [&](const Json& x) { r.readText(x, out.name); });
    r.optionalRecord(v, "normalTexture", out.normalTexture,
                     [&](const Json& x, GltfNormalTextureInfo& t) { readNormalTextureInfo(r, x, t); });
    r.optionalRecord(v, "occlusionTexture", out.occlusionTexture,
                     [&](const Json& x, GltfOcclusionTextureInfo& t) { readOcclusionTextureInfo(r, x, t); });
    r.optionalRecord(v, "pbrMetallicRoughness", out.pbrMetallicRoughness,
                     [&](const Json& x, GltfPbrMetallicRoughness& p) { readPbrMetallicRoughness(r, x, p); });
    // Nested records keep their own extensions and extras; this call takes just those at the
    // material's own level.
    r.keep(v, out.extensionsAndExtras);
}

// ---- accessors ----

void readGltfSparseIndices(Reader& r, const Json& v, GltfSparseIndices& out) {
    r.required(v, "bufferView", [&](const Json& x) { r.readUint(x, out.bufferView); });
    r.required(v, "componentType", [&](const Json& x) { r.readEnumNumber(x, out.componentType); });
    r.optional(v, "byteOffset", [&](const Json& x) { r.readUint(x, out.byteOffset); });
    r.keep(v, out.extensionsAndExtras);
}

// Has no component type, unlike the indices: in glTF the replacement values share the type of the
// accessor they belong to.
void readGltfSparseValues(Reader& r, const Json& v, GltfSparseValues& out) {
    r.required(v, "bufferView", [&](const Json& x) { r.readUint(x, out.bufferView); });
    r.optional(v, "byteOffset", [&](const Json& x) { r.readUint(x, out.byteOffset); });
    r.keep(v, out.extensionsAndExtras);
}

// When a sparse part is present, its count and both halves must be there. A failure in either half
// leaves the accessor's sparse record untouched, because readGltfAccessor reads it as an optional
// record.
void readGltfAccessorSparse(Reader& r, const Json& v, GltfAccessorSparse& out) {
    r.required(v, "count", [&](const Json& x) { r.readInt(x, out.count); });
    r.requiredRecord(v, "indices", out.indices,
                     [&](const Json& x, GltfSparseIndices& i) { readGltfSparseIndices(r, x, i); });
    r.requiredRecord(v, "values", out.values,
                     [&](const Json& x, GltfSparseValues& s) { readGltfSparseValues(r, x, s); });
    r.keep(v, out.extensionsAndExtras);
}

void readGltfAccessor(Reader& r, const Json& v, GltfAccessor& out) {
    r.required(v, "componentType", [&](const Json& x) { r.readEnumNumber(x, out.componentType); });
    r.required(v, "count", [&](const Json& x) { r.readUint(x, out.count); });
    // Required means here that a string must be present; a string not in kAccessorTypes passes and
    // leaves the type unchanged.
    r.required(v, "type", [&](const Json& x) { r.readTextEnum(x, out.type, kAccessorTypes); });
    r.optional(v, "bufferView", [&](const Json& x) { r.readInt(x, out.bufferView); });
    r.optional(v, "byteOffset", [&](const Json& x) { r.readUint(x, out.byteOffset); });
    // max and min take any number of values: their length is not compared with the accessor's type
    // at this point.
    r.optional(v, "max", [&](const Json& x) { r.readFloatList(x, out.max); });
    r.optional(v, "min", [&](const Json& x) { r.readFloatList(x, out.min); });
    r.optional(v, "name", [&](const Json& x) { r.readText(x, out.name); });
    r.optional(v, "normalized", [&](const Json& x) { r.readBool(x, out.normalized); });
    r.optionalRecord(v, "sparse", out.sparse,
                     [&](const Json& x, GltfAccessorSparse& s) { readGltfAccessorSparse(r, x, s); });
    r.keep(v, out.extensionsAndExtras);
}

// ---- animations ----

void readGltfChannelTarget(Reader& r, const Json& v, GltfChannelTarget& out) {
    // Kept as text and not matched against a table, so whatever string the file holds reaches the
    // user of the record.
    r.required(v, "path", [&](const Json& x) { r.readText(x, out.path); });
    r.optional(v, "node", [&](const Json& x) { r.readInt(x, out.node); });
    r.keep(v, out.extensionsAndExtras);
}

void readGltfChannel(Reader& r, const Json& v, GltfAnimationChannel& out) {
    // A plain index that is stored as read, not looked up in the list of samplers.
    r.required(v, "sampler", [&](const Json& x) { r.readInt(x, out.sampler); });
    r.requiredRecord(v, "target", out.target,
                     [&](const Json& x, GltfChannelTarget& t) { readGltfChannelTarget(r, x, t); });
    r.keep(v, out.extensionsAndExtras);
}

// input and output are accessor indices in glTF, and both must be present; the interpolation text
// may be missing.
void readGltfAnimationSampler(Reader& r, const Json& v, GltfAnimationSampler& out) {
    r.required(v, "input", [&](const Json& x) { r.readInt(x, out.input); });
    r.required(v, "output", [&](const Json& x) { r.readInt(x, out.output); });
    r.optional(v, "interpolation", [&](const Json& x) { r.readTextEnum(x, out.interpolation, kInterpolations); });
    r.keep(v, out.extensionsAndExtras);
}

void readGltfAnimation(Reader& r, const Json& v, GltfAnimation& out) {
    // The array must be there but may be empty. Nested failures carry both indices, as in
    // animations[0].channels[2].target.path.
    r.required(v, "channels", [&](const Json& x) {
        r.readList(x, out.channels, [&](const Json& e, GltfAnimationChannel& c) { readGltfChannel(r, e, c); });
    });
    r.required(v, "samplers", [&](const Json& x) {
        r.readList(x, out.samplers,
                   [&](const Json& e, GltfAnimationSampler& s) { readGltfAnimationSampler(r, e, s); });
    });
    r.optional(v, "name", [&](const Json& x) { r.readText(x, out.name); });
    r.keep(v, out.extensionsAndExtras);
}

// ---- cameras, buffers, skins ----

void readGltfOrthographic(Reader& r, const Json& v, GltfOrthographic& out) {
    r.required(v, "xmag", [&](const Json& x) { r.readFloat(x, out.xmag); });
    r.required(v, "ymag", [&](const Json& x) { r.readFloat(x, out.ymag); });
    r.required(v, "zfar", [&](const Json& x) { r.readFloat(x, out.zfar); });
    r.required(v, "znear", [&](const Json& x) { r.readFloat(x, out.znear); });
    r.keep(v, out.extensionsAndExtras);
}

void readGltfPerspective(Reader& r, const Json& v, GltfPerspective& out) {
    // Absent aspectRatio or zfar leaves the record's default in place, so a reader of the record
    // has to know that default to tell that the file gave none.
    r.required(v, "yfov", [&](const Json& x) { r.readFloat(x, out.yfov); });
    r.required(v, "znear", [&](const Json& x) { r.readFloat(x, out.znear); });
    r.optional(v, "aspectRatio", [&](const Json& x) { r.readFloat(x, out.aspectRatio); });
    r.optional(v, "zfar", [&](const Json& x) { r.readFloat(x, out.zfar); });
    r.keep(v, out.extensionsAndExtras);
}

void readGltfCamera(Reader& r, const Json& v, GltfCamera& out) {
    // Has to be read before the projection below, which is chosen by its result.
    r.required(v, "type", [&](const Json& x) { r.readTextEnum(x, out.type, kCameraTypes); });
    r.optional(v, "name", [&](const Json& x) { r.readText(x, out.name); });
    r.keep(v, out.extensionsAndExtras);
    // Tests the record and not the JSON text, so an unknown type text is judged by the value
    // out.type had before. Just the matching projection is read: a perspective camera may also
    // carry an orthographic member, which is passed over. After an earlier failure the call
    // returns without reading.
    if (out.type == GltfCameraType::Orthographic) {
        r.requiredRecord(v, "orthographic", out.orthographic,
                         [&](const Json& x, GltfOrthographic& o) { readGltfOrthographic(r, x, o); });
    } else if (out.type == GltfCameraType::Perspective) {
        r.requiredRecord(v, "perspective", out.perspective,
                         [&](const Json& x, GltfPerspective& p) { readGltfPerspective(r, x, p); });
    }
}

// The uri is stored as text; no data is loaded while the record is read.
void readGltfBuffer(Reader& r, const Json& v, GltfBuffer& out) {
    r.required(v, "byteLength", [&](const Json& x) { r.readUint(x, out.byteLength); });
    r.optional(v, "name", [&](const Json& x) { r.readText(x, out.name); });
    r.optional(v, "uri", [&](const Json& x) { r.readText(x, out.uri); });
    r.keep(v, out.extensionsAndExtras);
}

// buffer and byteLength must be present; the offset and the stride keep the record's defaults when
// absent. None of them is checked against the buffer's length here.
void readGltfBufferView(Reader& r, const Json& v, GltfBufferView& out) {
    r.required(v, "buffer", [&](const Json& x) { r.readInt(x, out.buffer); });
    r.required(v, "byteLength", [&](const Json& x) { r.readUint(x, out.byteLength); });
    r.optional(v, "byteOffset", [&](const Json& x) { r.readUint(x, out.byteOffset); });
    r.optional(v, "byteStride", [&](const Json& x) { r.readUint(x, out.byteStride); });
    r.optional(v, "name", [&](const Json& x) { r.readText(x, out.name); });
    r.optional(v, "target", [&](const Json& x) { r.readEnumNumber(x, out.target); });
    r.keep(v, out.extensionsAndExtras);
}

void readGltfSkin(Reader& r, const Json& v, GltfSkin& out) {
    // Read as unsigned, whereas the two single indices of a skin are signed and can hold negative
    // values.
    r.required(v, "joints", [&](const Json& x) { r.readUints(x, out.joints); });
    r.optional(v, "inverseBindMatrices", [&](const Json& x) { r.readInt(x, out.inverseBindMatrices); });
    r.optional(v, "name", [&](const Json& x) { r.readText(x, out.name); });
    r.optional(v, "skeleton", [&](const Json& x) { r.readInt(x, out.skeleton); });
    r.keep(v, out.extensionsAndExtras);
}

// ---- images, textures, samplers, meshes, nodes, scenes ----

void readGltfImage(Reader& r, const Json& v, GltfImage& out) {
    r.optional(v, "bufferView", [&](const Json& x) { r.readInt(x, out.bufferView); });
    r.optional(v, "mimeType", [&](const Json& x) { r.readText(x, out.mimeType); });
    r.optional(v, "name", [&](const Json& x) { r.readText(x, out.name); });
    r.optional(v, "uri", [&](const Json& x) { r.readText(x, out.uri); });
    r.keep(v, out.extensionsAndExtras);
}

void readGltfTexture(Reader& r, const Json& v, GltfTexture& out) {
    r.optional(v, "name", [&](const Json& x) { r.readText(x, out.name); });
    r.optional(v, "sampler", [&](const Json& x) { r.readInt(x, out.sampler); });
    r.optional(v, "source", [&](const Json& x) { r.readInt(x, out.source); });
    r.keep(v, out.extensionsAndExtras);
}

// Filters and wrap modes are numbers in the file, so they go through readEnumNumber: true or a
// text fails, and an unlisted number is stored.
void readGltfSampler(Reader& r, const Json& v, GltfSampler& out) {
    r.optional(v, "magFilter", [&](const Json& x) { r.readEnumNumber(x, out.magFilter); });
    r.optional(v, "minFilter", [&](const Json& x) { r.readEnumNumber(x, out.minFilter); });
    r.optional(v, "name", [&](const Json& x) { r.readText(x, out.name); });
    r.optional(v, "wrapS", [&](const Json& x) { r.readEnumNumber(x, out.wrapS); });
    r.optional(v, "wrapT", [&](const Json& x) { r.readEnumNumber(x, out.wrapT); });
    r.keep(v, out.extensionsAndExtras);
}

// The attributes map and the morph targets have the same shape, so both use readAttributes.
void readGltfPrimitive(Reader& r, const Json& v, GltfPrimitive& out) {
    r.optional(v, "attributes", [&](const Json& x) { r.readAttributes(x, out.attributes); });
    r.optional(v, "indices", [&](const Json& x) { r.readInt(x, out.indices); });
    r.optional(v, "material", [&](const Json& x) { r.readInt(x, out.material); });
    r.optional(v, "mode", [&](const Json& x) { r.readEnumNumber(x, out.mode); });
    // Each target is a map of its own, so a failure names both the index and the attribute, as in
    // targets[1].POSITION.
    r.optional(v, "targets", [&](const Json& x) {
        r.readList(x, out.targets, [&](const Json& e, GltfAttributes& a) { r.readAttributes(e, a); });
    });
    r.keep(v, out.extensionsAndExtras);
}

// The primitives are optional here, so a mesh without them is read as one with the list it came
// with, which is empty in a fresh record made by readList.
void readGltfMesh(Reader& r, const Json& v, GltfMesh& out) {
    r.optional(v, "primitives", [&](const Json& x) {
        r.readList(x, out.primitives, [&](const Json& e, GltfPrimitive& p) { readGltfPrimitive(r, e, p); });
    });
    r.optional(v, "name", [&](const Json& x) { r.readText(x, out.name); });
    r.optional(v, "weights", [&](const Json& x) { r.readFloatList(x, out.weights); });
    r.keep(v, out.extensionsAndExtras);
}

// The matrix and the separate rotation, scale and translation are read independently; when a file
// has both, both are stored and the choice falls to the user of the record.
void readGltfNode(Reader& r, const Json& v, GltfNode& out) {
    r.optional(v, "camera", [&](const Json& x) { r.readInt(x, out.camera); });
    // Signed, unlike the node list of a scene: -1 in children stays -1, while in a scene it
    // becomes 4294967295.
    r.optional(v, "children", [&](const Json& x) { r.readInts(x, out.children); });
    // The size comes from the record's array type, so too few numbers fail and the matrix keeps
    // its former content.
    r.optional(v, "matrix", [&](const Json& x) { r.readFloats(x, out.matrix); });
    r.optional(v, "mesh", [&](const Json& x) { r.readInt(x, out.mesh); });
    r.optional(v, "name", [&](const Json& x) { r.readText(x, out.name); });
    r.optional(v, "rotation", [&](const Json& x) { r.readFloats(x, out.rotation); });
    r.optional(v, "scale", [&](const Json& x) { r.readFloats(x, out.scale); });
    r.optional(v, "skin", [&](const Json& x) { r.readInt(x, out.skin); });
    r.optional(v, "translation", [&](const Json& x) { r.readFloats(x, out.translation); });
    r.optional(v, "weights", [&](const Json& x) { r.readFloatList(x, out.weights); });
    r.keep(v, out.extensionsAndExtras);
}

void readGltfScene(Reader& r, const Json& v, GltfScene& out) {
    r.optional(v, "name", [&](const Json& x) { r.readText(x, out.name); });
    r.optional(v, "nodes", [&](const Json& x) { r.readUints(x, out.nodes); });
    r.keep(v, out.extensionsAndExtras);
}

// version stays text; it is not compared with a supported version here.
void readGltfAsset(Reader& r, const Json& v, GltfAsset& out) {
    r.required(v, "version", [&](const Json& x) { r.readText(x, out.version); });
    r.optional(v, "copyright", [&](const Json& x) { r.readText(x, out.copyright); });
    r.optional(v, "generator", [&](const Json& x) { r.readText(x, out.generator); });
    r.optional(v, "minVersion", [&](const Json& x) { r.readText(x, out.minVersion); });
    r.keep(v, out.extensionsAndExtras);
}

// Adapts a record function, which takes the Reader first, to the two-argument callback of
// readList. The element type is deduced from the vector, so a new top-level list needs one line in
// readDocument.
template <class T, class ReadElement>
void readOptionalList(Reader& r, const Json& v, const char* key, std::vector<T>& out, ReadElement&& readElement) {
    r.optional(v, key, [&](const Json& x) {
        r.readList(x, out, [&](const Json& e, T& item) { readElement(r, e, item); });
    });
}

// The order sets which failure is reported when a file has several, since reading stops at the
// first. asset comes first and is required, so a root that is no object fails right here, with an
// empty path.
void readDocument(Reader& r, const Json& root, GltfDocument& out) {
    r.requiredRecord(root, "asset", out.asset, [&](const Json& x, GltfAsset& a) { readGltfAsset(r, x, a); });
    readOptionalList(r, root, "accessors", out.accessors, readGltfAccessor);
    readOptionalList(r, root, "animations", out.animations, readGltfAnimation);
    readOptionalList(r, root, "buffers", out.buffers, readGltfBuffer);
    readOptionalList(r, root, "bufferViews", out.bufferViews, readGltfBufferView);
    readOptionalList(r, root, "cameras", out.cameras, readGltfCamera);
    readOptionalList(r, root, "materials", out.materials, readGltfMaterial);
    readOptionalList(r, root, "meshes", out.meshes, readGltfMesh);
    readOptionalList(r, root, "nodes", out.nodes, readGltfNode);
    readOptionalList(r, root, "images", out.images, readGltfImage);
    readOptionalList(r, root, "samplers", out.samplers, readGltfSampler);
    // Stored without comparing it with the number of scenes, which are read after it.
    r.optional(root, "scene", [&](const Json& x) { r.readInt(x, out.scene); });
    readOptionalList(r, root, "scenes", out.scenes, readGltfScene);
    readOptionalList(r, root, "skins", out.skins, readGltfSkin);
    readOptionalList(r, root, "textures", out.textures, readGltfTexture);
    r.optional(root, "extensionsUsed", [&](const Json& x) { r.readTexts(x, out.extensionsUsed); });
    r.optional(root, "extensionsRequired", [&](const Json& x) { r.readTexts(x, out.extensionsRequired); });
    // Runs after all lists, so the root's extensions are kept only when the whole document was
    // read.
    r.keep(root, out.extensionsAndExtras);
}

// Reads a single record with a Reader of its own, so paths in the error text start at that record.
// error may be null and is written on failure alone. Members are assigned as they are read, so a
// failure can leave out partly filled.
template <class Record, class Read>
bool readOne(const Json& value, Record& out, std::string* error, Read read) {
    Reader r;
    read(r, value, out);
    if (r.failed() && error != nullptr) {
        *error = r.error();
    }
    return !r.failed();
}

} // namespace

// Copies the two members as raw JSON, so data this reader does not know stays available in the
// record.
void keepExtensionMembers(const GltfJson& value, GltfJsonValue& kept) {
    if (!value.is_object()) {
        return;
    }
    for (const char* key : {"extensions", "extras"}) {
        const auto it = value.find(key);
        if (it != value.end()) {
            // mutableStorage is called just when a member was found, so a record without
            // extensions or extras leaves kept untouched. A value kept earlier under the same key
            // is replaced.
            kept.mutableStorage().value[key] = *it;
        }
    }
}

// Reads straight into the document passed in: lists absent from the root keep what it held before,
// so callers wanting just this file's content pass a fresh one.
bool readGltfDocument(const GltfJson& root, GltfDocument& document, const char* sourceName) {
    Reader r;
    readDocument(r, root, document);
    if (!r.failed()) {
        return true;
    }
    // The lists read before the failure are already in place, so the document is reset and the
    // caller does not see half a file.
    document = GltfDocument();
    // A null source name is replaced by an empty text before it is passed on.
    reportGltfFailure(sourceName != nullptr ? sourceName : "", r.error());
    return false;
}

// The type of out selects the overload, and with it the record function. All of these go through
// readOne, so its rules for out and for a null error text hold for each of them.
bool readGltfRecord(const GltfJson& v, GltfAsset& out, std::string* e) { return readOne(v, out, e, readGltfAsset); }
bool readGltfRecord(const GltfJson& v, GltfAccessor& out, std::string* e) {
    return readOne(v, out, e, readGltfAccessor);
}
bool readGltfRecord(const GltfJson& v, GltfAccessorSparse& out, std::string* e) {
    return readOne(v, out, e, readGltfAccessorSparse);
}
bool readGltfRecord(const GltfJson& v, GltfAnimation& out, std::string* e) {
    return readOne(v, out, e, readGltfAnimation);
}
bool readGltfRecord(const GltfJson& v, GltfAnimationSampler& out, std::string* e) {
    return readOne(v, out, e, readGltfAnimationSampler);
}
bool readGltfRecord(const GltfJson& v, GltfBuffer& out, std::string* e) { return readOne(v, out, e, readGltfBuffer); }
bool readGltfRecord(const GltfJson& v, GltfBufferView& out, std::string* e) {
    return readOne(v, out, e, readGltfBufferView);
}
// Reads the projection that matches the type as well, so the JSON given must be the whole camera
// object.
bool readGltfRecord(const GltfJson& v, GltfCamera& out, std::string* e) { return readOne(v, out, e, readGltfCamera); }
bool readGltfRecord(const GltfJson& v, GltfImage& out, std::string* e) { return readOne(v, out, e, readGltfImage); }
bool readGltfRecord(const GltfJson& v, GltfMaterial& out, std::string* e) {
    return readOne(v, out, e, readGltfMaterial);
}
bool readGltfRecord(const GltfJson& v, GltfMesh& out, std::string* e) { return readOne(v, out, e, readGltfMesh); }
bool readGltfRecord(const GltfJson& v, GltfNode& out, std::string* e) { return readOne(v, out, e, readGltfNode); }
bool readGltfRecord(const GltfJson& v, GltfPrimitive& out, std::string* e) {
    return readOne(v, out, e, readGltfPrimitive);
}
bool readGltfRecord(const GltfJson& v, GltfSampler& out, std::string* e) {
    return readOne(v, out, e, readGltfSampler);
}
bool readGltfRecord(const GltfJson& v, GltfScene& out, std::string* e) { return readOne(v, out, e, readGltfScene); }
bool readGltfRecord(const GltfJson& v, GltfSkin& out, std::string* e) { return readOne(v, out, e, readGltfSkin); }
bool readGltfRecord(const GltfJson& v, GltfTexture& out, std::string* e) {
    return readOne(v, out, e, readGltfTexture);
}
// Takes the plain texture reference; scale and strength belong to the normal and occlusion readers
// and are not read here.
bool readGltfRecord(const GltfJson& v, GltfTextureInfo& out, std::string* e) {
    return readOne(v, out, e, readTextureInfo);
}
bool readGltfRecord(const GltfJson& v, GltfPbrMetallicRoughness& out, std::string* e) {
    return readOne(v, out, e, readPbrMetallicRoughness);
}

} // namespace ql
