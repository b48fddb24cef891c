#include "TraceVisitor.h"

#include <cstdio>
#include <cstdlib>

namespace ql::test {

namespace {

std::string text(const char* name) {
    return name != nullptr ? name : "(null)";
}

// prefix followed by rest (built by appending, which keeps GCC 12's -Wrestrict quiet).
std::string join(const char* prefix, const std::string& rest) {
    std::string result(prefix);
    result += rest;
    return result;
}

std::string number(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "%g", value);
    return buffer;
}

} // namespace

std::string TraceVisitor::path(const char* name) const {
    std::string result;
    for (const std::string& part : open_) {
        result += part + ".";
    }
    return result + text(name);
}

const std::string* TraceVisitor::scripted(const char* name) const {
    auto it = named.find(path(name));
    return it != named.end() ? &it->second : nullptr;
}

const std::string* TraceVisitor::nextElement() {
    ++elementVisits;
    if (elements.empty()) {
        return nullptr;
    }
    static thread_local std::string current;
    current = elements.front();
    elements.pop_front();
    return &current;
}

std::string TraceVisitor::joined() const {
    std::string result;
    for (size_t i = 0; i < trace.size(); ++i) {
        result += (i == 0 ? "" : " | ") + trace[i];
    }
    return result;
}

bool TraceVisitor::beginObject(const char* name, const TypeDescriptor* /*type*/) {
    trace.push_back(join("{", text(name)));
    if (refuse.count(text(name)) != 0) {
        return false;
    }
    open_.push_back(text(name));
    return true;
}

bool TraceVisitor::beginOptionalObject(const char* name, bool present) {
    trace.push_back(join("{?", text(name)) + (present ? " present" : " absent"));
    if (!present || refuse.count(text(name)) != 0) {
        return false;
    }
    open_.push_back(text(name));
    return true;
}

void TraceVisitor::endObject() {
    trace.push_back("}");
    if (!open_.empty()) {
        open_.pop_back();
    }
}

int32_t TraceVisitor::visitInt(int32_t value, const char* name, int32_t defaultValue) {
    trace.push_back(join("int ", text(name)) + "=" + std::to_string(value) + " def " + std::to_string(defaultValue));
    const std::string* read = scripted(name);
    return read != nullptr ? static_cast<int32_t>(std::atoi(read->c_str())) : value;
}

bool TraceVisitor::visitBool(bool value, const char* name, bool defaultValue) {
    trace.push_back(join("bool ", text(name)) + "=" + (value ? "true" : "false") + " def " + (defaultValue ? "true" : "false"));
    const std::string* read = scripted(name);
    return read != nullptr ? *read == "true" : value;
}

int64_t TraceVisitor::visitInt64(int64_t value, const char* name, int64_t defaultValue) {
    trace.push_back(join("i64 ", text(name)) + "=" + std::to_string(value) + " def " + std::to_string(defaultValue));
    const std::string* read = scripted(name);
    return read != nullptr ? static_cast<int64_t>(std::atoll(read->c_str())) : value;
}

float TraceVisitor::visitFloat(float value, const char* name, float defaultValue) {
    trace.push_back(join("float ", text(name)) + "=" + number(value) + " def " + number(defaultValue));
    const std::string* read = scripted(name);
    return read != nullptr ? std::strtof(read->c_str(), nullptr) : value;
}

String TraceVisitor::visitString(const String& value, const char* name, const String& defaultValue) {
    trace.push_back(join("str ", text(name)) + "=" + value.c_str() + " def '" + defaultValue.c_str() + "'");
    const std::string* read = scripted(name);
    return read != nullptr ? String(read->c_str()) : value;
}

String* TraceVisitor::visitOptionalString(String* value, const char* name) {
    trace.push_back(join("str? ", text(name)));
    return value;
}

void TraceVisitor::visitBytes(ByteArray& /*value*/, const char* name) {
    trace.push_back(join("bytes ", text(name)));
}

void TraceVisitor::visitStringBuilder(StringBuilder& /*value*/, const char* name) {
    trace.push_back(join("builder ", text(name)));
}

JsonNode* TraceVisitor::visitJson(JsonNode* value, const char* name) {
    trace.push_back(join("json ", text(name)));
    return value;
}

void TraceVisitor::visitLongId(LongId& /*value*/, const char* name) {
    trace.push_back(join("longid ", text(name)));
}

