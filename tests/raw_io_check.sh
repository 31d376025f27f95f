#!/usr/bin/env bash
# Usage: raw_io_check.sh CXX HEADER
# The header forced into the core libraries must refuse each raw file or environment call and
# still let an ordinary translation unit with the standard headers compile.
set -u
cxx=$1
header=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
compile() { "$cxx" -std=c++23 -include "$header" -fsyntax-only -x c++ "$1" 2> "$tmp/err"; }

cat > "$tmp/ok.cpp" <<'CPP'
#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>
struct Block { bool open = false; };
int main() { Block b; std::vector<int> v{1}; return b.open ? 1 : static_cast<int>(v.size()) - 1; }
CPP
if ! compile "$tmp/ok.cpp"; then
  echo "an ordinary file does not compile with the header:"; cat "$tmp/err"; exit 1
fi
status=0
while IFS= read -r line; do
  printf '%s\n' "$line" > "$tmp/bad.cpp"
  if compile "$tmp/bad.cpp"; then
    echo "accepted: $line"; status=1
  fi
done <<'CASES'
void f() { std::fopen("x", "r"); }
void f() { fopen("x", "r"); }
void f() { std::ifstream in("x"); }
void f() { std::ofstream out("x"); }
void f() { std::fstream io("x"); }
const char* f() { return std::getenv("HOME"); }
const char* f() { return getenv("HOME"); }
int f() { return ::open("x", O_RDONLY); }
int f() { return open("x", O_RDONLY); }
int f() { struct statvfs s; return statvfs("/", &s); }
CASES
[ $status -eq 0 ] && echo "every raw call is refused"
exit $status
