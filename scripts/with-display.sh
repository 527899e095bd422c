#!/usr/bin/env bash
# Runs a command on a virtual X display of its own (Xvfb through xvfb-run),
# large enough for every window the tests open, and exits with its status.
# The server must not reset when its last client leaves: the window-manager
# atoms one test process defines would be gone for the next.
#
#   scripts/with-display.sh COMMAND [ARGUMENT...]
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

exec xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$@"
