/*
 * Drives the main window through WindowDriver and checks what a user sees: the start layout and
 * colours, the order in which controls appear and disappear as the reference pair and zone pivot
 * are picked, the stored picks and steps, and the dots and lines left on the maps. Each test
 * builds its own driver, so every test starts from the start state. Clicks on Ctl buttons advance
 * the steps. Clicks or drags on the viewport either draw marks or, once picking has started,
 * record points.
 */
#include "window_driver.h"

#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>
#include <QScrollBar>

namespace {
constexpr BgrColour kRed = bgr(255, 0, 0);
constexpr BgrColour kBlue = bgr(0, 0, 255);

// Counts pixels of one colour in an inclusive rectangle. QRect(x, y, w, h) ends at x + w - 1, so
// {40, 50, 21, 21} covers x 40..60 and y 50..70, a square centred on (50, 60) that is large enough
// for a nine-pixel dot.
int countColour(const Surface& s, BgrColour colour, QRect area) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += s.point(float(x), float(y)) == colour;
    return n;
}

} // namespace

TEST(Window, OpensInTheStartState) {
    WindowDriver d;
    EXPECT_EQ(d.window->windowTitle(), QStringLiteral("Correspondance Norvane-zone"));
    EXPECT_EQ(d.window->size(), QSize(1050, 747));
    // controlTable() gives each control's expected start visibility, and streaming row.name
    // identifies the control when a check fails.
    for (const ControlSpec& row : controlTable())
        EXPECT_EQ(d.controls().isShown(row.id), row.shownAtStart) << row.name;
    EXPECT_TRUE(d.controls().option(Ctl::Option1)->isChecked());
    // Both scroll bars start with range zero, so the viewport cannot scroll at start.
    for (Ctl bar : {Ctl::HScroll1, Ctl::VScroll1}) {
        EXPECT_EQ(d.controls().scrollBar(bar)->maximum(), 0);
        EXPECT_EQ(d.controls().scrollBar(bar)->value(), 0);
    }
    EXPECT_EQ(d.controls().progress()->maximum(), 100);
    EXPECT_EQ(d.controls().button(Ctl::clear)->text(), QStringLiteral("Effacer"));
    EXPECT_EQ(d.controls().label(Ctl::Label6)->text(), QStringLiteral(" Instructions:"));
    EXPECT_EQ(d.controls().label(Ctl::patience)->text(),
              QStringLiteral("   Patience, c'est un prog. de Brindo excellent, euh\n") +
                  QString(30, u' ') + QStringLiteral("et c'est lent!!!   \n"));
    // The viewport shows 723 x 685 pixels of the boxes inside its sunken border.
    EXPECT_EQ(d.controls().widget(Ctl::Picture1)->parentWidget()->size(), QSize(723, 685));
    // The map surface is 727 pixels wide, four columns more than the 723 the viewport shows.
    EXPECT_EQ(d.surface(Ctl::Picture1).width(), 727);
    EXPECT_EQ(d.surface(Ctl::Picture10).height(), 1378);
}

TEST(Window, PaintsTheDesignColours) {
    WindowDriver d;
    const QImage shot = d.window->grab().toImage();
    const struct {
        QPoint at;
        QRgb colour;
        const char* what;
    } samples[] = {
        {{1040, 740}, qRgb(0, 0, 64), "navy window"},
        {{843, 147}, qRgb(192, 192, 255), "button colours A (Effacer)"},
        {{843, 315}, qRgb(255, 128, 0), "button colours B (Suite...)"},
        {{940, 36}, qRgb(255, 255, 128), "heading"},
        {{940, 124}, qRgb(255, 255, 192), "instruction box"},
        {{960, 690}, qRgb(255, 255, 192), "advice box"},
    };
    for (const auto& s : samples)
        EXPECT_EQ(shot.pixel(s.at), s.colour) << s.what;
    // The reference map fills the viewport from its top-left pixel.
    EXPECT_EQ(shot.pixel(10 + 5, 10 + 7), toQRgb(d.surface(Ctl::Picture1).point(5, 7)));
}

