// Long random sequences of user input on whatever the window shows, during the computation run
// too, with the window's rules checked after every event. NORVANE_SOAK_SEEDS and
// NORVANE_SOAK_EVENTS raise the number of sequences and their length; NORVANE_SOAK_FIRST_SEED
// replays from a given seed.
#include "gif_file.h"
#include "window_driver.h"
#include "workflow/background_load.h"

#include <QBuffer>
#include <QFileDialog>
#include <QImageWriter>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QWheelEvent>
#include <cstdio>
#include <deque>
#include <random>
#include <sstream>
#include <utility>

namespace {

int fromEnvironment(const char* name, int fallback) {
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value >= 0 ? value : fallback;
}

QByteArray encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(QImageWriter(&buffer, format).write(image)) << format;
    return bytes;
}

// Colour bands, so that a turned or cut picture still shows structure.
QImage bands(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((x * 3) & 0xFF, (y * 5) & 0xFF, ((x + y) / 4) & 0xFF));
    return image;
}

std::vector<uchar> diagonalIndices(int width, int height) {
    std::vector<uchar> out;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            out.push_back(uchar(((x + y) / 8) % 4));
    return out;
}

// What a user may choose in the open-file dialogs: pictures of each format, smaller and larger
// than the map, and files that cannot be read.
class PictureFiles {
public:
    PictureFiles() {
        readable = {
            write("carte.jpg", encoded(bands(727, 689), "JPEG")),
            write("petite.bmp", encoded(bands(40, 30), "BMP")),
            write("grande.jpg", encoded(bands(900, 800), "JPEG")),
            write("palette.gif", gif(120, 90, {0xFFE02020, 0xFF20C040, 0xFF2040E0, 0xFFF0E020},
                                     {diagonalIndices(120, 90)})),
        };
        unreadable = {
            write("texte.gif", "ceci n'est pas une image"),
            write("coupee.jpg", encoded(bands(64, 64), "JPEG").left(400)),
            write("vide.bmp", {}),
        };
    }

    std::vector<QString> readable;
    std::vector<QString> unreadable;

private:
    QString write(const char* name, const QByteArray& bytes) {
        const QString path = dir_.filePath(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    QTemporaryDir dir_;
};

// The first rule of the window that does not hold now, or an empty string. `inRun` says
// whether the computation is meant to be under way: this is looked at from its yields.
std::string brokenRule(MainWindow& window, bool inRun) {
    Controls& c = window.controls();
    std::ostringstream out;
    if (window.computing() != inRun)
        return inRun ? "the run is not marked as under way" : "a run is still marked as under way";

    const QCursor* cursor = QApplication::overrideCursor();
    if (inRun && (!cursor || cursor->shape() != Qt::WaitCursor))
        return "no busy pointer during the run";
    if (!inRun && cursor)
        return "busy pointer outside a run";
    for (Ctl busy : {Ctl::pb, Ctl::patience})
        if (c.isShown(busy) != inRun) {
            out << controlSpec(busy).name << (inRun ? " hidden during" : " shown outside")
                << " the run";
            return out.str();
        }

    // Controls that share a rectangle are never shown together; others meet in one pixel row
    // or column at most.
    std::vector<Ctl> shown;
    for (const ControlSpec& row : controlTable())
        if (row.container == Container::Window && c.isShown(row.id))
            shown.push_back(row.id);
    for (std::size_t i = 0; i < shown.size(); ++i)
        for (std::size_t j = i + 1; j < shown.size(); ++j) {
            const QRect common = c.widget(shown[i])->geometry() & c.widget(shown[j])->geometry();
            if (common.width() > 1 && common.height() > 1) {
                out << controlSpec(shown[i]).name << " and " << controlSpec(shown[j]).name
                    << " are shown over each other";
                return out.str();
            }
        }
    int instructions = 0;
    for (Ctl box : {Ctl::Text1, Ctl::Text2, Ctl::Text3, Ctl::Text4})
        instructions += c.isShown(box);
    if (instructions > 1)
        return "more than one instruction box shown";

    // Each button and the result controls show only in their own steps.
    const WorkflowState& steps = window.workflowState();
    const bool zoneMarking = steps.refStep == Step::Picked && steps.zoneStep == Step::Marking;
    const bool result = steps.refStep == Step::Picked && steps.zoneStep == Step::Picked && !inRun;
    const struct {
        Ctl id;
        bool allowed;
    } phases[] = {
        {Ctl::suite1, steps.refStep == Step::Marking},
        {Ctl::suite2, zoneMarking},
        {Ctl::Command2, zoneMarking},
        {Ctl::chargezone, zoneMarking},
        {Ctl::newtest, result},
        {Ctl::frame1, result},
        {Ctl::HScroll1, result},
        {Ctl::VScroll1, result},
    };
    for (const auto& p : phases)
        if (c.isShown(p.id) && !p.allowed) {
            out << controlSpec(p.id).name << " shown with refStep " << int(steps.refStep)
                << " and zoneStep " << int(steps.zoneStep);
            return out.str();
        }

    const ScrollState& scroll = window.scrollState();
    const QPoint remembered(-scroll.prevHValue, -scroll.prevVValue);
    for (Ctl canvas : {Ctl::Picture3, Ctl::Picture10, Ctl::Picture7}) {
        const PictureBox* box = c.picture(canvas);
        if (box->left() != float(remembered.x()) || box->top() != float(remembered.y()) ||
            box->pos() != remembered) {
            out << controlSpec(canvas).name << " stands at (" << box->left() << ", " << box->top()
                << "), shown at (" << box->pos().x() << ", " << box->pos().y()
                << "), the scroll memory says (" << remembered.x() << ", " << remembered.y() << ")";
            return out.str();
        }
    }
    return {};
}

// A user acting at random on what the window shows, through the window system's own event
// path: each press reaches whatever shows under the pointer, the release goes to the widget
// that got the press, and a modal dialog blocks the window behind it.
class RandomUser : public QObject {
public:
    RandomUser(MainWindow& window, const PictureFiles& files, unsigned seed)
        : window_(window), files_(files), random_(seed) {
        qApp->installEventFilter(this);
    }
    ~RandomUser() override { qApp->removeEventFilter(this); }

    // One event: a press, release, move, click, double-click, wheel turn, key or scroll-bar
    // action.
    void act() {
        // Input reaches the window the user works in: the window system gives it back the
        // focus when a dialog closes.
        if (!window_.isActiveWindow()) {
            window_.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&window_));
        }
        if (dragged_) {
            dragSlider();
            return;
        }
        if (held_ != Qt::NoButton) {
            actWhileHeld();
            return;
        }
        switch (pick({6, 3, 2, 2, 1, 1})) {
        case 0:
            click(randomButton(), randomPoint());
            break;
        case 1:
            press(randomButton(), randomPoint());
            break;
        case 2:
            doubleClick(randomPoint());
            break;
        case 3:
            scrollBarAction();
            break;
        case 4:
            turnWheel(randomPoint());
            break;
        default:
            pressKey();
            break;
        }
    }

