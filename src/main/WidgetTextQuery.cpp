/*
 * Prints which widgets of a sprite tree show a given text: the request is split into field and
 * text, the tree is searched, and the hits are listed in the order found.
 */
#include "main/WidgetTextQuery.h"

#include <cstdio>
#include <vector>

#include "ui/ClipWidget.h"
#include "ui/MovieClip.h"
#include "ui/TextField.h"
#include "ui/TextSearch.h"

void printWidgetsShowingText(const ql::Sprite& root, const std::string& asked, double t) {
    ql::TextQuery query;
    query.substring = true;
    // The first '=' splits field from text: "title=a=b" looks for "a=b" in the field "title".
    // Without one the query keeps its default label field.
    const size_t equals = asked.find('=');
    query.text = ql::String(asked.substr(equals == std::string::npos ? 0 : equals + 1).c_str());
    if (equals != std::string::npos) {
        query.labelField = ql::String(asked.substr(0, equals).c_str());
    }
    std::vector<ql::ClipWidget*> found;
    ql::findSpritesByText(root, found, query);
    std::printf("[%7.3f] widgets showing \"%s\": %zu\n", t, query.text.c_str(), found.size());
    for (const ql::ClipWidget* widget : found) {
        const ql::TextField* field = ql::findLabelField(*widget->getClip(), query.labelField);
        const ql::String& name = widget->getExportName();
        std::printf("[%7.3f]   %s: \"%s\"\n", t, name.isEmpty() ? "(no export name)" : name.c_str(),
                    field->getText().c_str());
    }
    std::fflush(stdout);
}
