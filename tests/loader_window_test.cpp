#include "gif_file.h"
#include "window_driver.h"
#include "workflow/background_load.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <random>
#include <thread>

namespace {

// A load that waits on its decoding thread, at every read, until the test lets it go: a slow
// disk or a slow decode, whatever the machine's speed.
std::atomic<bool> held{false};
void waitWhileHeld() {
    while (held.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

class HeldLoads {
public:
    HeldLoads() {
        held = true;
        setDecodeReadHook(waitWhileHeld);
    }
    ~HeldLoads() {
        release();
        setDecodeReadHook(nullptr);
    }
    void release() { held = false; }
};

// Runs `then` once a load has been under way for `ms` milliseconds.
void whenLoadHasRun(int ms, std::function<void()> then) {
    auto* poll = new QTimer;
    auto* since = new QElapsedTimer;
    QObject::connect(poll, &QTimer::timeout, [=] {
        if (!pictureLoadUnderWay())
            return;
        if (!since->isValid())
            since->start();
        if (since->elapsed() < ms)
            return;
        poll->stop();
        poll->deleteLater();
        delete since;
        then();
    });
    poll->start(5);
}

class LoaderWindowTest : public ::testing::Test {
protected:
    QString writeImage(const QString& name, QSize size, QRgb colour, const char* format) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = dir.filePath(name);
        EXPECT_TRUE(image.save(path, format));
        return path;
    }

    QString writeBytes(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    QString notice() { return d.controls().label(Ctl::notice)->text(); }

    QTemporaryDir dir;
    WindowDriver d;
};
} // namespace

TEST_F(LoaderWindowTest, OwnReferenceMapReplacesThePictureAndMarkingGoesOn) {
    const QString path = writeImage("carte.bmp", {500, 400}, qRgb(10, 200, 30), "BMP");
    WindowDriver::answerNextDialog(path);
    EXPECT_EQ(d.trace([&] { d.click(Ctl::Command1); }), names({"-Command1", "-Text5", "+notice"}));
    EXPECT_EQ(notice(),
              QStringLiteral("Image de 500 × 400 pixels, plus petite que 727 × 689 : elle "
                             "est placée en haut à gauche et le reste de la carte reste "
                             "vide."));
    const Surface& map = d.surface(Ctl::Picture1);
    EXPECT_EQ(map.point(0, 0), bgr(10, 200, 30));
    EXPECT_EQ(map.point(499, 399), bgr(10, 200, 30));
    EXPECT_EQ(map.point(500, 100), map.background()); // smaller picture: background beyond
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    d.clickViewport({50, 50});
    EXPECT_EQ(map.point(50, 50), bgr(255, 0, 0));
}

// A picture larger than the map one way and smaller the other: its top-left corner is shown,
// the rest of the map stays empty, and the line says both.
TEST_F(LoaderWindowTest, APictureCutOnOneSideOnlyLeavesTheRestEmptyAndSaysSo) {
    const struct {
        QSize size;
        float usedX, usedY;   // the last pixel of the picture the map shows
        float emptyX, emptyY; // a pixel of the map the picture leaves empty
    } cases[] = {{{800, 600}, 726, 599, 0, 600}, {{600, 800}, 599, 688, 600, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size.width());
        WindowDriver fresh;
        WindowDriver::answerNextDialog(writeImage("carte.bmp", c.size, qRgb(10, 200, 30), "BMP"));
        fresh.click(Ctl::Command1);
        EXPECT_EQ(fresh.controls().label(Ctl::notice)->text().toStdString(),
                  QStringLiteral("Image de %1 × %2 pixels au lieu de 727 × 689 : seule sa partie "
                                 "en haut à gauche sert et le reste de la carte reste vide.")
                      .arg(c.size.width())
                      .arg(c.size.height())
                      .toStdString());
        const Surface& map = fresh.surface(Ctl::Picture1);
        EXPECT_EQ(map.point(c.usedX, c.usedY), bgr(10, 200, 30));
        EXPECT_EQ(map.point(c.emptyX, c.emptyY), map.background());
    }
}

TEST_F(LoaderWindowTest, UnreadableReferenceFileKeepsTheMapAndSaysSo) {
    const QImage before = d.surface(Ctl::Picture1).image().copy();
    const struct {
        const char* what;
        QString path;
    } files[] = {
        {"text named .gif", writeBytes("texte.gif", "ceci n'est pas une image")},
        {"empty file", writeBytes("vide.jpg", {})},
    };
    for (const auto& f : files) {
        WindowDriver fresh;
        WindowDriver::answerNextDialog(f.path);
        fresh.click(Ctl::Command1);
        EXPECT_EQ(fresh.surface(Ctl::Picture1).image(), before) << f.what;
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << f.what;
        EXPECT_FALSE(fresh.controls().isShown(Ctl::Command1)) << f.what;
        EXPECT_TRUE(fresh.controls().isShown(Ctl::Text5)) << f.what;
        EXPECT_TRUE(fresh.controls().isShown(Ctl::notice)) << f.what;
        EXPECT_TRUE(fresh.controls()
                        .label(Ctl::notice)
                        ->text()
                        .startsWith(QStringLiteral("Impossible de lire ce fichier")))
            << f.what;
    }
}

TEST_F(LoaderWindowTest, CancellingTheReferenceDialogChangesNothing) {
    WindowDriver::answerNextDialog({});
    EXPECT_TRUE(d.trace([&] { d.click(Ctl::Command1); }).empty());
    EXPECT_TRUE(d.controls().isShown(Ctl::Command1));
    WindowDriver::answerNextDialog(writeImage("carte.jpg", {727, 689}, qRgb(0, 0, 0), "JPEG"));
    d.click(Ctl::Command1); // usable again
    EXPECT_FALSE(d.controls().isShown(Ctl::Command1));
}

TEST_F(LoaderWindowTest, OwnZoneLeadsToZoneMarkingOnIt) {
    d.click(Ctl::suite1);
    d.clickViewport({100, 100});
    d.clickViewport({160, 180});
    WindowDriver::answerNextDialog(writeImage("ZONE.JPG", {900, 800}, qRgb(250, 250, 250), "JPEG"));
    EXPECT_EQ(
        d.trace([&] { d.click(Ctl::chargezone); }),
        names({"-Command2", "-chargezone", "+suite2", "+Text2", "+Label6", "+clear", "+notice"}));
    EXPECT_EQ(notice(), QStringLiteral("Image de 900 × 800 pixels : seuls ses 727 × 689 pixels en "
                                       "haut à gauche servent ; réduisez-la à environ 727 × 689 "
                                       "pour la voir entière."));
    EXPECT_EQ(d.state().zoneFileName, dir.filePath("ZONE.JPG"));
    const BgrColour loaded = d.surface(Ctl::Picture2).point(726, 688); // cut at the box edge
    EXPECT_EQ(loaded, d.surface(Ctl::Picture2).point(0, 0));
    EXPECT_NE(loaded, d.surface(Ctl::Picture2).background());
    d.clickViewport({30, 30});
    EXPECT_EQ(d.surface(Ctl::Picture2).point(30, 30), bgr(0, 0, 255));
}

TEST_F(LoaderWindowTest, FailedOrCancelledZoneLoadOffersTheChoiceAgain) {
    d.click(Ctl::suite1);
    d.clickViewport({100, 100});
    d.clickViewport({160, 180});
    const QImage example = d.surface(Ctl::Picture2).image().copy();

    WindowDriver::answerNextDialog(
        writeBytes("zone.jpg", QByteArray("\xFF\xD8\xFF\xE0 tronque", 12)));
    EXPECT_EQ(d.trace([&] { d.click(Ctl::chargezone); }),
              names({"-Command2", "-chargezone", "+chargezone", "+Command2", "+notice"}));
    EXPECT_EQ(d.surface(Ctl::Picture2).image(), example);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(notice().startsWith(QStringLiteral("Impossible de lire ce fichier")));

    WindowDriver::answerNextDialog({});
    EXPECT_EQ(d.trace([&] { d.click(Ctl::chargezone); }),
              names({"-notice", "-Command2", "+Command2"}));

    d.click(Ctl::Command2); // the example zone is still there to continue with
    EXPECT_TRUE(d.controls().isShown(Ctl::suite2));
    EXPECT_EQ(d.surface(Ctl::Picture2).image(), example);
}

TEST_F(LoaderWindowTest, EscapeCancelsASlowLoadAndKeepsTheMap) {
    const QImage before = d.surface(Ctl::Picture1).image().copy();
    const QString path = writeImage("carte.bmp", {300, 200}, qRgb(10, 200, 30), "BMP");
    HeldLoads hold;
    bool checked = false;
    whenLoadHasRun(600, [&] {
        EXPECT_EQ(notice(), loadingNotice());
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        QTest::keyClick(d.window.get(), Qt::Key_Escape);
        hold.release();
        checked = true;
    });
    WindowDriver::answerNextDialog(path);
    EXPECT_EQ(d.trace([&] { d.click(Ctl::Command1); }), names({"-Command1", "+notice"}));
    EXPECT_TRUE(checked);
    EXPECT_FALSE(pictureLoadUnderWay());
    EXPECT_EQ(notice(), cancelledLoadMessage());
    EXPECT_EQ(d.surface(Ctl::Picture1).image(), before);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(d.controls().isShown(Ctl::Text5)); // marking goes on with the previous map
    d.clickViewport({50, 50});
    EXPECT_EQ(d.surface(Ctl::Picture1).point(50, 50), bgr(255, 0, 0));
}

TEST_F(LoaderWindowTest, ClosingTheWindowDuringAZoneLoadEndsTheLoadThenCloses) {
    d.click(Ctl::suite1);
    d.clickViewport({100, 100});
    d.clickViewport({160, 180});
    const QImage example = d.surface(Ctl::Picture2).image().copy();
    const QString path = writeImage("zone.jpg", {300, 200}, qRgb(250, 250, 250), "JPEG");
    HeldLoads hold;
    bool stillOpen = false;
    whenLoadHasRun(100, [&] {
        stillOpen = !d.window->close(); // held back until the load is over
        hold.release();
    });
    WindowDriver::answerNextDialog(path);
    EXPECT_EQ(d.trace([&] { d.click(Ctl::chargezone); }),
              names({"-Command2", "-chargezone", "+chargezone", "+Command2", "+notice"}));
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(d.surface(Ctl::Picture2).image(), example);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(d.window->isVisible());
    QTest::qWait(50); // the close asked for during the load
    EXPECT_FALSE(d.window->isVisible());
}

// While a slow load runs the window answers every event within 100 ms and no input reaches a
// handler: random clicks, keys and wheel turns on the window leave only the load's own steps.
TEST_F(LoaderWindowTest, SlowLoadKeepsTheWindowAnsweringAndTakesNoInput) {
    const QString path = writeImage("carte.bmp", {500, 400}, qRgb(10, 200, 30), "BMP");
    HeldLoads hold;
    std::mt19937 random(7);
    const auto uniform = [&](int low, int high) {
        return std::uniform_int_distribution(low, high)(random);
    };

    // Posted events carry their posting time; the longest wait is kept.
    struct Stamped : QEvent {
        explicit Stamped(qint64 at) : QEvent(QEvent::User), posted(at) {}
        qint64 posted;
    };
    struct Probe : QObject {
        QElapsedTimer clock;
        qint64 longest = 0;
        int delivered = 0;
        bool event(QEvent* e) override {
            if (e->type() != QEvent::User)
                return QObject::event(e);
            longest = qMax(longest, clock.elapsed() - static_cast<Stamped*>(e)->posted);
            ++delivered;
            return true;
        }
    } probe;
    probe.clock.start();

    QTimer input;
    QObject::connect(&input, &QTimer::timeout, [&] {
        if (!pictureLoadUnderWay())
            return;
        QCoreApplication::postEvent(&probe, new Stamped(probe.clock.elapsed()));
        switch (uniform(0, 3)) {
        case 0:
            if (QWidget* target = d.viewportTarget({uniform(10, 700), uniform(10, 600)}))
                QTest::mouseClick(target, Qt::LeftButton);
            break;
        case 1:
            for (Ctl c : {Ctl::suite1, Ctl::clear, Ctl::Command1})
                if (d.controls().widget(c)->isVisible())
                    QTest::mouseClick(d.controls().widget(c), Qt::LeftButton);
            break;
        case 2:
            QTest::keyClick(d.window.get(), uniform(0, 1) ? Qt::Key_Space : Qt::Key_Return);
            break;
        default: {
            QWidget* target = d.viewportTarget({300, 300});
            const QPoint turn(0, uniform(0, 1) ? 120 : -120);
            QWheelEvent wheel({10, 10}, target->mapToGlobal(QPointF(10, 10)), {}, turn,
                              Qt::NoButton, {}, Qt::NoScrollPhase, false);
            QApplication::sendEvent(target, &wheel);
        }
        }
    });
    input.start(15);
    whenLoadHasRun(1500, [&] { hold.release(); });

    WindowDriver::answerNextDialog(path);
    const std::vector<QString> trace = d.trace([&] { d.click(Ctl::Command1); });
    input.stop();

    // The loading line, then the line about the 500 x 400 picture's size.
    EXPECT_EQ(trace, names({"-Command1", "+notice", "-notice", "-Text5", "+notice"}));
    EXPECT_GT(probe.delivered, 20);
    EXPECT_LT(probe.longest, 100) << "ms waited by an event during the load";
    const Surface& map = d.surface(Ctl::Picture1);
    EXPECT_EQ(map.point(0, 0), bgr(10, 200, 30));
    EXPECT_EQ(map.point(499, 399), bgr(10, 200, 30)); // no mark from the clicks
    EXPECT_EQ(d.state().refStep, Step::Marking);
    EXPECT_EQ(d.window->mapLoupe().zoom(), 1) << "the wheel turned up";
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The decoder may work for long between two reads: Échap and the close button end the load while
// it is still held, not at its next read. A decoder held 5 seconds is let go, failing the case.
TEST_F(LoaderWindowTest, EscapeAndCloseAreObeyedWhileTheDecoderIsHeld) {
    const QString path = writeImage("carte.bmp", {300, 200}, qRgb(10, 200, 30), "BMP");
    for (const bool close : {false, true}) {
        WindowDriver fresh;
        const QImage before = fresh.surface(Ctl::Picture1).image().copy();
        HeldLoads hold;
        QTimer bound;
        bound.setSingleShot(true);
        QObject::connect(&bound, &QTimer::timeout, [&] { hold.release(); });
        bound.start(5000);
        whenLoadHasRun(100, [&] {
            if (close)
                fresh.window->close();
            else
                QTest::keyClick(fresh.window.get(), Qt::Key_Escape);
        });
        WindowDriver::answerNextDialog(path);
        fresh.click(Ctl::Command1);
        EXPECT_TRUE(held.load()) << (close ? "close" : "Échap") << " waited for the decoder";
        hold.release();
        EXPECT_EQ(fresh.controls().label(Ctl::notice)->text(), cancelledLoadMessage());
        EXPECT_EQ(fresh.surface(Ctl::Picture1).image(), before);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        QTest::qWait(50);
        EXPECT_EQ(fresh.window->isVisible(), !close);
    }
}

// The load ends with the worker's call to the loop that waits for it, made once the picture is
// read: an Échap sent just before that call arrives after the decoding, before the load ends.
class EscapeBeforeTheLoadEnds : public QObject {
public:
    explicit EscapeBeforeTheLoadEnds(QWidget* window) : window_(window) {
        qApp->installEventFilter(this);
    }
    ~EscapeBeforeTheLoadEnds() override { qApp->removeEventFilter(this); }
    bool sent() const { return sent_; }

protected:
    bool eventFilter(QObject* target, QEvent* event) override {
        if (!sent_ && event->type() == QEvent::MetaCall && pictureLoadUnderWay() &&
            qobject_cast<QEventLoop*>(target)) {
            sent_ = true;
            QTest::keyClick(window_, Qt::Key_Escape);
        }
        return false;
    }

private:
    QWidget* window_;
    bool sent_ = false;
};

TEST_F(LoaderWindowTest, EscapeAfterTheDecodingKeepsThePreviousPicture) {
    const QString path = writeImage("carte.bmp", {300, 200}, qRgb(200, 30, 10), "BMP");
    for (const Ctl box : {Ctl::Picture1, Ctl::Picture2}) {
        SCOPED_TRACE(controlSpec(box).name);
        WindowDriver fresh;
        if (box == Ctl::Picture2) {
            fresh.click(Ctl::suite1);
            fresh.clickViewport({100, 100});
            fresh.clickViewport({160, 180});
        }
        const QImage before = fresh.surface(box).image().copy();
        EscapeBeforeTheLoadEnds escape(fresh.window.get());
        WindowDriver::answerNextDialog(path);
        fresh.click(box == Ctl::Picture1 ? Ctl::Command1 : Ctl::chargezone);
        EXPECT_TRUE(escape.sent());
        EXPECT_FALSE(pictureLoadUnderWay());
        EXPECT_EQ(fresh.controls().label(Ctl::notice)->text(), cancelledLoadMessage());
        EXPECT_EQ(fresh.surface(box).image(), before);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

// Clicks on the map while a load runs reach no handler: once the load is cancelled, the map
// kept has no mark.
TEST_F(LoaderWindowTest, ClicksDuringALoadLeaveNoMarkOnTheMapKept) {
    const QImage before = d.surface(Ctl::Picture1).image().copy();
    const QString path = writeImage("carte.bmp", {300, 200}, qRgb(10, 200, 30), "BMP");
    HeldLoads hold;
    whenLoadHasRun(100, [&] {
        for (const QPoint p : {QPoint(50, 50), QPoint(400, 300), QPoint(700, 650)})
            d.clickViewport(p);
        QTest::keyClick(d.window.get(), Qt::Key_Escape);
        hold.release();
    });
    WindowDriver::answerNextDialog(path);
    d.click(Ctl::Command1);
    EXPECT_EQ(notice(), cancelledLoadMessage());
    EXPECT_EQ(d.surface(Ctl::Picture1).image(), before);
    EXPECT_EQ(d.state().refStep, Step::Marking);
}

// A picture with transparent pixels shows each box's own background there, in both map boxes
// and in the results drawn from them: never black.
TEST_F(LoaderWindowTest, TransparentPictureShowsEachBoxBackgroundInBoxesAndResults) {
    constexpr int kSide = 40;
    constexpr QRgb kGreen = 0xFF20C040;
    std::vector<uchar> indices(kSide * kSide, 0); // transparent, but for a green corner
    for (int y = 0; y < kSide / 2; ++y)
        std::fill_n(indices.begin() + y * kSide, kSide / 2, uchar(1));
    const QString path =
        writeBytes("transparente.gif", gif(kSide, kSide, {0, kGreen}, {indices}, 0));
    const auto blackPixels = [](const QImage& image) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += (image.pixel(x, y) & 0xFFFFFF) == 0;
        return count;
    };

    WindowDriver::answerNextDialog(path);
    d.click(Ctl::Command1);
    d.click(Ctl::suite1);
    d.clickViewport({100, 100});
    d.clickViewport({160, 180});
    WindowDriver::answerNextDialog(path);
    d.click(Ctl::chargezone);
    for (const Ctl box : {Ctl::Picture1, Ctl::Picture2}) {
        const Surface& map = d.surface(box);
        EXPECT_EQ(map.point(5, 5), fromQRgb(kGreen)) << controlSpec(box).name;
        EXPECT_EQ(map.point(30, 30), map.background()) << controlSpec(box).name;
    }
    d.click(Ctl::suite2);
    d.clickViewport({300, 200});
    d.clickViewport({340, 170});
    ASSERT_TRUE(d.controls().isShown(Ctl::newtest));
    for (const Ctl canvas : {Ctl::Picture3, Ctl::Picture4})
        EXPECT_EQ(blackPixels(d.surface(canvas).image()), 0) << controlSpec(canvas).name;
}
