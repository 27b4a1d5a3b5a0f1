#!/usr/bin/env bash
# Builds the web page from this build's programs (tools/web.sh --build) and drives it in
# headless Chromium (page_test.mjs). With ZU_WEB_SCREENSHOT=FILE.png the test also saves a
# picture of the page on the attract screen there, a relative FILE taken from the top of
# the repository (docs/web_page.png is one).
# Argument: the CMake build folder.
set -eu
build=${1:?usage: web_page_test.sh BUILD_DIR}
repo=$(cd "$(dirname "$0")/../.." && pwd)
for needed in node npm; do
  command -v "$needed" >/dev/null || { echo "web page test: $needed is missing (tools/setup.sh installs it)" >&2; exit 1; }
done
bash "$repo/tools/web.sh" --build "$build"
exec node "$repo/tests/web/page_test.mjs" "$build/web" "$build/zu154-release" \
  "$repo/tests/scenarios/golden" ${ZU_WEB_SCREENSHOT:+"$(cd "$repo" && realpath -m -- "$ZU_WEB_SCREENSHOT")"}
