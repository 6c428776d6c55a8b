#include "viewer/result_viewing.h"

#include "files/whole_files.h"
#include "geography/georeferencing.h"
#include "geography/shipped_map.h"
#include "registration/canvas_geometry.h"
#include "registration/computation_run.h"
#include "registration/result_figures.h"
#include "surface/picture_box.h"
#include "viewer/loupe.h"
#include "viewer/magnified_views.h"
#include "window/controls.h"
#include "window/notice_line.h"
#include "workflow/save_dialog.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QRadioButton>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace {
const QString kGestures =
    QStringLiteral(" — molette : loupe, Ctrl+C : copier, Ctrl+S : enregistrer");
const QString kShortcuts = QStringLiteral(" — Ctrl+C : copier, Ctrl+S : enregistrer");
const QString kSaveFailed = QStringLiteral("L'image n'a pas pu être enregistrée");
const QString kExportFailed = QStringLiteral("La zone n'a pas pu être exportée");
const QString kNoProjection = QStringLiteral(
    "Exportation impossible : la projection de votre carte de référence n'est pas connue "
    "(seule celle de la carte fournie l'est).");

// A picture as PNG bytes; empty when memory runs out.
QByteArray pngBytes(const QImage& picture) {
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, "PNG"))
        return {};
    return png;
}

// Farther than any view start: a canvas at x1024 is 1.5 million view pixels wide.
constexpr int kBeyondCanvas = 1 << 28;

// "L'image n'a pas pu être enregistrée : le disque est plein. Choisissez un autre dossier."
QString failure(const QString& what, const files::WriteOutcome& outcome) {
    const QString line = QStringLiteral("%1 : %2.").arg(what, outcome.reason);
    return outcome.remedy.isEmpty() ? line : line + u' ' + outcome.remedy;
}

// Writes `picture` as the PNG file `fileName` with `sides` beside it. Any other file the program
// writes beside a picture of that name goes with the write: it would describe an earlier picture.
files::WriteOutcome writePicture(const QString& fileName, const QImage& picture,
                                 const QList<files::WholeFile>& sides) {
    const QByteArray png = pngBytes(picture);
    if (png.isEmpty())
        return {false, QStringLiteral("la mémoire manque pour la préparer"), {}};
    QStringList stale = geo::sideFileNames(fileName);
    for (const files::WholeFile& side : sides)
        stale.removeAll(side.path);
    return files::writeWholeFiles(QList<files::WholeFile>{{fileName, png}} + sides, stale);
}
} // namespace

ResultViewing::ResultViewing(Controls& controls, const RegistrationState& registration,
                             QWidget* window)
    : QObject(window), controls_(controls), registration_(registration), window_(window) {
    // The loupe follows every pan and every change of view by itself.
    loupe_ = new Loupe(viewportClient(),
                       {controls_.picture(Ctl::Picture3), controls_.picture(Ctl::Picture7),
                        controls_.picture(Ctl::Picture10)});
    loupe_->setPanButtons(Qt::LeftButton | Qt::MiddleButton);
    // Magnified, the views are drawn from the pictures themselves: the zone at its own pixels.
    loupe_->setDrawing([this](const PictureBox& box, const LoupeFrame& frame) {
        const ResultView view = &box == controls_.picture(Ctl::Picture3)   ? ResultView::Zone
                                : &box == controls_.picture(Ctl::Picture7) ? ResultView::Both
                                                                           : ResultView::Map;
        return drawResultView(view, frame, magnifiedSources());
    });
    connect(loupe_, &Loupe::dragged, this, [this](QPoint by) { pan(-by); });
    connect(controls_.scrollBar(Ctl::HScroll1), &QAbstractSlider::actionTriggered, this,
            [this](int action) { barAction(Qt::Horizontal, action); });
    connect(controls_.scrollBar(Ctl::VScroll1), &QAbstractSlider::actionTriggered, this,
            [this](int action) { barAction(Qt::Vertical, action); });
    // Keys go to whichever control has the focus, wheel turns to the box under the pointer:
    // both are caught before them.
    qApp->installEventFilter(this);
}

