#!/bin/sh
# Runs the tour's screenshot programs (the builder's, then the customer's)
# on a virtual X server of 1280 x 960, writing the pictures into
# $KV_TOUR_DIR. Exits with 77 (skipped) when there is no xvfb-run.
set -e
# No picture of an earlier run is left to pass for one of this run.
mkdir -p "$KV_TOUR_DIR"
rm -f "$KV_TOUR_DIR"/*.png
if ! command -v xvfb-run >/dev/null 2>&1; then
    echo "xvfb-run is not installed: the tour's screenshots are skipped"
    exit 77
fi
exec xvfb-run -a -s "-screen 0 1280x960x24" sh -c '"$1" && "$2"' tour "$1" "$2"
