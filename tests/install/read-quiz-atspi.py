#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 The Brivola authors
# SPDX-License-Identifier: GPL-3.0-or-later

"""Takes a whole quiz as a screen reader's user does, through the AT-SPI tree and its events alone.

Run inside tests/install/atspi-session.sh:  read-quiz-atspi.py BRIVO BANK.db
Starts the program on the bank, then: reads the focused card, hears every question by Down, ticks an
answer by key and hears its new state, scores with Ctrl+R and hears the result and the card's verdict.
What it heard is printed; any step that is not heard fails the test. It runs on the system's Python,
where Debian's python3-pyatspi lives.
"""

import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

MAIN_TITLE = "Brivola - Quiz per l'esame di teoria"
heard = []  # (kind, text) in the order the events came
failures = []


def fail(message):
    failures.append(message)


def states(obj):
    try:
        return obj.getState()
    except Exception:
        return None


def walk(obj, depth=0):
    """Every object below obj that shows, depth first."""
    if obj is None or depth > 40:
        return
    yield obj
    try:
        children = list(obj)
    except Exception:
        return
    for child in children:
        state = states(child)
        if state is not None and state.contains(pyatspi.STATE_SHOWING):
            yield from walk(child, depth + 1)


def find_app():
    desktop = pyatspi.Registry.getDesktop(0)
    # Generous: on a loaded machine the program may take long to start.
    for _ in range(600):
        for app in desktop:
            if app is not None and app.name == "Brivola":
                return app
        time.sleep(0.1)
    raise SystemExit("read-quiz-atspi: the program never showed on the accessibility bus")


def focused(app):
    for obj in walk(app):
        state = states(obj)
        if state is not None and state.contains(pyatspi.STATE_FOCUSED):
            return obj
    return None


def cards(app):
    return [obj for obj in walk(app) if obj.name.startswith("Domanda ") and obj.childCount > 0]


def key(window, *keys):
    subprocess.run(["xdotool", "windowfocus", "--sync", window], check=True, timeout=30)
    for k in keys:
        subprocess.run(["xdotool", "key", k], check=True, timeout=10)


def on_focus(event):
    # A screen reader speaks the object that takes the focus: its name, then its description. (Qt sends
    # the object, not the new text, with a change of name, and Orca does not speak that.)
    if event.detail1:
        try:
            heard.append((event.source.name, event.source.description))
        except Exception:
            pass


def wait_for(predicate, seconds=30.0):
    """Runs the event loop until predicate() holds; returns whether it did."""
    context = GLib.MainContext.default()
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        while context.pending():
            context.iteration(False)
        if predicate():
            return True
        time.sleep(0.02)
    return False


def heard_since(start, test):
    """The first (name, description) heard since start for which test holds, or None."""
    return next((said for said in heard[start:] if test(*said)), None)


def main():
    brivo, bank = sys.argv[1], sys.argv[2]
    # --no-studio: a test never writes the user's study history.
    program = subprocess.Popen([brivo, "--no-studio", bank])
    try:
        app = find_app()
        pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")
        window = None
        for _ in range(600):
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^" + MAIN_TITLE + "$"],
                                   capture_output=True, text=True)
            if found.stdout.strip():
                window = found.stdout.split()[0]
                break
            time.sleep(0.1)
        if window is None:
            raise SystemExit("read-quiz-atspi: no main window")
        key(window)  # the window takes the keyboard

        # Start: the quiz opens on its first question, which has the focus and is read whole.
        if not wait_for(lambda: focused(app) is not None and focused(app).name.startswith("Domanda 1 di ")):
            fail("the first question does not have the focus")
        card = focused(app)
        total = int(card.name.split(" di ")[1].split(":")[0].split(",")[0])
        print("start: focus on:", card.name)
        print("       its answers:", card.description)
        if "Risposta 1:" not in card.description or "non spuntata" not in card.description:
            fail("the focused card does not give its answers and their states")
        showing = cards(app)
        print("cards showing:", len(showing), "of 10")
        if not 1 <= len(showing) <= 3:
            fail("%d cards claim to show, the screen has room for at most three" % len(showing))
        if any(child.name == "Figura della domanda" for c in showing if "con figura" not in c.name for child in c):
            fail("a card without a picture exposes a picture")

        # The whole quiz, one question at a time: each is heard as the focused card is read anew.
        start = len(heard)
        for n in range(2, total + 1):
            key(window, "Down")
            prefix = "Domanda %d di " % n
            if not wait_for(lambda: heard_since(start, lambda name, _: name.startswith(prefix))):
                fail("question %d was not heard" % n)
                break
        questions = {name.split(":")[0] for name, _ in heard[start:] if name.startswith("Domanda ")}
        print("heard by Down: %d more questions, the last: %s" % (len(questions), heard[-1][0]))
        key(window, "Home")
        wait_for(lambda: focused(app) is not None and focused(app).name.startswith("Domanda 1 di "))

        # Tick by key: the focused card says the new state.
        start = len(heard)
        key(window, "1")
        ticked = lambda name, description: name.startswith("Domanda 1 di ") and "1: " in description and \
            description.split(". Risposta 2")[0].endswith(", spuntata")
        if not wait_for(lambda: heard_since(start, ticked)):
            fail("ticking by key was not heard")
        print("after key 1 heard:", heard[start:])

        # Score: the result line, then the card's verdict, in one announcement on the focused card.
        start = len(heard)
        key(window, "ctrl+r")
        scored = lambda name, _: name.startswith("Risultato:") and (", risposta giusta:" in name or
                                                                    ", risposta sbagliata:" in name)
        if not wait_for(lambda: heard_since(start, scored)):
            fail("the score and the verdict were not heard")
        print("after Ctrl+R heard:", heard[start:])
        card = focused(app)
        marks = [child.name for child in card] if card is not None else []
        verdict = next((m for m in marks if m in ("\u2713 Esatta", "\u2717 Errata", "\u2014 Senza risposta")), None)
        print("verdict mark on the card:", verdict)
        if verdict is None:
            fail("the scored card shows no verdict mark")
    finally:
        program.terminate()
        try:
            program.wait(timeout=10)
        except subprocess.TimeoutExpired:
            program.kill()
    for message in failures:
        print("read-quiz-atspi:", message, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
