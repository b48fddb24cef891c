/*
 * Turns the numeric codes of server messages into lines a player can read. Most functions build a
 * text key from the code, look it up, and fall back to a plain English line when the loaded texts
 * lack it; placeholders in the found text are then replaced. A static table drives the coded
 * answers: which field holds the code, which codes have their own key, and where the text is
 * shown. Nothing is kept between calls, but the lookup has state of its own, so a found text is
 * copied before the next lookup.
 */
#include "app/ServerFloatingTexts.h"

#include <algorithm>
#include <initializer_list>
#include <string>

#include "app/SystemAlerts.h"
#include "core/LocalizedText.h"

namespace ql {

namespace {

// The text of key, or null when the loaded texts do not hold it (the lookup then gives the key back).
const String* serverTextOf(const String& key) {
    const String* text = getLocalizedText(key.c_str());
    // lastLookupFailed speaks of the latest lookup, so it must be asked right after the call
    // above. An empty text counts as missing too, which makes callers show their fallback and not
    // a blank line.
    if (lastLookupFailed() || text == nullptr || text->isEmpty() || *text == key) {
        return nullptr;
    }
    return text;
}

// One coded answer: its type, its code field and the codes that have a key of their own (the rest
// show the DEFAULT key).
struct CodedAnswerRow {
    int32_t type;
    const char* field;
    std::initializer_list<int32_t> ownCodes;
    bool otherCodesShown = true; // false: a code without a key of its own shows nothing
    int32_t sharedCode = -1;     // a code that shows the key of sharedWith
    int32_t sharedWith = -1;
    bool centred = false;        // shown in the middle of the screen rather than above it
};

// One row per answer type; a type added here is at once known to all the codedAnswer functions.
// Fields left out keep their defaults, so the short rows are not centred and show the DEFAULT key
// for other codes. In the 20117 row, 7 and 3 mean that code 7 borrows the key of code 3.
const CodedAnswerRow kCodedAnswerRows[] = {
    {20112, "reason", {1, 2, 4, 5, 7, 8}, true, -1, -1, true},
    {20117, "kind", {1, 2, 3, 6}, false, 7, 3, true},
    {20501, "code", {1, 2, 3, 4}},
    {22089, "code", {3, 4}},
    {22109, "result", {0, 1}, true, -1, -1, true},
    {24116, "result", {0, 1}, true, -1, -1, true},
    {23302, "code", {3, 4, 5}},
    {24117, "success", {0, 1}, true, -1, -1, true},
};

const CodedAnswerRow* codedAnswerRow(int32_t type) {
    for (const CodedAnswerRow& row : kCodedAnswerRows) {
        if (row.type == type) {
            return &row;
        }
    }
    return nullptr;
}

// Puts `value` in place of the first `placeholder` of `line`; true when the line had one.
bool serverTextsFill(std::string& line, const std::string& placeholder, const std::string& value) {
    // Only the first occurrence is replaced, and the inserted value is not searched again, so a
    // name that itself contains a placeholder stays as it is.
    const size_t at = line.find(placeholder);
    if (at == std::string::npos) {
        return false;
    }
    line.replace(at, placeholder.size(), value);
    return true;
}

} // namespace

String localizedOrEnglish(const char* key, const char* english) { return localizedTextOr(key, english); }

bool isCodedAnswerType(int32_t type) { return codedAnswerRow(type) != nullptr; }

const char* codedAnswerField(int32_t type) {
    const CodedAnswerRow* row = codedAnswerRow(type);
    // An unknown type gives an empty string, never null.
    return row != nullptr ? row->field : "";
}

bool isCodedAnswerCentred(int32_t type) {
    const CodedAnswerRow* row = codedAnswerRow(type);
    return row != nullptr && row->centred;
}

String codedAnswerFloatingText(int32_t type, int32_t code) {
    const CodedAnswerRow* row = codedAnswerRow(type);
    if (row == nullptr) {
        return String::format("Server answer %d: %d", type, code);
    }
    // Must come before the search in ownCodes: for 20117, code 7 becomes 3, which is listed, so
    // the key is TID_SERVER_ANSWER_20117_3. In rows without a shared code both values are -1, so
    // the step changes nothing.
    if (code == row->sharedCode) {
        code = row->sharedWith;
    }
    const bool own = std::find(row->ownCodes.begin(), row->ownCodes.end(), code) != row->ownCodes.end();
    // For 20117 a code such as 5 ends here with an empty string, which the caller has to take as
    // nothing to show.
    if (!own && !row->otherCodesShown) {
        return String();
    }
    // With type 20112, code 4 is listed and gives TID_SERVER_ANSWER_20112_4, while code 3 is not
    // and gives TID_SERVER_ANSWER_20112_DEFAULT.
    const String key = own ? String::format("TID_SERVER_ANSWER_%d_%d", type, code)
                           : String::format("TID_SERVER_ANSWER_%d_DEFAULT", type);
    if (const String* text = serverTextOf(key)) {
        return *text;
    }
    return String::format("Server answer %d: %d", type, code);
}

String serverErrorFloatingText(int32_t code) {
    // Codes 13 and 17 have named keys, any other is put into the pattern: 5 gives
    // TID_SERVER_ERROR_5. The fallback below names the number in each case.
    const String key = code == 13   ? String(server_texts::kErrorKeyA)
                       : code == 17 ? String(server_texts::kErrorKeyB)
                                    : String::format(server_texts::kErrorKeyPattern, code);
    if (const String* text = serverTextOf(key)) {
        return *text;
    }
    return String::format("Server error %d", code);
}

String serverMessagePopupTitle() { return localizedOrEnglish("TID_SERVER_MESSAGE_TITLE", "Message"); }

String serverMessagePopupText(int32_t kind, const String& text) {
    std::string line;
    // The range test also guards the array index: kind 1 reads entry 0 and kind 3 entry 2. Kind 2
    // with the text "soon" and no loaded key gives "Maintenance: soon".
    if (kind >= 1 && kind <= 3) {
        static const char* const kServerMessageEnglish[3] = {"Notice", "Maintenance", "Warning"};
        line += localizedOrEnglish(String::format("TID_SERVER_MESSAGE_%d", kind).c_str(), kServerMessageEnglish[kind - 1]).c_str();
    } else {
        line += localizedOrEnglish("TID_SERVER_MESSAGE_DEFAULT", "Information").c_str();
    }
    line += ": ";
    line += std::string(text.c_str(), static_cast<size_t>(text.length()));
    return String(line.c_str());
}

String maintenanceAheadText(int32_t kind, int32_t seconds) {
    // The std::string copies the characters at once; the String they come from is a temporary that
    // ends with this statement.
    std::string line(kind == 4 ? localizedOrEnglish("TID_MAINTENANCE_AHEAD_4", "The game pauses in <TIME>.").c_str()
                               : localizedOrEnglish("TID_MAINTENANCE_AHEAD", "Maintenance starts in <TIME>.").c_str());
    const String span = formatTimeSpan(seconds);
    // A translation without the placeholder still tells the time: the span is added after a space.
    if (!serverTextsFill(line, server_texts::kTimePlaceholder, std::string(span.c_str()))) {
        line += std::string(" ") + span.c_str();
    }
    return String(line.c_str());
}

String serverValueFloatingText(int64_t value) {
    std::string line(localizedOrEnglish("TID_SERVER_VALUE", "Value: <VALUE>").c_str());
    const std::string number = std::to_string(value);
    // Same rule as for the time: the number replaces <VALUE> or, when the text has none, follows
    // it, so 25 is shown either way.
    if (!serverTextsFill(line, "<VALUE>", number)) {
        line += " " + number;
    }
    return String(line.c_str());
}

// Gives the key and not the text, so the caller does the lookup. Codes outside the cases, such as
// 0 or 5, give an empty key.
String serverEntryTextKey(int32_t code) {
    switch (code) {
    case 1:
    case 3:
        return String("TID_SERVER_ENTRY_TEXT_1");
    case 2:
    case 4:
    case 6:
        return String::format("TID_SERVER_ENTRY_TEXT_%d", code);
    default:
        return String();
    }
}

String serverWaitAnswerText(int32_t value) {
    if (value == 1) {
        return localizedOrEnglish("TID_SERVER_WAIT_1", "Done.");
    }
    if (value == 2) {
        return localizedOrEnglish("TID_SERVER_WAIT_2", "Not possible right now.");
    }
    return localizedOrEnglish("TID_SERVER_WAIT_DEFAULT", "Something went wrong.");
}

String serverRowResultFloatingText(int32_t result, const String& rowName) {
    const String* resultText = serverTextOf(String::format(server_texts::kRowResultKeyPattern, result));
    if (resultText == nullptr) {
        return String::format("Result %d: %s", result, rowName.c_str());
    }
    std::string line(resultText->c_str());
    // The answer is ignored on purpose of the format: a result text without <NAME> is shown as it
    // stands, with no name added.
    serverTextsFill(line, server_texts::kNamePlaceholder, std::string(rowName.c_str()));
    return String(line.c_str());
}

String serverResultFloatingText(int32_t result, int32_t amount) {
    // Two lookups build the line: result 2 with amount 50 reads TID_SERVER_RESULT_2, then
    // TID_SERVER_AMOUNT_50. Only a missing result text gives the plain line.
    const String* resultText = serverTextOf(String::format(server_texts::kResultKeyPattern, result));
    if (resultText == nullptr) {
        return String::format("Result %d: %d", result, amount);
    }
    std::string line(resultText->c_str()); // copied: the next lookup may reuse the missed-key buffer
    const String* amountText = serverTextOf(String::format(server_texts::kAmountKeyPattern, amount));
    // An amount without a text of its own is written as its digits.
    const std::string amountLine = amountText != nullptr ? std::string(amountText->c_str()) : std::to_string(amount);
    serverTextsFill(line, server_texts::kAmountPlaceholder, amountLine);
    return String(line.c_str());
}

} // namespace ql
