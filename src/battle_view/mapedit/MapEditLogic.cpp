#include "battle_view/mapedit/MapEditLogic.h"

namespace ql {

MapEditLogic::MapEditLogic()
    : kinds_(std::make_unique<TileKindSet>(TileKindSet::fromTables())),
      editor_(std::make_unique<MapEditController>(*kinds_)) {
    editor_->resize(kDefaultWidth, kDefaultHeight);
    context.editor = editor_.get();
}

MapEditLogic::~MapEditLogic() { destroy(); }

void MapEditLogic::update(float dt) {
    if (editor_ != nullptr && dt > 0.0f) {
        time_ += dt;
    }
}

void MapEditLogic::destroy() {
    value = 0;
    ready = false;
    sent = false;
    waiting = false;
    quiet = false;
    savedValue = 0;
    saveNow = false;
    context.editor = nullptr;
    context.documents.clear();
    editor_.reset(); // before the kinds its map points into
    time_ = 0.0f;
}

} // namespace ql
