#pragma once
// The three result views ("0", "50", "100") and the panning of the result canvases.

#include "viewer/scroll_state.h"
#include "window/control_table.h"

#include <QImage>
#include <Qt>
#include <optional>

class Controls;

class Viewer {
public:
    Viewer(Controls& controls, ScrollState& scroll);

    void zoneView();      // "0": the scaled zone
    void compositeView(); // "50": reference canvas AND zone canvas, rebuilt each time
    void referenceView(); // "100": the turned reference map

    // Pan steps, run on every change and scroll event of their bar.
    void horizontalPan();
    void verticalPan();

    // Ranges, centre values and steps of both bars; leaves the canvases at (-363, -344).
    void scrollSetUp();
    // Draws both bars ahead as the set-up will leave them, so that the reveal only copies them.
    void drawBarsAhead();

    // Computes the "50" view's picture from the canvases as they are now, `rows` rows at a
    // time, so that the view then only has to show it: true once done, or when there is no
    // result to compute it from. The view rebuilds its picture as before whenever a canvas
    // has changed since.
    bool compositeAhead(int rows);
    // Lets go of the picture computed ahead.
    void forgetComposite();

private:
    // Sets the six boxes of the viewport, in a fixed order, showing `shown` alone (or none).
    void showOnly(std::optional<Ctl> shown);
    void pan(Ctl bar, num::i16& previous, Qt::Orientation direction);

    // Whether compositeAhead completed its picture from these two canvas images.
    bool compositeReady(const QImage& turned, const QImage& zone) const;

    Controls& controls_;
    ScrollState& scroll_;
    QImage ahead_;                           // the "50" picture, its first aheadRows_ rows computed
    qint64 aheadTurned_ = 0, aheadZone_ = 0; // the cache keys of the canvases it comes from
    int aheadRows_ = 0;
};
