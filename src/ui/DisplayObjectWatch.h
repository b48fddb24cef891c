#pragma once

// A non-owning reference to a display object that learns when the object is destroyed, so that a holder
// that only compares or later uses the object never mistakes a new object made at the same address for the
// one it saw. Main thread only (display objects are).

namespace ql {

class DisplayObject;

class DisplayObjectWatch {
public:
    DisplayObjectWatch() = default;
    explicit DisplayObjectWatch(const DisplayObject* object) { reset(object); }
    ~DisplayObjectWatch() { reset(nullptr); }
    DisplayObjectWatch(const DisplayObjectWatch&) = delete;
    DisplayObjectWatch& operator=(const DisplayObjectWatch&) = delete;

    // Watches `object` from now on (null: nothing).
    void reset(const DisplayObject* object);
    // The object while it lives; null once it was destroyed (or when none is watched).
    const DisplayObject* get() const { return object_; }
    bool is(const DisplayObject* object) const { return object_ != nullptr && object_ == object; }

    // Called by the display object's destructor: every watch of it lets go.
    static void objectDestroyed(const DisplayObject* object);

private:
    const DisplayObject* object_ = nullptr;
    DisplayObjectWatch* next_ = nullptr; // the watches of live objects, one list
    DisplayObjectWatch* prev_ = nullptr;
};

} // namespace ql
