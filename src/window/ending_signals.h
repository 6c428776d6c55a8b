#pragma once
// SIGTERM, SIGINT and SIGHUP (a logout, Ctrl+C in the terminal, kill) end the program as the
// window's close button does: a run stops at its next yield, a load is waited out, and the
// program's normal end removes what it made. A signal handler may do almost nothing safely,
// so it only writes a byte to a socket; the event loop reads it and closes the window.

class QWidget;

// Call first in main: from then on these signals no longer end the program at once; each one is
// kept until closeWindowOnEndingSignals, so that one sent while the program starts up still
// ends it cleanly. A signal the program was started ignoring (nohup) stays ignored.
void holdEndingSignals();

// Once the window exists: a held or later signal closes whatever dialog is open, then
// `window`, from the event loop.
void closeWindowOnEndingSignals(QWidget& window);
