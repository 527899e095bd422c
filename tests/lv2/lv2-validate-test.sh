#!/usr/bin/env bash
# Runs lv2_validate (lv2-dev, with sordi's sord_validate) on the built LV2
# bundle and fails on any error but the one kind the framework's description
# needs and the project keeps: lv2:portProperty on the ensemble parameter,
# which marks it as an on/off switch for hosts (see the README's known limits).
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

# One line per error: the message and the subject, predicate and object after it.
errors="$(awk '/^error:/ { if (e) print e; e = $0; next } e && /^ +[^ ]/ { gsub(/^ +/, ""); e = e " | " $0 } END { if (e) print e }' <<<"$report")"
kept='^error: Subject not in domain <http://lv2plug.in/ns/lv2core#Port> \| https://vorq.example/plugins/brassling-guitar:ensemble \| http://lv2plug.in/ns/lv2core#portProperty \| http://lv2plug.in/ns/lv2core#(enumeration|toggled)$'
unexpected="$(grep -vE "$kept" <<<"$errors" | grep . || true)"

if [ -n "$unexpected" ]; then
    echo "lv2_validate found errors in the bundle:" >&2
    echo "$unexpected" >&2
    exit 1
fi
echo "lv2_validate: no error beyond the ensemble switch's port properties"
