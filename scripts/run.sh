#!/usr/bin/env bash
# Installs what is missing, builds Morvel and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
# Without a display Qt would end the program with an abort and a page about
# platform plugins; say plainly what is missing instead.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "Morvel is built (build/bin/morvel), but there is no display to show its window on:" >&2
    echo "neither DISPLAY nor WAYLAND_DISPLAY is set. Start it from a desktop session," >&2
    echo "or log in with 'ssh -X' to show it on your own screen." >&2
    exit 1
fi
exec build/bin/morvel
