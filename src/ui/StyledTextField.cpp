#include "ui/StyledTextField.h"

#include <memory>

#include "core/Log.h"
#include "ui/MovieClip.h"

namespace ql {

StyledTextField::StyledTextField(const TextField& source) {
    copyTextSettings(source);
    setInteractive(source.isInteractive());
}

StyledTextField* TextField::toStyledField(TextField* field) {
    if (field == nullptr) {
        reportError("no text field to style");
        return nullptr;
    }
    if (auto* styled = dynamic_cast<StyledTextField*>(field)) {
        return styled;
    }
    Sprite* parent = field->getParent();
    auto* clip = parent != nullptr && parent->isMovieClip() ? static_cast<MovieClip*>(parent) : nullptr;
    if (clip == nullptr || !clip->isInstance(field)) {
        reportError(String::format("text field \"%s\" is not an instance of a clip: it cannot be styled",
                                   instanceNameOf(*field).c_str()));
        return nullptr;
    }
    auto made = std::make_unique<StyledTextField>(*field);
    StyledTextField* styled = made.get();
    std::unique_ptr<DisplayObject> old = clip->replaceChild(field, std::move(made));
    old.reset(); // the plain field is gone; its place is the styled one's
    return styled;
}

} // namespace ql