// Walks one first pass, and the comparison is order-sensitive. A click before suite1 only marks.
// The pivot and second city complete the reference pair, and the choice panel (chargezone,
// Command2, Picture2) appears because zoneChosen has not been set. A click during the choice
// changes no visibility.
TEST(Workflow, FirstPassShowsAndHidesInOrder) {
    WindowDriver d;
    const struct {
        const char* step;
        std::function<void()> action;
        std::vector<QString> expected;
    } steps[] = {
        {"mark",
         [&] {
             d.clickViewport({50, 50});
         },
         names({"-Command1", "-Text5"})},
        {"suite1", [&] { d.click(Ctl::suite1); },
         names({"-Command1", "-clear", "-suite1", "-Text1", "+Text3"})},
        {"pivot city",
         [&] {
             d.clickViewport({100, 100});
         },
         names({"-Command1", "-Text5"})},
        {"second city",
         [&] {
             d.clickViewport({160, 180});
         },
         names({"-Command1", "-Text5", "-Text3", "+chargezone", "+Command2", "+Picture2",
                "-Label6"})},
        {"blue mark during the choice",
         [&] {
             d.clickViewport({20, 20});
         },
         {}},
        {"Command2", [&] { d.click(Ctl::Command2); },
         names({"-Command2", "-chargezone", "+suite2", "+Text2", "+Label6", "+clear"})},
        {"suite2", [&] { d.click(Ctl::suite2); },
         names({"-clear", "-suite2", "-Text2", "+Text4", "+notice"})},
        {"zone pivot",
         [&] {
             // The zone pivot hides and re-shows notice and leaves zone marking waiting for its
             // second point.
             d.clickViewport({300, 200});
         },
         names({"-notice", "+notice"})},
    };
    for (const auto& s : steps)
        EXPECT_EQ(d.trace(s.action), s.expected) << s.step;
    EXPECT_EQ(d.state().refStep, Step::Picked);
    EXPECT_EQ(d.state().zoneStep, Step::AwaitingSecond);
    EXPECT_EQ(d.state().zoneChosen, 1);
    const reg::PickedPoints& p = d.state().picks;
    // Only the first zone point exists at this stage, so only it is checked.
    EXPECT_EQ(std::tie(p.refX1, p.refY1, p.refX2, p.refY2, p.zoneX1, p.zoneY1),
              std::make_tuple(100, 100, 160, 180, 300, 200));
    // The click at (20, 20) during the choice lands on Picture2 as a blue dot, with the same
    // 69-pixel count as a red dot.
    EXPECT_EQ(countColour(d.surface(Ctl::Picture2), kBlue, {10, 10, 21, 21}), 69);
}

// With zoneChosen preset to 1, the second city skips the choice panel and shows suite2, Text2,
// Label6 and clear next to Picture2.
TEST(Workflow, LaterPassGoesFromTheSecondCityStraightToZoneMarking) {
    WindowDriver d;
    d.state().zoneChosen = 1;
    d.click(Ctl::suite1);
    d.clickViewport({100, 100});
    EXPECT_EQ(d.trace([&] {
        d.clickViewport({160, 180});
    }),
              names({"-Command1", "-Text5", "-Text3", "+Picture2", "+suite2", "+Text2", "+Label6",
                     "+clear"}));
    EXPECT_FALSE(d.controls().isShown(Ctl::chargezone));
    EXPECT_FALSE(d.controls().isShown(Ctl::Command2));
}

TEST(Workflow, PicksRoundHalvesToEvenAndAnyButtonCounts) {
    WindowDriver d;
    d.click(Ctl::suite1);
    PictureBox* map = d.controls().picture(Ctl::Picture1);
    // The stored pick rounds half to even, 2.5 to 2 and 3.5 to 4, and a right-button press is
    // accepted like a left one.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2.5, 3.5),
                      map->mapToGlobal(QPointF(2.5, 3.5)), Qt::RightButton, Qt::RightButton, {});
    QApplication::sendEvent(map, &press);
    EXPECT_EQ(d.state().refStep, Step::AwaitingSecond);
    EXPECT_EQ(d.state().picks.refX1, 2);
    EXPECT_EQ(d.state().picks.refY1, 4);
    // A middle-button click completes the pair.
    d.clickViewport({3, 4}, Qt::MiddleButton);
    EXPECT_EQ(d.state().refStep, Step::Picked);
}

TEST(Workflow, DoubleClickPicksOnePoint) {
    WindowDriver d;
    d.click(Ctl::suite1);
    // A double click yields one pick, so the step stays at AwaitingSecond rather than Picked.
    d.doubleClickViewport({40, 40});
    EXPECT_EQ(d.state().refStep, Step::AwaitingSecond);
}

