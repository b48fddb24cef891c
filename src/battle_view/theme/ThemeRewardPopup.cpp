/*
 * Builds and closes a popup with three forms that share one private constructor: a reward, a theme
 * start and a rename. A pending home entry is turned into a notice, and the constructor fills
 * title, buttons, art, text and preview from that notice and its table-49 row. The ways of closing
 * it meet in acknowledge() and the link step, which take effect once and are guarded by
 * acknowledged_ and linkOpened_. The destructor then undoes the preview, the themed clip and the
 * loaded files in that order.
 */
#include "battle_view/theme/ThemeRewardPopup.h"

#include "ui/PopupManager.h"

#include "app/HomeMode.h"
#include "app/HomeShortcuts.h"
#include "app/ModelPreviewHolder.h"
#include "battle_view/theme/ThemeArt.h"
#include "core/LocalizedText.h"
#include "core/TextUtilities.h"
#include "home/HomeEntry.h"
#include "data/DataTables.h"
#include "data/SelectedGameData.h"
#include "data/rows/Table29Data.h"
#include "data/rows/Table49Data.h"
#include "data/rows/Table51Data.h"
#include "home/HomeCommands.h"
#include "home/HomeModel.h"
#include "home/RewardLists.h"
#include "ui/ConnectionPopup.h"
#include "ui/MovieClip.h"
#include "ui/TextField.h"

