#!/bin/sh
# check_guide.sh WORK_DIR (run from the repository): docs/GettingStarted.rtf is what
# scripts/guide-rtf writes from docs/guide.md today.
set -eu
command -v python3 >/dev/null || { echo "SKIP: no python3"; exit 77; }
python3 scripts/guide-rtf docs/guide.md "$1/GettingStarted.rtf"
cmp -s "$1/GettingStarted.rtf" docs/GettingStarted.rtf || {
  echo "docs/GettingStarted.rtf is out of step with docs/guide.md: run scripts/guide-rtf"
  exit 1
}
