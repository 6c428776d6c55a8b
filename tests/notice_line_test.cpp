#include "window_driver.h"

#include "window/notice_line.h"

#include <QLabel>

namespace {

QString lineText(WindowDriver& d) {
    return d.controls().isShown(Ctl::notice) ? d.controls().label(Ctl::notice)->text() : QString();
}

} // namespace

// Which message holds the line after a sequence of user actions: an explanation of what went
// wrong is not replaced by the hint of what to do next.
TEST(NoticeLine, AnExplanationOutranksTheNextHint) {
    const QPoint zonePivot(300, 200);
    const struct {
        const char* what;
        std::function<void(WindowDriver&)> act;
        const char* contains;
    } cases[] = {
        {"zone pair picking starts", [](WindowDriver& d) { d.click(Ctl::suite2); },
         "Cliquez d'abord"},
        {"zone pivot picked", [&](WindowDriver& d) { d.clickViewport(zonePivot); },
         "Cliquez maintenant"},
        {"the pivot again", [&](WindowDriver& d) { d.clickViewport(zonePivot); },
         "déjà le point pivot"},
    };
    WindowDriver d;
    d.reachZoneMarking();
    for (const auto& c : cases) {
        c.act(d);
        EXPECT_TRUE(lineText(d).contains(QString::fromUtf8(c.contains)))
            << c.what << ": " << lineText(d).toStdString();
    }
}

// A copy says so for a moment, then the figures come back without any gesture.
TEST(NoticeLine, FiguresComeBackAfterACopy) {
    WindowDriver d;
    d.reachResult();
    const QString figures = lineText(d);
    ASSERT_TRUE(figures.startsWith(QStringLiteral("Zone ")));
    d.window->activateWindow();
    QTest::keyClick(d.window->windowHandle(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(lineText(d).startsWith(QStringLiteral("Vue copiée")));
    QTRY_COMPARE_WITH_TIMEOUT(lineText(d), figures, NoticeLine::kBriefMs + 2000);
}
