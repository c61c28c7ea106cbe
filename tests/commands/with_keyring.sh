#!/bin/sh
# Runs a test program inside a private session bus with an unlocked gnome-keyring.
# The keyring lives in a throw-away home, so the user's own keys are never touched.
set -eu
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -m 700 "$home/run"
export HOME="$home" XDG_RUNTIME_DIR="$home/run" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config"
unset DISPLAY WAYLAND_DISPLAY
# gnome-keyring only creates its login keyring unprompted for a non-empty password.
exec dbus-run-session -- sh -c '
  printf %s quillet-test | gnome-keyring-daemon --unlock --components=secrets >/dev/null || exit 1
  exec "$@"' sh "$@"