    // Called whenever the event loop runs; acts now and then while the computation yields.
    void duringYield() {
        if (!window_.computing() || midDoubleClick_)
            return;
        if (chance(1, 10000)) {
            note("close the window");
            window_.close();
        } else if (chance(1, 25)) {
            act();
        }
    }

    std::string recentEvents() const {
        std::string out;
        for (const std::string& line : log_)
            out += "  " + line + "\n";
        return out;
    }

private:
    // Each window that opens over the main one waits for an answer in its own event loop.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show)
            return false;
        if (auto* dialog = qobject_cast<QFileDialog*>(watched))
            QTimer::singleShot(0, dialog, [this, dialog] { answer(dialog); });
        else if (auto* menu = qobject_cast<QMenu*>(watched)) // a scroll bar's own menu
            QTimer::singleShot(0, menu, [this, menu] { answer(menu); });
        else if (auto* other = qobject_cast<QWidget*>(watched);
                 other && other->isWindow() && other != &window_) {
            ADD_FAILURE() << "unexpected window " << other->metaObject()->className();
            QTimer::singleShot(0, other, &QWidget::close);
        }
        return false;
    }

    // Picks one of its entries, or closes it.
    void answer(QMenu* menu) {
        std::vector<QAction*> entries;
        for (QAction* a : menu->actions())
            if (!a->isSeparator() && a->isEnabled())
                entries.push_back(a);
        const int which = uniform(0, int(entries.size()));
        if (which == int(entries.size())) {
            note("close the menu");
            QTest::keyClick(menu, Qt::Key_Escape);
            return;
        }
        QAction* entry = entries[std::size_t(which)];
        note("menu entry " + entry->text().toStdString());
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
    }

    // Clicks on the blocked window first, then cancels or picks a file.
    void answer(QFileDialog* dialog) {
        for (int n = pick({3, 1, 1}); n > 0; --n) {
            const QPoint p = randomPoint();
            note("click on the window behind the dialog at " + where(p));
            QTest::mouseClick(window_.windowHandle(), Qt::LeftButton, {}, p);
        }
        switch (pick({1, 3, 1})) {
        case 0:
            note("cancel the dialog");
            dialog->reject();
            return;
        case 1:
            choose(dialog, files_.readable);
            return;
        default:
            choose(dialog, files_.unreadable);
            return;
        }
    }

    void choose(QFileDialog* dialog, const std::vector<QString>& files) {
        const QString& path = files[std::size_t(uniform(0, int(files.size()) - 1))];
        note("choose " + path.section(QLatin1Char('/'), -1).toStdString());
        // Typed into the name field, which takes the focus once the dialog is up.
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(path);
        static_cast<QDialog*>(dialog)->accept(); // the dialog checks the file as for a user
        if (dialog->isVisible()) {               // refused: leave it rather than wait forever
            ADD_FAILURE() << "the dialog refused " << path.toStdString();
            dialog->reject();
        }
    }

    // Where the user aims, in the window: anywhere, the viewport (four times as likely), and
    // each shown button, option and scroll bar.
    std::vector<QRect> targets() {
        Controls& c = window_.controls();
        const QRect viewport = rectInWindow(c.widget(Ctl::Picture1)->parentWidget());
        std::vector<QRect> out{window_.rect(), viewport, viewport, viewport, viewport};
        for (const ControlSpec& row : controlTable()) {
            const bool takesInput = row.kind == Kind::Button || row.kind == Kind::Option ||
                                    row.kind == Kind::HScrollBar || row.kind == Kind::VScrollBar;
            if (takesInput && c.widget(row.id)->isVisible())
                out.push_back(rectInWindow(c.widget(row.id)));
        }
        return out;
    }

    QRect rectInWindow(const QWidget* w) const {
        return QRect(w->mapTo(&window_, QPoint(0, 0)), w->size());
    }

    QPoint randomPoint() {
        const std::vector<QRect> all = targets();
        const QRect r = all[std::size_t(uniform(0, int(all.size()) - 1))];
        QPoint p(uniform(r.left(), r.right()), uniform(r.top(), r.bottom()));
        if (p.isNull()) // QTest reads (0, 0) as the window's centre
            p.setY(1);
        return p;
    }

    // Left of or above the window: QTest warns about points past its other edges.
    QPoint pointOutside() { return {uniform(-300, 1040), uniform(-300, -1)}; }

    void press(Qt::MouseButton button, QPoint p) {
        note("press " + buttonName(button) + " at " + where(p));
        held_ |= button;
        QTest::mousePress(window_.windowHandle(), button, {}, p);
    }

    void release(Qt::MouseButton button, QPoint p) {
        note("release " + buttonName(button) + " at " + where(p));
        held_ &= ~button;
        QTest::mouseRelease(window_.windowHandle(), button, {}, p);
    }

    // A release inside the run may already have let go of the button.
    void click(Qt::MouseButton button, QPoint p) {
        press(button, p);
        if (held_ & button)
            release(button, p);
    }

    void doubleClick(QPoint p) {
        note("double-click at " + where(p));
        midDoubleClick_ = true;
        QTest::mouseDClick(window_.windowHandle(), Qt::LeftButton, {}, p);
        midDoubleClick_ = false;
    }

    // Moves, releases anywhere (outside the window too) or presses another button.
    void actWhileHeld() {
        const QPoint p = chance(1, 6) ? pointOutside() : randomPoint();
        switch (pick({3, 4, 1})) {
        case 0:
            note("move to " + where(p));
            QTest::mouseMove(window_.windowHandle(), p);
            return;
        case 1:
            for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton})
                if (held_ & b) {
                    release(b, p);
                    return;
                }
            return;
        default: {
            const Qt::MouseButton b = randomButton();
            if (!(held_ & b))
                press(b, p);
            return;
        }
        }
    }

    QScrollBar* randomShownBar() {
        std::vector<QScrollBar*> bars;
        for (Ctl id : {Ctl::HScroll1, Ctl::VScroll1})
            if (window_.controls().widget(id)->isVisible())
                bars.push_back(window_.controls().scrollBar(id));
        if (bars.empty())
            return nullptr;
        return bars[std::size_t(uniform(0, int(bars.size()) - 1))];
    }

    // Arrow and page steps, the ends, or the start of a thumb drag.
    void scrollBarAction() {
        QScrollBar* bar = randomShownBar();
        if (!bar)
            return;
        static constexpr QAbstractSlider::SliderAction actions[] = {
            QAbstractSlider::SliderSingleStepAdd, QAbstractSlider::SliderSingleStepSub,
            QAbstractSlider::SliderPageStepAdd,   QAbstractSlider::SliderPageStepSub,
            QAbstractSlider::SliderToMinimum,     QAbstractSlider::SliderToMaximum,
        };
        const int which = pick({2, 2, 2, 2, 1, 1, 3});
        if (which < int(std::size(actions))) {
            note(bar->objectName().toStdString() + " action " + std::to_string(actions[which]));
            bar->triggerAction(actions[which]);
            return;
        }
        note(bar->objectName().toStdString() + " thumb down");
        dragged_ = bar;
        bar->setSliderDown(true);
    }

    void dragSlider() {
        if (chance(1, 4)) {
            note(dragged_->objectName().toStdString() + " thumb up");
            std::exchange(dragged_, nullptr)->setSliderDown(false);
            return;
        }
        const int position = uniform(-40, dragged_->maximum() + 40);
        note(dragged_->objectName().toStdString() + " thumb to " + std::to_string(position));
        dragged_->setSliderPosition(position);
    }

    void turnWheel(QPoint p) {
        QWidget* under = window_.childAt(p);
        if (!under)
            return;
        const QPoint angle =
            chance(1, 4) ? QPoint(uniform(-2, 2) * 120, 0) : QPoint(0, uniform(-2, 2) * 120);
        note("wheel " + std::to_string(angle.x() + angle.y()) + " at " + where(p));
        const QPointF local = under->mapFrom(&window_, QPointF(p));
        QWheelEvent wheel(local, under->mapToGlobal(local), {}, angle, Qt::NoButton, {},
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(under, &wheel);
    }

    void pressKey() {
        static constexpr Qt::Key keys[] = {Qt::Key_Tab,    Qt::Key_Backtab,  Qt::Key_Space,
                                           Qt::Key_Return, Qt::Key_Left,     Qt::Key_Right,
                                           Qt::Key_Up,     Qt::Key_PageDown, Qt::Key_Escape};
        const Qt::Key key = keys[uniform(0, int(std::size(keys)) - 1)];
        const QWidget* focus = QApplication::focusWidget();
        note("key " + QKeySequence(key).toString().toStdString() +
             (focus ? " to " + focus->objectName().toStdString() +
                          (focus->isVisible() ? "" : " (hidden)")
                    : ""));
        QTest::keyClick(window_.windowHandle(), key);
    }

    Qt::MouseButton randomButton() {
        static constexpr Qt::MouseButton buttons[] = {Qt::LeftButton, Qt::RightButton,
                                                      Qt::MiddleButton};
        return buttons[pick({4, 1, 1})];
    }

    static std::string buttonName(Qt::MouseButton b) {
        return b == Qt::LeftButton ? "left" : b == Qt::RightButton ? "right" : "middle";
    }

    std::string where(QPoint p) const {
        const QWidget* under = window_.childAt(p);
        const QString name = under ? under->objectName() : QString();
        return "(" + std::to_string(p.x()) + ", " + std::to_string(p.y()) + ")" +
               (name.isEmpty() ? "" : " on " + name.toStdString());
    }

    void note(std::string line) {
        if (window_.computing())
            line = "[run] " + line;
        log_.push_back(std::move(line));
        if (log_.size() > 40)
            log_.pop_front();
    }

    int uniform(int low, int high) { return std::uniform_int_distribution(low, high)(random_); }
    bool chance(int in, int of) { return uniform(1, of) <= in; }
    int pick(const std::vector<int>& weights) {
        return int(std::discrete_distribution<int>(weights.begin(), weights.end())(random_));
    }

    MainWindow& window_;
    const PictureFiles& files_;
    std::mt19937 random_;
    Qt::MouseButtons held_ = Qt::NoButton;
    QScrollBar* dragged_ = nullptr;
    bool midDoubleClick_ = false;
    std::deque<std::string> log_;
};

} // namespace

