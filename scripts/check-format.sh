#!/usr/bin/env bash
# Fails when a tracked C++ file differs from what clang-format makes of it (`make format` mends that).
set -euo pipefail
cd "$(dirname "$0")/.."
if ! git ls-files -z '*.cpp' '*.h' | xargs -0 -r clang-format --dry-run -Werror; then
    echo "check-format: the files above are not formatted; run 'make format'" >&2
    exit 1
fi
