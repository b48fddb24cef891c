#include "ui/MovieClip.h"

#include "ui/ClipFile.h"

namespace ql {

namespace {

const String& emptyText() {
    static const String empty;
    return empty;
}

} // namespace

MovieClip::MovieClip(const ClipFile& file, const ClipDefinition& definition) : file_(&file), definition_(&definition) {
    instances_.reserve(definition.childIds.size());
}

MovieClip::~MovieClip() {
    // The instances leave this clip's child list as they are destroyed.
    instances_.clear();
}

const String& MovieClip::getExportName() const {
    return definition_->exportName;
}

uint16_t MovieClip::getFrameCount() const {
    return definition_->frameCount;
}

float MovieClip::getSecondsPerFrame() const {
    return definition_->frameRate == 0 ? 0.0f : 1.0f / static_cast<float>(definition_->frameRate);
}

void MovieClip::adoptInstance(std::unique_ptr<DisplayObject> instance) {
    if (instance != nullptr) {
        addChild(instance.get());
    }
    instances_.push_back(std::move(instance));
}

DisplayObject* MovieClip::getInstance(int index) const {
    if (index < 0 || index >= static_cast<int>(instances_.size())) {
        return nullptr;
    }
    return instances_[static_cast<size_t>(index)].get();
}

const String& MovieClip::getInstanceName(int index) const {
    const std::vector<String>& names = definition_->childNames;
    if (index < 0 || index >= static_cast<int>(names.size())) {
        return emptyText();
    }
    return names[static_cast<size_t>(index)];
}

DisplayObject* MovieClip::getChildByName(const char* name) const {
    if (name == nullptr) {
        return nullptr;
    }
    const std::vector<String>& names = definition_->childNames;
    for (size_t i = 0; i < names.size() && i < instances_.size(); ++i) {
        if (instances_[i] != nullptr && names[i] == name) {
            return instances_[i].get();
        }
    }
    return nullptr;
}

TextField* MovieClip::findTextField(const char* name) const {
    DisplayObject* child = getChildByName(name);
    return child != nullptr && child->isTextField() ? static_cast<TextField*>(child) : nullptr;
}

MovieClip* MovieClip::findMovieClip(const char* name) const {
    DisplayObject* child = getChildByName(name);
    return child != nullptr && child->isMovieClip() ? static_cast<MovieClip*>(child) : nullptr;
}

void MovieClip::setTextFieldText(const char* name, const String& text) {
    if (TextField* field = findTextField(name)) {
        field->setText(text);
    }
}

void MovieClip::setChildVisible(const char* name, bool visible) {
    if (DisplayObject* child = getChildByName(name)) {
        child->setVisible(visible);
    }
}

} // namespace ql
