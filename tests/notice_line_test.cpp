#include "window_driver.h"

#include "window/notice_line.h"

#include <QAccessible>
#include <QLabel>
#include <functional>
#include <utility>

namespace {

QString lineText(WindowDriver& d) {
    return d.controls().isShown(Ctl::notice) ? d.controls().label(Ctl::notice)->text() : QString();
}

// What screen readers speak of the line: its words each time it is shown anew, which Qt tells
// them (object:state-changed:showing on a notification).
class Announcements : public QObject {
public:
    explicit Announcements(QLabel* line) : line_(line) { line->installEventFilter(this); }
    // The words announced since the last call, one a line.
    std::string take() { return std::exchange(heard_, {}).join(u'\n').toStdString(); }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show)
            heard_ << line_->text();
        return false;
    }

private:
    QLabel* line_;
    QStringList heard_;
};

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
    // (Qt Test's own QTRY_ macros would report to Qt Test, unseen by this test.)
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return lineText(d) == figures; }, NoticeLine::kBriefMs + 2000))
        << lineText(d).toStdString();
}

// The line as assistive technologies read it: a notification whose name and text are the
// words said, whichever layer they come from, and nothing once it hides. The pointer's reading
// shows in front of it on a plain label of the line's look, which screen readers do not speak
// when it shows. (Their change events need a platform bridge: tests/e2e/screen_reader.sh reads
// them through the bus.)
TEST(NoticeLine, ReadByAssistiveTechnologiesAsShown) {
    WindowDriver d;
    NoticeLine& line = d.controls().notice();
    QAccessibleInterface* node =
        QAccessible::queryAccessibleInterface(d.controls().widget(Ctl::notice));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->role(), QAccessible::Notification);
    ASSERT_NE(node->textInterface(), nullptr);
    auto* reading = d.window->findChild<QLabel*>(QStringLiteral("pointerReading"));
    ASSERT_NE(reading, nullptr);
    QAccessibleInterface* readingNode = QAccessible::queryAccessibleInterface(reading);
    ASSERT_NE(readingNode, nullptr);
    EXPECT_EQ(readingNode->role(), QAccessible::StaticText);

    const QString refusal = QStringLiteral("Cette ville est déjà le point pivot.");
    const QString at = QStringLiteral("45,90° N  6,13° E");
    const QString elsewhere = QStringLiteral("45,91° N  6,13° E");
    const QString copied = QStringLiteral("Vue copiée.");
    const struct {
        const char* what;
        std::function<void()> act;
        QString words, said; // shown; said, on the line behind the reading
    } steps[] = {
        {"the pointer over a map", [&] { line.setPointerReading(at); }, at, QString()},
        {"a refusal", [&] { line.say(refusal); }, refusal, refusal},
        {"the pointer moves", [&] { line.setPointerReading(elsewhere); }, elsewhere, refusal},
        {"the pointer leaves", [&] { line.setPointerReading({}); }, refusal, refusal},
        {"a passing message", [&] { line.sayBriefly(copied); }, copied, copied},
        {"the user acts", [&] { line.clear(); }, QString(), QString()},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        EXPECT_EQ(line.text(), s.words);
        EXPECT_EQ(node->text(QAccessible::Name), s.said);
        QAccessibleTextInterface* text = node->textInterface();
        EXPECT_EQ(text->characterCount(), s.said.size());
        EXPECT_EQ(text->text(0, text->characterCount()), s.said);
        const bool readingShown = s.words != s.said;
        EXPECT_EQ(!reading->isHidden(), readingShown);
        if (readingShown) {
            EXPECT_EQ(readingNode->text(QAccessible::Name), s.words);
        }
    }
}

