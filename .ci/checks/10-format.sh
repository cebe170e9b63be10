#!/usr/bin/env bash
# Every C++ source follows the repository's .clang-format. The formatter is pinned to
# clang-format 14, since another version lays out the same code differently.
set -euo pipefail
cd "$(dirname "$0")/../.."
source .ci/lib.sh
ci_install clang-format-14 git

git ls-files '*.cpp' '*.hpp' | xargs clang-format-14 --dry-run --Werror
echo "formatted: $(git ls-files '*.cpp' '*.hpp' | wc -l) files"
