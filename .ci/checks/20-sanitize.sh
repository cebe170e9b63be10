#!/usr/bin/env bash
# The test suite, all but the tests labelled slow, built with AddressSanitizer and
# UndefinedBehaviorSanitizer (the sanitize workflow preset), stopping at the first report.
# The slow test converts a 5 GiB file; the default workflow runs it.
set -euo pipefail
cd "$(dirname "$0")/../.."
source .ci/lib.sh
ci_install "${ci_build_packages[@]}" libgtest-dev

status=0
cmake --workflow --preset sanitize || status=$?
skipped_tests build-sanitize
exit "$status"
