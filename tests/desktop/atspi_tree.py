"""The Linux program's accessibility tree as a screen reader reads it through AT-SPI.

The main window is a frame named by its title, with the four captions as labels and the bars
and the slider giving their values; after a click on О программе the About window is a dialog.
"""
import os
import subprocess
import sys
import time

import pyatspi

from places import read as read_places


def program():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and any(w is not None and w.name.startswith("Ozmirel") for w in app):
            return app
    return None


def walk(node):
    yield node
    for child in node:
        if child is not None:
            yield from walk(child)


def window(app, title):
    for _ in range(50):
        for w in app:
            if w is not None and w.name == title and w.getState().contains(pyatspi.STATE_SHOWING):
                return w
        time.sleep(0.2)
    sys.exit(f"desktop atspi: no shown window named {title!r}")


failed = []
def check(ok, what):
    print(f"desktop atspi: {'ok' if ok else 'FAILED'}: {what}")
    if not ok:
        failed.append(what)


app = None
for _ in range(50):
    app = program()
    if app:
        break
    time.sleep(0.2)
if app is None:
    sys.exit("desktop atspi: the program is not in the accessibility tree")

main = window(app, os.environ["TITLE"])  # desktop.sh reads it from the build's version.h
check(main.getRoleName() == "frame", f"the main window is a frame ({main.getRoleName()})")
nodes = list(walk(main))
labels = [n.name for n in nodes if n.getRoleName() == "label"]
for head in ("Использовано: ", "Свободно: ", "Всего: ", " Почистить: "):
    check(any(l.startswith(head) for l in labels), f"a caption starting {head!r} ({labels})")
bars = [n for n in nodes if n.getRoleName() == "progress bar"]
check(len(bars) == 2 and all(0 <= b.queryValue().currentValue <= 100 for b in bars), "two bars with values in 0..100")
check(any(b.queryValue().currentValue > 0 for b in bars), "a bar shows the memory in use")
# Read-only: whatever a screen reader asks of a bar (Qt's bridge lists Increase and Decrease
# on anything with a value), its value stays.
for b in bars:
    before = b.queryValue().currentValue
    try:
        action = b.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        for i in range(action.nActions):
            action.doAction(i)
    except NotImplementedError:
        names = []
    try:
        b.queryValue().currentValue = before + 10
    except Exception:
        pass
    after = b.queryValue().currentValue
    check(b.getState().contains(pyatspi.STATE_READ_ONLY) and after == before,
          f"bar {b.name!r} is read-only: after its actions {names} and a new value, it stays {before} ({after})")
sliders = [n for n in nodes if n.getRoleName() == "slider"]
check(len(sliders) == 1 and sliders[0].queryValue().currentValue > 0, "the slider gives the amount")
amount = int(sliders[0].queryValue().currentValue) if sliders else None
check(f" Почистить: {amount}" in labels, f"the amount caption shows the slider's value {amount}")

# О программе: the About window comes up as a dialog named by its title.
places = read_places()  # the build's design, as desktop.sh exports OZM_PLACES
subprocess.run(["xdotool", "search", "--onlyvisible", "--name", os.environ["NAMED"], "mousemove", "--window",
                "%1", places["Form1_Command2_x"], places["Form1_Command2_y"], "click", "1"], check=False)
about = window(app, places["Form2_caption"])
check(about.getRoleName() == "dialog", f"the About window is a dialog ({about.getRoleName()})")
texts = [n.name for n in walk(about) if n.getRoleName() == "label"]
check("Идея и разработка:" in texts and "Январь 2003 год." in texts, f"the About labels ({texts})")
sys.exit(1 if failed else 0)