QWidget* ResultViewing::viewportClient() const {
    return controls_.widget(Ctl::Picture1)->parentWidget();
}

bool ResultViewing::viewing() const {
    return controls_.isShown(Ctl::frame1);
}

int ResultViewing::zoom() const {
    return loupe_->zoom();
}

QPoint ResultViewing::canvasPixelAt(QPoint p) const {
    return loupe_->frame().viewToBox(p);
}

void ResultViewing::revealed(bool byKeyboard) {
    // The focus goes to the chosen view; after Entrée on the zone the arrows choose views, after
    // a click they pan.
    for (Ctl option : {Ctl::Option1, Ctl::Option3, Ctl::Option5})
        if (controls_.option(option)->isChecked())
            controls_.option(option)->setFocus(Qt::OtherFocusReason);
    viewKeys_ = byKeyboard;
    picked_ = registration_.picked;
    geometry_ = registration_.geometry;
    groundSize_ = shippedReference();
    revealed_ = true;
    tellState();
}

bool ResultViewing::shippedReference() const {
    return geo::ShippedMap::instance().shows(controls_.surface(Ctl::Picture1).picture());
}

std::optional<Ctl> ResultViewing::shownCanvas() const {
    for (Ctl c : {Ctl::Picture3, Ctl::Picture7, Ctl::Picture10})
        if (controls_.isShown(c))
            return c;
    return std::nullopt;
}

// The zone lies on its canvas with its pivot on the canvas point (727, 689); the rotation
// raster draws each map pixel as a 2 x 2 dot up and left of the point it computes, so the
// turned map lies half a pixel up and left of that. The composite keeps the zone's frame.
QTransform ResultViewing::canvasToMap(Ctl canvas) const {
    const reg::PickedPoints& p = registration_.picked;
    const double shift = canvas == Ctl::Picture10 ? 0.5 : 0.0;
    return geo::canvasToMap(QPointF(reg::kMapWidth - shift, reg::kMapHeight - shift),
                            QPointF(p.refX1, p.refY1), registration_.geometry.rotation);
}

ResultSources ResultViewing::magnifiedSources() const {
    const auto rgb32 = [](const QImage& image) {
        return image.convertToFormat(QImage::Format_RGB32); // shared when it already is
    };
    const QImage& zone = controls_.surface(Ctl::Picture2).image();
    return {rgb32(zone),
            reg::ZoneStretch::of(registration_.placement, registration_.geometry, zone.width(),
                                 zone.height()),
            rgb32(controls_.surface(Ctl::Picture3).image()),
            rgb32(controls_.surface(Ctl::Picture10).image())};
}

int ResultViewing::deepestZoom() const {
    return deepestResultZoom(registration_.geometry.zoneScale);
}

void ResultViewing::reset() {
    loupe_->reset();
    keyZoom_.reset();
    dragFrom_.reset();
}

QString ResultViewing::stateLine() const {
    if (!revealed_)
        return {};
    const QLabel* line = controls_.label(Ctl::notice);
    return stateLine(picked_, geometry_, groundSize_, zoom(), [line](const QString& text) {
        return line->fontMetrics().horizontalAdvance(text) <= line->contentsRect().width();
    });
}

QString ResultViewing::stateLine(const reg::PickedPoints& picked, const reg::Geometry& g,
                                 bool groundSize, int zoom,
                                 const std::function<bool(const QString&)>& fits) {
    const reg::PickUncertainty uncertainty = reg::pickUncertainty(picked, g.rotation);
    const QString figures = reg::scaleAndTurn(g.zoneScale, g.rotation, uncertainty);
    const QString ground =
        groundSize ? QStringLiteral(", ") +
                         reg::groundPixel(reg::kReferenceMetresPerPixel * g.zoneScale,
                                          uncertainty.scale + reg::kReferenceScaleSpread)
                   : QString();
    // Advice on the figures takes the place of the gestures.
    const QString advice = reg::figuresAdvice(g.rotation, uncertainty);
    const QString check = advice.isEmpty() ? QString() : QStringLiteral(" — ") + advice;
    const QString gestures = !check.isEmpty() ? check : zoom == 1 ? kGestures : kShortcuts;
    auto compose = [zoom](const QString& body) {
        if (zoom == 1)
            return body.left(1).toUpper() + body.mid(1);
        return QStringLiteral("Loupe ×%1 — ").arg(zoom) + body;
    };
    // What does not fit the line goes: the gestures first, then the ground size.
    const QString lines[] = {compose(figures + ground + gestures),
                             compose(figures + ground + check), compose(figures + check)};
    for (const QString& line : lines)
        if (fits(line))
            return line;
    return lines[2];
}

