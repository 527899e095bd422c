#!/usr/bin/env bash
# Builds the plug-in's engine with clang's RealtimeSanitizer (the rtsan
# preset, build-rtsan/) and runs the audio path under it: any allocation,
# free, lock or system call inside processBlock, reset or the engine's
# preparation in prepareToPlay (what the plug-in marks BRASSLING_NONBLOCKING)
# stops the check, and a deliberate allocation inside processBlock must be
# caught.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

"$root/scripts/install-packages.sh" build test sanitizers

build_preset rtsan

echo "rtsan: running the audio path under RealtimeSanitizer"
ctest --preset rtsan
