// One whole attempt in the real window, from the first mark to the next attempt, with the user's
// own zone picture: what `make leak-check` runs under valgrind.
#include "window_driver.h"

#include <QRadioButton>
#include <QScrollBar>
#include <QTemporaryDir>

TEST(WholeAttempt, FromTheFirstMarkToANewAttempt) {
    QTemporaryDir dir;
    const QString zone = dir.filePath(QStringLiteral("zone.jpg"));
    QImage picture(727, 689, QImage::Format_RGB32);
    picture.fill(qRgb(200, 220, 180));
    ASSERT_TRUE(picture.save(zone, "JPEG"));

    WindowDriver d;
    d.dragViewport({50, 50}, {120, 90});
    d.click(Ctl::suite1);
    d.clickViewport({100, 100});
    d.clickViewport({160, 180});
    WindowDriver::answerNextDialog(zone);
    d.click(Ctl::chargezone);
    ASSERT_TRUE(d.controls().isShown(Ctl::suite2));
    d.clickViewport({340, 170});
    d.click(Ctl::suite2);
    d.clickViewport({300, 200});
    d.clickViewport({340, 170});
    ASSERT_TRUE(d.controls().isShown(Ctl::newtest));

    for (Ctl option : {Ctl::Option3, Ctl::Option5, Ctl::Option1})
        QTest::mouseClick(d.controls().widget(option), Qt::LeftButton, {}, QPoint(8, 8));
    QScrollBar* h = d.controls().scrollBar(Ctl::HScroll1);
    h->triggerAction(QAbstractSlider::SliderPageStepAdd);
    h->setSliderDown(true);
    h->setSliderPosition(100);
    h->setSliderDown(false);
    d.controls().scrollBar(Ctl::VScroll1)->triggerAction(QAbstractSlider::SliderSingleStepSub);

    d.click(Ctl::newtest);
    EXPECT_TRUE(d.controls().isShown(Ctl::suite1));
    d.window->close();
}