void ResultViewing::tellState() {
    controls_.notice().say(stateLine());
}

void ResultViewing::zoomAt(QPoint p, int steps) {
    const LoupeFrame now = loupe_->frame();
    const int to = LoupeFrame::stepped(now.zoom, steps, deepestZoom());
    if (to == now.zoom)
        return;
    // The canvas pixel under p keeps its place.
    zoomTo(to, now.startZoomedAbout(p, to));
}

void ResultViewing::zoomTo(int to, QPoint start) {
    // The bars (the frame's origin) move only when the loupe cannot show `start` from the
    // current frame.
    const LoupeFrame now = loupe_->frame();
    QScrollBar* h = controls_.scrollBar(Ctl::HScroll1);
    QScrollBar* v = controls_.scrollBar(Ctl::VScroll1);
    const QRect origins(QPoint(h->minimum(), v->minimum()), QPoint(h->maximum(), v->maximum()));
    const LoupeFrame next = LoupeFrame::placed(now.size, to, start, origins, now.origin);
    h->setValue(next.origin.x()); // pans when the value changes
    v->setValue(next.origin.y());
    loupe_->set(to, start - loupe_->frame().origin * to);
    tellState();
}

void ResultViewing::pan(QPoint by) {
    const LoupeFrame now = loupe_->frame();
    QScrollBar* h = controls_.scrollBar(Ctl::HScroll1);
    QScrollBar* v = controls_.scrollBar(Ctl::VScroll1);
    const QRect origins(QPoint(h->minimum(), v->minimum()), QPoint(h->maximum(), v->maximum()));
    // The bars follow the view's first canvas pixel, so that their thumbs show where it is.
    const QPoint start = now.start() + by;
    const QPoint first(floorDiv(start.x(), now.zoom), floorDiv(start.y(), now.zoom));
    const LoupeFrame next = LoupeFrame::placed(now.size, now.zoom, start, origins, first);
    h->setValue(next.origin.x()); // pans when the value changes
    v->setValue(next.origin.y());
    loupe_->set(now.zoom, next.offset);
}

void ResultViewing::barAction(Qt::Orientation direction, int action) {
    if (zoom() == 1)
        return;
    QScrollBar* bar =
        controls_.scrollBar(direction == Qt::Horizontal ? Ctl::HScroll1 : Ctl::VScroll1);
    const int arrow = bar->singleStep();
    const int view = direction == Qt::Horizontal ? loupe_->width() : loupe_->height();
    int by = 0;
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
        by = arrow;
        break;
    case QAbstractSlider::SliderSingleStepSub:
        by = -arrow;
        break;
    case QAbstractSlider::SliderPageStepAdd:
        by = view - arrow; // an arrow's width of the last view stays in sight
        break;
    case QAbstractSlider::SliderPageStepSub:
        by = arrow - view;
        break;
    case QAbstractSlider::SliderToMinimum: // the canvases' first pixel, not only the bar's
        by = -kBeyondCanvas;
        break;
    case QAbstractSlider::SliderToMaximum:
        by = kBeyondCanvas;
        break;
    default:
        return; // the thumb: the bar's own value
    }
    // The bar applies its position after this signal: put it back, then pan.
    bar->setSliderPosition(bar->value());
    pan(direction == Qt::Horizontal ? QPoint(by, 0) : QPoint(0, by));
}

