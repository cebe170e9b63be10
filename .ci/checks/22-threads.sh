#!/usr/bin/env bash
# The library's tests built with ThreadSanitizer (the threads workflow preset): eight threads
# reading and encoding different files at once must give one thread's results, with no data
# race reported on the way.
set -euo pipefail
cd "$(dirname "$0")/../.."
source .ci/lib.sh
ci_install "${ci_build_packages[@]}" gcc libgtest-dev

cmake --workflow --preset threads
