#!/usr/bin/env bash
# The format check itself: a file off the house format fails it, named with the fixing command;
# a formatted one passes.
#   format_check_test.sh SOURCE_DIR WORKDIR
set -euo pipefail
src=$1
work=$2
rm -rf "$work"
mkdir -p "$work"
cp "$src/.clang-format" "$work/"
printf 'int f() { return 1; }\n' >"$work/good.cpp"
printf 'int  g( ){return 2;}\n' >"$work/bad one.cpp"

code=0
out=$(bash "$src/scripts/check_format.sh" "$work") || code=$?
[[ $code -eq 77 ]] && { echo "$out"; exit 77; }
if [[ $code -ne 1 ]] || ! grep -qx '  bad one.cpp' <<<"$out" || grep -q 'good.cpp' <<<"$out" ||
    ! grep -qF 'clang-format -i' <<<"$out"; then
    echo "FAIL: expected exit 1 naming only 'bad one.cpp' and the fix; got $code:" >&2
    echo "$out" >&2
    exit 1
fi
rm "$work/bad one.cpp"
bash "$src/scripts/check_format.sh" "$work"
echo "PASS"
