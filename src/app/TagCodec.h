#pragma once

#include "core/LongId.h"
#include "core/String.h"

// Short tag texts for ids (a room link's tag): the prefix, then the id's 64 bits in the alphabet's base,
// most significant digit first. Reading a tag checks every character and refuses values that overflow.

namespace ql {

class TagCodec {
public:
    // An alphabet of 2 to 64 distinct ASCII characters; any other leaves the codec unusable (empty tags).
    TagCodec(const String& prefix, const String& alphabet);

    bool isUsable() const { return base_ >= 2; }
    String encode(const LongId& id) const;
    // False (id untouched) for a text that is not a tag of this codec.
    bool decode(const String& tag, LongId& id) const;

private:
    String prefix_;
    String alphabet_;
    int base_ = 0;
};

} // namespace ql
