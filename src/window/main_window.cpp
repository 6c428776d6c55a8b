#include "window/main_window.h"

#include "surface/picture_box.h"
#include "window/accessible_texts.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QIcon>
#include <QRadioButton>
#include <QScrollBar>

namespace {
// Work ahead goes by bands of canvas rows of about a third of a megabyte: well under a
// millisecond each.
constexpr int kRowsPerStep = 64;
// Milliseconds for a result just revealed to reach the screen, with time to spare.
constexpr int kScreenSettles = 100;
} // namespace

MainWindow::MainWindow() {
    const WindowSpec& design = windowSpec();
    setWindowTitle(QString::fromUtf8(design.title));
    setWindowIcon(QIcon(QStringLiteral(":/assets/france.ico")));
    setFixedSize(design.clientWidth, design.clientHeight);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, toQColor(design.background));
    setPalette(pal);
    setAutoFillBackground(true);

    controls_ = std::make_unique<Controls>(this);
    viewer_ = std::make_unique<Viewer>(*controls_, scrollState_);
    run_ =
        std::make_unique<ComputationRun>(*controls_, workflowState_, registrationState_, *viewer_);
    workflow_ = std::make_unique<Workflow>(*controls_, workflowState_, scrollState_,
                                           [this] { startRun(); });
    connectEvents();
    describeControls(*controls_);
    keyboard_ = new KeyboardAccess(*controls_, this);
    pickMarkers_ = std::make_unique<PickMarkers>(*controls_, workflowState_);
    resultViewing_ = new ResultViewing(*controls_, registrationState_, this);
    mapLoupe_ = new MapLoupe(*controls_, workflowState_, this);
    spareTime_ = new SpareTime(this);
    // After the loupes: it reads the pointer over them too.
    pointerReadout_ = new PointerReadout(*controls_, *resultViewing_, this);
    connectAdditions();
}

MainWindow::~MainWindow() {
    // Deleting the controls moves the focus; the keyboard marks must not follow it into
    // controls already gone.
    delete keyboard_;
}

void MainWindow::connectEvents() {
    Controls& c = *controls_;
    Workflow* w = workflow_.get();
    Viewer* v = viewer_.get();
    const auto onClick = [&c](Ctl id, auto handler) {
        connect(c.button(id), &QAbstractButton::clicked, c.button(id), handler);
    };
    onClick(Ctl::suite1, [w] { w->suite1Clicked(); });
    onClick(Ctl::suite2, [w] { w->suite2Clicked(); });
    onClick(Ctl::Command2, [w] { w->command2Clicked(); });
    onClick(Ctl::Command1, [w] { w->command1Clicked(); });
    onClick(Ctl::chargezone, [w] { w->chargezoneClicked(); });
    onClick(Ctl::clear, [w] { w->clearClicked(); });
    onClick(Ctl::newtest, [w] { w->newtestClicked(); });

    PictureBox* reference = c.picture(Ctl::Picture1);
    PictureBox* zone = c.picture(Ctl::Picture2);
    connect(reference, &PictureBox::pressed, this,
            [w](float x, float y) { w->referencePressed(x, y); });
    connect(reference, &PictureBox::released, this,
            [w](float x, float y) { w->referenceReleased(x, y); });
    connect(zone, &PictureBox::pressed, this, [w](float x, float y) { w->zonePressed(x, y); });
    connect(zone, &PictureBox::released, this, [w](float x, float y) { w->zoneReleased(x, y); });
    // A zone press comes before the one that starts a run: the run gets ready meanwhile.
    connect(zone, &PictureBox::released, this, [this] { run_->prepare(); });

    // A view handler runs whenever its option becomes selected, by the user or from code.
    const auto onSelected = [&c, this](Ctl id, auto handler) {
        connect(c.option(id), &QRadioButton::toggled, this, [handler](bool on) {
            if (on)
                handler();
        });
    };
    onSelected(Ctl::Option1, [v] { v->zoneView(); });
    onSelected(Ctl::Option3, [v] { v->compositeView(); });
    onSelected(Ctl::Option5, [v] { v->referenceView(); });

    // Change and scroll events run the same pan step.
    QScrollBar* h = c.scrollBar(Ctl::HScroll1);
    QScrollBar* vb = c.scrollBar(Ctl::VScroll1);
    connect(h, &QScrollBar::valueChanged, this, [v] { v->horizontalPan(); });
    connect(h, &QScrollBar::sliderMoved, this, [v] { v->horizontalPan(); });
    connect(vb, &QScrollBar::valueChanged, this, [v] { v->verticalPan(); });
    connect(vb, &QScrollBar::sliderMoved, this, [v] { v->verticalPan(); });
}

void MainWindow::startRun() {
    pickMarkers_->clear();
    mapLoupe_->reset();
    // The run yields to the event loop once per column: nothing else may run then.
    spareTime_->clear();
    run_->run();
    if (controls_->isShown(Ctl::frame1)) {
        resultViewing_->revealed(keyboard_->keyboardInUse());
        // The "50" view's picture, while the user looks at the first view, once the result is
        // on the screen.
        spareTime_->holdOff(kScreenSettles);
        spareTime_->add([v = viewer_.get()] { return v->compositeAhead(kRowsPerStep); });
    }
}

void MainWindow::connectAdditions() {
    Controls& c = *controls_;
    PickMarkers* m = pickMarkers_.get();
    ResultViewing* r = resultViewing_;
    MapLoupe* l = mapLoupe_;
    PointerReadout* readout = pointerReadout_;
    connect(c.picture(Ctl::Picture1), &PictureBox::pressed, this, [m, readout, this] {
        m->follow();
        readout->clear();
        if (workflowState_.refStep == Step::Picked)
            prepareAhead();
    });
    keyboard_->pointer(Ctl::Picture1).setListener([readout](std::optional<QPoint> at) {
        readout->crosshairAt(at);
    });
    connect(c.picture(Ctl::Picture2), &PictureBox::pressed, this, [m] {
        m->follow();
        m->tellZoneOrder();
    });
    connect(c.button(Ctl::suite2), &QAbstractButton::clicked, this, [m] { m->tellZoneOrder(); });
    // The loupe waits for the release: the press that brings the zone to the front still
    // ends on the reference map.
    for (Ctl map : {Ctl::Picture1, Ctl::Picture2})
        connect(c.picture(map), &PictureBox::released, this, [l] { l->follow(); });
    connect(c.button(Ctl::clear), &QAbstractButton::clicked, this, [m, l] {
        m->clear();
        l->reset();
    });
    connect(c.button(Ctl::newtest), &QAbstractButton::clicked, this, [this, m, r, l] {
        m->follow();
        r->reset();
        l->reset();
        spareTime_->clear();
        viewer_->forgetComposite();
    });
}

void MainWindow::prepareAhead() {
    // Blank canvases get their pixels only when first drawn on: on a fresh program the memory
    // of the two that the run draws on is new to the process, and its first touch costs more
    // than the run.
    for (Ctl canvas : {Ctl::Picture3, Ctl::Picture4})
        spareTime_->add([&s = controls_->surface(canvas)] { return s.prepare(kRowsPerStep); });
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (run_->running())
        run_->stop();
    QWidget::closeEvent(event);
}
