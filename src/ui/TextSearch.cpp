#include "ui/TextSearch.h"

#include "ui/ClipWidget.h"
#include "ui/DisplayObject.h"
#include "ui/MovieClip.h"
#include "ui/TextField.h"

namespace ql {

namespace {

String textSearchUpper(const String& text) {
    String upper;
    upper.copyConvertedCase(text, 1);
    return upper;
}

void textSearchVisit(const Sprite& container, std::vector<ClipWidget*>& out, const TextQuery& query, int& found) {
    // The count is read again at every step: the list is walked as it stands.
    for (int i = 0; i < container.getNumChildren(); ++i) {
        DisplayObject* child = container.getChildAt(i);
        if (child == nullptr || !child->isSprite()) {
            continue;
        }
        if (child->isClipWidget()) {
            auto* widget = static_cast<ClipWidget*>(child);
            if (const MovieClip* clip = widget->getClip()) {
                const TextField* field = findLabelField(*clip, query.labelField);
                if (field != nullptr && labelMatches(field->getText(), query)) {
                    out.push_back(widget);
                    ++found;
                }
            }
        }
        textSearchVisit(*static_cast<const Sprite*>(child), out, query, found);
    }
}

} // namespace

TextField* findLabelField(const MovieClip& clip, const String& fieldName) {
    TextField* field = !fieldName.isEmpty() ? clip.findTextField(fieldName.c_str()) : nullptr;
    return field != nullptr ? field : clip.findTextField(kDefaultLabelFieldName);
}

bool labelMatches(const String& label, const LabelCriteria& criteria) {
    if (criteria.exactCase) {
        return label == criteria.text || (criteria.substring && label.contains(criteria.text));
    }
    if (label.equalsIgnoreCase(criteria.text)) {
        return true;
    }
    return criteria.substring && textSearchUpper(label).contains(textSearchUpper(criteria.text));
}

int findSpritesByText(const Sprite& root, std::vector<ClipWidget*>& out, const TextQuery& query) {
    int found = 0;
    textSearchVisit(root, out, query, found);
    return found;
}

void appendNamedPair(std::vector<NamedPair>& list, const NamedPair& pair) {
    if (list.size() == list.capacity()) {
        list.reserve(list.empty() ? 5 : list.size() * 2);
    }
    list.push_back(pair);
}

int findNamedChildren(const DisplayObject& object, const String& pattern, std::vector<NamedPair>& out, bool recurse,
                      bool exact) {
    if (!object.isMovieClip()) {
        return 0; // only clips have a name table
    }
    const auto& clip = static_cast<const MovieClip&>(object);
    const String wanted = exact ? pattern : textSearchUpper(pattern);
    int found = 0;
    for (int i = 0; i < clip.getInstanceCount(); ++i) {
        DisplayObject* child = clip.getInstance(i);
        const String& name = clip.getInstanceName(i);
        if (child == nullptr || name.isEmpty()) {
            continue;
        }
        if ((exact ? name : textSearchUpper(name)).contains(wanted)) {
            appendNamedPair(out, NamedPair{child, &name});
            ++found;
        }
        if (recurse && child->isMovieClip()) {
            found += findNamedChildren(*child, pattern, out, true, false);
        }
    }
    return found;
}

} // namespace ql
