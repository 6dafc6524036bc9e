#!/usr/bin/python3
"""A screen reader's view of quibex-setup: starts the accessibility bus
launcher inside the session bus it is run in (dbus-run-session), starts the
installer, and does one scenario through AT-SPI alone. Exit 0 when every
check held, 1 with the failed checks printed, 77 when no bus could start.

  screen_reader_client.py <scenario> <inspection file> <installer> [args...]
"""
import json
import subprocess
import sys
import time

SKIP = 77
APP_NAME = "Quibex 安装程序"
# The wizard's title; while installing it ends in the percentage.
WIZARD_TITLE = "Quibex 安装程序"
DEADLINE = 60.0

try:
    import gi
    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi, Gio, GLib
    import pyatspi
except Exception as error:  # pragma: no cover - a machine without the client
    print(f"SKIP: no AT-SPI client library: {error}")
    sys.exit(SKIP)


class Failed(Exception):
    pass


def check(condition, what):
    if not condition:
        raise Failed(what)


def pump():
    context = GLib.MainContext.default()
    while context.pending():
        context.iteration(False)


def wait_for(what, probe, limit=DEADLINE):
    """The first true answer of `probe`, events delivered meanwhile."""
    end = time.monotonic() + limit
    while True:
        pump()
        try:
            answer = probe()
        except Exception:  # an object that went away while being read
            answer = None
        if answer:
            return answer
        if time.monotonic() > end:
            raise Failed(f"gave up waiting for {what}")
        time.sleep(0.05)


def start_bus():
    # Its bus and registry must not hold the caller's output pipes open.
    launcher = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    session = Gio.bus_get_sync(Gio.BusType.SESSION, None)

    def owned():
        reply = session.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                  "org.freedesktop.DBus", "NameHasOwner",
                                  GLib.Variant("(s)", ("org.a11y.Bus",)),
                                  GLib.VariantType("(b)"), Gio.DBusCallFlags.NONE, 5000, None)
        return reply.unpack()[0]
    try:
        wait_for("the accessibility bus launcher", owned, 20)
    except Failed:
        launcher.kill()
        print("SKIP: the accessibility bus launcher did not start")
        sys.exit(SKIP)
    return launcher


def states(obj):
    return {pyatspi.stateToString(s) for s in obj.getState().getStates()}


def extents(obj):
    e = obj.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return [e.x, e.y, e.width, e.height]


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.name == APP_NAME:
            return app
    return None


def window(role_name, name=None):
    app = application()
    if app is None:
        return None
    for w in app:
        if w is not None and w.getRoleName() == role_name and (name is None or w.name == name):
            return w
    return None


def wizard():
    app = application()
    if app is None:
        return None
    for w in app:
        if w is not None and w.getRoleName() == "frame" and w.name.startswith(WIZARD_TITLE):
            return w
    return None


def control(win, role_name, name):
    for c in win:
        if c.getRoleName() == role_name and c.name == name and "showing" in states(c):
            return c
    return None


def act(obj, action_name):
    name = obj.name  # the object may be gone once the action is done
    action = obj.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    check(action_name in names, f"{name} offers {action_name}, not only {names}")
    check(action.doAction(names.index(action_name)), f"{name}: {action_name} done")


class Events:
    def __init__(self, *kinds):
        self.seen = []
        self.values = []  # (role, value) of value events, read as they came
        self.names = []  # (role, name) of name events, read as they came
        for kind in kinds:
            pyatspi.Registry.registerEventListener(self.note, kind)

    def note(self, event):
        self.seen.append(event)
        # As a screen reader does: the event says what changed, the object
        # is asked for its value at once.
        try:
            if "accessible-value" in str(event.type):
                self.values.append((event.source.getRoleName(),
                                    event.source.queryValue().currentValue))
            elif "accessible-name" in str(event.type):
                self.names.append((event.source.getRoleName(), event.source.name))
        except Exception as error:
            self.values.append(("unreadable", str(error)))

    def any(self, kind, source_name=None, detail=None, since=0):
        for e in self.seen[since:]:
            if e.type == kind or str(e.type).startswith(kind):
                if source_name is not None and e.source_name != source_name:
                    continue
                if detail is not None and e.detail1 != detail:
                    continue
                return e
        return None


# What each class of the inspection file becomes.
ROLES = {"Button": "push button", "CheckBox": "check box", "Label": "label",
         "Edit": "entry", "Progress": "progress bar", "Option": "check box"}


def matches_inspection(win, inspection_path, window_class):
    """Every accessible control stands where the inspection file shows a
    visible control of the same kind and text."""
    with open(inspection_path, encoding="utf-8") as f:
        described = json.load(f)
    inspected = [w for w in described["windows"] if w["class"] == window_class]
    check(inspected, f"{window_class} in the inspection file")
    shown = [c for c in inspected[0]["controls"] if c["visible"]]
    check(extents(win) == inspected[0]["rect"], f"{win.name}: window extents")
    for c in win:
        twins = [d for d in shown if d["rect"] == extents(c)
                 and ROLES.get(d["class"]) == c.getRoleName()]
        check(twins, f"{c.getRoleName()} '{c.name}' at {extents(c)} is in the inspection file")
        if twins[0]["text"] and c.getRoleName() != "entry":
            check(c.name == twins[0]["text"], f"'{c.name}' is named by its text")
        check(("focused" in states(c)) == twins[0]["focused"], f"'{c.name}': focus agrees")
    return True


