#!/usr/bin/env bash
# Runs a Windows program of the cross build under Wine, in the prefix that
# WINEPREFIX names (test.sh makes a temporary one and boots it once).
set -euo pipefail
if [ -z "${WINEPREFIX:-}" ]; then
  echo "wine-run.sh: WINEPREFIX is not set (test.sh sets up a temporary prefix)" >&2
  exit 2
fi
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
exec wine "$@"