namespace ql {

namespace {

namespace tr = theme_reward;

// An empty key gives an empty string without a lookup, so a row may leave a text out.
String localizedKey(const String& key) { return key.isEmpty() ? String() : *localize(key); }
String localizedKey(const char* key) { return localizedKey(String(key)); }

// The localized text key of the row's text row with its markup removed (empty without one).
String textRowText(const Table49Data& row) {
    const Table51Data* textRow = row.linkedTable51Row2.get();
    return textRow != nullptr ? removeTextMarkup(localizedKey(textRow->getTextKey())) : String();
}

} // namespace

ThemeRewardPopup::ThemeRewardPopup(const ThemeRewardNotice& notice) : ThemeRewardPopup(notice, Form::kReward) {}

std::unique_ptr<ThemeRewardPopup> ThemeRewardPopup::fromStartNotice(const ThemeRewardNotice& notice) {
    // Plain new is used because std::make_unique cannot reach the private constructor that takes a
    // Form.
    return std::unique_ptr<ThemeRewardPopup>(new ThemeRewardPopup(notice, Form::kStart));
}

std::unique_ptr<ThemeRewardPopup> ThemeRewardPopup::fromRenameNotice(const ThemeRewardNotice& notice) {
    return std::unique_ptr<ThemeRewardPopup>(new ThemeRewardPopup(notice, Form::kRename));
}

// Runs for all three forms. The rename form finishes early with its own texts, while the start and
// reward forms share the rest. A rename gets linkEnabled_ 0, so none of its close requests opens
// the link.
ThemeRewardPopup::ThemeRewardPopup(const ThemeRewardNotice& notice, Form form)
    : Popup(tr::kKind, String(tr::kClipFile), String(tr::kExport), PanelLook()),
      noticeId_(notice.noticeId), acknowledged_(notice.acknowledged), linkEnabled_(form == Form::kRename ? 0 : 1) {
    // The theme file is acquired before placeThemedClip runs. loadedFiles_ keeps it until the
    // destructor has let go of the themed clip.
    if (form != Form::kStart) {
        if (const String* file = themeEntryFile()) {
            acquireThemeFile(loadedFiles_, *file);
        }
    }
    MovieClip* clip = getClip();
    const Table49Data* row = findTable49RowById(notice.rowId);
    if (form == Form::kRename) {
        const HomeModel* model = currentHomeModel();
        // In the rename form linkOpened_ comes from the stored value: 1 only when the model holds
        // exactly 1, and 0 without a model. It is also the index of the button text, so it must
        // stay 0 or 1.
        linkOpened_ = model != nullptr && model->getIntValue(tr::kLinkOpenedValueId, 0) == 1 ? 1 : 0;
        setTitle(String(tr::kRenameTitle));
        addButtonWithIdAndLabel(tr::kFirstButton, tr::kFirstButtonId, String(tr::kRenameButtonTexts[linkOpened_]));
        addButtonWithId(tr::kSecondButton, tr::kSecondButtonId);
        if (clip != nullptr) {
            themedClip_ = placeThemedClip(*clip, 0, 0);
        }
        const GameData* selected = getSelectedGameData();
        // The indexes run the other way round from the button texts: linkOpened_ 1 takes text 0
        // with the name filled in, linkOpened_ 0 takes text 1. Without selected game data the name
        // becomes empty.
        setText(linkOpened_ != 0 ? localizedKey(tr::kRenameTexts[0])
                                       .replace(String(tr::kNameToken), selected != nullptr ? selected->getNameText() : String())
                                 : localizedKey(tr::kRenameTexts[1]));
        showModelPreview();
        return;
    }
    if (form == Form::kStart) {
        rewardItem_ = notice.itemRow;
        setTitle(String(tr::kStartTitle));
    } else {
        // The loop does not stop at a match, so the last fitting reward wins: types 4, 7, 24 leave
        // the row of the third one. With no match rewardItem_ stays null.
        for (const RewardEntry& reward : notice.rewards) {
            if (reward.type == tr::kItemRewardTypes[0] || reward.type == tr::kItemRewardTypes[1]) {
                rewardItem_ = reward.row;
            }
        }
        // The title with a level is composed here and set as finished text. The plain titles are
        // handed over as keys.
        if (notice.level != 0) {
            setTitleText(localizedKey(tr::kTitleWithLevel).replace(String(tr::kLevelToken), String::valueOf(notice.level)));
        } else {
            setTitle(String(tr::kTitle));
        }
    }
    addButtonWithIdAndLabel(tr::kFirstButton, tr::kFirstButtonId, String(tr::kButtonText));
    if (Button* second = addButtonWithId(tr::kSecondButton, tr::kSecondButtonId)) {
        // The second button exists in these two forms but is hidden. Only the rename form shows
        // it.
        second->setVisible(false);
    }
    if (clip != nullptr) {
        themedClip_ = placeThemedClip(*clip, notice.rowId, 0);
    }
    if (row == nullptr) {
        setText(String());
    } else if (form == Form::kStart) {
        String text = localizedKey(row->getText8())
                          .replace(String(tr::kTextToken), removeTextMarkup(themedText(row)));
        // The row token is replaced only when the row has a linked text row. Otherwise it stays in
        // the text as it is.
        if (row->linkedTable51Row2.get() != nullptr) {
            text = text.replace(String(tr::kRowToken), textRowText(*row));
        }
        setText(text);
    } else {
        const bool level = notice.level != 0;
        // Level and altTexts together pick one of four keys: level 3 without altTexts takes
        // getText6(), level 0 with altTexts takes getText7(). Notices made by themeRewardNoticeOf
        // leave altTexts false, so they use getText6() or getText8().
        const String& baseKey = level && notice.altTexts ? row->getText5()
                                : level                  ? row->getText6()
                                : notice.altTexts        ? row->getText7()
                                                         : row->getText8();
        // The notice's own text is used as it stands, without localizing. The row's text is a key
        // and has to be looked up.
        const String first = notice.text != nullptr ? removeTextMarkup(*notice.text)
                                                    : removeTextMarkup(localizedKey(row->getTextKey()));
        // The replacements run in sequence, so a level or reward token inside the inserted text is
        // filled in as well. Only the first reward is named, and an empty list gives an empty
        // name.
        String text = localizedKey(baseKey)
                          .replace(String(tr::kTextToken), first)
                          .replace(String(tr::kLevelToken), String::valueOf(notice.level))
                          .replace(String(tr::kRewardToken),
                                   notice.rewards.empty() ? String() : rewardDisplayName(notice.rewards.front()));
        if (row->linkedTable51Row2.get() != nullptr) {
            text = text.replace(String(tr::kRowToken), textRowText(*row));
        }
        setText(text);
    }
    // A reward with a level gets no preview. The rename form has already asked for its own above.
    if (form == Form::kStart || notice.level == 0) {
        showModelPreview();
    }
}

ThemeRewardPopup::~ThemeRewardPopup() {
    // The preview hangs on an anchor inside this popup's clip, so it is dropped while that clip
    // still exists. Id 0 means that none was shown.
    if (modelViewId_ != 0) {
        ModelPreviewHolder::instance().dropPreview(modelViewId_);
    }
    modelViewId_ = 0;
    if (themedClip_ != nullptr) {
        themedClip_->removeFromParent();
    }
    themedClip_.reset();
    // Files go after the themed clip, which may have been made from them. rewardItem_ is a
    // borrowed pointer and is only cleared.
    deleteNamedRecords(loadedFiles_);
    rewardItem_ = nullptr;
}

void ThemeRewardPopup::setText(const String& text) {
    MovieClip* clip = getClip();
    if (TextField* field = clip != nullptr ? clip->findTextField(tr::kTextField) : nullptr) {
        field->setText(text);
        field->restoreFontSize();
    }
}

String ThemeRewardPopup::shownText() const {
    const MovieClip* clip = getClip();
    const TextField* field = clip != nullptr ? clip->findTextField(tr::kTextField) : nullptr;
    return field != nullptr ? field->getText() : String();
}

String ThemeRewardPopup::shownTitle() const {
    const MovieClip* clip = getClip();
    const TextField* field = clip != nullptr ? clip->findTextField(Panel::kTitleField) : nullptr;
    return field != nullptr ? field->getText() : String();
}

void ThemeRewardPopup::acknowledge() {
    if (acknowledged_) {
        return;
    }
    // The flag is set before the command is made, so the close button, an outside close and an
    // action button together send at most one. Without a running home mode no command goes out,
    // yet the notice counts as acknowledged here.
    acknowledged_ = true;
    if (HomeMode* home = runningHomeMode()) {
        home->addCommand(std::make_unique<ValueCommand>(noticeId_, tr::kAcknowledgeValue));
    }
}

// The buttons pass their id as `second`: the first button's 0 can go on to the link, while the
// second button's 1 and the 1 from closeFromOutside stop before it. Members are still read after
// close(), so the popup must outlive that call.
int ThemeRewardPopup::onCloseRequest(Button* /*button*/, int second) {
    close();
    acknowledge();
    if (second != 0 || linkOpened_ != 0 || linkEnabled_ == 0) {
        return 1;
    }
    // Set before the address is looked up, so a missing column or an empty address also uses up
    // the one attempt and the result is still 0.
    linkOpened_ = 1;
    const GameData* selected = getSelectedGameData();
    const String column(tr::kWebAddressColumn);
    if (selected != nullptr && selected->findColumn(column) >= 0) {
        const String& address = selected->getStringByColumnName(column);
        if (!address.isEmpty() && openLink(address)) {
            ++linksOpened_;
        }
    }
    return 0;
}

void ThemeRewardPopup::showModelPreview() {
    MovieClip* clip = getClip();
    MovieClip* preview = clip != nullptr ? clip->findMovieClip(tr::kPreviewChild) : nullptr;
    DisplayObject* anchor = preview != nullptr ? preview->getChildByName(tr::kPreviewAnchor) : nullptr;
    const auto* row = static_cast<const Table29Data*>(
        DataTables::findInTable(String(tr::kPreviewModelRow), 29, nullptr));
    // The check for id 0 allows one preview per popup. A second one would overwrite the id that
    // the destructor needs to drop the first.
    if (anchor != nullptr && row != nullptr && modelViewId_ == 0) {
        modelViewId_ = ModelPreviewHolder::instance().showPreview(anchor, row);
    }
}

} // namespace ql