def first_page(inspect):
    frame = wait_for("the main window as a frame", wizard)
    install = wait_for("立即安装", lambda: control(frame, "push button", "立即安装"))
    for name in ("关闭", "最小化", "自定义安装"):
        check(control(frame, "push button", name) is not None, f"push button {name}")
    for state in ("visible", "showing", "enabled", "sensitive", "focusable", "is default"):
        check(state in states(install), f"立即安装 is {state}")
    wait_for("立即安装 focused", lambda: "focused" in states(install))
    check(frame.queryComponent() is not None, "the frame has extents")
    wait_for("the tree agreeing with the inspection file",
             lambda: matches_inspection(frame, inspect, "MainWnd"), 20)
    return frame


def scenario_tree(inspect, events):
    frame = first_page(inspect)
    act(control(frame, "push button", "关闭"), "click")
    prompt = wait_for("the exit prompt as a dialog", lambda: window("dialog"))
    check("modal" in states(prompt), "the prompt is modal")
    check(prompt.name == "消息框", f"the prompt is titled 消息框, not {prompt.name}")
    wait_for("window:activate of the prompt",
             lambda: events.any("window:activate", source_name=prompt.name))
    labels = [c.name for c in prompt if c.getRoleName() == "label"]
    check(any(labels), f"the prompt's text is readable: {labels}")
    buttons = [c.name for c in prompt if c.getRoleName() == "push button"]
    check(len(buttons) >= 2, f"the prompt's buttons: {buttons}")
    wait_for("the prompt agreeing with the inspection file",
             lambda: matches_inspection(prompt, inspect, "ExitTipWnd"), 20)
    wait_for("a focus event in the prompt",
             lambda: events.any("object:state-changed:focused", detail=1))
    no = [c for c in prompt if c.getRoleName() == "push button" and c.name == "否"]
    check(no, f"a 否 button among {buttons}")
    act(no[0], "click")
    wait_for("the prompt gone", lambda: window("dialog") is None)
    check(wizard() is not None, "the installer stays after 否")


def scenario_english(inspect, events):
    frame = wait_for("the main window as a frame", wizard)
    wait_for("Install Now", lambda: control(frame, "push button", "Install Now"))
    for name in ("Close", "Minimize", "Custom Install"):
        check(control(frame, "push button", name) is not None, f"push button {name}")
    wait_for("the tree agreeing with the inspection file",
             lambda: matches_inspection(frame, inspect, "MainWnd"), 20)
    act(control(frame, "push button", "Close"), "click")
    prompt = wait_for("the exit prompt as a dialog", lambda: window("dialog"))
    check(prompt.name == "Quibex Setup Message",
          f"the prompt is titled Quibex Setup Message, not {prompt.name}")
    labels = [c.name for c in prompt if c.getRoleName() == "label"]
    check("Are you sure you want to quit the installation?" in labels,
          f"the prompt's text is read in English: {labels}")
    no = [c for c in prompt if c.getRoleName() == "push button" and c.name == "No"]
    check(no, "a No button")
    act(no[0], "click")
    wait_for("the prompt gone", lambda: window("dialog") is None)


TAB_KEYSYM = 0xFF09
SHIFT_MASK = 1


def press_tab(backwards):
    """Tab, or Shift+Tab, typed the way a screen reader types: through the
    registry's key synthesis."""
    if backwards:
        Atspi.generate_keyboard_event(SHIFT_MASK, None, Atspi.KeySynthType.LOCKMODIFIERS)
    try:
        Atspi.generate_keyboard_event(TAB_KEYSYM, None, Atspi.KeySynthType.SYM)
    finally:
        if backwards:
            Atspi.generate_keyboard_event(SHIFT_MASK, None, Atspi.KeySynthType.UNLOCKMODIFIERS)


def focused_controls(win):
    return [c for c in win if "focused" in states(c)]


def focus_moves(frame, events, backwards, leaving):
    """Tab moves the focus from `leaving` to one other control, and both say so."""
    since = len(events.seen)
    press_tab(backwards)
    arrived = wait_for("the focus to move on " + ("Shift+Tab" if backwards else "Tab"), lambda: next(
        (c for c in focused_controls(frame) if c.name != leaving.name), None))
    check([c.name for c in focused_controls(frame)] == [arrived.name],
          f"one control holds the focus: {[c.name for c in focused_controls(frame)]}")
    check("focusable" in states(arrived), f"{arrived.name} is focusable")
    wait_for(f"the focus event of {arrived.name}", lambda: events.any(
        "object:state-changed:focused", source_name=arrived.name, detail=1, since=since))
    wait_for(f"{leaving.name} saying it lost the focus", lambda: events.any(
        "object:state-changed:focused", source_name=leaving.name, detail=0, since=since))
    return arrived


