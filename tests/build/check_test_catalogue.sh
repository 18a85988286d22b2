#!/usr/bin/env bash
# Every ctest entry of the build has a label (so that a labelled run such as `ctest -L unit`
# leaves nothing out by accident) and a readable name: no parameterised case named by its
# index alone or by the bytes of its parameter.
# Usage: check_test_catalogue.sh CTEST BUILD_DIR
set -euo pipefail
ctest=$1 build=$2
entries() { "$ctest" --test-dir "$build" -N "$@" | sed -n 's/^ *Test *#[0-9]*: //p'; }

bad=0
unlabelled=$(entries -LE .)
if [ -n "$unlabelled" ]; then
  echo "without a label (give one in cmake/VelmoraTesting.cmake's terms):"
  sed 's/^/  /' <<<"$unlabelled"
  bad=1
fi

all=$(entries)
printed=$(grep -E 'GetParam\(\)|TypeParam|[0-9]+-byte object' <<<"$all" || true)
if [ -n "$printed" ]; then
  echo "named by a printed parameter (pass NO_PRETTY_VALUES, or use velmora_add_gtest):"
  sed 's/^/  /' <<<"$printed"
  bad=1
fi
# Cases named 0, 1, 2, ...: INSTANTIATE_TEST_SUITE_P was given no name generator.
indexed=$(awk '
  match($0, /\/[0-9]+$/) { prefix = substr($0, 1, RSTART); names[prefix] = names[prefix] "\n  " $0
                           if (substr($0, RSTART + 1) == "0") zero[prefix] = 1 }
  END { for (p in zero) printf "%s", names[p] }' <<<"$all")
if [ -n "$indexed" ]; then
  echo "named by their index (give INSTANTIATE_TEST_SUITE_P a name generator):$indexed"
  bad=1
fi
echo "$(wc -l <<<"$all") tests checked"
exit "$bad"