void ResultViewing::zoomByKey(int steps) {
    if (const std::optional<QPoint> pointer = loupe_->pointer()) {
        keyZoom_.reset();
        zoomAt(*pointer, steps);
        return;
    }
    const LoupeFrame now = loupe_->frame();
    const int to = LoupeFrame::stepped(now.zoom, steps, deepestZoom());
    if (to == now.zoom)
        return;
    // The pivots' canvas point, in the frame's box points (pixel k's middle is k + 0.5).
    const QPointF pivot(reg::kMapWidth + 0.5, reg::kMapHeight + 0.5);
    const bool same = keyZoom_ && keyZoom_->zoom == now.zoom && keyZoom_->start == now.start();
    const QPointF seenAt = same ? keyZoom_->at : now.boxToView(pivot);
    const QPointF start = pivot * to - seenAt;
    zoomTo(to, QPoint(int(std::floor(start.x())), int(std::floor(start.y()))));
    keyZoom_ = KeyZoom{seenAt, to, loupe_->frame().start()};
}

bool ResultViewing::dragCanvas(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove &&
        type != QEvent::MouseButtonRelease)
        return false;
    bool canvas = false;
    for (Ctl c : {Ctl::Picture3, Ctl::Picture7, Ctl::Picture10})
        canvas = canvas || watched == controls_.widget(c);
    if (!canvas || !viewing())
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint at = mouse->globalPosition().toPoint();
    const bool panButton = mouse->button() == Qt::LeftButton || mouse->button() == Qt::MiddleButton;
    if (type == QEvent::MouseButtonPress && panButton && !dragFrom_)
        dragFrom_ = at;
    else if (type == QEvent::MouseMove && dragFrom_) {
        pan(*dragFrom_ - at);
        dragFrom_ = at;
    } else if (type == QEvent::MouseButtonRelease && panButton)
        dragFrom_.reset();
    return false;
}

void ResultViewing::copyView() {
    const QImage shown = viewportClient()->grab().toImage();
    QGuiApplication::clipboard()->setImage(shown);
    controls_.notice().sayBriefly(
        QStringLiteral("Vue copiée dans le presse-papiers (%1 × %2 pixels).")
            .arg(shown.width())
            .arg(shown.height()));
}

void ResultViewing::saveView() {
    const QString fileName = askSaveName(
        window_, QStringLiteral("Enregistrer la vue"), QStringLiteral("Images PNG (*.png)"),
        QStringLiteral("png"), QStringLiteral("correspondance.png"));
    if (!fileName.isEmpty())
        saveCanvas(fileName);
}

bool ResultViewing::saveCanvas(const QString& fileName) {
    const std::optional<Ctl> shown = shownCanvas();
    if (!shown)
        return false;
    const Surface& canvas = controls_.surface(*shown);
    const bool placed = shippedReference();
    const files::WriteOutcome outcome = writePicture(
        fileName, canvas.image(),
        placed ? geo::placementFiles(fileName, geo::pictureToLambert93(canvasToMap(*shown)))
               : QList<files::WholeFile>{});
    if (!outcome.written) {
        controls_.notice().say(failure(kSaveFailed, outcome));
        return false;
    }
    controls_.notice().sayBriefly(
        QStringLiteral("Image enregistrée : %1 (%2 × %3 pixels)")
            .arg(QFileInfo(fileName).fileName())
            .arg(canvas.width())
            .arg(canvas.height()) +
        (placed ? QStringLiteral(", placée en Lambert-93 par ses fichiers .pgw, .png.aux.xml "
                                 "et .prj.")
                : QStringLiteral(".")));
    return true;
}

void ResultViewing::exportView() {
    if (!shippedReference()) {
        controls_.notice().say(kNoProjection);
        return;
    }
    const QString fileName = askSaveName(window_, QStringLiteral("Exporter la zone géoréférencée"),
                                         QStringLiteral("Images PNG (*.png)"),
                                         QStringLiteral("png"), QStringLiteral("zone.png"));
    if (!fileName.isEmpty())
        exportZone(fileName);
}

