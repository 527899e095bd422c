#!/usr/bin/env bash
# Runs lv2_validate (lv2-dev, with sordi's sord_validate) on the built LV2
# bundle, presets included, and fails on any error it reports.
#
#   lv2-validate-test.sh BUNDLE
set -euo pipefail

bundle="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# lv2_validate splits its arguments at spaces, so the bundle is copied to a
# folder without one.
cp -R "$bundle" "$work/brassling.lv2"
report="$(cd "$work" && { lv2_validate brassling.lv2/*.ttl 2>&1 || true; } | grep -v "^Skipping")"
echo "$report" | tail -n 1

summary="$(grep -E '^Found [0-9]+ errors' <<<"$report" || true)"
if [ -z "$summary" ]; then
    echo "lv2_validate gave no summary:" >&2
    echo "$report" >&2
    exit 1
fi

if ! grep -q '^Found 0 errors' <<<"$summary" || grep -q '^error:' <<<"$report"; then
    echo "lv2_validate found errors in the bundle:" >&2
    echo "$report" >&2
    exit 1
fi
echo "lv2_validate: no errors"
