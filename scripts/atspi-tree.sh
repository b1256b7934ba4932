#!/usr/bin/env bash
# Shows the window as a screen reader meets it: starts Morvel (build/bin/
# morvel, built first with scripts/build.sh) on a private session bus and
# accessibility bus under Xvfb, and prints its accessible tree as AT-SPI
# exports it: each object's role, name, description, states and relations.
#
#   scripts/atspi-tree.sh [FILE...]     FILEs go into the list, as given on
#                                       the command line
#   MORVEL_ATSPI_PRESS=1 scripts/atspi-tree.sh FILE...
#                                       also presses Compress through AT-SPI,
#                                       prints the events a screen reader
#                                       hears during the run, and the tree
#                                       after it
#
# Needs at-spi2-core, python3-pyatspi, dbus-x11 and xvfb (scripts/
# install-deps.sh installs them). The program's settings go to a scratch
# folder, not to yours.
set -euo pipefail
cd "$(dirname "$0")/.."
program="$PWD/build/bin/morvel"
[ -x "$program" ] || { echo "no $program: build it first (scripts/build.sh)" >&2; exit 1; }
# Debian's own Python, which has pyatspi, whatever else comes first on PATH.
python=/usr/bin/python3
for tool in dbus-run-session xvfb-run "$python" /usr/libexec/at-spi-bus-launcher; do
    command -v "$tool" >/dev/null || { echo "missing $tool: run scripts/install-deps.sh" >&2; exit 1; }
done
"$python" -c "import pyatspi" 2>/dev/null || { echo "missing python3-pyatspi: run scripts/install-deps.sh" >&2; exit 1; }

if [ "${MORVEL_ATSPI_INSIDE:-}" != 1 ]; then
    scratch=$(mktemp -d)
    trap 'rm -rf "$scratch"' EXIT
    export HOME="$scratch" XDG_CONFIG_HOME="$scratch/config" XDG_RUNTIME_DIR="$scratch/run"
    mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
    # The whole look runs at most two minutes, whatever hangs.
    MORVEL_ATSPI_INSIDE=1 exec timeout 120 dbus-run-session -- \
        xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi

# Inside the private session and display. The accessibility bus starts
# first, as a desktop starts it; the registry follows on its own.
/usr/libexec/at-spi-bus-launcher --launch-immediately &
launcher=$!
app=""
trap 'kill $app $launcher 2>/dev/null || true' EXIT
for _ in $(seq 100); do
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
        >/dev/null 2>&1 && break
    sleep 0.1
done

QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb "$program" "$@" &
app=$!

"$python" - <<'EOF'
import os, sys, time
import pyatspi
from gi.repository import GLib

def find_app(deadline):
    while time.time() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is not None and app.name.lower() == "morvel" and app.childCount > 0:
                return app
        time.sleep(0.2)
    sys.exit("the window did not appear on the accessibility bus within 30 s")

def states(obj):
    return ",".join(sorted(pyatspi.stateToString(s) for s in obj.getState().getStates()))

def relations(obj):
    out = []
    for r in obj.getRelationSet():
        targets = [r.getTarget(i) for i in range(r.getNTargets())]
        out.append("%s->%s" % (pyatspi.relationToString(r.getRelationType()),
                               "|".join(repr(t.name) for t in targets if t is not None)))
    return " ".join(out)

def dump(obj, depth):
    line = "%s[%s] %r" % ("  " * depth, obj.getRoleName(), obj.name)
    if obj.description:
        line += " description=%r" % obj.description
    line += " states=" + states(obj)
    rel = relations(obj)
    if rel:
        line += " relations=" + rel
    print(line)
    # A list's rows, all of them; anything else down to its leaves.
    for i in range(obj.childCount):
        child = obj.getChildAtIndex(i)
        if child is not None:
            dump(child, depth + 1)

app = find_app(time.time() + 30)
# The window fills in its tree as it shows; give it a moment to settle.
time.sleep(1)
if os.environ.get("MORVEL_ATSPI_PRESS") == "1":
    def find(obj, role, name):
        if obj.getRoleName() == role and obj.name == name:
            return obj
        for i in range(obj.childCount):
            child = obj.getChildAtIndex(i)
            found = find(child, role, name) if child is not None else None
            if found is not None:
                return found
        return None
    heard = []
    def hear(event):
        if event.type.startswith("object:state-changed:") and not event.detail1:
            return
        heard.append("%s [%s] %r" % (event.type, event.source.getRoleName(), event.source.name))
    kinds = ["object:state-changed:focused", "object:state-changed:showing", "object:property-change:accessible-name"]
    for kind in kinds:
        pyatspi.Registry.registerEventListener(hear, kind)
    button = find(app, "push button", "Compress")
    if button is None:
        sys.exit("no Compress button in the tree")
    button.queryAction().doAction(0)
    # The events come while the run lasts; a few seconds is plenty for a
    # few small files.
    end = time.time() + 5
    while time.time() < end:
        GLib.MainContext.default().iteration(False)
        time.sleep(0.02)
    for kind in kinds:
        pyatspi.Registry.deregisterEventListener(hear, kind)
    print("heard during the run:")
    for line in heard:
        print("  " + line)
dump(app, 0)
EOF
