"""Reads the application's accessibility tree and events from the AT-SPI bus,
as a screen reader does. Run with Debian's /usr/bin/python3 (python3-pyatspi).

  atspi.py tree PID...            prints the tree of the app with one of the
                                  pids as one JSON object
  atspi.py listen PID... -- EV... reads the whole tree once (the web view makes
                                  its accessible objects only when asked), then
                                  prints one JSON line per event of the given
                                  types whose source belongs to one of the pids;
                                  {"ready": true} once it listens
"""
import json
import sys

import pyatspi

LIMIT = 20000  # nodes: a grid of many rows must not make the dump endless


def text_of(acc):
    try:
        t = acc.queryText()
        return t.getText(0, -1)
    except Exception:
        return None


def describe(acc):
    if acc is None:
        return None
    try:
        states = acc.getState().getStates()
        out = {
            "role": acc.getRoleName(),
            "name": acc.name,
            "description": acc.description,
            "states": sorted(pyatspi.stateToString(s) for s in states),
        }
        attrs = acc.getAttributes()
        if attrs:
            out["attributes"] = dict(a.split(":", 1) for a in attrs if ":" in a)
        text = text_of(acc)
        if text:
            out["text"] = text
        return out
    except Exception as e:  # the object went away while we read it
        return {"gone": str(e)}


def tree(acc, budget):
    node = describe(acc) or {}
    if budget[0] <= 0:
        return node
    budget[0] -= 1
    kids = []
    try:
        for i in range(acc.childCount):
            kids.append(tree(acc.getChildAtIndex(i), budget))
    except Exception:
        pass
    if kids:
        node["children"] = kids
    return node


def pid_of(acc):
    try:
        return acc.get_process_id()
    except Exception:
        return None


def apps(pids):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and pid_of(app) in pids:
            yield app


def main():
    mode = sys.argv[1]
    rest = sys.argv[2:]
    sep = rest.index("--") if "--" in rest else len(rest)
    pids = {int(p) for p in rest[:sep]}
    events = rest[sep + 1:]
    found = list(apps(pids))
    if mode == "tree":
        print(json.dumps([tree(a, [LIMIT]) for a in found]))
        return
    for a in found:
        tree(a, [LIMIT])

    def on_event(event):
        src = event.source
        app_pid = None
        try:
            app_pid = src.get_process_id()
        except Exception:
            pass
        if pids and app_pid not in pids:
            return
        any_data = event.any_data
        if isinstance(any_data, pyatspi.Accessible.__mro__[0]) or hasattr(any_data, "getRoleName"):
            any_data = describe(any_data)
        elif not isinstance(any_data, (str, int, float, bool, type(None))):
            any_data = str(any_data)
        line = {
            "type": str(event.type),
            "source": describe(src),
            "detail1": event.detail1,
            "detail2": event.detail2,
            "data": any_data,
        }
        print(json.dumps(line), flush=True)

    pyatspi.Registry.registerEventListener(on_event, *events)
    print(json.dumps({"ready": True}), flush=True)
    pyatspi.Registry.start()


if __name__ == "__main__":
    main()
