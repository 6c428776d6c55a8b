#include "window_driver.h"

#include "window/notice_line.h"

#include <QAccessible>
#include <QLabel>
#include <functional>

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

// The line as assistive technologies read it: a notification whose name and text are the
// words shown, whichever layer they come from, and nothing once it hides. (Its change events
// need a platform bridge: tests/e2e/screen_reader.sh reads them through the bus.)
TEST(NoticeLine, ReadByAssistiveTechnologiesAsShown) {
    WindowDriver d;
    NoticeLine& line = d.controls().notice();
    QAccessibleInterface* node =
        QAccessible::queryAccessibleInterface(d.controls().widget(Ctl::notice));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->role(), QAccessible::Notification);
    ASSERT_NE(node->textInterface(), nullptr);

    const QString refusal = QStringLiteral("Cette ville est déjà le point pivot.");
    const QString reading = QStringLiteral("45,90° N  6,13° E");
    const QString copied = QStringLiteral("Vue copiée.");
    const struct {
        const char* what;
        std::function<void()> act;
        QString words;
    } steps[] = {
        {"the pointer over a map", [&] { line.setPointerReading(reading); }, reading},
        {"a refusal", [&] { line.say(refusal); }, refusal},
        {"the pointer leaves", [&] { line.setPointerReading({}); }, refusal},
        {"a passing message", [&] { line.sayBriefly(copied); }, copied},
        {"the user acts", [&] { line.clear(); }, QString()},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        EXPECT_EQ(line.text(), s.words);
        EXPECT_EQ(node->text(QAccessible::Name), s.words);
        QAccessibleTextInterface* text = node->textInterface();
        EXPECT_EQ(text->characterCount(), s.words.size());
        EXPECT_EQ(text->text(0, text->characterCount()), s.words);
    }
}

// What is said answers the user's last click or key, often given with the pointer resting on a
// map or a view: it shows in front of the coordinates there until the pointer moves.
TEST(NoticeLine, WhatIsSaidGoesInFrontOfAPointerAtRest) {
    WindowDriver d;
    NoticeLine& line = d.controls().notice();
    const QString refusal = QStringLiteral("Cette ville est déjà le point pivot.");
    const QString copied = QStringLiteral("Vue copiée.");
    const auto at = [](int i) { return QStringLiteral("45,%1° N  6,13° E").arg(i); };
    const struct {
        const char* what;
        std::function<void()> act;
        QString words;
    } steps[] = {
        {"the pointer over a map", [&] { line.setPointerReading(at(10)); }, at(10)},
        {"a refusal, the pointer at rest", [&] { line.say(refusal); }, refusal},
        {"the pointer moves", [&] { line.setPointerReading(at(11)); }, at(11)},
        {"a copy, the pointer at rest", [&] { line.sayBriefly(copied); }, copied},
        {"the pointer moves again", [&] { line.setPointerReading(at(12)); }, at(12)},
        {"the pointer leaves", [&] { line.setPointerReading({}); }, refusal},
        {"back over the map", [&] { line.setPointerReading(at(13)); }, at(13)},
        {"the user acts", [&] { line.clear(); }, at(13)},
    };
    for (const auto& s : steps) {
        s.act();
        EXPECT_EQ(line.text(), s.words) << s.what;
    }
}
