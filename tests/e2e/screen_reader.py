#!/usr/bin/python3
"""The notice line as a screen reader meets it: through the accessibility bus (AT-SPI), with the
events a screen reader listens for. Drives the program with real input in an X server (DISPLAY)
on a private session bus, and checks that a refusal, the result's figures and a passing message
each reach the bus: the line's name and text are the words shown, and a change of the words
raises object:text-changed:insert and object:state-changed:showing (which screen readers speak
for a notification, whatever has the focus). A refusal said twice is announced twice, and so is
a second copy; the figures coming back after the passing message change the text without being
announced again; the pointer's coordinates, shown whenever it is over a map, never are.

Usage: screen_reader.py PROGRAM (inside dbus-run-session, with DISPLAY set).
Every wait polls for what it expects with a generous deadline: a loaded machine is slow, never
wrong.
"""
import os
import subprocess
import sys
import tempfile
import threading
import time

import pyatspi
from gi.repository import GLib

DEADLINE = 60.0  # seconds for anything to happen; the computation run is the longest
TITLE = "Correspondance Norvane-zone"
SAME_CITY = ("Cette ville est déjà le point pivot : cliquez sur une autre ville pour le second "
             "point.")
FIGURES_START = "Zone agrandie ×2,00 (± 2 %), tournée de 90° (± 1°) à gauche"
COPIED_START = "Vue copiée dans le presse-papiers"

seen = []  # (event type, detail1, inserted text, name, text) from the line, in order
seen_changed = threading.Condition()


def on_event(event):
    """Runs in the bus's main loop: records what a screen reader would read at that moment."""
    source = event.source
    try:
        if source.getRole() != pyatspi.ROLE_NOTIFICATION:
            return
        name = source.name
        text = source.queryText().getText(0, -1)
    except Exception:  # the object went away
        return
    inserted = event.any_data if isinstance(event.any_data, str) else ""
    with seen_changed:
        seen.append((event.type, event.detail1, inserted, name, text))
        seen_changed.notify_all()


def in_main_loop(call):
    """Runs `call` in the bus's main loop and returns its result."""
    done = threading.Event()
    result = []

    def run():
        try:
            result.append(call())
        except Exception as error:  # pylint: disable=broad-except
            result.append(error)
        done.set()
        return False

    GLib.idle_add(run)
    if not done.wait(DEADLINE):
        raise AssertionError("the bus's main loop did not answer")
    if isinstance(result[0], Exception):
        raise result[0]
    return result[0]


def poll(what, check):
    """Calls `check` until it returns something true, within the deadline."""
    end = time.monotonic() + DEADLINE
    while True:
        got = check()
        if got:
            return got
        if time.monotonic() > end:
            raise AssertionError("waited in vain for " + what)
        time.sleep(0.1)


def announced(event, starts):
    return (event[0] == "object:state-changed:showing" and event[1] == 1
            and event[4].startswith(starts))


def wait_for_words(what, starts, since, changed=True):
    """Waits until the line, after event number `since`, has been shown anew with words starting
    with `starts`, and when `changed`, has had them inserted as its text; returns the words and
    the number of events seen so far."""
    end = time.monotonic() + DEADLINE
    with seen_changed:
        while True:
            recent = seen[since:]
            inserted = [e for e in recent
                        if e[0].startswith("object:text-changed:insert") and e[2].startswith(starts)]
            showing = [e for e in recent if announced(e, starts)]
            if showing and (inserted or not changed):
                words = showing[-1][4]
                print(f"{what}: state-changed:showing with name \"{showing[-1][3]}\"")
                assert showing[-1][3] == words, "the name is not the words"
                if changed:
                    print(f"{what}: text-changed:insert \"{inserted[-1][2]}\"")
                    assert inserted[-1][2] == words, "the inserted text is not the words"
                return words, len(seen)
            left = end - time.monotonic()
            if left <= 0:
                for event in recent:
                    print("seen:", event, file=sys.stderr)
                raise AssertionError(f"the line never said {what} on the bus")
            seen_changed.wait(left)


def find_line(pid):
    """The line as a screen reader's review finds it: from the desktop, through the program's
    application object, down to the notification."""
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.get_process_id() == pid:
            found = pyatspi.findDescendant(
                app, lambda node: node.getRole() == pyatspi.ROLE_NOTIFICATION)
            if found is not None:
                return found.name, found.queryText().getText(0, -1)
    return None


def xdotool(*args):
    return subprocess.run(["xdotool", *args], check=True, capture_output=True,
                          text=True, timeout=DEADLINE).stdout