bool ResultViewing::exportZone(const QString& fileName) {
    if (!shippedReference()) {
        controls_.notice().say(kNoProjection);
        return false;
    }
    const reg::PickedPoints& p = registration_.picked;
    const QPointF zonePivot(p.zoneX1, p.zoneY1), refPivot(p.refX1, p.refY1);
    const QTransform zoneToMap = geo::zoneToMap(
        zonePivot, refPivot, registration_.geometry.zoneScale, registration_.geometry.rotation);
    QList<files::WholeFile> sides =
        geo::placementFiles(fileName, geo::pictureToLambert93(zoneToMap));
    sides.append(
        {geo::besidePicture(fileName, QStringLiteral(".points")),
         geo::georeferencerPoints(
             {{zonePivot, refPivot}, {QPointF(p.zoneX2, p.zoneY2), QPointF(p.refX2, p.refY2)}})});
    const files::WriteOutcome outcome =
        writePicture(fileName, controls_.surface(Ctl::Picture2).picture(), sides);
    if (!outcome.written) {
        controls_.notice().say(failure(kExportFailed, outcome));
        return false;
    }
    controls_.notice().sayBriefly(
        QStringLiteral("Zone exportée en Lambert-93 : %1 et ses fichiers .pgw, .png.aux.xml, "
                       ".prj et .points.")
            .arg(QFileInfo(fileName).fileName()));
    return true;
}

bool ResultViewing::handleKey(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        copyView();
        return true;
    }
    if (event->matches(QKeySequence::Save)) {
        saveView();
        return true;
    }
    if (event->keyCombination() == QKeyCombination(Qt::ControlModifier, Qt::Key_E)) {
        exportView();
        return true;
    }
    const int key = event->key();
    QScrollBar* h = controls_.scrollBar(Ctl::HScroll1);
    QScrollBar* v = controls_.scrollBar(Ctl::VScroll1);
    switch (key) {
    case Qt::Key_Plus:
        zoomByKey(1);
        return true;
    case Qt::Key_Minus:
        zoomByKey(-1);
        return true;
    case Qt::Key_Left:
        h->triggerAction(QAbstractSlider::SliderSingleStepSub);
        return true;
    case Qt::Key_Right:
        h->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        return true;
    case Qt::Key_Up:
        v->triggerAction(QAbstractSlider::SliderSingleStepSub);
        return true;
    case Qt::Key_Down:
        v->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        return true;
    default:
        return false;
    }
}

bool ResultViewing::isViewOption(const QObject* object) const {
    for (Ctl option : {Ctl::Option1, Ctl::Option3, Ctl::Option5})
        if (object == controls_.widget(option))
            return true;
    return false;
}

void ResultViewing::noteInput(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        viewKeys_ = false;
        break;
    case QEvent::FocusIn:
        // Moving among the options keeps their role; coming from elsewhere, only Tab and
        // Maj+Tab give it.
        if (!isViewOption(watched))
            viewKeys_ = false;
        else if (const auto reason = static_cast<QFocusEvent*>(event)->reason();
                 reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)
            viewKeys_ = true;
        break;
    default:
        break;
    }
}

bool ResultViewing::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick ||
        type == QEvent::FocusIn)
        if (auto* w = qobject_cast<QWidget*>(watched); w && w->window() == window_)
            noteInput(watched, event);
    if (dragCanvas(watched, event))
        return true;
    if (type != QEvent::KeyPress && type != QEvent::Wheel)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != window_ || !viewing())
        return false;
    if (type == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The arrows pan, except on view options that the keyboard brought the focus to: there
        // they choose the view, as in any group of options.
        const bool arrow = key->key() == Qt::Key_Left || key->key() == Qt::Key_Right ||
                           key->key() == Qt::Key_Up || key->key() == Qt::Key_Down;
        if (arrow && viewKeys_ && isViewOption(widget))
            return false;
        return handleKey(key);
    }
    const auto turn = loupe_->wheelTurn(controls_.widget(Ctl::Picture9), widget,
                                        *static_cast<QWheelEvent*>(event));
    if (!turn)
        return false;
    if (turn->notches != 0)
        zoomAt(turn->at, turn->notches);
    return true;
}
