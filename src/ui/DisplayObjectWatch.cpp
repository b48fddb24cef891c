/*
 * Keeps the watches of live objects on one doubly linked list, headed by gFirstWatch, so that an
 * object being destroyed can find and clear those that point at it.
 */
#include "ui/DisplayObjectWatch.h"

namespace ql {

namespace {

DisplayObjectWatch* gFirstWatch = nullptr;

} // namespace

void DisplayObjectWatch::reset(const DisplayObject* object) {
    if (object_ != nullptr) {
        (prev_ != nullptr ? prev_->next_ : gFirstWatch) = next_;
        if (next_ != nullptr) {
            next_->prev_ = prev_;
        }
        next_ = nullptr;
        prev_ = nullptr;
    }
    object_ = object;
    if (object_ != nullptr) {
        next_ = gFirstWatch;
        if (next_ != nullptr) {
            next_->prev_ = this;
        }
        gFirstWatch = this;
    }
}

void DisplayObjectWatch::objectDestroyed(const DisplayObject* object) {
    DisplayObjectWatch* watch = gFirstWatch;
    while (watch != nullptr) {
        // Read before reset, which unlinks the watch and nulls its next_; read afterwards, it
        // would end the walk early.
        DisplayObjectWatch* next = watch->next_;
        if (watch->object_ == object) {
            watch->reset(nullptr);
        }
        watch = next;
    }
}

} // namespace ql
