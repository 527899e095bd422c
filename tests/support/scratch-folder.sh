# shellcheck shell=bash
# A scratch folder of a test script's own, for the scripts that drive real
# hosts (tests/lv2/jalv-test.sh, tests/ardour/ardour-test.sh). Sourced: it
# makes the folder ($work) and removes it when the script exits.

work="$(mktemp -d)"

remove_scratch_folder() {
    rm -rf "$work"
}
trap remove_scratch_folder EXIT