def scenario_tab(inspect, events):
    frame = first_page(inspect)
    install = control(frame, "push button", "立即安装")
    wait_for("the wizard holding the keyboard", lambda: "active" in states(frame))
    forward = focus_moves(frame, events, False, install)
    check(forward.getRoleName() in ("push button", "check box", "entry"),
          f"Tab reaches a control that acts: {forward.getRoleName()} {forward.name}")
    wait_for("the tree agreeing with the inspection file after Tab",
             lambda: matches_inspection(frame, inspect, "MainWnd"), 20)
    back = focus_moves(frame, events, True, forward)
    check(back.name == "立即安装", f"Shift+Tab goes back to 立即安装, not {back.name}")


def follow_progress_and_finish(events):
    frame = wait_for("the main window", wizard)
    bar = wait_for("the progress bar", lambda: next(
        (c for c in frame if c.getRoleName() == "progress bar"), None))
    value = bar.queryValue()
    check(value.maximumValue == 100 and value.minimumValue == 0, "progress runs 0 to 100")
    finish = wait_for("立即体验", lambda: control(frame, "push button", "立即体验"), 120)
    wait_for("the progress bar's value of 100 read",
             lambda: any(role == "progress bar" and v == 100 for role, v in events.values))
    values = [v for role, v in events.values if role == "progress bar"]
    check(values[-1] == 100, f"the last value read is 100, not {values[-1]}: {events.values}")
    texts = [n for role, n in events.names if role == "label" and "%" in n]
    check(texts and "100%" in texts[-1], f"the last progress text read says 100%: {texts}")
    wait_for("立即体验 focused on the finished page", lambda: events.any(
        "object:state-changed:focused", source_name="立即体验", detail=1))
    act(finish, "click")


def scenario_quick(inspect, events):
    frame = first_page(inspect)
    act(control(frame, "push button", "立即安装"), "click")
    follow_progress_and_finish(events)


def scenario_custom(inspect, events, folder):
    frame = first_page(inspect)
    act(control(frame, "push button", "自定义安装"), "click")
    entry = wait_for("the folder entry", lambda: next(
        (c for c in frame if c.getRoleName() == "entry"), None))
    check("editable" in states(entry), "the folder entry is editable")
    check(entry.name == "安装位置", f"the entry is named 安装位置, not {entry.name}")
    entry.queryEditableText().setTextContents(folder)
    wait_for("the folder typed", lambda: entry.queryText().getText(0, -1) == folder)
    shortcut = wait_for("创建桌面快捷方式", lambda: control(frame, "check box", "创建桌面快捷方式"))
    check("checked" in states(shortcut), "the desktop shortcut starts checked")
    act(shortcut, "toggle")
    wait_for("the check box unchecked", lambda: "checked" not in states(shortcut))
    wait_for("its checked event", lambda: events.any("object:state-changed:checked", detail=0))
    wait_for("the back button 返回", lambda: control(frame, "push button", "返回"))
    act(wait_for("立即安装", lambda: control(frame, "push button", "立即安装")), "click")
    follow_progress_and_finish(events)


def main():
    global APP_NAME, WIZARD_TITLE
    scenario, inspect, installer = sys.argv[1], sys.argv[2], sys.argv[3:]
    if scenario == "english":
        APP_NAME = WIZARD_TITLE = "Quibex Setup"
    launcher = start_bus()
    # Listening before the installer starts: its bridge learns of listeners
    # at start, and events that nobody listens to are never sent.
    events = Events("window:activate", "object:state-changed:focused",
                    "object:state-changed:checked", "object:property-change:accessible-value",
                    "object:property-change:accessible-name")
    # The product it starts lives on; it must not hold the caller's pipes.
    setup = subprocess.Popen(installer, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    status = 0
    try:
        if scenario == "tree":
            scenario_tree(inspect, events)
        elif scenario == "quick":
            scenario_quick(inspect, events)
        elif scenario == "tab":
            scenario_tab(inspect, events)
        elif scenario == "english":
            scenario_english(inspect, events)
        elif scenario.startswith("custom="):
            scenario_custom(inspect, events, scenario[len("custom="):])
        else:
            raise Failed(f"no scenario {scenario}")
        if scenario not in ("tree", "tab", "english"):  # the others end with the installer
            status = setup.wait(60)
            check(status == 0, f"the installer ended with {status}")
        print("PASS")
    except Failed as failure:
        print(f"FAIL: {failure}")
        status = 1
    finally:
        if setup.poll() is None:
            setup.kill()
            setup.wait()
        # Terminated, not killed: the launcher then takes its bus down with it.
        launcher.terminate()
        launcher.wait()
    sys.exit(0 if status == 0 else 1)


if __name__ == "__main__":
    main()
