#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "core/String.h"

// The home screen's 3D previews: a model of a table-29 row shown in a child of a popup's clip (the child
// stays the preview's anchor: the view sits centred in its box, the child hidden), kept by an id until
// the popup that asked for it lets it go. Ids start at 1; 0 is "no preview". Beside its viewport each
// preview keeps the row's character model as the battle's model code assembles it (HeldPreviewModel):
// that code stands above this library, so it installs the maker at the client's start
// (setPreviewModelMaker); without a maker a preview has its viewport only. Main thread only.

namespace ql {

class DisplayObject;
class ModelViewportDisplay;
class Table29Data;

// The row's model a preview keeps: the appearance assembled with its animation layers (the battle view's
// ModelPreview). Told once when its preview is shown.
class HeldPreviewModel {
public:
    virtual ~HeldPreviewModel() = default;
    virtual void onShown() {}
};

class ModelPreviewHolder {
public:
    // Makes the model a preview of the row keeps (null: none for this row).
    using ModelMaker = std::unique_ptr<HeldPreviewModel> (*)(const Table29Data* row);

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
    // The row's model kept with the preview (null for an unknown id, or when no maker made one).
    HeldPreviewModel* findModel(int32_t id) const;
    // The maker every later preview asks for its model (null: previews keep none).
    static void setPreviewModelMaker(ModelMaker maker);
    static ModelMaker previewModelMaker();

private:
    struct Held {
        std::unique_ptr<ModelViewportDisplay> view;
        std::unique_ptr<HeldPreviewModel> model;
    };
    std::map<int32_t, Held> previews_;
    int32_t nextId_ = 1;
};

} // namespace ql