// The reading looks as the line does with the same words, alone or in front of a message.
TEST(NoticeLine, TheReadingLooksAsTheLine) {
    WindowDriver d;
    NoticeLine& line = d.controls().notice();
    const QString at = QStringLiteral("45,90° N  6,13° E");
    const QRect area = d.controls().widget(Ctl::notice)->geometry();
    const auto shot = [&] { return d.window->grab(area).toImage(); };
    line.say(at);
    const QImage said = shot();
    line.clear();
    line.setPointerReading(at);
    ASSERT_FALSE(d.controls().isShown(Ctl::notice));
    EXPECT_EQ(shot(), said) << "alone";
    line.say(QStringLiteral("Cette ville est déjà le point pivot."));
    line.setPointerReading(at);
    ASSERT_TRUE(d.controls().isShown(Ctl::notice));
    EXPECT_EQ(shot(), said) << "in front of a message";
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

// What screen readers are told: each message as it is said, the same words said again included,
// and a hint that arrives while the pointer rests on a map; never the pointer's reading, nor a
// message that comes back once a passing message or the reading goes.
TEST(NoticeLine, AnnouncesWhatIsSaidNeverThePointersReading) {
    WindowDriver d;
    NoticeLine& line = d.controls().notice();
    Announcements heard(d.controls().label(Ctl::notice));
    const QString refusal = QStringLiteral("Cette ville est déjà le point pivot.");
    const QString failed = QStringLiteral("L'image n'a pas pu être enregistrée.");
    const QString copied = QStringLiteral("Vue copiée.");
    const QString hint = QStringLiteral("Cliquez d'abord sur le point de la zone.");
    const QString next = QStringLiteral("Cliquez maintenant sur le point de la zone.");
    const auto at = [](int i) { return QStringLiteral("45,%1° N  6,13° E").arg(i); };
    const struct {
        const char* what;
        std::function<void()> act;
        QString words;
        QStringList announced;
    } steps[] = {
        {"the pointer over a map", [&] { line.setPointerReading(at(10)); }, at(10), {}},
        {"the pointer moves", [&] { line.setPointerReading(at(11)); }, at(11), {}},
        {"a refusal", [&] { line.say(refusal); }, refusal, {refusal}},
        {"the same refusal again", [&] { line.say(refusal); }, refusal, {refusal}},
        {"the pointer moves", [&] { line.setPointerReading(at(12)); }, at(12), {}},
        {"a copy", [&] { line.sayBriefly(copied); }, copied, {copied}},
        {"a second copy", [&] { line.sayBriefly(copied); }, copied, {copied}},
        {"the pointer moves", [&] { line.setPointerReading(at(13)); }, at(13), {}},
        {"the pointer leaves", [&] { line.setPointerReading({}); }, refusal, {}},
        {"a copy, the pointer away", [&] { line.sayBriefly(copied); }, copied, {copied}},
        {"the pointer stays away", [&] { line.setPointerReading({}); }, copied, {}},
        {"a failure", [&] { line.say(failed); }, failed, {failed}},
        {"the pointer comes back", [&] { line.setPointerReading(at(14)); }, at(14), {}},
        {"the failure, the pointer at rest", [&] { line.say(failed); }, failed, {failed}},
        {"the user acts", [&] { line.clear(); }, at(14), {}},
        {"a hint, the pointer at rest", [&] { line.guide(hint); }, at(14), {hint}},
        {"the pointer moves", [&] { line.setPointerReading(at(15)); }, at(15), {}},
        {"the pointer leaves", [&] { line.setPointerReading({}); }, hint, {}},
        {"the same hint", [&] { line.guide(hint); }, hint, {}},
        {"the next hint", [&] { line.guide(next); }, next, {next}},
        {"the same failure", [&] { line.say(failed); }, failed, {failed}},
        {"a hint after it", [&] { line.guide(hint); }, failed, {}},
        {"the user acts", [&] { line.clear(); }, QString(), {}},
        {"the hint", [&] { line.guide(hint); }, hint, {hint}},
        {"a copy", [&] { line.sayBriefly(copied); }, copied, {copied}},
        {"the user acts", [&] { line.clear(); }, QString(), {}},
    };
    for (const auto& s : steps) {
        s.act();
        EXPECT_EQ(line.text(), s.words) << s.what;
        EXPECT_EQ(heard.take(), s.announced.join(u'\n').toStdString()) << s.what;
    }
}

// Two Ctrl+C at the result, and the same refused pick twice: each said, each announced.
TEST(NoticeLine, TheSameWordsTwiceAreAnnouncedTwice) {
    WindowDriver d;
    Announcements heard(d.controls().label(Ctl::notice));
    d.click(Ctl::suite1);
    d.clickViewport({100, 100});
    heard.take();
    d.clickViewport({100, 100});
    d.clickViewport({100, 100});
    const QString refusal = lineText(d);
    EXPECT_EQ(heard.take(), (QStringList{refusal, refusal}).join(u'\n').toStdString());
    d.clickViewport({160, 180});
    d.click(Ctl::Command2);
    d.click(Ctl::suite2);
    d.clickViewport({300, 200});
    d.clickViewport({340, 170});
    ASSERT_TRUE(d.controls().isShown(Ctl::frame1));
    heard.take();
    d.window->activateWindow();
    for (int i = 0; i < 2; ++i)
        QTest::keyClick(d.window->windowHandle(), Qt::Key_C, Qt::ControlModifier);
    const QString copied = lineText(d);
    EXPECT_TRUE(copied.startsWith(QStringLiteral("Vue copiée")));
    EXPECT_EQ(heard.take(), (QStringList{copied, copied}).join(u'\n').toStdString());
}