def drive(program):
    runtime = tempfile.mkdtemp()
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", XDG_RUNTIME_DIR=runtime)
    env.pop("QT_QPA_PLATFORM", None)
    app = subprocess.Popen([program], env=env)
    try:
        window = xdotool("search", "--sync", "--onlyvisible", "--name", TITLE).split()[0]
        geometry = dict(line.split("=") for line in
                        xdotool("getwindowgeometry", "--shell", window).split())
        wx, wy = int(geometry["X"]), int(geometry["Y"])
        # The program is on the bus once its application object is there.
        poll("the program on the accessibility bus",
             lambda: in_main_loop(lambda: any(a is not None and a.get_process_id() == app.pid
                                              for a in pyatspi.Registry.getDesktop(0))))

        def click(x, y):
            xdotool("mousemove", "--sync", str(wx + x), str(wy + y), "click", "1")

        def map_click(x, y):  # the viewport's client area starts at (10, 10)
            click(10 + x, 10 + y)

        for x in (100, 140, 180):  # the pointer over the map, the line hidden: its coordinates
            xdotool("mousemove", "--sync", str(wx + 10 + x), str(wy + 110))
        click(876, 324)        # Suite...
        map_click(100, 100)    # pivot city
        map_click(100, 100)    # the pivot again: refused
        words, count = wait_for_words("the refusal", SAME_CITY, 0)
        assert words == SAME_CITY, words
        map_click(100, 100)    # refused again: the same words, said again
        _, count = wait_for_words("the refusal again", SAME_CITY, count, changed=False)

        map_click(160, 180)    # second city
        click(876, 324)        # keep the example zone
        click(876, 324)        # Suite...
        map_click(300, 200)    # zone pivot
        map_click(340, 170)    # second zone point: the computation runs
        figures, count = wait_for_words("the figures", FIGURES_START, count)
        line = poll("the line in the tree", lambda: in_main_loop(lambda: find_line(app.pid)))
        print(f"the line found from the desktop: name \"{line[0]}\", text \"{line[1]}\"")
        assert line == (figures, figures), line

        xdotool("key", "ctrl+c")  # a passing message, then the figures come back
        _, count = wait_for_words("the copy", COPIED_START, count)
        xdotool("key", "ctrl+c")  # copied again: the same words, said again
        _, count = wait_for_words("the second copy", COPIED_START, count, changed=False)
        end = time.monotonic() + DEADLINE
        with seen_changed:
            while not any(e[0].startswith("object:text-changed:insert") and e[2] == figures
                          for e in seen[count:]):
                left = end - time.monotonic()
                assert left > 0, "the figures did not come back on the bus"
                seen_changed.wait(left)
        print("the figures came back: text-changed:insert")
        # Coming back, they are not spoken again: between their text and the next message's
        # text (the events' own payloads, in the order sent), the line is not shown anew.
        xdotool("key", "plus")
        _, later = wait_for_words("the loupe", "Loupe ×2 — ", count)
        with seen_changed:
            recent = seen[count:later]
        inserts = [i for i, e in enumerate(recent) if e[0].startswith("object:text-changed:insert")]
        back = next(i for i in inserts if recent[i][2] == figures)
        loupe = next(i for i in inserts if i > back and recent[i][2].startswith("Loupe ×2 — "))
        assert not any(e[0] == "object:state-changed:showing" and e[1] == 1
                       for e in recent[back:loupe]), \
            "the figures were announced again when they came back"
        print("the figures came back unannounced")
        with seen_changed:
            readings = [e for e in seen if announced(e, "") and "° N" in e[4]]
        assert not readings, f"the pointer's coordinates were announced: {readings}"
        print("no coordinates announced")
    finally:
        app.terminate()
        try:
            app.wait(timeout=DEADLINE)
        except subprocess.TimeoutExpired:
            app.kill()


def main():
    pyatspi.Registry.registerEventListener(
        on_event, "object:state-changed:showing", "object:text-changed:insert",
        "object:property-change:accessible-name")
    outcome = []

    def worker():
        try:
            drive(sys.argv[1])
            outcome.append(0)
        except Exception as error:  # pylint: disable=broad-except
            print(f"failed: {error}", file=sys.stderr)
            outcome.append(1)
        GLib.idle_add(lambda: pyatspi.Registry.stop() and False)

    threading.Thread(target=worker, daemon=True).start()
    pyatspi.Registry.start()
    return outcome[0] if outcome else 1


if __name__ == "__main__":
    sys.exit(main())
