#!/bin/sh
# Runs a test on an X server of its own (Xvfb) for what only a real window system shows, the server
# making the pointer's events itself (xdotool); exits 77 (ctest: skipped) with the reason where no
# X server can be started or nothing can make its events.
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "skipped: xvfb-run is not installed, so no X server can be started for this test"
  exit 77
fi
if ! command -v xdotool >/dev/null 2>&1; then
  echo "skipped: xdotool is not installed, so the X server cannot make the pointer's events"
  exit 77
fi
if ! xvfb-run -a -s "-screen 0 1280x1024x24" true >/dev/null 2>&1; then
  echo "skipped: Xvfb could not be started for this test"
  exit 77
fi
exec xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
