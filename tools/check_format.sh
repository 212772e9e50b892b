#!/usr/bin/env bash
# Fails when a C++ source differs from what clang-format (the version
# Debian 12 ships, 14) makes of it, and names the files; "--fix" formats
# them in place instead.
set -euo pipefail
cd "$(dirname "$0")/.."
format=${CLANG_FORMAT:-clang-format}
mode=(--dry-run --Werror)
[ "${1:-}" = "--fix" ] && mode=(-i)
if ! git ls-files -z '*.cpp' '*.h' '*.inc' |
     xargs -0 -P"$(nproc)" -n16 "$format" "${mode[@]}" 2>"${TMPDIR:-/tmp}/check_format.$$"; then
  grep -o '^[^:]*:[0-9]*:[0-9]*: error' "${TMPDIR:-/tmp}/check_format.$$" | cut -d: -f1 | sort -u >&2
  rm -f "${TMPDIR:-/tmp}/check_format.$$"
  echo "not formatted as .clang-format says: run tools/check_format.sh --fix" >&2
  exit 1
fi
rm -f "${TMPDIR:-/tmp}/check_format.$$"
