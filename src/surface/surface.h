#pragma once
// The persistent image of a picture box: its picture at the top-left corner over the background
// colour, with every dot and line drawn since on top. It depends on no widget, so the
// registration can draw on it without a window.
//
// Pixel contract (coordinates are floats in pixels, (0, 0) the top-left pixel):
// - A coordinate c addresses the pixel round(c), halves to the even neighbour: pixel i stands
//   for the coordinates [i - 0.5, i + 0.5].
// - A dot of width w at (x, y) is a filled disc w pixels across, centred on the addressed pixel
//   (cx, cy): the pixels cx + i, cy + j with i and j in [-(w / 2), (w - 1) / 2] (integer halves)
//   and (i - m)^2 + (j - m)^2 <= (w / 2)^2, m being 0 for odd w and -0.5 for even w.
//   Width 1 is the pixel itself; width 2 is the 2 x 2 block (cx - 1 .. cx, cy - 1 .. cy);
//   width 9 is a round dot nine pixels across its middle row and column.
// - A line of width w is that dot stamped on every pixel of the Bresenham path between the two
//   addressed end pixels, both ends included. Whatever falls outside the area is clipped; the
//   pixels inside are those of the whole line, as on a surface large enough to hold it, for
//   ends up to 32768 pixels beyond the area (further ends are first brought back to that reach).
// - Drawing in kNoColour (-1) draws nothing.

#include "surface/colour.h"

#include <QImage>
#include <QRect>
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

class Surface {
public:
    enum class RasterOp { Copy, And }; // SRCCOPY and SRCAND

    Surface(int width, int height, BgrColour background, int drawWidth = 1);

    int width() const { return width_; }
    int height() const { return height_; }
    BgrColour background() const { return background_; }

    // Pen width for later dots and lines; kept until set again. Values below 1 count as 1.
    void setDrawWidth(int width);
    int drawWidth() const { return drawWidth_; }

    // A dot of the pen width at (x, y).
    void pset(float x, float y, BgrColour colour);
    // A straight segment of the pen width between two absolute points.
    void line(float x1, float y1, float x2, float y2, BgrColour colour);
    // Colour of the addressed pixel; kNoColour outside the drawing area.
    BgrColour point(float x, float y) const;

    // Erases every drawing: the image is the picture over the background again.
    void cls();

    // Gets the pixels of a blank surface ready ahead of its first drawing, `rows` rows of the
    // background at a time (the picture goes over them with the last rows): true once the
    // surface holds its pixels. Its image stays what it was; a drawing that comes first
    // completes the rows left.
    bool prepare(int rows);

    // A snapshot of the whole persistent image, Format_RGB32 (shares data until written).
    const QImage& image() const {
        materialize();
        return image_;
    }

    // Makes `picture` the box's picture at its natural size from the top-left corner: a larger
    // one is cut at the right and bottom, a smaller one leaves background; transparent pixels
    // show the background. A null image removes the picture. Earlier drawings are erased.
    void setPicture(const QImage& picture);
    // The same, with the picture made by `load` only when the surface is first looked at.
    void setPictureLater(std::function<QImage()> load);
    const QImage& picture() const {
        loadPicture();
        return picture_;
    }

    // Paints `source` with its top-left corner at (x, y), at natural size or stretched to
    // width x height. A source of the surface's own size painted whole at (0, 0) is shared,
    // not copied: the surface still changes on its own afterwards. Stretching takes the nearest
    // source pixel: destination pixel p shows source column k = floor((p - x) / sx + 0.5), sx =
    // width / source width, when 0 <= k < source width (rows alike). So source pixel k lands on x +
    // k * sx. Copy replaces the pixel; And stores destination AND source, bit by bit. A width or
    // height <= 0 paints nothing.
    void paintPicture(const QImage& source, float x, float y, RasterOp op = RasterOp::Copy);
    void paintPicture(const QImage& source, float x, float y, float width, float height,
                      RasterOp op = RasterOp::Copy);

    // A length in hundredths of a millimetre in pixels at 96 dots per inch: value * 96 / 2540.
    static float scaleX(float hundredthsOfMm);
    static float scaleY(float hundredthsOfMm);

    // Called with the rectangle of pixels after every change (for the widget showing it).
    void setChangeListener(std::function<void(const QRect&)> listener);

    // Direct writes to the pixels, for loops that set many of them. The edit holds the
    // surface's own pixels (Format_RGB32) and, when it ends, reports its rectangle as changed
    // to the change listener, so that the box showing the surface repaints it. Nothing else
    // may draw on the surface while an edit is open.
    class PixelEdit {
    public:
        ~PixelEdit() { surface_.markChanged(rect_); }
        PixelEdit(const PixelEdit&) = delete;
        PixelEdit& operator=(const PixelEdit&) = delete;

        // Row y, whole: the surface's width in pixels, writable.
        QRgb* row(int y) const { return bits_ + std::ptrdiff_t(y) * stride_; }
        // Pixels from one row to the next.
        std::ptrdiff_t stride() const { return stride_; }
        int width() const { return surface_.width(); }
        int height() const { return surface_.height(); }
        void setPixel(int x, int y, QRgb colour) const { row(y)[x] = colour; }

    private:
        friend class Surface;
        PixelEdit(Surface& surface, const QRect& rect);

        Surface& surface_;
        QRect rect_;
        QRgb* bits_;
        std::ptrdiff_t stride_;
    };
    // An edit of the pixels of `rect`, or of the whole surface.
    [[nodiscard]] PixelEdit edit(const QRect& rect) { return PixelEdit(*this, rect); }
    [[nodiscard]] PixelEdit editAll() { return edit(QRect(0, 0, width_, height_)); }

    // The pixel a coordinate addresses (see the contract above).
    static int pixelIndex(float coordinate);

private:
    struct Span {
        int dy, x0, x1;
    };
    void markChanged(const QRect& rect);
    void stamp(int cx, int cy, QRgb colour);
    // Builds the image when it is first needed: a blank surface keeps no pixels, so the large
    // canvases cost nothing until a run draws on them.
    void materialize() const {
        if (image_.isNull())
            fillBlank();
    }
    void fillBlank() const;
    void fillRows(int rows) const; // the next rows of ready_ with the background
    void loadPicture() const;

    int width_, height_;
    mutable QImage image_; // null while blank: the picture over the background
    mutable QImage ready_; // while blank: its first rows filled with the background
    mutable int readyRows_ = 0;
    mutable QImage picture_;
    mutable std::function<QImage()> pendingPicture_;
    BgrColour background_;
    int drawWidth_ = 1;
    std::vector<Span> pen_; // rows of the current dot shape, relative to its centre pixel
    std::function<void(const QRect&)> listener_;
};
