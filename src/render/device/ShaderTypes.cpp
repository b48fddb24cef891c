#include "render/device/ShaderTypes.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "core/Hash.h"

namespace ql {

namespace {

template <typename T>
ShaderConstantValue packConstant(T value, ShaderConstantType type) {
    ShaderConstantValue out{};
    std::memcpy(out.data(), &value, sizeof value);
    const int32_t code = static_cast<int32_t>(type);
    std::memcpy(out.data() + 8, &code, sizeof code);
    return out;
}

template <typename T>
uint64_t shaderTypesFoldLe(uint64_t h, T value) {
    uint8_t bytes[sizeof(T)];
    for (size_t i = 0; i < sizeof(T); ++i) {
        bytes[i] = static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i));
    }
    return fnv1a64(bytes, sizeof bytes, h);
}

constexpr uint64_t kShaderGoldenRatio = 0x9e3779b97f4a7c17ULL;

} // namespace

ShaderConstantValue makeShaderConstant(bool value) {
    ShaderConstantValue out{};
    out[0] = value ? 1 : 0;
    return out; // type 0
}
ShaderConstantValue makeShaderConstant(int32_t value) { return packConstant(value, ShaderConstantType::kInt32); }
ShaderConstantValue makeShaderConstant(uint32_t value) { return packConstant(value, ShaderConstantType::kUInt32); }
ShaderConstantValue makeShaderConstant(float value) { return packConstant(value, ShaderConstantType::kFloat); }
ShaderConstantValue makeShaderConstant(double value) { return packConstant(value, ShaderConstantType::kDouble); }
ShaderConstantValue makeShaderConstant(int64_t value) { return packConstant(value, ShaderConstantType::kInt64); }
ShaderConstantValue makeShaderConstant(uint64_t value) { return packConstant(value, ShaderConstantType::kUInt64); }

int32_t shaderConstantType(const ShaderConstantValue& value) {
    int32_t code = 0;
    std::memcpy(&code, value.data() + 8, sizeof code);
    return code;
}

SourceIdentity sourceIdentityOf(std::string_view text) {
    return SourceIdentity{text.size(), fnv1a64(text.data(), text.size())};
}

std::string shaderNameFromPath(std::string_view path) {
    size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) {
        slash = path.rfind('\\');
    }
    std::string name(slash == std::string_view::npos ? path : path.substr(slash + 1));
    if (name == "." || name == "..") {
        name.clear();
    }
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos) {
        name.resize(dot);
    }
    std::replace(name.begin(), name.end(), '.', '_');
    return name;
}

uint64_t defineMaskFor(const ShaderDefineNames& names, const std::vector<std::string>& defines) {
    uint64_t mask = 0;
    for (size_t i = 0; i < names.size(); ++i) {
        if (std::find(defines.begin(), defines.end(), names[i]) != defines.end()) {
            mask |= uint64_t{1} << (i % 64);
        }
    }
    return mask;
}

std::vector<std::string> defineNameList(const ShaderDefineNames& names, uint64_t mask) {
    std::vector<std::string> out;
    for (size_t i = 0; i < names.size(); ++i) {
        if ((mask >> (i % 64)) & 1U) {
            out.push_back(names[i]);
        }
    }
    return out;
}

std::string defineNamesText(const ShaderDefineNames& names, uint64_t mask) {
    std::string out;
    for (size_t i = 0; i < 64; ++i) {
        if (((mask >> i) & 1U) == 0) {
            continue;
        }
        if (!out.empty()) {
            out += ", ";
        }
        if (i < names.size()) {
            out += names[i];
        } else {
            out += '#';
            out += std::to_string(i);
        }
    }
    return out;
}

bool defineIsSet(const ShaderDefineNames& names, uint64_t mask, std::string_view name) {
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name) {
            return ((mask >> (i % 64)) & 1U) != 0;
        }
    }
    return false;
}

uint64_t programKey(const ShaderConstantMap& constants, uint64_t defineMask) {
    uint64_t h = kFnv1a64OffsetBasis;
    for (const auto& [id, value] : constants) {
        h = shaderTypesFoldLe(h, id);
        h = fnv1a64(value.data(), value.size(), h);
    }
    const uint64_t m = shaderTypesFoldLe(kFnv1a64OffsetBasis, defineMask);
    return h ^ (m + kShaderGoldenRatio + (h << 6) + (h >> 2));
}

const ConstantTextFormat& glslConstantTextFormat() {
    static const ConstantTextFormat format{"#define QL_CONSTANT_DEFINITIONS\n",
                                           "#define QL_CONSTANT_%u %s\n",
                                           "true",
                                           "false",
                                           "#define QL_CONSTANT_%u %d\n",
                                           "#define QL_CONSTANT_%u %uu\n",
                                           "#define QL_CONSTANT_%u %lld\n",
                                           "#define QL_CONSTANT_%u %lluu\n",
                                           "#define QL_CONSTANT_%u %.9g\n"};
    return format;
}

std::string insertConstantDefinitions(const std::string& text, const ShaderConstantMap& constants,
                                      const ConstantTextFormat& format, bool* invalid) {
    if (invalid != nullptr) {
        *invalid = false;
    }
    const size_t at = format.marker.size() == 32 ? text.find(format.marker) : std::string::npos;
    if (at == std::string::npos) {
        return text;
    }
    std::string lines;
    char line[160];
    for (const auto& [id, value] : constants) {
        int32_t i32 = 0;
        uint32_t u32 = 0;
        int64_t i64 = 0;
        uint64_t u64 = 0;
        float f32 = 0;
        double f64 = 0;
        std::memcpy(&i32, value.data(), 4);
        std::memcpy(&u32, value.data(), 4);
        std::memcpy(&i64, value.data(), 8);
        std::memcpy(&u64, value.data(), 8);
        std::memcpy(&f32, value.data(), 4);
        std::memcpy(&f64, value.data(), 8);
        switch (static_cast<ShaderConstantType>(shaderConstantType(value))) {
        case ShaderConstantType::kBool:
            std::snprintf(line, sizeof line, format.boolLine, id, value[0] != 0 ? format.trueWord : format.falseWord);
            break;
        case ShaderConstantType::kInt32: std::snprintf(line, sizeof line, format.int32Line, id, i32); break;
        case ShaderConstantType::kUInt32: std::snprintf(line, sizeof line, format.uint32Line, id, u32); break;
        case ShaderConstantType::kInt64:
            std::snprintf(line, sizeof line, format.int64Line, id, static_cast<long long>(i64));
            break;
        case ShaderConstantType::kUInt64:
            std::snprintf(line, sizeof line, format.uint64Line, id, static_cast<unsigned long long>(u64));
            break;
        case ShaderConstantType::kFloat: std::snprintf(line, sizeof line, format.floatLine, id, static_cast<double>(f32)); break;
        case ShaderConstantType::kDouble: std::snprintf(line, sizeof line, format.floatLine, id, f64); break;
        default:
            if (invalid != nullptr) {
                *invalid = true;
            }
            return std::string();
        }
        lines += line;
    }
    std::string out = text;
    out.insert(at, lines);
    return out;
}

uint64_t fnv1a64Update(uint64_t h, const void* bytes, size_t length) { return fnv1a64(bytes, length, h); }

uint64_t hashIdPairList(const std::vector<std::array<uint32_t, 3>>& records) {
    uint64_t h = kFnv1a64OffsetBasis;
    for (const auto& record : records) {
        h = shaderTypesFoldLe(h, record[0]);
        h = shaderTypesFoldLe(h, record[1]);
    }
    return h;
}

} // namespace ql
