#!/usr/bin/env bash
# The main job on a generated sample: installs what is needed, builds the
# Windows program and shows it under Wine updating a generated client folder
# (on your display when there is one; otherwise headless, pressing the start
# button itself and saving screenshots). scripts/demo-cli.sh does the same
# with the command-line tool.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
exec scripts/demo-gui.sh "$@"
