#!/usr/bin/env bash
# Every C++ source and header is in the house format (.clang-format at the root); prints
# the files that are not, with what clang-format would change.
# Usage: check_format.sh SOURCE_DIR
set -euo pipefail
cd "${1:?usage: check_format.sh SOURCE_DIR}"
mapfile -t files < <(find graphics thumbnail compare cli app tests fuzz bench -type f \( -name '*.cpp' -o -name '*.h' \) \
  -not -path 'tests/data/*' | sort)
bad=0
for file in "${files[@]}"; do
  if ! clang-format --dry-run -Werror "$file" >/dev/null 2>&1; then
    echo "not in the house format: $file"
    clang-format "$file" | diff -u "$file" - | head -20 || true
    bad=$((bad + 1))
  fi
done
echo "${#files[@]} files checked, $bad not formatted"
[ "$bad" -eq 0 ]