namespace ql {

bool showThemeRewardPopup(const ThemeRewardNotice& notice, ThemeRewardForm form) {
    PopupManager* popups = getPopupManager();
    // Checked before anything is built, so without a manager no theme file is loaded and no
    // preview is started.
    if (popups == nullptr) {
        return false;
    }
    std::unique_ptr<Popup> popup;
    switch (form) {
    case ThemeRewardForm::kStart: popup = ThemeRewardPopup::fromStartNotice(notice); break;
    case ThemeRewardForm::kRename: popup = ThemeRewardPopup::fromRenameNotice(notice); break;
    case ThemeRewardForm::kReward: popup = std::make_unique<ThemeRewardPopup>(notice); break;
    }
    return popups->showPopup(std::move(popup), true, false, false);
}

// For an unhandled type it returns before writing, so `notice` and `form` keep what the caller had
// in them.
bool themeRewardNoticeOf(const HomeEntry& entry, ThemeRewardNotice& notice, ThemeRewardForm& form) {
    const int32_t type = entry.getType();
    if (type != 63 && type != 70 && type != 75) {
        return false;
    }
    // Starting from a fresh notice keeps rewards or text of an earlier entry from leaking into
    // this one.
    notice = ThemeRewardNotice();
    notice.noticeId = entry.number;
    notice.acknowledged = entry.flag;
    if (type == 75) {
        form = ThemeRewardForm::kStart;
        // The row sits in slot 0 for type 75, but in slot 1 for the other two types, whose slot 0
        // holds the rewards. itemRow is not filled here, so such a start popup has no reward item.
        notice.rowId = entry.getInt(0);
        return true;
    }
    form = ThemeRewardForm::kReward;
    if (const RewardEntryList* rewards = entry.getRewards(0)) {
        for (int i = 0; i < rewards->count(); ++i) {
            if (const RewardEntry* reward = rewards->at(i)) notice.rewards.push_back(*reward);
        }
    }
    notice.rowId = entry.getInt(1);
    notice.level = entry.getInt(2);
    // The text is copied, so the notice does not depend on the entry staying alive.
    if (const String* text = entry.getText(3)) notice.text = std::make_unique<String>(*text);
    return true;
}

std::unique_ptr<Popup> createThemeRewardEntryPopup(const HomeEntry& entry) {
    ThemeRewardNotice notice;
    ThemeRewardForm form = ThemeRewardForm::kReward;
    if (!themeRewardNoticeOf(entry, notice, form)) {
        return nullptr;
    }
    // Entries yield only the start and reward forms, so the rename form needs no branch.
    if (form == ThemeRewardForm::kStart) {
        return ThemeRewardPopup::fromStartNotice(notice);
    }
    return std::make_unique<ThemeRewardPopup>(notice);
}

} // namespace ql
