#pragma once

#include <memory>
#include <string>
#include <vector>

// A registry of objects under names: two parallel lists (the object at index i was registered under the
// name at index i). The registry holds no reference to its objects; whoever registered one removes it
// before letting it go. A process-wide registry may exist (createGlobal); RegisteredPair keeps two
// objects registered in it and takes both out when it ends. Main thread only.

namespace ql {

class NameRegistry {
public:
    // Appends the object under the name (a null object is not registered).
    void add(const std::string& name, const void* object);
    // Finds the object by identity in the object list; when found, removes it and the name at the same
    // index (later entries move down) and answers true.
    bool remove(const void* object);
    // The first object registered under the name, or null.
    const void* find(const std::string& name) const;
    int size() const { return static_cast<int>(objects_.size()); }
    const std::vector<std::string>& names() const { return names_; }

    // The process-wide registry, or null when none was made.
    static NameRegistry* global();
    static NameRegistry& createGlobal();
    static void destroyGlobal();

private:
    std::vector<std::string> names_;
    std::vector<const void*> objects_;
};

// Two objects registered in the process-wide registry. Ending the pair removes both from it (when it
// exists), then releases the first object (also without a registry) and the second one when present.
class RegisteredPair {
public:
    RegisteredPair(std::shared_ptr<void> first, std::shared_ptr<void> second)
        : first_(std::move(first)), second_(std::move(second)) {}
    ~RegisteredPair();
    RegisteredPair(const RegisteredPair&) = delete;
    RegisteredPair& operator=(const RegisteredPair&) = delete;

    const std::shared_ptr<void>& first() const { return first_; }
    const std::shared_ptr<void>& second() const { return second_; }

private:
    std::shared_ptr<void> first_;
    std::shared_ptr<void> second_;
};

} // namespace ql
