#!/usr/bin/env bash
# Runs a command with an X display of its own: a private Xvfb server, which picks a free display
# number itself (-displayfd), so that drawing tests run side by side under ctest -j. Without Xvfb the
# command gets the display it was started on.
set -euo pipefail
if ! command -v Xvfb >/dev/null; then exec "$@"; fi
dir=$(mktemp -d)
mkfifo "$dir/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$dir/display" 2>"$dir/log" &
server=$!
trap 'kill $server 2>/dev/null || true; wait $server 2>/dev/null || true; rm -rf "$dir"' EXIT
if ! read -r number <"$dir/display"; then
  cat "$dir/log" >&2
  echo "with_display: Xvfb did not start" >&2
  exit 1
fi
status=0
DISPLAY=":$number" "$@" || status=$?
exit $status
