#include "window_driver.h"

#include <QLabel>
#include <QTemporaryDir>

namespace {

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

    QString notice() { return static_cast<QLabel*>(d.controls().widget(Ctl::notice))->text(); }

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
        EXPECT_TRUE(static_cast<QLabel*>(fresh.controls().widget(Ctl::notice))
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
