#include "window/ending_signals.h"

#include "window_driver.h"

#include <QElapsedTimer>
#include <csignal>

namespace {

// SIGTERM while the open dialog waits for an answer: once the handler has returned, the event
// loop turns the dialog down (the loader goes on as after a cancel) and closes the window.
TEST(EndingSignals, TurnDownTheOpenDialogThenCloseTheWindow) {
    holdEndingSignals();
    WindowDriver d;
    closeWindowOnEndingSignals(*d.window);
    // Closing the last window would quit the test's application for every later nested loop.
    QApplication::setQuitOnLastWindowClosed(false);

    bool raised = false;
    bool closedInHandler = false;
    bool leftUp = false;
    QElapsedTimer sinceRaised;
    QTimer poll;
    poll.callOnTimeout([&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog && raised && sinceRaised.elapsed() > 3000) {
            leftUp = true; // the signal did not turn it down
            dialog->reject();
        }
        if (raised || !dialog)
            return;
        raised = true;
        sinceRaised.start();
        std::raise(SIGTERM);
        closedInHandler = QApplication::activeModalWidget() == nullptr || d.window->isHidden();
    });
    poll.start(10);
    d.click(Ctl::Command1); // returns once the dialog is gone
    EXPECT_TRUE(raised);
    EXPECT_FALSE(leftUp);
    EXPECT_FALSE(closedInHandler);
    EXPECT_TRUE(QTest::qWaitFor([&] { return d.window->isHidden(); }, 5000));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(d.controls().isShown(Ctl::Command1)); // a cancelled dialog changes nothing
    QApplication::setQuitOnLastWindowClosed(true);
}

// Started with SIGHUP ignored (nohup), the program leaves it ignored, so that closing the terminal
// does not end it; SIGTERM still closes the window.
TEST(EndingSignals, ASignalIgnoredAtTheStartStaysIgnored) {
    struct sigaction ignore {
    }, before{}, hup{}, term{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ASSERT_EQ(::sigaction(SIGHUP, &ignore, &before), 0);
    holdEndingSignals();
    ::sigaction(SIGHUP, nullptr, &hup);
    ::sigaction(SIGTERM, nullptr, &term);
    EXPECT_EQ(hup.sa_handler, SIG_IGN);
    EXPECT_NE(term.sa_handler, SIG_IGN);
    EXPECT_NE(term.sa_handler, SIG_DFL);

    WindowDriver d;
    closeWindowOnEndingSignals(*d.window);
    QApplication::setQuitOnLastWindowClosed(false);
    std::raise(SIGHUP);
    std::raise(SIGTERM);
    EXPECT_TRUE(QTest::qWaitFor([&] { return d.window->isHidden(); }, 5000));
    QApplication::setQuitOnLastWindowClosed(true);
    ::sigaction(SIGHUP, &before, nullptr);
}

} // namespace
