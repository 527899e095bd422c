#!/usr/bin/env bash
# Installs the Debian packages that are missing: what building, installing and
# running the plug-in needs, and with --tests also what the test command needs
# (the groups of scripts/packages.txt).
#
#   scripts/setup.sh            build and run packages (scripts/run.sh)
#   scripts/setup.sh --tests    those and the test packages (scripts/test.sh)
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

case "${1:-}" in
    "") "$root/scripts/install-packages.sh" build ;;
    --tests) "$root/scripts/install-packages.sh" build test lv2hosts daw format sanitizers package windows wine installer ;;
    *) echo "usage: scripts/setup.sh [--tests]" >&2; exit 2 ;;
esac
