#pragma once

// Interfaces of the eased curves that records hold as members (the particle system's scalar and vector
// curves implement them). Visitors reach a curve only through these operations, so the curve classes can
// live in a higher library.

namespace ql {

class FieldVisitor;
class JsonNode;

class EasingCurve {
public:
    virtual ~EasingCurve();
    // The curve's own walk under `name` (a nested object of its mode, control values and end values).
    virtual void visit(FieldVisitor& visitor, const char* name) = 0;
    // The curve's own JSON form: a new node owned by the caller, or null when nothing is to be written.
    virtual JsonNode* toJson() const = 0;
    // Reads the curve back from the form toJson writes; anything else is reported and leaves defaults.
    virtual void fromJson(const JsonNode& node) = 0;
};

class VectorEasingCurve {
public:
    virtual ~VectorEasingCurve();
    virtual void visit(FieldVisitor& visitor, const char* name) = 0;
    virtual JsonNode* toJson() const = 0;
    virtual void fromJson(const JsonNode& node) = 0;
};

} // namespace ql
