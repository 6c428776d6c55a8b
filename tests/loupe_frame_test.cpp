#include "surface/loupe_frame.h"

#include "loupe_frame_text.h"

#include <gtest/gtest.h>

namespace {
constexpr QSize kView(723, 685);
} // namespace

// Both directions on one table: the box pixel a view point shows, and where a box point lands
// in the view; points left of or above the view (a release dragged out of it) included.
TEST(LoupeFrame, ViewToBoxAndBack) {
    const struct {
        LoupeFrame frame;
        QPoint view;
        QPoint box;       // viewToBox(view)
        QPointF boxPoint; // a box point ...
        QPointF lands;    // ... and boxToView of it
    } cases[] = {
        {{kView, {0, 0}, 1, {}}, {0, 0}, {0, 0}, {5.5, 7.5}, {5.5, 7.5}},
        {{kView, {0, 0}, 1, {}}, {722, 684}, {722, 684}, {722, 684}, {722, 684}},
        {{kView, {363, 344}, 1, {}}, {1, 2}, {364, 346}, {727.5, 689.5}, {364.5, 345.5}},
        {{kView, {0, 0}, 8, {800, 400}}, {0, 0}, {100, 50}, {100.5, 50.5}, {4, 4}},
        {{kView, {0, 0}, 8, {800, 400}}, {7, 7}, {100, 50}, {100, 50}, {0, 0}},
        {{kView, {0, 0}, 8, {800, 400}}, {8, 8}, {101, 51}, {101, 51}, {8, 8}},
        {{kView, {363, 344}, 16, {163, 0}}, {12, 15}, {373, 344}, {374, 345}, {13, 16}},
        {{kView, {363, 344}, 16, {163, 0}}, {13, 16}, {374, 345}, {373.5, 344.5}, {5, 8}},
        {{kView, {0, 0}, 4, {}}, {-1, -5}, {-1, -2}, {-0.5, -1.5}, {-2, -6}},
        {{kView, {0, 0}, 16, {10845, 10275}}, {722, 684}, {722, 684}, {722, 684}, {707, 669}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(describe(c.frame) + " at " + std::to_string(c.view.x()) + "," +
                     std::to_string(c.view.y()));
        EXPECT_EQ(c.frame.viewToBox(c.view), c.box);
        EXPECT_EQ(c.frame.boxToView(c.boxPoint), c.lands);
        // The shown pixel's square holds the view point; its middle shows the same pixel.
        const QPointF corner = c.frame.boxToView(QPointF(c.box));
        EXPECT_LE(corner.x(), c.view.x());
        EXPECT_GT(corner.x() + c.frame.zoom, c.view.x());
        EXPECT_LE(corner.y(), c.view.y());
        EXPECT_GT(corner.y() + c.frame.zoom, c.view.y());
        EXPECT_EQ(c.frame.viewToBox(c.frame.pixelToView(c.box)), c.box);
    }
}

// Zooming keeps the pixel under the point, and placing a start keeps the origin where it
// was whenever the offset can make up the rest.
TEST(LoupeFrame, ZoomAboutAPointAndPlace) {
    const QRect anyOrigin(-100000, -100000, 200000, 200000);
    const struct {
        LoupeFrame frame;
        QPoint at;
        int to;
    } zooms[] = {
        {{kView, {0, 0}, 1, {}}, {100, 50}, 2},
        {{kView, {0, 0}, 2, {10, 20}}, {600, 400}, 16},
        {{kView, {363, 344}, 1, {}}, {3, 680}, 16},
        {{kView, {363, 344}, 16, {9000, 4}}, {722, 0}, 2},
        {{kView, {5, 7}, 8, {100, 3000}}, {361, 342}, 1},
    };
    for (const auto& z : zooms) {
        SCOPED_TRACE(describe(z.frame) + " to x" + std::to_string(z.to));
        const QPoint start = z.frame.startZoomedAbout(z.at, z.to);
        const LoupeFrame next = LoupeFrame::placed(kView, z.to, start, anyOrigin, z.frame.origin);
        EXPECT_EQ(next.start(), start);
        EXPECT_EQ(next.viewToBox(z.at), z.frame.viewToBox(z.at));
    }

    const struct {
        int zoom;
        QPoint start;
        QRect origins;
        QPoint preferred;
        QPoint origin;
        QPoint offset;
    } places[] = {
        // A map: the origin cannot move, the offset stops at the map's shown edges.
        {8, {-50, 100000}, {0, 0, 1, 1}, {0, 0}, {0, 0}, {0, 685 * 7}},
        // The result: the bars stay while the offset reaches, move when it cannot.
        {4, {4 * 363 + 10, 4 * 344 + 2000}, {0, 0, 728, 690}, {363, 344}, {363, 344}, {10, 2000}},
        {2, {2 * 727 + 800, 0}, {0, 0, 728, 690}, {363, 344}, {727, 0}, {723, 0}},
        {1, {100, -5}, {0, 0, 728, 690}, {363, 344}, {100, 0}, {0, 0}},
        {16, {16 * 500, 16 * 20 + 7}, {0, 0, 728, 690}, {0, 689}, {0, 20}, {8000, 7}},
    };
    for (const auto& p : places) {
        SCOPED_TRACE("x" + std::to_string(p.zoom) + " from " + std::to_string(p.start.x()) + "," +
                     std::to_string(p.start.y()));
        const LoupeFrame f = LoupeFrame::placed(kView, p.zoom, p.start, p.origins, p.preferred);
        EXPECT_EQ(f.origin, p.origin);
        EXPECT_EQ(f.offset, p.offset);
    }

    const int steps[][3] = {{1, 1, 2}, {1, 9, 16}, {16, -2, 4}, {2, -5, 1}, {4, 0, 4}};
    for (const auto& s : steps)
        EXPECT_EQ(LoupeFrame::stepped(s[0], s[1]), s[2]) << s[0] << " by " << s[1];
}
