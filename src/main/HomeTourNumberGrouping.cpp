#include "main/HomeTourNumberGrouping.h"

#include "core/TextUtilities.h"
#include "data/rows/Table01Data.h"
#include "main/HomeTourLine.h"
#include "ui/PriceText.h"
#include "ui/TextField.h"

namespace {

struct Shown {
    ql::String number; // what a price field shows for the number
    ql::String text;   // what the markup removal makes of the text
};

// What the number and the text look like while the named language is current ("no language" when the
// data has no such row).
Shown shownUnder(const char* languageName, int value, const ql::String& text) {
    ql::Table01Data* language = ql::findLanguage(ql::String(languageName));
    if (language == nullptr) {
        return {ql::String("no language"), ql::String("no language")};
    }
    ql::setCurrentLanguage(language);
    ql::TextField field;
    ql::setNumber(field, value, true);
    return {field.getText(), ql::removeTextMarkup(text)};
}

} // namespace

void runHomeTourNumberGrouping(double seconds) {
    ql::Table01Data* current = ql::getCurrentLanguage();
    const ql::String text("with{sp}space{wb}s");
    const Shown en = shownUnder("EN", 1234567, text);
    const Shown fr = shownUnder("FR", 1234567, text);
    ql::setCurrentLanguage(current);
    printHomeTourLine(seconds,
                      "number grouping: 1234567 shows as %s in EN, as %s in FR. markup: \"%s\" reads \"%s\" in EN, "
                      "\"%s\" in FR. the walk goes on in %s",
                      en.number.c_str(), fr.number.c_str(), text.c_str(), en.text.c_str(), fr.text.c_str(),
                      current != nullptr ? current->getNameString().c_str() : "no language");
}
