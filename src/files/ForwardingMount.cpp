/*
 * Layers the second mount over the first: open and realPath let the second answer before the
 * first, while refresh, flush, remove and both listings go to the two of them.
 */
#include "files/ForwardingMount.h"

#include <unordered_set>

namespace ql {

// The base class is initialised before the members, so the owner is read from first before first
// is moved from.
ForwardingMount::ForwardingMount(std::shared_ptr<IMount> first, std::shared_ptr<IMount> second)
    : IMount(std::string(), std::string(), first ? first->owner() : nullptr), first_(std::move(first)),
      second_(std::move(second)) {}

bool ForwardingMount::isValid() const { return first_->isValid() && second_->isValid(); }

void ForwardingMount::refresh() {
    first_->refresh();
    second_->refresh();
}

void ForwardingMount::flush() {
    first_->flush();
    second_->flush();
}

std::vector<std::string> ForwardingMount::list(const char* prefix) const {
    std::unordered_set<std::string> all;
    for (std::string& path : second_->list(prefix)) {
        all.insert(std::move(path));
    }
    for (std::string& path : first_->list(prefix)) {
        all.insert(std::move(path));
    }
    return std::vector<std::string>(all.begin(), all.end());
}

void ForwardingMount::enumerate(const EnumerateCallback& callback, const char* path, SeenSet* seen) const {
    second_->enumerate(callback, path, seen);
    first_->enumerate(callback, path, seen);
}

Stream* ForwardingMount::open(const char* path, unsigned mode) {
    // A null stream from the second mount is the only thing that sends the request on to the
    // first.
    if (Stream* stream = second_->open(path, mode)) {
        return stream;
    }
    return first_->open(path, mode);
}

void ForwardingMount::remove(const char* path) {
    first_->remove(path);
    second_->remove(path);
}

std::string ForwardingMount::realPath(const std::string& path) const {
    // A path that the second mount lacks gets the first's answer, even when neither holds it.
    return second_->exists(path.c_str()) ? second_->realPath(path) : first_->realPath(path);
}

} // namespace ql
