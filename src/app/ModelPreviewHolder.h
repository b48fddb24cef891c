#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "core/String.h"

// The home screen's 3D previews: a model of a table-29 row shown in a child of a popup's clip (the child
// stays the preview's anchor: the view sits centred in its box, the child hidden), kept by an id until
// the popup that asked for it lets it go. Ids start at 1; 0 is "no preview". Main thread only.

namespace ql {

class DisplayObject;
class ModelViewportDisplay;
class Table29Data;

class ModelPreviewHolder {
public:
    static constexpr int kViewportKind = 0;

    // The holder of the running home (process-wide).
    static ModelPreviewHolder& instance();

    // A preview of the row in the anchor's place (the anchor must be in a sprite); its id, or 0 when none
    // could be made (no row, no anchor, or an anchor without a parent).
    int32_t showPreview(DisplayObject* anchor, const Table29Data* row);
    // Takes the preview off its parent and deletes it; false for an unknown id.
    bool dropPreview(int32_t id);
    int previewCount() const { return static_cast<int>(previews_.size()); }
    ModelViewportDisplay* findPreview(int32_t id) const;

private:
    std::map<int32_t, std::unique_ptr<ModelViewportDisplay>> previews_;
    int32_t nextId_ = 1;
};

} // namespace ql
