#include "ui/RecordListScreen.h"

#include <vector>

#include "core/LocalizedText.h"
#include "core/Log.h"
#include "ui/Button.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/MovieClip.h"
#include "ui/ScreenPartClips.h"
#include "ui/ScrollView.h"

namespace ql {

namespace {

// One frame placing each child (by its index) at its point.
ClipFileFrame recordListFrame(ClipFileWriter& w, const std::vector<std::pair<float, float>>& at,
                              const char* label = "") {
    ClipFileFrame frame;
    frame.label = String(label);
    for (size_t i = 0; i < at.size(); ++i) {
        frame.placements.push_back({static_cast<int16_t>(i), w.addMatrix(Matrix2x3{1, 0, 0, 1, at[i].first, at[i].second}),
                                    0xFFFF});
    }
    return frame;
}

std::shared_ptr<ClipFile> recordListMakeFile() {
    ClipFileWriter w;
    w.addShape(1, {{-200, -40, 200, 40, 48, 56, 84, 255}});   // header
    w.addShape(2, {{-50, -15, 50, 15, 70, 150, 90, 255}});    // mode button, a kind of the list
    w.addShape(3, {{-50, -15, 50, 15, 120, 120, 120, 255}});  // mode button, another kind
    w.addShape(4, {{-20, -20, 20, 20, 90, 90, 110, 255}});    // icon placeholder
    w.addShape(5, {{-10, -10, 10, 10, 230, 200, 80, 255}});   // icon
    w.addShape(6, {{-200, -30, 200, 30, 40, 44, 66, 255}});   // tab row
    w.addShape(7, {{-55, -14, 55, 14, 70, 80, 120, 255}});    // tab, unchecked
    w.addShape(8, {{-55, -14, 55, 14, 230, 190, 70, 255}});   // tab, checked
    w.addShape(9, {{-180, 0, 180, 50, 60, 66, 96, 255}});     // row, top edge at its origin
    w.addTextField(10, String(), {-45, -14, 45, 0});
    w.addTextField(11, String(), {-45, 0, 45, 14});
    w.addTextField(12, String(), {-60, -36, 80, -6});
    w.addTextField(13, String(), {-60, 6, 80, 36});
    w.addTextField(14, String(), {-50, -10, 50, 10});
    w.addTextField(15, String(), {-190, -30, 190, -18});
    w.addTextField(16, String(), {-190, 18, -10, 30});
    w.addTextField(17, String(), {10, 18, 190, 30});
    w.addTextField(18, String(), {-170, 10, 170, 40});
    w.addTimelineFrames(30, {{2, "face"}, {3, "face"}, {10, "title"}, {11, "note"}},
                        {{{{0, 0xFFFF, 0xFFFF}, {2, 0xFFFF, 0xFFFF}, {3, 0xFFFF, 0xFFFF}}, String()},
                         {{{1, 0xFFFF, 0xFFFF}, {2, 0xFFFF, 0xFFFF}, {3, 0xFFFF, 0xFFFF}}, String()}});
    w.addTimelineFrames(31, {{1, "bg"}, {30, record_list::kModeButton}, {12, "header_title"}, {13, "header_note"},
                             {4, record_list::kPlaceholder}},
                        {recordListFrame(w, {{0, 0}, {130, 0}, {0, 0}, {0, 0}, {-160, 0}})});
    w.addTimeline(32, {{5, "face"}});
    w.addTimelineFrames(33, {{7, "face"}, {8, "face"}, {14, "label"}},
                        {{{{0, 0xFFFF, 0xFFFF}, {2, 0xFFFF, 0xFFFF}}, String(check_button::kUncheckedLabel)},
                         {{{1, 0xFFFF, 0xFFFF}, {2, 0xFFFF, 0xFFFF}}, String(check_button::kCheckedLabel)}});
    w.addTimelineFrames(34, {{6, "bg"}, {15, "tabs_title"}, {16, "tabs_note"}, {17, "tabs_hint"},
                             {33, record_list::kTabNames[0]}, {33, record_list::kTabNames[1]},
                             {33, record_list::kTabNames[2]}},
                        {recordListFrame(w, {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {-125, 2}, {0, 2}, {125, 2}})});
    w.addTimeline(35, {{9, "bg"}, {18, "text"}});
    w.addExport(String(record_list::kHeaderExport), 31);
    w.addExport(String(record_list::kIconExport), 32);
    w.addExport(String(record_list::kTabsExport), 34);
    w.addExport(String(record_list::kRowExport), 35);
    const std::vector<uint8_t> bytes = w.write();
    return std::shared_ptr<ClipFile>(ClipFile::fromBytes(bytes.data(), bytes.size(), String(record_list::kClipFile)));
}

std::unique_ptr<MovieClip> recordListClip(const char* exportName) {
    static const std::shared_ptr<ClipFile> file = recordListMakeFile();
    return instantiateScreenPart(String(record_list::kClipFile), file, exportName);
}

String recordListText(const char* key) { return localizedTextOr(key, key); }

} // namespace

RecordListScreen::RecordListScreen(const RecordListSettings& record, float listWidth, float listHeight)
    : listWidth_(listWidth), list_(std::make_unique<ScrollView>(listWidth, listHeight)) {
    list_->setScrollerIntOption(12); // pinned to the top-left corner
    buildHeader(record.kind);
    buildTabRow(record.kind);
    list_->setPosition(-listWidth * 0.5f, 150.0f);
    addChild(list_.get());
    for (const String& text : record.rows) {
        addRow(text);
    }
}

RecordListScreen::~RecordListScreen() = default; // the parts leave their parents as they go

void RecordListScreen::buildHeader(int kind) {
    header_ = ScalableWidget::wrapClip(recordListClip(record_list::kHeaderExport));
    MovieClip* clip = header_->getClip();
    if (clip == nullptr) {
        return;
    }
    header_->setPosition(0.0f, 40.0f);
    addChild(header_.get());
    kindInRange_ = kind >= record_list::kFirstKind && kind <= record_list::kLastKind;
    modeButton_ = header_->createGameButton(record_list::kModeButton); // reported when missing
    if (modeButton_ != nullptr && modeButton_->getOwnerClip() != nullptr) {
        MovieClip* face = modeButton_->getOwnerClip();
        face->setTextFieldText("title", recordListText(record_list::kModeTitleKey));
        face->setTextFieldText("note", recordListText(record_list::kModeNoteKey));
        face->gotoAndStop(kindInRange_ ? 0 : 1);
    }
    clip->setTextFieldText("header_title", recordListText(record_list::kHeaderTitleKey));
    clip->setTextFieldText("header_note", recordListText(record_list::kHeaderNoteKey));
    DisplayObject* placeholder = clip->getChildByName(record_list::kPlaceholder);
    icon_ = recordListClip(record_list::kIconExport);
    if (placeholder == nullptr || icon_ == nullptr) {
        reportError(String("record list: the header has no icon placeholder"));
        return;
    }
    placeholder->setVisible(false);
    const float height = icon_->getHeight();
    if (height > 0.0f) {
        icon_->setScale(placeholder->getHeight() / height);
    }
    icon_->setPosition(placeholder->getX(), placeholder->getY());
    clip->addChild(icon_.get());
}

void RecordListScreen::buildTabRow(int kind) {
    tabRow_ = ScalableWidget::wrapClip(recordListClip(record_list::kTabsExport));
    MovieClip* clip = tabRow_->getClip();
    if (clip == nullptr) {
        return;
    }
    tabRow_->setPosition(0.0f, 110.0f);
    addChild(tabRow_.get());
    const char* fields[3] = {"tabs_title", "tabs_note", "tabs_hint"};
    for (int i = 0; i < 3; ++i) {
        clip->setTextFieldText(fields[i], recordListText(record_list::kTabTextKeys[i]));
    }
    for (int i = 0; i < 3; ++i) {
        const int tabKind = record_list::kFirstKind + i;
        CallbackCheckButton* tab = tabRow_->createTabButton(record_list::kTabNames[i], tabs_, [this, tabKind] {
            if (onTab_) {
                onTab_(tabKind);
            }
        });
        if (tab != nullptr) {
            tab->setText(recordListText(record_list::kTabLabelKeys[i]));
        }
    }
    tabs_.selectIndex(kind == 31 ? 1 : kind == 32 ? 2 : 0);
}

void RecordListScreen::addRow(const String& text) {
    std::unique_ptr<ScalableWidget> row = ScalableWidget::wrapClip(recordListClip(record_list::kRowExport));
    if (row->getClip() == nullptr) {
        return;
    }
    row->getClip()->setTextFieldText("text", text);
    row->setPosition(listWidth_ * 0.5f, runningHeight_); // the row's clip is centred on its x
    runningHeight_ += row->getHeight() - record_list::kRowOverlap;
    list_->addContent(row.get());
    rows_.push_back(std::move(row));
}

} // namespace ql
