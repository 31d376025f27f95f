#!/usr/bin/env bash
# Usage: layers_check.sh LIB... (static libraries, lowest layer first).
# Fails when a library leaves undefined a symbol that is defined only by a library named after it,
# that is when a lower layer calls into a higher one. Symbols defined by the library itself or by
# one below it (inline functions, templates, vtables emitted in several places) do not count, nor
# do type descriptions (_ZTI, _ZTS): the sanitizers' type checks name the engine object's type in
# the command handlers, which take the engine object by design, without calling into it.
set -u
libs=("$@")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for i in "${!libs[@]}"; do
  nm --defined-only "${libs[$i]}" 2>/dev/null | awk 'NF >= 3 && $2 != "U" { print $3 }' | sort -u > "$tmp/def$i"
  nm --undefined-only "${libs[$i]}" 2>/dev/null | awk '{ print $NF }' | grep -v '^_ZT[IS]' | sort -u > "$tmp/und$i"
done
status=0
for i in "${!libs[@]}"; do
  # What this library and the ones below it define.
  : > "$tmp/below"
  for ((j = 0; j <= i; j++)); do cat "$tmp/def$j" >> "$tmp/below"; done
  sort -u -o "$tmp/below" "$tmp/below"
  comm -23 "$tmp/und$i" "$tmp/below" > "$tmp/missing"
  for ((j = i + 1; j < ${#libs[@]}; j++)); do
    comm -12 "$tmp/missing" "$tmp/def$j" > "$tmp/up"
    if [ -s "$tmp/up" ]; then
      status=1
      echo "$(basename "${libs[$i]}") needs symbols of $(basename "${libs[$j]}"):"
      c++filt < "$tmp/up" | head -20 | sed 's/^/  /'
    fi
  done
done
[ $status -eq 0 ] && echo "every library needs only the libraries below it"
exit $status
