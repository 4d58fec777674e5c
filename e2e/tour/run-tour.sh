#!/bin/sh
# Runs the tour's screenshot programs (the builder's, then the customer's)
# on a virtual X server of 1280 x 960, then the web site's in headless
# chromium, writing the pictures into $KV_TOUR_DIR. Exits with 77 (skipped)
# when there is no xvfb-run.
set -e
# No picture of an earlier run is left to pass for one of this run.
mkdir -p "$KV_TOUR_DIR"
rm -f "$KV_TOUR_DIR"/*.png
if ! command -v xvfb-run >/dev/null 2>&1; then
    echo "xvfb-run is not installed: the tour's screenshots are skipped"
    exit 77
fi
xvfb-run -a -s "-screen 0 1280x960x24" sh -c '"$1" && "$2"' tour "$1" "$2"
# The web site in headless chromium, which needs no X server.
if [ -x "$4" ] && [ -x /usr/bin/chromium ]; then
    "$4" "$(dirname "$0")/site-tour.mjs" --maker "$3" --data "$KV_BIN_DIR/Data" --bin "$KV_BIN_DIR" \
        --out "$KV_TOUR_DIR/website.png"
else
    echo "node or chromium is missing: the web site's picture is left out"
fi
