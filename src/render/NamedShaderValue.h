#pragma once

#include <string>

// A named numeric parameter written as text, for the shader library's parameters: "name=value;" where the
// value holds tokens separated by ',' (the first a text, the second a number). Spaces are removed first.
// The name must be one of the shader library's parameter names (kNamedShaderParameters, compared exactly).

namespace ql {

inline constexpr const char kNamedValueRemoved[] = " ";
inline constexpr char kNamedValueSeparator = '=';
inline constexpr char kNamedValueEnd = ';';
inline constexpr char kNamedValueTokenSeparator = ',';
inline constexpr const char* const kNamedShaderParameters[3] = {"specular", "reflectivity", "tint"};
// The index of a name that is not a parameter.
inline constexpr int kNamedValueNotFound = 3;

struct NamedShaderValue {
    std::string text;
    float value = 0.0f;
    int index = kNamedValueNotFound;
    bool isEmpty() const { return index == kNamedValueNotFound; }
};

// The parameter of the text: its first value token, its second one read as a float (strtof: 0 when it
// is not a number or missing) and the parameter's index; empty when the name is no parameter.
NamedShaderValue parseNamedValue(const std::string& written);

} // namespace ql
