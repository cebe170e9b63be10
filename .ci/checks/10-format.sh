#!/usr/bin/env bash
# Every C++ source follows the repository's .clang-format.
set -euo pipefail
cd "$(dirname "$0")/../.."
if ! command -v clang-format >/dev/null && [ "$(id -u)" = 0 ]; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends clang-format >/dev/null
fi
git ls-files '*.cpp' '*.hpp' | xargs clang-format --dry-run --Werror
echo "formatted: $(git ls-files '*.cpp' '*.hpp' | wc -l) files"
