#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// A span guarded between begin() and end(): a second begin() without end() is reported and ignored, and
// end() destroys the objects handed to the context, the last first. Objects still held when the context is
// destroyed without end() are destroyed with it.

namespace ql {

class BeginEndContext {
public:
    class Owned {
    public:
        virtual ~Owned() = default;
    };

    BeginEndContext(int64_t first, int64_t second) : second(second), first(first) {}
    virtual ~BeginEndContext() = default;

    virtual void begin();
    virtual void end();
    bool isBegun() const { return begun; }
    void own(std::unique_ptr<Owned> object) { ownedObjects.push_back(std::move(object)); }

    std::array<float, 2> range{0.5f, 1.0f};
    bool enabled = true;
    bool begun = false;
    int64_t second;
    bool active = true;
    int64_t first;
    std::vector<std::unique_ptr<Owned>> ownedObjects;
};

} // namespace ql
