#include "surface/surface.h"

#include <gtest/gtest.h>
#include <set>
#include <utility>
#include <vector>

namespace {
constexpr BgrColour kWhite = bgr(255, 255, 255);
constexpr BgrColour kRed = bgr(255, 0, 0);
constexpr BgrColour kBlue = bgr(0, 0, 255);

std::set<std::pair<int, int>> pixelsOf(const Surface& s, BgrColour colour) {
    std::set<std::pair<int, int>> out;
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x)
            if (s.point(float(x), float(y)) == colour)
                out.insert({x, y});
    return out;
}
} // namespace

TEST(Colour, LowByteIsRed) {
    EXPECT_EQ(toQRgb(bgr(255, 0, 0)), 0xFFFF0000u);
    EXPECT_EQ(toQRgb(0x00F3DCAC), qRgb(172, 220, 243));
    EXPECT_EQ(fromQRgb(qRgb(1, 2, 3)), 0x00030201);
}

TEST(Surface, NineWideDotIsARoundDiscCentredOnTheRoundedPixel) {
    Surface s(40, 40, kWhite, 9);
    s.pset(20.4f, 19.6f, kRed); // addresses pixel (20, 20)
    const auto dot = pixelsOf(s, kRed);
    int minX = 99, maxX = -1, minY = 99, maxY = -1;
    for (auto [x, y] : dot) {
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
    EXPECT_EQ(minX, 16);
    EXPECT_EQ(maxX, 24);
    EXPECT_EQ(minY, 16);
    EXPECT_EQ(maxY, 24);
    EXPECT_TRUE(dot.count({16, 20}) && dot.count({20, 16}) && dot.count({23, 23}));
    EXPECT_FALSE(dot.count({16, 16}) || dot.count({24, 24})); // round, not square
    EXPECT_EQ(dot.size(), 69u);
}

TEST(Surface, TwoWideDotIsTheBlockUpAndLeftOfThePixel) {
    Surface s(10, 10, kWhite, 2);
    s.pset(5.0f, 5.0f, kRed);
    EXPECT_EQ(pixelsOf(s, kRed), (std::set<std::pair<int, int>>{{4, 4}, {5, 4}, {4, 5}, {5, 5}}));
    s.setDrawWidth(1);
    s.pset(2.5f, 7.5f, kBlue); // halves to even: (2, 8)
    EXPECT_EQ(pixelsOf(s, kBlue), (std::set<std::pair<int, int>>{{2, 8}}));
}

TEST(Surface, TwoWideLineCoversTwoRowsBetweenTheEnds) {
    Surface s(30, 10, kWhite, 2);
    s.line(3.0f, 5.0f, 20.0f, 5.0f, kRed);
    const auto px = pixelsOf(s, kRed);
    EXPECT_EQ(px.size(), 2u * 19u); // columns 2..20, rows 4 and 5
    EXPECT_TRUE(px.count({2, 4}) && px.count({20, 5}));
}

TEST(Surface, DrawingIsClippedAtTheEdges) {
    Surface s(20, 20, kWhite, 9);
    s.pset(0.0f, 0.0f, kRed);
    EXPECT_EQ(s.point(0, 0), kRed);
    EXPECT_EQ(s.point(4, 0), kRed);
    s.setDrawWidth(2);
    s.line(10.0f, 10.0f, 5000.0f, 10.0f, kBlue); // ends far outside
    EXPECT_EQ(s.point(19, 10), kBlue);
    s.line(-1e5f, 3.0f, 1e5f, 3.0f, kBlue);
    EXPECT_EQ(s.point(7, 3), kBlue);
    s.pset(1e30f, 1e30f, kBlue); // nothing to draw, no crash
}

// A line leaving the area draws, inside it, exactly what the same line draws on a surface large
// enough to hold all of it: the clipping that bounds the loop must not move the path.
TEST(Surface, ClippedLineMatchesTheWholeLineInsideTheArea) {
    struct Case {
        float x1, y1, x2, y2;
        int width;
    };
    const Case cases[] = {
        {100, 686, 300, 691, 2}, // along the bottom edge, a few rows past it
        {700, 10, 740, 300, 2},  // out through the right edge
        {-20, -5, 60, 40, 9},    // in from beyond the top-left corner
        {5, 680, 30, 700, 9},    // a wide pen near the bottom-left corner
    };
    for (const Case& c : cases) {
        Surface box(727, 689, kWhite, c.width);
        Surface whole(900, 900, kWhite, c.width);
        box.line(c.x1, c.y1, c.x2, c.y2, kRed);
        // The larger surface is shifted so that the whole line lies inside it.
        whole.line(c.x1 + 100, c.y1 + 100, c.x2 + 100, c.y2 + 100, kRed);
        int differing = 0;
        for (int y = 0; y < box.height(); ++y)
            for (int x = 0; x < box.width(); ++x)
                differing +=
                    box.point(float(x), float(y)) != whole.point(float(x + 100), float(y + 100));
        EXPECT_EQ(differing, 0) << "line (" << c.x1 << ", " << c.y1 << ") to (" << c.x2 << ", "
                                << c.y2 << ")";
    }
}

TEST(Surface, PointOutsideIsMinusOneAndNoColourDrawsNothing) {
    Surface s(5, 4, kWhite);
    EXPECT_EQ(s.point(5.0f, 0.0f), kNoColour);
    EXPECT_EQ(s.point(0.0f, -1.0f), kNoColour);
    EXPECT_EQ(s.point(4.4f, 3.4f), kWhite);
    s.pset(2, 2, kNoColour);
    EXPECT_EQ(s.point(2, 2), kWhite);
}

// The box showing a surface repaints what an edit wrote when the edit ends, and an edit of a
// surface whose pixels are shared with another picture leaves that picture as it was.
TEST(Surface, PixelEditReportsItsRectangleWhenItEndsAndWritesOnlyItsSurface) {
    Surface s(6, 4, kWhite);
    std::vector<QRect> changed;
    s.setChangeListener([&changed](const QRect& r) { changed.push_back(r); });
    const QImage before = s.image();
    {
        const Surface::PixelEdit edit = s.edit(QRect(1, 2, 3, 1));
        edit.setPixel(1, 2, toQRgb(kRed));
        edit.row(2)[3] = toQRgb(kBlue);
        EXPECT_TRUE(changed.empty());
    }
    EXPECT_EQ(changed, std::vector<QRect>{QRect(1, 2, 3, 1)});
    EXPECT_EQ(s.point(1, 2), kRed);
    EXPECT_EQ(s.point(3, 2), kBlue);
    EXPECT_EQ(before.pixel(1, 2), toQRgb(kWhite));
}

TEST(Surface, PictureIsCroppedOrPaddedAndClsKeepsIt) {
    QImage big(8, 8, QImage::Format_RGB32);
    big.fill(qRgb(10, 20, 30));
    Surface s(5, 5, kWhite, 1);
    s.setPicture(big);
    EXPECT_EQ(s.point(4, 4), bgr(10, 20, 30));

    QImage small(2, 3, QImage::Format_ARGB32);
    small.fill(qRgba(0, 0, 0, 0));
    small.setPixel(0, 0, qRgb(1, 2, 3));
    s.setPicture(small);
    EXPECT_EQ(s.point(0, 0), bgr(1, 2, 3));
    EXPECT_EQ(s.point(1, 0), kWhite); // transparent shows the background
    EXPECT_EQ(s.point(4, 4), kWhite); // beyond the picture

    s.pset(0, 0, kRed);
    s.cls();
    EXPECT_EQ(s.point(0, 0), bgr(1, 2, 3));
}

// The shipped pictures are decoded only when a box is first looked at; a picture loaded before
// that replaces the pending one, which is then never decoded.
TEST(Surface, APictureSetWhileAnotherIsPendingIsTheOneShown) {
    QImage loaded(5, 5, QImage::Format_RGB32);
    loaded.fill(qRgb(10, 20, 30));
    Surface s(5, 5, kWhite, 1);
    bool decoded = false;
    s.setPictureLater([&] {
        decoded = true;
        QImage shipped(5, 5, QImage::Format_RGB32);
        shipped.fill(qRgb(200, 100, 0));
        return shipped;
    });
    s.setPicture(loaded);
    EXPECT_EQ(s.point(2, 2), bgr(10, 20, 30));
    EXPECT_EQ(s.picture(), loaded);
    EXPECT_FALSE(decoded);
}

// A surface readied ahead, whole or in part, then drawn on, shows exactly what the same
// drawing shows on a surface that was not: with and without a picture, after an erase, and
// when a picture is set halfway.
TEST(Surface, ReadyingAheadChangesNoPixel) {
    QImage picture(6, 4, QImage::Format_ARGB32);
    picture.fill(qRgba(10, 20, 30, 255));
    picture.setPixel(1, 1, qRgba(0, 0, 0, 0)); // shows the background
    const auto draw = [](Surface& s) {
        s.pset(3, 3, bgr(200, 0, 0));
        s.line(0, 9, 9, 0, bgr(0, 0, 200));
    };
    const struct {
        const char* what;
        int rows; // per step; 0 readies nothing
        int steps;
        bool withPicture, clsBetween, pictureHalfway;
    } cases[] = {
        {"not readied", 0, 0, false, false, false},
        {"whole, one step", 20, 1, false, false, false},
        {"whole, uneven steps", 3, 4, false, false, false},
        {"partly, then drawn on", 3, 2, false, false, false},
        {"with a picture", 4, 3, true, false, false},
        {"erased after", 20, 1, false, true, false},
        {"picture set halfway", 3, 4, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Surface readied(10, 10, bgr(1, 2, 3), 2), plain(10, 10, bgr(1, 2, 3), 2);
        if (c.withPicture) {
            readied.setPicture(picture);
            plain.setPicture(picture);
        }
        for (int i = 0; i < c.steps; ++i) {
            EXPECT_EQ(readied.prepare(c.rows), (i + 1) * c.rows >= 10) << i;
            if (c.pictureHalfway && i == 1)
                readied.setPicture(picture);
        }
        if (c.pictureHalfway)
            plain.setPicture(picture);
        if (c.clsBetween) {
            readied.pset(5, 5, kWhite);
            readied.cls();
        }
        EXPECT_EQ(readied.image(), plain.image());
        draw(readied);
        draw(plain);
        EXPECT_EQ(readied.image(), plain.image());
    }
}

TEST(Surface, PaintPictureCopiesStretchesAndAnds) {
    QImage src(2, 2, QImage::Format_RGB32);
    src.setPixel(0, 0, qRgb(0xF0, 0x0F, 0xFF));
    src.setPixel(1, 0, qRgb(1, 1, 1));
    src.setPixel(0, 1, qRgb(2, 2, 2));
    src.setPixel(1, 1, qRgb(3, 3, 3));

    Surface s(10, 10, bgr(0x3C, 0xFF, 0x0F));
    s.paintPicture(src, 0.0f, 0.0f, Surface::RasterOp::And);
    EXPECT_EQ(s.point(0, 0), bgr(0x30, 0x0F, 0x0F)); // channel by channel
    EXPECT_EQ(s.point(2, 0), bgr(0x3C, 0xFF, 0x0F)); // outside the source: untouched

    Surface t(10, 10, kWhite);
    // Scale 2: source pixel k is centred on 3 + 2k and covers 2 + 2k and 3 + 2k.
    t.paintPicture(src, 3.0f, 2.0f, 4.0f, 4.0f);
    EXPECT_EQ(t.point(1, 1), kWhite);
    EXPECT_EQ(t.point(2, 1), bgr(0xF0, 0x0F, 0xFF));
    EXPECT_EQ(t.point(3, 2), bgr(0xF0, 0x0F, 0xFF));
    EXPECT_EQ(t.point(4, 2), bgr(1, 1, 1));
    EXPECT_EQ(t.point(5, 4), bgr(3, 3, 3));
    EXPECT_EQ(t.point(6, 5), kWhite);

    Surface u(4, 4, kWhite);
    u.paintPicture(src, 0.0f, 0.0f, 0.0f, 0.0f); // no size: nothing
    u.paintPicture(src, -1.0f, -1.0f);           // clipped at the edge
    EXPECT_EQ(u.point(0, 0), bgr(3, 3, 3));
    EXPECT_EQ(u.point(1, 1), kWhite);
}

TEST(Surface, ScaleConvertsAtNinetySixDotsPerInch) {
    EXPECT_FLOAT_EQ(Surface::scaleX(19235.0f), 726.99213f);
    EXPECT_FLOAT_EQ(Surface::scaleY(18230.0f), 689.00787f);
    EXPECT_FLOAT_EQ(Surface::scaleX(2540.0f), 96.0f);
}
