/*
 * Checks how layout elements take their content from a document or a path, swap it, queue its
 * files, and how named containers get their ids. The fixture installs a fake asset library through
 * setLayoutContentSource, and the LayoutContainer under test reaches it from there. A test builds
 * a document with entry(), passes it to applyDocument, and then reads the element's content id,
 * the fake's counters or the paths a recording queue received. An asset id of 0 stands for no
 * content, which is why the fake numbers its assets from 1.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "reflection/ResourceLoadQueue.h"
#include "ui/DisplayObject.h"
#include "ui/LayoutContainer.h"
#include "ui/LayoutDocumentBytes.h"

namespace ql::test {
namespace {

// A content library of three assets: two clip exports in "a.qc" and "b.qc" and one asset of a kind that
// has no resource files. It counts the display objects it made.
class FakeContentSource final : public ILayoutContentSource {
public:
    struct Asset {
        uint8_t id;
        std::string file; // empty: nothing to queue
    };
    std::map<std::string, Asset> assets{{"ui/a", {1, "a.qc"}}, {"ui/b", {2, "b.qc"}}, {"ui/style", {3, ""}}};
    int made = 0;
    // The keys are compared as addresses and not followed, so an entry may outlast its object. If
    // a later object gets the same address, createDisplay overwrites the entry.
    std::map<const DisplayObject*, int> madeFor; // the asset id each made object shows

    bool findContent(const String& path, LayoutContentRef& out) override {
        const auto it = assets.find(std::string(path.view()));
        if (it == assets.end()) return false;
        // The caller's reference is cleared before the id goes in, so nothing of an earlier asset
        // stays in its other bytes. For an unknown path the function has already returned and the
        // reference keeps its old value.
        out = LayoutContentRef();
        out.id[0] = it->second.id;
        return true;
    }
    void queueResources(const LayoutContentRef& content, ResourceLoadQueue& batch) override {
        for (const auto& [path, asset] : assets) {
            // Assets are matched by id, not by path; the ids differ, so one call adds at most one
            // file. "ui/style" matches id 3 but adds nothing because its file name is empty.
            if (asset.id == content.id[0] && !asset.file.empty()) batch.add(asset.file.c_str(), -1, -1, -1, -1, false);
        }
    }
    std::unique_ptr<DisplayObject> createDisplay(const LayoutContentRef& content) override {
        ++made;
        auto shown = std::make_unique<Sprite>();
        madeFor[shown.get()] = content.id[0];
        return shown;
    }
};

// Both ways of adding end in one list, so a test sees the order of the requests whichever of the
// two the container uses.
struct RecordingQueue final : ResourceLoadQueue {
    std::vector<std::string> paths;
    void add(const char* path, int32_t, int32_t, int32_t, int32_t, bool) override { paths.emplace_back(path); }
    void addPath(const String& path, int32_t, int32_t, int32_t, int32_t, bool) override {
        paths.emplace_back(path.view());
    }
};

class LayoutContentTest : public ::testing::Test {
protected:
    // The source is a fixture member, so it outlives the test body and TearDown unhooks it before
    // it is destroyed. Googletest makes a new fixture for each test, so its counters start at 0.
    void SetUp() override { setLayoutContentSource(&source); }
    void TearDown() override { setLayoutContentSource(nullptr); }

    static LayoutDocumentElement entry(int32_t id, uint8_t type, uint8_t kind, const char* path) {
        LayoutDocumentElement e{id, type, 10, 10, -2, {}};
        e.contentKind = kind;
        // A null path is recorded in this flag, which lets a row ask for the path kind without
        // giving a path.
        e.hasContentPath = path != nullptr;
        e.contentPath = String(path);
        return e;
    }
    static uint8_t shownId(const LayoutElement& element) { return element.content.id[0]; }

    FakeContentSource source;
};

TEST_F(LayoutContentTest, TheDocumentNamesContentOnlyUnderThePathKind) {
    struct Case {
        const char* name;
        uint8_t type;
        uint8_t kind;
        const char* path;
        uint8_t content; // the asset id the element ends with; 0 none
    } cases[] = {
        {"path kind", 3, 2, "ui/a", 1},
        {"button element", 1, 2, "ui/b", 2},
        {"other kind with a path", 3, 1, "ui/a", 0},
        {"path kind without a path", 3, 2, nullptr, 0},
        {"unknown path", 3, 2, "ui/missing", 0},
    };
    for (const Case& c : cases) {
        LayoutContainer box(String("box"));
        LayoutDocument d;
        d.elements.push_back(entry(5, c.type, c.kind, c.path));
        box.applyDocument(d);
        const LayoutElement* element = box.findElement(5);
        // The element exists in every row, also where its content is 0: a path that finds nothing
        // costs the content, not the element. Type 2 below is the contrast, where no element is
        // made.
        ASSERT_NE(element, nullptr) << c.name;
        EXPECT_EQ(shownId(*element), c.content) << c.name;
        EXPECT_EQ(source.made, 0) << c.name; // the first content is made only when asked for
    }
    LayoutContainer box(String("box"));
    LayoutDocument d;
    d.elements.push_back(entry(5, 2, 2, "ui/a")); // type 2 makes no element
    box.applyDocument(d);
    EXPECT_EQ(box.elementCount(), 0);
}

TEST_F(LayoutContentTest, ReappliedPropertiesReplaceTheOldOnes) {
    LayoutContainer box(String("box"));
    LayoutDocument d;
    d.elements.push_back(entry(5, 3, 0, nullptr));
    d.elements[0].properties = {{String("role"), String("card")}, {String("tint"), String("red")}};
    box.applyDocument(d);
    // The second document drops "tint" and changes "role". Merging into the old list would leave
    // two properties; replacing it leaves one.
    d.elements[0].properties = {{String("role"), String("badge")}};
    box.applyDocument(d);
    const auto& properties = box.findElement(5)->properties;
    ASSERT_EQ(properties.size(), 1u);
    EXPECT_EQ(properties[0].first, String("role"));
    EXPECT_EQ(properties[0].second, String("badge"));
}

TEST_F(LayoutContentTest, AnotherPathRemakesTheShownObjectAndTheSamePathKeepsIt) {
    LayoutContainer box(String("box"));
    LayoutDocument d;
    d.elements.push_back(entry(5, 3, 2, "ui/a"));
    box.applyDocument(d);
    box.layout();
    LayoutElement* element = box.findElement(5);
    element->createDisplayObject();
    ASSERT_NE(element->displayObject(), nullptr);
    DisplayObject* first = element->displayObject();
    auto* shownIn = static_cast<Sprite*>(box.displayObject());
    // The siblings put the shown object at index 1 of 3. A remade object that was merely appended
    // would land at index 2, so the index check further down can tell the two apart.
    Sprite before, after;
    shownIn->addChild(&before);
    shownIn->addChild(first);
    shownIn->addChild(&after);
    EXPECT_EQ(source.madeFor[first], 1);
    EXPECT_EQ(source.made, 1);

    // The same asset is named again in both possible ways, through the document and through the
    // setter; the pointer and the count of 1 must survive both.
    box.applyDocument(d); // the same document: the same asset, nothing remade
    element->setContentPath(String("ui/a"));
    EXPECT_EQ(element->displayObject(), first);
    EXPECT_EQ(source.made, 1);

    element->setContentPath(String("ui/b"));
    // The object is fetched again from here on, since the swap may have ended the life of the one
    // that first points to.
    ASSERT_NE(element->displayObject(), nullptr);
    EXPECT_EQ(source.madeFor[element->displayObject()], 2);
    EXPECT_EQ(source.made, 2);
    EXPECT_EQ(shownIn->getChildIndex(element->displayObject()), 1); // shown where the old one was
    EXPECT_EQ(shownIn->getNumChildren(), 3);

    element->setContentPath(String("ui/missing")); // no asset there: the content stays
    EXPECT_EQ(shownId(*element), 2);
    EXPECT_EQ(source.made, 2);
    // Both sprites are locals declared after box and so die before it; taking them out keeps the
    // box's sprite from holding dead children.
    shownIn->removeChild(&before);
    shownIn->removeChild(&after);
}

// The expected list follows the order of adding, not the ids: 7 gives "b.qc", 5 and 8 give
// nothing, 6 gives "a.qc", and 9 inside the nested container gives "a.qc" again. The repeated file
// is not merged.
TEST_F(LayoutContentTest, TheContainerQueuesItsElementsResourcesInChildOrder) {
    LayoutContainer box(String("box"));
    LayoutDocument d;
    d.elements.push_back(entry(7, 3, 2, "ui/b"));
    d.elements.push_back(entry(5, 1, 2, "ui/style")); // a kind without files
    d.elements.push_back(entry(6, 3, 2, "ui/a"));
    d.elements.push_back(entry(8, 3, 0, nullptr)); // no content
    box.applyDocument(d);
    auto inner = std::make_unique<LayoutContainer>(String("inner"));
    LayoutDocument innerDocument;
    innerDocument.elements.push_back(entry(9, 3, 2, "ui/a"));
    inner->applyDocument(innerDocument);
    box.addElement(std::move(inner));
    RecordingQueue queue;
    box.queueContentResources(queue);
    EXPECT_EQ(queue.paths, (std::vector<std::string>{"b.qc", "a.qc", "a.qc"}));

    setLayoutContentSource(nullptr); // no library: nothing to queue
    RecordingQueue none;
    box.queueContentResources(none);
    EXPECT_TRUE(none.paths.empty());
}

// The number of characters is used as the number of bytes to hash, so a name with multibyte
// characters loses its tail. "\xE2\x82\xAC" "uro" has four characters, so E2, 82, AC and "u" are
// hashed and "ro" is not. The empty name feeds in no bytes and keeps the FNV start value.
TEST(LayoutElementNames, ANamedElementTakesTheFnvHashOfAsManyBytesAsItsNameHasCharacters) {
    const struct {
        const char* name;
        uint32_t hash;
    } cases[] = {{"card", 0x8827595fu},
                 {"export", 0xfb080cb3u},
                 {"", 0x811c9dc5u},
                 // Other names: as many leading bytes as characters.
                 {"\xC3\xA9", 0x460b3072u},                 // one character: the first byte only
                 {"gr\xC3\xB6\xC3\x9F" "e", 0xf36ffe86u},    // five characters of seven bytes
                 {"\xE2\x82\xAC" "uro", 0xcaebccfau}};      // four characters of six bytes
    for (const auto& c : cases) {
        LayoutContainer named{String(c.name)};
        // Ids are signed, so a hash from 0x80000000 up is a negative id; the casts compare the
        // same 32 bits on both sides.
        EXPECT_EQ(static_cast<uint32_t>(named.id()), c.hash) << c.name;
        EXPECT_EQ(layoutNameId(String(c.name)), static_cast<int32_t>(c.hash)) << c.name;
    }
}

} // namespace
} // namespace ql::test
