/*
 * Checks the display tree through its public calls: child lists with stored indices, state passed
 * down to children, bounds and matrices, mask sections, scissors and the main stage. The tests
 * build small trees, act on one object and read back order, parent, flags or geometry from the
 * others. Parents hold plain pointers to their children, so the objects belong to the test's
 * locals or to unique_ptr lists, and many tests empty the parents by hand before those go. The two
 * tests that draw use a null device and put drawFrame between beginFrame and endFrame.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "render/device/null/NullContext.h"
#include "ui/Button.h"
#include "ui/ClipFile.h"
#include "ui/ClipRectSprite.h"
#include "ui/ClipWidget.h"
#include "ui/ColorTransform.h"
#include "ui/DrawContext.h"
#include "ui/DisplayObject.h"
#include "ui/LinkTextField.h"
#include "ui/Matrix2x3.h"
#include "ui/MovieClip.h"
#include "ui/ScrollView.h"
#include "ui/Stage.h"
#include "ui/TextField.h"

namespace ql::test {
namespace {

// Only the rectangle is set. The item's other fields keep their defaults, which is enough for
// measuring and for deciding what is on screen.
ShapeItem rectItem(float left, float top, float right, float bottom) {
    ShapeItem item;
    item.rect = {left, top, right, bottom};
    return item;
}

// Each child stores its own place in the list, so an insert, move or removal has to renumber every
// child that shifted. Calling this after a change catches a stale number even when the order
// itself is right.
void expectIndices(const Sprite& s) {
    for (int i = 0; i < s.getNumChildren(); ++i) {
        EXPECT_EQ(s.getChildAt(i)->getIndexInParent(), i);
    }
}

TEST(Sprite, ChildOrderAndStoredIndicesFollowMovesAndRemovals) {
    Sprite parent;
    Sprite other;
    Sprite a, b, c;
    parent.addChild(&a);
    parent.addChild(&b);
    parent.addChild(&c);
    // Moving c from 2 to 0 shifts a and b up by one, so all three stored indices change.
    parent.moveChildToIndex(&c, 0);
    ASSERT_EQ(parent.getNumChildren(), 3);
    EXPECT_EQ(parent.getChildAt(0), &c);
    EXPECT_EQ(parent.getChildAt(1), &a);
    EXPECT_EQ(parent.getChildAt(2), &b);
    expectIndices(parent);

    other.addChild(&a); // taken from its parent first
    EXPECT_EQ(a.getParent(), &other);
    EXPECT_EQ(parent.getChildIndex(&a), -1);
    EXPECT_EQ(parent.getNumChildren(), 2);
    expectIndices(parent);

    parent.moveChildToIndex(&a, 0); // another parent's child: ignored
    EXPECT_EQ(other.getChildAt(0), &a);
    {
        // The parent still lists d when the block ends, so d's destructor has to unlink it.
        // Otherwise the list would keep a dangling pointer and the count would stay at 3.
        Sprite d;
        parent.addChildAt(&d, 1);
        EXPECT_EQ(parent.getChildAt(1), &d);
    } // destroying a child takes it out
    EXPECT_EQ(parent.getNumChildren(), 2);
    expectIndices(parent);
    // a sits inside other at this point. Accepting other as a child of a would close a loop that
    // no walk up or down the tree could leave.
    EXPECT_FALSE(a.addChild(&other)); // an ancestor cannot become a child
}

TEST(Sprite, AddingAChildItAlreadyHoldsPutsItBeforeTheChildAtTheIndex) {
    // Four children a b c d; the child moves so that it lands before the one that stood at the index
    // (an index past the end: last).
    struct Case {
        int child;
        int index;
        const char* order;
    };
    // The index refers to the list as it stands before the child is taken out. For {0, 2}, a must
    // land before c: once a is out, c is at 1, so a goes in at 1 and the order is b a c d. Asking
    // for the child's own place (3, 3) or the one right after it (0, 1) therefore changes nothing,
    // and a negative index means the front.
    const Case cases[] = {{0, 2, "bacd"}, {0, 4, "bcda"}, {0, 9, "bcda"}, {3, 1, "adbc"},
                          {1, 2, "abcd"}, {0, 1, "abcd"}, {2, -5, "cabd"}, {3, 3, "abcd"}};
    for (const Case& k : cases) {
        Sprite parent;
        Sprite kids[4];
        for (Sprite& kid : kids) {
            parent.addChild(&kid);
        }
        EXPECT_TRUE(parent.addChildAt(&kids[k.child], k.index));
        std::string order;
        for (int i = 0; i < parent.getNumChildren(); ++i) {
            // The kids are one array, so the pointer difference is the child's number and 'a' plus
            // that number its letter. This works only while every child of the parent comes from
            // that array.
            order += static_cast<char>('a' + (static_cast<Sprite*>(parent.getChildAt(i)) - kids));
        }
        EXPECT_EQ(order, k.order) << k.child << " at " << k.index;
        expectIndices(parent);
        parent.removeAllChildren();
    }
}

TEST(Sprite, PlaybackModeGoesDownThroughClipChildrenOnly) {
    // Answers only the type test differently from a plain Sprite, so the pass is judged by
    // isMovieClip() alone and no clip file is needed.
    struct ClipLike : Sprite {
        bool isMovieClip() const override { return true; }
    };
    Sprite top;
    ClipLike clip;
    ClipLike clipInClip;
    Sprite plain;
    ClipLike clipInPlain;
    top.addChild(&clip);
    clip.addChild(&clipInClip);
    top.addChild(&plain);
    plain.addChild(&clipInPlain);
    // The plain sprite stops the pass: it keeps its mode, and so does clipInPlain, although that
    // one is a clip. The zeros expected below are the mode the sprites were created with, so they
    // depend on the process default being 0 when this test runs.
    top.setFlagRecursive(2);
    EXPECT_EQ(top.playbackMode, 2); // the sprite it is called on, clip or not
    EXPECT_EQ(clip.playbackMode, 2);
    EXPECT_EQ(clipInClip.playbackMode, 2);
    EXPECT_EQ(plain.playbackMode, 0);
    EXPECT_EQ(clipInPlain.playbackMode, 0);
}

TEST(Sprite, RefusesChildrenBeyondTheCap) {
    Sprite parent;
    // One shape more than the cap, so the last one is the child that must be refused.
    std::vector<std::unique_ptr<Shape>> shapes(Sprite::kMaxChildren + 1);
    for (auto& s : shapes) {
        s = std::make_unique<Shape>();
    }
    for (int i = 0; i < Sprite::kMaxChildren; ++i) {
        ASSERT_TRUE(parent.addChild(shapes[static_cast<size_t>(i)].get()));
    }
    // Starts as true so that the false checked below can only come from the refused call. The
    // refusal must also report exactly one error and leave the count at the cap.
    bool added = true;
    EXPECT_EQ(errorsDuring([&] { added = parent.addChild(shapes.back().get()); }), 1);
    EXPECT_FALSE(added);
    EXPECT_EQ(parent.getNumChildren(), Sprite::kMaxChildren);
    parent.removeAllChildren();
}

TEST(Sprite, ChildRoomIsReservedUpToTheCapAndNeverShrinks) {
    struct Case {
        const char* what;
        int constructed; // -1: the plain constructor's empty list
        int reserved;    // then reserveChildren with this, when >= 0
        int want;
    };
    // 0x10005 is 65541, and its low 16 bits are 5, so the constructor makes room for 5.
    // reserveChildren instead limits its argument: 70000 becomes kMaxChildren. Asking for 2 when
    // there is already room for 10 leaves 10.
    const Case cases[] = {
        {"no room asked", -1, -1, 0},
        {"room for four", 4, -1, 4},
        {"the capacity's low 16 bits", 0x10005, -1, 5},
        {"a reservation beyond the cap", -1, 70000, Sprite::kMaxChildren},
        {"a smaller reservation keeps the room", 10, 2, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sprite sprite(c.constructed);
        if (c.reserved >= 0) {
            sprite.reserveChildren(c.reserved);
        }
        EXPECT_EQ(sprite.getChildCapacity(), c.want);
    }
    // Children within the room go in without growing the list.
    Sprite three(3);
    Shape a, b, c;
    for (Shape* s : {&a, &b, &c}) {
        ASSERT_TRUE(three.addChild(s));
    }
    // Three children fill three slots exactly. The list grows when a child is added to a full
    // list, not when it becomes full.
    EXPECT_EQ(three.getChildCapacity(), 3);
    EXPECT_EQ(c.getIndexInParent(), 2);
    three.removeAllChildren();
}

TEST(Sprite, AFullChildListDoublesFromOneSlot) {
    // No room at first: the first child takes one slot, then the room doubles as the list fills.
    Sprite sprite(-1);
    std::vector<std::unique_ptr<Shape>> shapes;
    std::vector<int> seen;
    for (int i = 0; i < 9; ++i) {
        shapes.push_back(std::make_unique<Shape>());
        ASSERT_TRUE(sprite.addChild(shapes.back().get()));
        seen.push_back(sprite.getChildCapacity());
    }
    // Growth happens on the add that finds the list full: the 2nd add takes 1 to 2, the 3rd takes
    // 2 to 4, the 5th takes 4 to 8 and the 9th takes 8 to 16. The adds in between reuse the room.
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 4, 4, 8, 8, 8, 8, 16}));
    // Moves within the list and inserts at the front keep the room and the stored indices.
    sprite.addChildAt(shapes[8].get(), 0);
    // An index past the end means last. After the previous call the order is 8 0 1 ... 7, and this
    // one makes it 8 1 2 ... 7 0, so shape 0 ends at index 8. Neither call adds a child, so the
    // room stays at 16.
    sprite.addChildAt(shapes[0].get(), 100);
    EXPECT_EQ(sprite.getChildCapacity(), 16);
    EXPECT_EQ(sprite.getChildAt(0), shapes[8].get());
    EXPECT_EQ(sprite.getChildAt(8), shapes[0].get());
    expectIndices(sprite);
    sprite.removeAllChildren();
}

TEST(Sprite, NewSpritesTakeTheProcessFrameStepMode) {
    // The default is shared by the whole process, so the value found here has to be put back or
    // later tests would create sprites in mode 2. It is restored before the checks, which also
    // shows that a sprite reads the default once, at construction: the three made earlier keep 2.
    const uint8_t kept = Sprite::defaultFrameStepMode();
    Sprite::setDefaultFrameStepMode(2);
    Sprite plain;
    Sprite sized(4);
    ClipFile file{String("steps")};
    ClipDefinition definition(1);
    MovieClip clip(file, definition);
    Sprite::setDefaultFrameStepMode(kept);
    Sprite later;
    EXPECT_EQ(plain.playbackMode, 2);
    EXPECT_EQ(sized.playbackMode, 2);
    EXPECT_EQ(clip.playbackMode, 2);
    EXPECT_EQ(later.playbackMode, kept);
}

// A part that brings a sibling into its parent the first time it is shown or made touchable.
class SiblingMaker : public Sprite {
public:
    explicit SiblingMaker(Shape& sibling) : sibling_(sibling) {}
    // The base call comes first so that this part already has its new state when the parent's list
    // changes. The parent's own loop over its children is still running at that moment.
    void setVisible(bool visible) override {
        Sprite::setVisible(visible);
        addSibling();
    }
    void setInteractive(bool interactive) override {
        Sprite::setInteractive(interactive);
        addSibling();
    }

private:
    void addSibling() {
        // Adds the sibling once: on later calls it already has a parent, so the second pass finds
        // three children and adds none. Without a parent there is no list to add to.
        if (getParent() != nullptr && sibling_.getParent() == nullptr) {
            getParent()->addChild(&sibling_);
        }
    }
    // Held by reference and not owned, so the sibling has to outlive this object; the test
    // declares it first.
    Shape& sibling_;
};

TEST(Sprite, VisibilityAndTouchReachChildrenAddedWhileTheyArePassedDown) {
    using Pass = void (*)(Sprite&, bool);
    // Each row pairs a setter that is passed down with the getter that reads its result. The touch
    // getter casts to Sprite without a check, so it may only be given sprites; the test uses it on
    // maker and other.
    const struct {
        const char* what;
        Pass pass;
        bool (*state)(const DisplayObject&);
    } cases[] = {
        {"visibility", [](Sprite& s, bool on) { s.setVisible(on); }, [](const DisplayObject& o) { return o.isVisible(); }},
        {"touch", [](Sprite& s, bool on) { s.setInteractive(on); },
         [](const DisplayObject& o) { return static_cast<const Sprite&>(o).isInteractive(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The list is full when the first child adds the third: it moves while the pass is under way.
        Sprite parent(2);
        Shape sibling;
        SiblingMaker maker(sibling);
        Sprite other;
        parent.addChild(&maker);
        parent.addChild(&other);
        ASSERT_EQ(parent.getChildCapacity(), 2);
        // maker is the first child, so the list grows from 2 to 3 entries before other has its
        // turn. A loop that kept a pointer or iterator into the old storage would read freed
        // memory here, and one that lost its place could miss other.
        c.pass(parent, false);
        ASSERT_EQ(parent.getNumChildren(), 3);
        EXPECT_FALSE(c.state(other));
        // Nothing is added this time. The pass back to true shows that the regrown list is walked
        // in full.
        c.pass(parent, true);
        EXPECT_TRUE(c.state(maker));
        EXPECT_TRUE(c.state(other));
        expectIndices(parent);
        parent.removeAllChildren();
    }
}

TEST(DisplayObject, EachKindAnswersItsOwnTypeTests) {
    ClipFile file{String("kinds")};
    ClipDefinition definition(1);
    Sprite sprite;
    MovieClip clip(file, definition);
    TextField field;
    LinkTextField link;
    Shape shape;
    MaskMarker marker(MaskMarker::kBeginMask);
    ScrollView view(100.0f, 50.0f);
    Button button;
    ClipWidget widget;
    struct Case {
        const char* what;
        const DisplayObject* object;
        // The columns stand in the order of the EXPECT_EQ calls below. A new type test needs a
        // column here and a value in every row, because a value left out at the end of a row
        // silently becomes false.
        bool sprite, movieClip, textField, shape, maskMarker, scrollView, isButton, clipWidget;
    };
    const Case cases[] = {
        {"sprite", &sprite, true, false, false, false, false, false, false, false},
        // A clip is a sprite too: the walks go into its children.
        {"clip", &clip, true, true, false, false, false, false, false, false},
        // Text fields derive from Sprite but are leaves to every walk.
        {"text field", &field, false, false, true, false, false, false, false, false},
        {"link text field", &link, false, false, true, false, false, false, false, false},
        {"shape", &shape, false, false, false, true, false, false, false, false},
        {"mask marker", &marker, false, false, false, false, true, false, false, false},
        {"scroll view", &view, true, false, false, false, false, true, false, false},
        {"button", &button, true, false, false, false, false, false, true, false},
        {"widget", &widget, true, false, false, false, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.object->isSprite(), c.sprite);
        EXPECT_EQ(c.object->isMovieClip(), c.movieClip);
        EXPECT_EQ(c.object->isTextField(), c.textField);
        EXPECT_EQ(c.object->isShape(), c.shape);
        EXPECT_EQ(c.object->isMaskMarker(), c.maskMarker);
        EXPECT_EQ(c.object->isScrollView(), c.scrollView);
        EXPECT_EQ(c.object->isButton(), c.isButton);
        EXPECT_EQ(c.object->isClipWidget(), c.clipWidget);
        EXPECT_FALSE(c.object->isScene3DView());
    }
}

TEST(MovieClip, AClipMakesRoomForEveryInstanceOfItsDefinition) {
    ClipFile file{String("room")};
    ClipDefinition definition(1);
    definition.childIds = {2, 3, 4, 5, 6};
    MovieClip clip(file, definition);
    // Five ids give exactly five slots. Growing by doubling from an empty list would have ended at
    // 8.
    EXPECT_EQ(clip.getChildCapacity(), 5);
}

// One composition: the object's own colours, its parent's, the combined result and the flag bits
// that concat reports for it.
struct ConcatCase {
    ColorTransform own;
    ColorTransform parent;
    ColorTransform want;
    uint32_t flags;
};

TEST(Sprite, PlaceChildAtKeepsTheObjectWhereItIsOnScreen) {
    Sprite root;
    Sprite from; // at (100, 50), scaled by 2
    Sprite to;   // at (10, 10)
    Sprite first;
    root.addChild(&from);
    root.addChild(&to);
    to.addChild(&first);
    from.setPosition(100, 50);
    from.setScale(2.0f);
    to.setPosition(10, 10);
    Shape item;
    from.addChild(&item);
    item.setPosition(5, 5); // (110, 60) on the stage
    // Moves item to the other container and rewrites its position so that its stage point stays at
    // (110, 60). The new parent is unscaled at (10, 10), so the position becomes (100, 50). Index
    // 0 pushes first up to 1.
    ASSERT_TRUE(Sprite::placeChildAt(&item, &to, 0));
    EXPECT_EQ(item.getParent(), &to);
    EXPECT_EQ(from.getNumChildren(), 0);
    EXPECT_EQ(to.getChildIndex(&item), 0);
    EXPECT_EQ(to.getChildIndex(&first), 1);
    EXPECT_FLOAT_EQ(item.getX(), 100);
    EXPECT_FLOAT_EQ(item.getY(), 50);
    // Within the same container -1 moves it to the end, in place.
    ASSERT_TRUE(Sprite::placeChildAt(&item, &to, -1));
    EXPECT_EQ(to.getChildIndex(&item), 1);
    EXPECT_FLOAT_EQ(item.getX(), 100);
    // Without a parent the position is kept as given.
    Shape loose;
    loose.setPosition(7, 8);
    // from is scaled by 2, yet (7, 8) stays as it is: an object without a parent has no place on
    // the stage to preserve, so its numbers are simply read in the new parent's space.
    ASSERT_TRUE(Sprite::placeChildAt(&loose, &from, -1));
    EXPECT_EQ(loose.getParent(), &from);
    EXPECT_FLOAT_EQ(loose.getX(), 7);
    EXPECT_FLOAT_EQ(loose.getY(), 8);
    // root is the parent of to, so this would close a loop. The refusal has to come before
    // anything is unlinked or moved.
    EXPECT_FALSE(Sprite::placeChildAt(&root, &to, -1)); // an ancestor is refused and stays where it was
    EXPECT_EQ(root.getParent(), nullptr);
    root.removeAllChildren();
    to.removeAllChildren();
    from.removeAllChildren();
}

TEST(ColorTransform, ComposesMultipliersAndAddTermsAndSetsFlags) {
    // Multipliers combine as a product over 255: 128 * 128 / 255 is 64.25, stored as 64. Add terms
    // are summed and stop at 255, so 200 + 100 gives 255. The flags are 0 when nothing changes the
    // colour, 1 when only multipliers do and 3 as soon as add terms take part.
    const ConcatCase cases[] = {
        {{}, {}, {}, 0},
        {{128, 255, 255, 128, 0, 0, 0}, {128, 255, 255, 255, 0, 0, 0}, {64, 255, 255, 128, 0, 0, 0}, 1},
        {{255, 255, 255, 255, 200, 0, 1}, {255, 255, 255, 255, 100, 0, 0}, {255, 255, 255, 255, 255, 0, 1}, 3},
    };
    for (const ConcatCase& c : cases) {
        ColorTransform out;
        uint32_t flags = 0;
        ColorTransform::concat(out, c.own, c.parent, flags);
        EXPECT_EQ(out, c.want);
        EXPECT_EQ(flags, c.flags);
    }
    ColorTransform t;
    t.setMultiplyRgb(0.5f, 2.0f, -1.0f);
    t.setAlpha(0.5f);
    // Fractions are limited to 0..1 and then cut down to a byte, not rounded: 0.5 * 255 is 127.5
    // and is stored as 127. 2.0 is held at 255 and -1.0 at 0.
    EXPECT_EQ(t.multiplyRed, 127);
    EXPECT_EQ(t.multiplyGreen, 255);
    EXPECT_EQ(t.multiplyBlue, 0);
    EXPECT_EQ(t.multiplyAlpha, 127);
}

// A 10 x 20 box at (5, 5) in a sprite scaled by 2, in a root at (100, 50).
struct DisplayNestedBox {
    // Declared from the outside in, so destruction runs box, inner, root and each child goes while
    // its parent still exists.
    Sprite root;
    Sprite inner;
    Shape box;
    DisplayNestedBox() {
        box.setItems({rectItem(0, 0, 10, 20)});
        root.addChild(&inner);
        inner.addChild(&box);
        root.setPosition(100, 50);
        inner.setScale(2.0f);
        box.setPosition(5, 5);
    }
};

TEST(DisplayObject, BoundsAndStagePointsFollowTheMatrices) {
    DisplayNestedBox tree;
    Shape& box = tree.box;
    // Plain bounds are in the parent's space: the 10 x 20 box moved by (5, 5) spans (5, 5) to (15,
    // 25), before inner's scale or root's position.
    const QuadRect local = box.getBounds();
    EXPECT_FLOAT_EQ(local.left, 5);
    EXPECT_FLOAT_EQ(local.bottom, 25);
    // Stage bounds go through every parent: left is 100 + 2 * 5 = 110, right 100 + 2 * 15 = 130,
    // top 50 + 2 * 5 = 60 and bottom 50 + 2 * 25 = 100.
    const QuadRect stage = box.getStageBounds();
    EXPECT_FLOAT_EQ(stage.left, 110);
    EXPECT_FLOAT_EQ(stage.top, 60);
    EXPECT_FLOAT_EQ(stage.right, 130);
    EXPECT_FLOAT_EQ(stage.bottom, 100);
    float x = 0, y = 0;
    // The same chain backwards: (130 - 100) / 2 - 5 = 10 and (100 - 50) / 2 - 5 = 20, the box's
    // far corner in its own space.
    ASSERT_TRUE(box.stageToLocal(130, 100, x, y));
    EXPECT_FLOAT_EQ(x, 10);
    EXPECT_FLOAT_EQ(y, 20);
    Sprite empty;
    const QuadRect none = empty.getBounds();
    EXPECT_EQ(none.right - none.left, 0.0f);
}

TEST(DisplayObject, EmptyAndHiddenObjectsMeasureWithoutChangingTheirState) {
    Sprite parent;
    Sprite empty;
    parent.addChild(&empty);
    empty.setPosition(7, -3);
    // A sprite with nothing in it measures as a single point at its position, not as a rectangle
    // at the origin. Its stage bounds below are that point moved by the parent: 100 + 7 and 50 -
    // 3.
    const QuadRect none = empty.getBounds();
    EXPECT_FLOAT_EQ(none.left, 7);
    EXPECT_FLOAT_EQ(none.right, 7);
    EXPECT_FLOAT_EQ(none.top, -3);
    EXPECT_FLOAT_EQ(none.bottom, -3);
    parent.setPosition(100, 50);
    const QuadRect onStage = empty.getStageBounds();
    EXPECT_FLOAT_EQ(onStage.left, 107);
    EXPECT_FLOAT_EQ(onStage.top, 47);

    Shape hidden;
    hidden.setItems({rectItem(0, 0, 10, 4)});
    hidden.setVisible(false);
    hidden.setDisabledFlag(true);
    // Taken after hiding and disabling, so any bit that the measurement switches for its own use
    // and fails to put back shows up in the comparison below.
    const uint32_t flags = hidden.getFlags();
    const QuadRect box = hidden.getBounds();
    EXPECT_FLOAT_EQ(box.right - box.left, 10);
    EXPECT_FLOAT_EQ(box.bottom - box.top, 4);
    EXPECT_FALSE(hidden.isVisible());
    EXPECT_EQ(hidden.getFlags(), flags);
}

// Shapes made from a clip's shape definition borrow its items: clearing or destroying one leaves the
// definition and its other shapes whole.
TEST(Shape, ShapesOfADefinitionBorrowItsItemsForTheirWholeLife) {
    // Declared before the shapes so that it outlives them, since they use its item list in place.
    ShapeDefinition definition(4);
    definition.items = {rectItem(0, 0, 10, 4), rectItem(20, 0, 30, 8)};
    std::unique_ptr<Shape> kept = Shape::createFromDefinition(definition);
    {
        std::unique_ptr<Shape> cleared = Shape::createFromDefinition(definition);
        EXPECT_FALSE(cleared->ownsItems());
        // Compares addresses: the shape refers to the definition's own vector, not to an equal
        // copy.
        EXPECT_EQ(&cleared->items(), &definition.items);
        // Must only let go of the borrowed list. Emptying the vector itself would also empty the
        // definition and kept.
        cleared->clearItems();
        EXPECT_EQ(cleared->getItemCount(), 0);
    }
    ASSERT_EQ(definition.items.size(), 2u);
    EXPECT_EQ(kept->getItemCount(), 2);
    // The union of both items, (0, 0) to (30, 8).
    const QuadRect box = kept->getBounds();
    EXPECT_FLOAT_EQ(box.right - box.left, 30);
    EXPECT_FLOAT_EQ(box.bottom - box.top, 8);
}

TEST(DisplayObject, BoundsInASpaceTakeTheMatricesBelowIt) {
    DisplayNestedBox tree;
    Sprite& root = tree.root;
    Sprite& inner = tree.inner;
    Shape& box = tree.box;
    // Halves the box to 5 x 10. With this scale in its own matrix, each space in the table gives a
    // different rectangle.
    box.setScale(0.5f);
    struct Case {
        const DisplayObject* space;
        QuadRect expected;
    };
    // Each step up adds one matrix: inner sees (5, 5) to (10, 15), root sees that doubled, and
    // passing the box itself finds no ancestor to stop at, so root's (100, 50) is added too and
    // the result is in stage coordinates.
    const Case cases[] = {
        {nullptr, {0, 0, 5, 10}},        // own scale, no translation
        {&inner, {5, 5, 10, 15}},        // the parent's space: own matrix applied
        {&root, {10, 10, 20, 30}},       // through the parent's scale too
        {&box, {110, 60, 120, 80}},      // not an ancestor: through every ancestor
    };
    for (const Case& c : cases) {
        const QuadRect r = box.getBoundsIn(c.space);
        EXPECT_FLOAT_EQ(r.left, c.expected.left);
        EXPECT_FLOAT_EQ(r.top, c.expected.top);
        EXPECT_FLOAT_EQ(r.right, c.expected.right);
        EXPECT_FLOAT_EQ(r.bottom, c.expected.bottom);
    }
    EXPECT_FLOAT_EQ(box.getWidth(), 5);
    EXPECT_FLOAT_EQ(box.getHeight(), 10);
    float w = 0, h = 0;
    // The size in root's space includes inner's scale of 2, so 5 x 10 becomes 10 x 20.
    box.getSize(w, h, &root);
    EXPECT_FLOAT_EQ(w, 10);
    EXPECT_FLOAT_EQ(h, 20);
    EXPECT_FLOAT_EQ(box.getX(), 5); // the measurement put the translation back
}

TEST(DisplayObject, DimmingSetsTheDisabledBitAndTheAlphaByBothArguments) {
    struct Case {
        bool disabled;
        bool dim;
        bool bit;
        float alpha;
    };
    // dim counts only together with disabled. The alpha is written in every row: the 0.2 set
    // beforehand ends as 0.7 or 1.0, so an object's earlier transparency does not survive the
    // call.
    const Case cases[] = {{true, false, true, 1.0f}, {true, true, true, 0.7f}, {false, true, false, 1.0f},
                          {false, false, false, 1.0f}};
    for (const Case& c : cases) {
        Shape object;
        object.setAlpha(0.2f);
        DisplayObject::setDimmed(&object, c.disabled, c.dim);
        EXPECT_EQ((object.getFlags() & RenderFlag::kDisabled) != 0, c.bit) << c.disabled << c.dim;
        // The tolerance allows for an alpha kept as a byte, whose steps are about 0.004: 0.7 would
        // come back as 178 / 255, roughly 0.698.
        EXPECT_NEAR(object.getAlpha(), c.alpha, 0.005f) << c.disabled << c.dim;
    }
    DisplayObject::setDimmed(nullptr, true, true); // nothing happens on no object
}

TEST(DisplayObject, StagePointsFloorToPixelsAndAFlatMatrixGoesUninverted) {
    Sprite root;
    Shape dot;
    root.addChild(&dot);
    struct Case {
        float x, y, floorX, floorY;
    };
    const Case cases[] = {{10.7f, -0.5f, 10, -1}, {0.0f, 3.0f, 0, 3}, {-2.25f, 4.99f, -3, 4}};
    for (const Case& c : cases) {
        float x = 0, y = 0;
        // The last argument asks for whole pixels by rounding down, not towards zero: -0.5 becomes
        // -1 and -2.25 becomes -3. The root still has no transform here, so local and stage points
        // are equal.
        dot.localToGlobal(c.x, c.y, x, y, true);
        EXPECT_EQ(x, c.floorX);
        EXPECT_EQ(y, c.floorY);
        dot.localToGlobal(c.x, c.y, x, y, false);
        EXPECT_FLOAT_EQ(x, c.x);
    }
    root.setScaleX(0.0f); // determinant 0
    root.setPosition(5, 6);
    float x = -1, y = -1;
    // With a scale of 0 there is no inverse. The call returns false but still writes a point, made
    // with the forward matrix: x is 0 * 10 + 5 = 5 and y is 20 + 6 = 26. Callers that need a true
    // local point have to check the result.
    EXPECT_FALSE(dot.stageToLocal(10, 20, x, y));
    EXPECT_FLOAT_EQ(x, 5);
    EXPECT_FLOAT_EQ(y, 26);
}

// ---- drawing and stamps

TEST(DisplayObject, MaskedContentCountsInTheBoundsOnlyWhereItsMaskIs) {
    auto shape = [](QuadRect r) {
        auto s = std::make_unique<Shape>();
        ShapeItem item;
        item.rect = r;
        s->setItems({item});
        return s;
    };
    struct Case {
        const char* name;
        std::vector<int> order; // 0x26..0x28 markers, 1 mask shape, 2 content, 3 shape after the section
        QuadRect bounds;
    } cases[] = {
        {"masked", {0x26, 1, 0x27, 2, 0x28, 3}, {0, 0, 310, 50}},
        {"no_markers", {1, 2, 3}, {-20, 0, 310, 50}},
        {"content_after_the_end", {0x26, 1, 0x27, 0x28, 2, 3}, {-20, 0, 310, 50}},
        {"no_mask_shape_clips_nothing", {0x26, 0x27, 2, 0x28}, {-20, 10, 200, 40}},
        {"second_end_is_harmless", {0x26, 1, 0x27, 2, 0x28, 0x28, 3}, {0, 0, 310, 50}},
    };
    // In the masked row the content (-20, 10, 200, 40) is cut by the mask (0, 0, 50, 50), so it no
    // longer reaches -20; the shape after the section stretches the right edge to 310. Where the
    // content lies outside a section, its -20 shows again. A section without a mask shape leaves
    // its content uncut.
    for (const Case& c : cases) {
        Sprite root;
        // Owns the parts, since root only points at them. root is emptied before this list is
        // destroyed at the end of each case.
        std::vector<std::unique_ptr<DisplayObject>> kept;
        for (int part : c.order) {
            if (part >= 0x26) {
                kept.push_back(std::make_unique<MaskMarker>(static_cast<uint8_t>(part)));
            } else if (part == 1) {
                kept.push_back(shape({0, 0, 50, 50}));
            } else if (part == 2) {
                kept.push_back(shape({-20, 10, 200, 40}));
            } else {
                kept.push_back(shape({300, 0, 310, 10}));
            }
            root.addChild(kept.back().get());
        }
        const QuadRect b = root.getBounds();
        EXPECT_FLOAT_EQ(b.left, c.bounds.left) << c.name;
        EXPECT_FLOAT_EQ(b.top, c.bounds.top) << c.name;
        EXPECT_FLOAT_EQ(b.right, c.bounds.right) << c.name;
        EXPECT_FLOAT_EQ(b.bottom, c.bounds.bottom) << c.name;
        root.removeAllChildren();
    }
    DrawContext context;
    context.measuring = true;
    context.enterMeasuredMask();
    context.enterMeasuredMask();
    EXPECT_EQ(context.measuredMaskDepth, 2);
    // Leaves once more than it entered. A stray end marker, as in the second_end row, would
    // otherwise take the depth to -1 and upset the next section.
    for (int i = 0; i < 3; ++i) {
        context.leaveMeasuredMask();
    }
    EXPECT_EQ(context.measuredMaskDepth, 0); // never below zero
}

TEST(Stage, OnlyVisibleObjectsOnScreenDrawAndGetTheStamp) {
    // The null device lets the whole draw path run without a graphics card. It is created first
    // because the renderer works through it.
    auto device = createNullContext();
    BatchRenderer renderer(device);
    Stage stage;
    Sprite holder;
    Shape onScreen;
    Shape offScreen;
    Shape hidden;
    onScreen.setItems({rectItem(0, 0, 10, 10)});
    offScreen.setItems({rectItem(500, 500, 510, 510)});
    hidden.setItems({rectItem(0, 0, 10, 10)});
    hidden.setVisible(false);
    stage.root().addChild(&holder);
    holder.addChild(&onScreen);
    holder.addChild(&offScreen);
    holder.addChild(&hidden);
    renderer.beginFrame(64, 64);
    // Only onScreen can reach the 64 x 64 target: offScreen starts at 500 and hidden is not
    // visible. The two that are skipped keep stamp 0, while the holder is stamped along with the
    // child it draws.
    EXPECT_EQ(stage.drawFrame(renderer, 64, 64, 0.0f), 1u);
    renderer.endFrame();
    EXPECT_EQ(holder.getPassStamp(), stage.pass());
    EXPECT_EQ(onScreen.getPassStamp(), stage.pass());
    EXPECT_EQ(offScreen.getPassStamp(), 0u);
    EXPECT_EQ(hidden.getPassStamp(), 0u);
    stage.root().removeAllChildren();
}

// Records the scissor it is drawn under.
class ClipProbe : public DisplayObject {
public:
    // Copies the scissor during the draw call, because the clip sprite puts the former one back
    // before drawFrame returns. Nothing is submitted to the renderer.
    bool draw(DrawContext& context, const Matrix2x3&, const ColorTransform&, uint32_t, float) override {
        enabled = context.renderer->clipEnabled();
        seen = context.renderer->clip();
        return true;
    }
    bool enabled = false;
    QuadRect seen{};
};

TEST(ClipRectSprite, ChildrenDrawUnderItsRectangleOnScreen) {
    auto device = createNullContext();
    BatchRenderer renderer(device);
    struct Case {
        float x;            // the clip sprite's position; its rectangle is (0, 0, 20, 20)
        QuadRect outer;     // a scissor already set (right 0: none)
        QuadRect expected;  // the children's scissor
    };
    // The scissor is the sprite's rectangle on screen, widened to whole pixels and then cut by the
    // outer one: 10.5 to 30.5 becomes 10 to 31. Without overlap the left edge is max(10, 40) = 40
    // and the right edge min(30, 60) = 30, which is raised to 40 so that the width is 0 and not
    // negative.
    const Case cases[] = {
        {10, {}, {10, 10, 30, 30}},
        {10.5f, {}, {10, 10, 31, 31}},              // whole pixels out
        {10, {0, 0, 12, 40}, {10, 10, 12, 30}},     // never beyond an enclosing scissor
        {10, {40, 0, 60, 60}, {40, 10, 40, 30}},    // no overlap: an empty scissor
        {55, {}, {55, 55, 64, 64}},                 // cut to the target
    };
    for (const Case& c : cases) {
        Stage stage;
        ClipRectSprite clip;
        clip.setPosition(c.x, c.x);
        clip.setClipRect({0, 0, 20, 20});
        ClipProbe probe;
        clip.addChild(&probe);
        stage.root().addChild(&clip);
        renderer.beginFrame(64, 64);
        // A right edge of 0 marks the rows without an outer scissor.
        const bool outer = c.outer.right > 0;
        renderer.setClipRect(outer, c.outer);
        stage.drawFrame(renderer, 64, 64, 0.0f);
        EXPECT_TRUE(probe.enabled);
        EXPECT_FLOAT_EQ(probe.seen.left, c.expected.left) << c.x << " " << c.outer.right;
        EXPECT_FLOAT_EQ(probe.seen.top, c.expected.top) << c.x << " " << c.outer.right;
        EXPECT_FLOAT_EQ(probe.seen.right, c.expected.right) << c.x << " " << c.outer.right;
        EXPECT_FLOAT_EQ(probe.seen.bottom, c.expected.bottom) << c.x << " " << c.outer.right;
        EXPECT_EQ(renderer.clipEnabled(), outer); // what was set before is back
        // With no outer scissor the renderer reports the full target, 64 wide, and not the empty
        // rectangle passed in above.
        EXPECT_FLOAT_EQ(renderer.clip().right, outer ? c.outer.right : 64.0f);
        renderer.endFrame();
        stage.root().removeAllChildren();
        clip.removeAllChildren();
    }
}

TEST(Stage, TheMainStageTakesObjectsAndKnowsWhatIsOnIt) {
    Shape loose;
    // Needs a process without a main stage, so a test that sets one has to leave it cleared, as
    // the end of this test checks.
    EXPECT_FALSE(isOnStage(loose));
    addToStage(loose); // no main stage yet: nothing
    EXPECT_EQ(loose.getParent(), nullptr);
    {
        Stage stage;
        setMainStage(&stage);
        Sprite holder;
        addToStage(holder);
        holder.addChild(&loose);
        EXPECT_TRUE(isOnStage(loose));
        Sprite elsewhere;
        // Adding loose here takes it out of holder. Being on the stage depends on the chain of
        // parents ending at the main stage's root, and elsewhere has no parent.
        elsewhere.addChild(&loose);
        EXPECT_FALSE(isOnStage(loose));
        stage.root().removeAllChildren();
    }
    // The main stage is kept as a plain pointer, so the destructor has to clear it, or later calls
    // would reach a dead object.
    EXPECT_EQ(mainStage(), nullptr); // a destroyed stage is no longer the main one
}

// Inverting into a separate matrix and in place give the same inverse; a singular matrix is left as it was.
TEST(Matrix2x3, InvertsIntoAnotherMatrixAndInPlace) {
    struct Case {
        Matrix2x3 m;
        bool invertible;
        Matrix2x3 expected;
    };
    // The fields are a, b, c, d, tx, ty, with x' = a * x + c * y + tx. For {1, 2, 3, 4, 10, 20}
    // the determinant is 1 * 4 - 2 * 3 = -2, so a becomes 4 / -2 = -2 and c becomes -3 / -2 = 1.5.
    // The new tx is -(-2 * 10 + 1.5 * 20) = -10.
    const Case cases[] = {
        {{2, 0, 0, 4, 6, -8}, true, {0.5f, 0, 0, 0.25f, -3, 2}},
        {{0, 1, -1, 0, 3, 5}, true, {0, -1, 1, 0, -5, 3}},          // a quarter turn plus a move
        {{1, 2, 3, 4, 10, 20}, true, {-2, 1, 1.5f, -0.5f, -10, 0}},
        {{1, 2, 2, 4, 7, 9}, false, {1, 2, 2, 4, 7, 9}},            // determinant 0
    };
    for (const Case& c : cases) {
        Matrix2x3 other{9, 9, 9, 9, 9, 9};
        const Matrix2x3 before = other;
        EXPECT_EQ(c.m.invert(other), c.invertible);
        Matrix2x3 self = c.m;
        // Source and target are the same object, so the old values must all be read before the
        // first one is overwritten.
        EXPECT_EQ(self.invert(self), c.invertible);
        std::vector<const Matrix2x3*> results{&self};
        // self is compared in every row, because a singular row expects its own input back. other
        // joins only when there is an inverse; otherwise it must still hold its nines.
        if (c.invertible) {
            results.push_back(&other);
        }
        for (const Matrix2x3* got : results) {
            EXPECT_NEAR(got->a, c.expected.a, 1e-5f);
            EXPECT_NEAR(got->b, c.expected.b, 1e-5f);
            EXPECT_NEAR(got->c, c.expected.c, 1e-5f);
            EXPECT_NEAR(got->d, c.expected.d, 1e-5f);
            EXPECT_NEAR(got->tx, c.expected.tx, 1e-5f);
            EXPECT_NEAR(got->ty, c.expected.ty, 1e-5f);
        }
        if (!c.invertible) {
            EXPECT_EQ(other, before);
        }
    }
}

// The chain's transform: the base, then the parents from the outermost in, then the object's own; it stops
// below stopAt, and a chain deeper than the scratch list's first room grows it.
TEST(Sprite, TheConcatenatedTransformRunsFromTheBaseThroughTheChainBelowStopAt) {
    // Two sprites for the short chain under root and forty for the deep one.
    std::vector<std::unique_ptr<Sprite>> chain(42); // outlive the roots (children are not owned)
    for (auto& sprite : chain) {
        sprite = std::make_unique<Sprite>();
    }
    Sprite root;
    root.setScale(2.0f, 2.0f);
    root.setPosition(10.0f, 0.0f);
    Sprite* middle = chain[0].get();
    Sprite* leaf = chain[1].get();
    middle->setPosition(5.0f, 5.0f);
    leaf->setScale(3.0f, 1.0f);
    leaf->setPosition(1.0f, 2.0f);
    middle->addChild(leaf);
    root.addChild(middle);
    // The leaf takes (1, 1) to (3 + 1, 1 + 2) = (4, 3), the middle to (9, 8) and the root to (28,
    // 16). The object at stopAt is left out itself, so stopping at the root gives (9, 8) and
    // stopping at the leaf leaves the point alone. The base is applied last, outside everything
    // else: (109, 208).
    const struct {
        const char* what;
        const DisplayObject* stopAt;
        Matrix2x3 base;
        float x, y; // where the leaf's (1, 1) lands
    } cases[] = {
        {"to the stage", nullptr, Matrix2x3(), 10.0f + 2.0f * (5.0f + 1.0f + 3.0f), 2.0f * (5.0f + 2.0f + 1.0f)},
        {"into the root", &root, Matrix2x3(), 5.0f + 1.0f + 3.0f, 5.0f + 2.0f + 1.0f},
        {"into the middle", middle, Matrix2x3(), 1.0f + 3.0f, 2.0f + 1.0f},
        {"into the leaf itself", leaf, Matrix2x3(), 1.0f, 1.0f},
        {"through a moved base", &root, Matrix2x3{1, 0, 0, 1, 100, 200}, 109.0f, 208.0f},
    };
    for (const auto& c : cases) {
        const Matrix2x3 m = DisplayObject::concatenatedTransform(*leaf, c.stopAt, c.base);
        float x = 0.0f;
        float y = 0.0f;
        m.apply(1.0f, 1.0f, x, y);
        EXPECT_FLOAT_EQ(x, c.x) << c.what;
        EXPECT_FLOAT_EQ(y, c.y) << c.what;
    }
    // Compared exactly, not within a tolerance: with the default base and no stopAt the result
    // must be the stage matrix itself.
    EXPECT_EQ(DisplayObject::concatenatedTransform(*leaf, nullptr), leaf->getStageMatrix());
    // Forty levels, each moved by one: more than the scratch list's first room.
    Sprite deep;
    Sprite* at = &deep;
    // Starts at 2 because the first two sprites already hang under root.
    for (size_t i = 2; i < chain.size(); ++i) {
        chain[i]->setPosition(1.0f, 0.0f);
        at->addChild(chain[i].get());
        at = chain[i].get();
    }
    EXPECT_FLOAT_EQ(DisplayObject::concatenatedTransform(*at, nullptr).tx, 40.0f);
    // chain[21] and everything above it are left out, so the sprites 22 to 41 remain: twenty moves
    // of 1.
    EXPECT_FLOAT_EQ(DisplayObject::concatenatedTransform(*at, chain[21].get()).tx, 20.0f);
}

} // namespace
} // namespace ql::test
