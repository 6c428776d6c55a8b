#pragma once
// What the user can do with a shown result beyond the three views and the scroll bars: read
// the registration's figures on the notice line, magnify the views (wheel, + and -), pan with
// the arrow keys or by dragging the view, copy the view on screen (Ctrl+C), save the current
// canvas (Ctrl+S) and, with the shipped reference map, export the zone with its place in
// Lambert-93 (Ctrl+E). It draws only on its loupe over the viewport, never on a canvas.
//
// Panning moves what is seen by the same share at every zoom: an arrow (key or scroll-bar
// arrow) by the bar's small step in screen pixels, as at x1, a track click by about a view
// when magnified. At x1 the bars keep their own steps.

#include "registration/similarity.h"
#include "viewer/magnified_views.h"

#include <QObject>
#include <QPoint>
#include <QString>
#include <QTransform>
#include <functional>
#include <optional>

class Controls;
class Loupe;
class QKeyEvent;
class QWidget;
struct RegistrationState;
enum class Ctl;

class ResultViewing : public QObject {
public:
    ResultViewing(Controls& controls, const RegistrationState& registration, QWidget* window);

    // The run has revealed the result: its figures and the gestures go on the notice line.
    // `byKeyboard`: the last input was a key (Entrée on the zone), so the arrows choose views.
    void revealed(bool byKeyboard);
    // A new attempt: back to x1.
    void reset();

    int zoom() const;
    // The deepest zoom of the result shown: x16, or deeper until a zone pixel covers a screen
    // pixel (at most x1024).
    int deepestZoom() const;
    // Zooms by `steps` doublings (negative: halvings) within x1 .. deepestZoom(), keeping the
    // canvas pixel under `p` (a point of the viewport's client area) under it whenever the
    // canvases can be panned that far.
    void zoomAt(QPoint p, int steps);
    // Moves what is seen by `by` screen pixels (positive: towards the canvases' right and
    // bottom), through the bars and the loupe, as far as the canvases reach.
    void pan(QPoint by);
    // The canvas pixel shown at a point of the viewport's client area, at any zoom.
    QPoint canvasPixelAt(QPoint p) const;
    const Loupe& loupe() const { return *loupe_; }
    QWidget* viewportClient() const;

    void copyView();
    void saveView(); // asks for a file name, then saveCanvas
    // Writes the shown canvas, whole and at x1, as a PNG file; with the shipped reference map,
    // its world file, GDAL side file and .prj beside it (see geo::placementFiles). All files
    // are written or none. Says the outcome on the notice line.
    bool saveCanvas(const QString& fileName);

    void exportView(); // asks for a file name, then exportZone; refuses without the shipped map
    // Writes the zone's own picture as a PNG file, its world file, GDAL side file and .prj in
    // Lambert-93, and the two point pairs for QGIS's georeferencer (NAME.points): all or none.
    // Says the outcome on the notice line. False, writing nothing, without the shipped map.
    bool exportZone(const QString& fileName);

    // Whether the reference map is the shipped one, whose place on Earth is known.
    bool shippedReference() const;
    // Reference map pixels of the pixels of a result canvas, as the run laid them out.
    QTransform canvasToMap(Ctl canvas) const;
    // The canvas shown, or none before a result.
    std::optional<Ctl> shownCanvas() const;

    // The figures line, for example "Zone réduite à 1/24 (± 3 %), tournée de 28° (± 2°) à
    // gauche, 1 pixel ≈ 71 m (± 3 m) — molette : loupe, Ctrl+C : copier, Ctrl+S :
    // enregistrer"; empty before the first result.
    QString stateLine() const;
    // The figures line of the picks `picked` (as the user made them) and the geometry the run
    // derived from them, with the ground size of a zone pixel when `groundSize`, at `zoom`: the
    // longest of its forms that `fits` the line.
    static QString stateLine(const reg::PickedPoints& picked, const reg::Geometry& geometry,
                             bool groundSize, int zoom,
                             const std::function<bool(const QString&)>& fits);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool viewing() const;
    // What the loupe draws the magnified views from.
    ResultSources magnifiedSources() const;
    bool handleKey(QKeyEvent* key);
    // A drag on the canvases at x1 pans them as the loupe's drag does when magnified.
    bool dragCanvas(QObject* watched, QEvent* event);
    // A scroll-bar arrow or track click while magnified: the loupe's own pan instead.
    void barAction(Qt::Orientation direction, int action);
    // + and -: zooms about the pointer over the view, or else about the pivots' place, which
    // stays on the view point where it was before the first of a run of key zooms (to within
    // half a pixel), so that - undoes + exactly.
    void zoomByKey(int steps);
    // Zooms to `to`, the view starting at `start` (LoupeFrame::start()) as nearly as the
    // canvases allow.
    void zoomTo(int to, QPoint start);
    void tellState();
    bool isViewOption(const QObject* object) const;
    // Follows what the user did last: whether the arrows choose views.
    void noteInput(QObject* watched, QEvent* event);

    Controls& controls_;
    const RegistrationState& registration_;
    QWidget* window_;
    Loupe* loupe_;
    // The result the figures line reads, kept from its reveal.
    bool revealed_ = false;
    reg::PickedPoints picked_;
    reg::Geometry geometry_;
    bool groundSize_ = false;
    std::optional<QPoint> dragFrom_; // global position of a drag on the canvases
    // The last zoom by + or - about the pivots' place: where it kept it, and the view it left.
    struct KeyZoom {
        QPointF at;
        int zoom;
        QPoint start;
    };
    std::optional<KeyZoom> keyZoom_;
    // The arrows choose views on a view option that Tab, Maj+Tab or the result shown from the
    // keyboard brought the focus to; anywhere else, and after any click, they pan.
    bool viewKeys_ = false;
};
