#!/usr/bin/env bash
# Runs a test program in a window of a private X server (Xvfb at 24 bits), where the window's pixels
# are laid out as on a desktop. Exits 77 (skipped) when there is no Xvfb.
set -u
command -v Xvfb >/dev/null || { echo "no Xvfb: skipped"; exit 77; }
fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
server=$!
read -r -t 20 display <"$fifo"
rm -f "$fifo"
if [ -z "${display:-}" ]; then
  kill "$server" 2>/dev/null
  echo "Xvfb did not start"
  exit 1
fi
DISPLAY=":$display" SDL_VIDEODRIVER=x11 "$@"
status=$?
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
exit $status