void TraceVisitor::visitIntArray(Array<int32_t>& /*values*/, const char* name) {
    trace.push_back(join("ints ", text(name)));
}

void TraceVisitor::visitInt64Array(Array<int64_t>& /*values*/, const char* name) {
    trace.push_back(join("i64s ", text(name)));
}

void TraceVisitor::visitIdArray(Array<int64_t>& /*ids*/, const char* name) {
    trace.push_back(join("ids ", text(name)));
}

void TraceVisitor::visitFixedBytes(uint8_t* /*values*/, int32_t count, const char* name, uint8_t /*fill*/) {
    trace.push_back(join("fixedbytes ", text(name)) + " " + std::to_string(count));
}

void TraceVisitor::visitFixedInts(int32_t* /*values*/, int32_t count, const char* name, int32_t /*fill*/) {
    trace.push_back(join("fixedints ", text(name)) + " " + std::to_string(count));
}

void TraceVisitor::visitFixedInt64s(int64_t* /*values*/, int32_t count, const char* name, int64_t /*fill*/) {
    trace.push_back(join("fixedi64s ", text(name)) + " " + std::to_string(count));
}

GameData* TraceVisitor::visitDataRow(GameData* row, const char* name, int32_t /*expectedKind*/) {
    trace.push_back(join("row ", text(name)));
    return row;
}

int32_t TraceVisitor::beginArray(int32_t count, const char* name) {
    trace.push_back(join("[", text(name)) + " " + std::to_string(count));
    auto it = counts.find(path(name));
    return it != counts.end() ? it->second : count;
}

void TraceVisitor::endArray() {
    trace.push_back("]");
}

bool TraceVisitor::beginElementObject() {
    ++elementVisits;
    trace.push_back("{#");
    if (refuse.count("#") != 0) {
        return false;
    }
    open_.push_back("#");
    return true;
}

bool TraceVisitor::beginOptionalElementObject() {
    return optionalElementObject(true);
}

bool TraceVisitor::beginAbsentElementObject() {
    return optionalElementObject(false);
}

bool TraceVisitor::optionalElementObject(bool present) {
    trace.push_back(std::string("{#? ") + (present ? "present" : "absent"));
    if (!present) {
        return false;
    }
    open_.push_back("#");
    return true;
}

int32_t TraceVisitor::visitIntElement(int32_t value) {
    trace.push_back(join("int# ", std::to_string(value)));
    const std::string* read = nextElement();
    return read != nullptr ? static_cast<int32_t>(std::atoi(read->c_str())) : value;
}

bool TraceVisitor::visitBoolElement(bool value) {
    trace.push_back(std::string("bool# ") + (value ? "true" : "false"));
    const std::string* read = nextElement();
    return read != nullptr ? *read == "true" : value;
}

int64_t TraceVisitor::visitInt64Element(int64_t value) {
    trace.push_back(join("i64# ", std::to_string(value)));
    const std::string* read = nextElement();
    return read != nullptr ? static_cast<int64_t>(std::atoll(read->c_str())) : value;
}

float TraceVisitor::visitFloatElement(float value) {
    trace.push_back(join("float# ", number(value)));
    const std::string* read = nextElement();
    return read != nullptr ? std::strtof(read->c_str(), nullptr) : value;
}

String TraceVisitor::visitStringElement(const String& value) {
    trace.push_back(std::string("str# ") + value.c_str());
    const std::string* read = nextElement();
    return read != nullptr ? String(read->c_str()) : value;
}

GameData* TraceVisitor::visitDataRowElement(GameData* row, int32_t /*expectedKind*/) {
    trace.push_back("row#");
    return row;
}

void TraceVisitor::visitIdRefElement(IdRef& /*ref*/, int32_t /*kind*/) {
    trace.push_back("ref#");
}

PolymorphicObject* TraceVisitor::visitPolymorphicElement(PolymorphicObject* value, int32_t /*typeId*/) {
    trace.push_back("poly#");
    return value;
}

void TraceVisitor::visitIdRef(IdRef& /*ref*/, const char* name, int32_t /*kind*/) {
    trace.push_back(join("ref ", text(name)));
}

void TraceVisitor::resolveRefs(IdResolver& /*resolver*/) {
    trace.push_back("resolve");
}

void TraceVisitor::visitIdRefArray(Array<int64_t>& /*ids*/, Array<void*>& /*targets*/, const char* name, int32_t /*kind*/) {
    trace.push_back(join("refs ", text(name)));
}

} // namespace ql::test