TEST(RandomInput, WindowRulesHoldAfterEveryEvent) {
    const int firstSeed = fromEnvironment("NORVANE_SOAK_FIRST_SEED", 1);
    const int seeds = fromEnvironment("NORVANE_SOAK_SEEDS", 20);
    const int events = fromEnvironment("NORVANE_SOAK_EVENTS", 150);
    const PictureFiles files;

    for (int seed = firstSeed; seed < firstSeed + seeds; ++seed) {
        // Printed first so that a crash names its seed too.
        std::fprintf(stderr, "random input: seed %d\n", seed);
        WindowDriver d;
        MainWindow& window = *d.window;
        RandomUser user(window, files, unsigned(seed));
        std::string broken;
        QTimer atYields;
        QObject::connect(&atYields, &QTimer::timeout, [&] {
            if (!broken.empty() || pictureLoadUnderWay())
                return; // a picture load holds input back and shows the hourglass
            broken = brokenRule(window, window.computing());
            if (broken.empty())
                user.duringYield();
        });
        atYields.start(0);

        for (int event = 0; event < events && broken.empty() && window.isVisible(); ++event) {
            user.act();
            if (broken.empty())
                broken = brokenRule(window, false);
            if (!broken.empty())
                ADD_FAILURE() << "seed " << seed << ", event " << event << ": " << broken
                              << "\nlast events:\n"
                              << user.recentEvents()
                              << "replay with NORVANE_SOAK_FIRST_SEED=" << seed
                              << " NORVANE_SOAK_SEEDS=1 NORVANE_SOAK_EVENTS=" << event + 1;
        }
        if (!broken.empty())
            return;
    }
}
