#pragma once

#include <memory>

#include "files/IMount.h"

namespace ql {

// Two mounts seen as one, the second over the first: a file present in both opens from the second, and
// its real path is the second's; names, versions, the mount point and the parent are the first's.
class ForwardingMount : public IMount {
public:
    ForwardingMount(std::shared_ptr<IMount> first, std::shared_ptr<IMount> second);

    bool isValid() const override;
    std::string name() const override { return first_->name(); }
    bool hasVersion() const override { return first_->hasVersion(); }
    std::string version() const override { return first_->version(); }
    void refresh() override;
    // The union of both lists (no duplicates, in no particular order).
    std::vector<std::string> list(const char* prefix) const override;
    void enumerate(const EnumerateCallback& callback, const char* path, SeenSet* seen) const override;
    bool exists(const char* path) const override { return first_->exists(path) || second_->exists(path); }
    Stream* open(const char* path, unsigned mode) override;
    const std::string& mountPoint() const override { return first_->mountPoint(); }
    void flush() override;
    void remove(const char* path) override;
    std::string realPath(const std::string& path) const override;
    std::weak_ptr<IMount> parent() const override { return first_->parent(); }
    void setParent(const std::shared_ptr<IMount>& parent) override { first_->setParent(parent); }

    const std::shared_ptr<IMount>& first() const { return first_; }
    const std::shared_ptr<IMount>& second() const { return second_; }

private:
    std::shared_ptr<IMount> first_;
    std::shared_ptr<IMount> second_;
};

} // namespace ql