TEST(Marks, ClickLeavesANineWideRedDot) {
    WindowDriver d;
    d.clickViewport({50, 60});
    const Surface& map = d.surface(Ctl::Picture1);
    // The dot is nine pixels across: on row 60 it runs from x 46 to 54, and 69 of its pixels fall
    // inside the 21-pixel square around (50, 60).
    EXPECT_EQ(countColour(map, kRed, {40, 50, 21, 21}), 69);
    EXPECT_EQ(map.point(46, 60), kRed);
    EXPECT_EQ(map.point(54, 60), kRed);
    EXPECT_NE(map.point(55, 60), kRed);
}

TEST(Marks, DragLeavesTwoDotsJoinedByATwoPixelLine) {
    WindowDriver d;
    d.dragViewport({100, 100}, {160, 100});
    const Surface& map = d.surface(Ctl::Picture1);
    for (QPoint end : {QPoint(100, 100), QPoint(160, 100)}) { // a round dot at each end
        EXPECT_EQ(map.point(float(end.x()), float(end.y() - 4)), kRed);
        EXPECT_EQ(map.point(float(end.x()), float(end.y() + 4)), kRed);
        EXPECT_NE(map.point(float(end.x()), float(end.y() + 5)), kRed);
    }
    // Sampling every 10 columns from 110 to 150 stays clear of the end dots, which reach x 104 and
    // x 156. There the line covers rows 99 and 100 only.
    for (int x = 110; x <= 150; x += 10) {
        EXPECT_EQ(map.point(float(x), 99), kRed) << x;
        EXPECT_EQ(map.point(float(x), 100), kRed) << x;
        EXPECT_NE(map.point(float(x), 98), kRed) << x;
        EXPECT_NE(map.point(float(x), 101), kRed) << x;
    }
}

TEST(Marks, DragEndingOutsideIsClippedAtTheEdge) {
    WindowDriver d;
    d.dragViewport({700, 300}, {800, 300}); // released beyond the viewport
    const Surface& map = d.surface(Ctl::Picture1);
    // The surface's last column is 726, so the line stops there. (715, 299) shows the two-pixel
    // line just inside the edge.
    EXPECT_EQ(map.point(726, 300), kRed);
    EXPECT_EQ(map.point(715, 299), kRed);
}

TEST(Marks, DoubleClickLeavesTheSameDotAsAClick) {
    WindowDriver d;
    d.doubleClickViewport({200, 200});
    EXPECT_EQ(countColour(d.surface(Ctl::Picture1), kRed, {190, 190, 21, 21}), 69);
}

TEST(Marks, NothingIsDrawnWhileAPairIsPicked) {
    WindowDriver d;
    d.click(Ctl::suite1);
    // copy() takes a detached snapshot, so later drawing cannot change the baseline.
    const QImage before = d.surface(Ctl::Picture1).image().copy();
    // After suite1, the drag and the clicks are taken as picks and must leave Picture1 unchanged.
    d.dragViewport({100, 100}, {150, 150});
    d.clickViewport({200, 200});
    d.clickViewport({300, 300}); // step 3
    EXPECT_EQ(d.surface(Ctl::Picture1).image(), before);

    // Command2 and suite2 lead to zone marking, where a drag on Picture2 likewise draws nothing.
    d.click(Ctl::Command2);
    d.click(Ctl::suite2);
    const QImage zoneBefore = d.surface(Ctl::Picture2).image().copy();
    d.dragViewport({100, 100}, {150, 150});
    EXPECT_EQ(d.surface(Ctl::Picture2).image(), zoneBefore);
}

TEST(Marks, ClearErasesOnlyTheMapBeingMarked) {
    WindowDriver d;
    const QImage clean = d.surface(Ctl::Picture1).image().copy();
    d.clickViewport({50, 50});
    // Before suite1, clear restores Picture1 to its start image.
    d.click(Ctl::clear);
    EXPECT_EQ(d.surface(Ctl::Picture1).image(), clean);
    d.clickViewport({60, 60});
    d.reachZoneMarking();
    // cleanZone is taken after reachZoneMarking, so whatever the click at (70, 70) changes on
    // Picture2 must be undone by clear.
    const QImage cleanZone = d.surface(Ctl::Picture2).image().copy();
    d.clickViewport({70, 70});
    d.click(Ctl::clear);
    EXPECT_EQ(d.surface(Ctl::Picture2).image(), cleanZone);
    EXPECT_EQ(d.surface(Ctl::Picture1).point(60, 60), kRed); // red marks stay
}
