#!/usr/bin/env bash
# Checks that the folders under src/ include one another in one direction only: a file may
# include its own folder and the folders of lower layers, never a folder of a higher layer.
#
#   util  <-  host  <-  course  <-  db  <-  media archive build verifier  <-  app commands  <-  shell
#
# course holds the pure records and their rules, without SQL; db holds the connections, the
# schema, the row readers and binders and the shared writes (append, reorder, import). Folders
# of one layer may include each other. host holds the seam to the desktop (dialogs, reveal,
# the web view's version) and rests on util alone, so everything from course up may use it;
# src/main.cpp stands above every layer. Prints one line per offending include and
# exits 1 when there is any, 0 when there is none. The test suite runs it as the test "layers".
#
# Usage: tools/check_layers.sh [source-root]   (default: the repository this script is in)
set -euo pipefail

root=${1:-"$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"}
declare -A layer=(
  [util]=0
  [host]=1
  [course]=2
  [db]=3
  [media]=4 [archive]=4 [build]=4 [verifier]=4
  [app]=5 [commands]=5
  [shell]=6
)

failed=0
while IFS= read -r -d '' path; do
  file=${path#"$root"/}
  relative=${file#src/}
  [[ $relative == */* ]] || continue
  folder=${relative%%/*}
  own=${layer[$folder]:-}
  if [[ -z $own ]]; then
    echo "$file: the folder src/$folder/ has no layer in tools/check_layers.sh"
    failed=1
    continue
  fi
  while IFS=: read -r line text; do
    [[ $text =~ \#[[:space:]]*include[[:space:]]*\"([^\"/]+)/[^\"]*\" ]] || continue
    target=${BASH_REMATCH[1]}
    included=${BASH_REMATCH[0]#*\"}
    included=${included%\"}
    their=${layer[$target]:-}
    if [[ -z $their ]]; then
      echo "$file:$line: includes $included from src/$target/, which has no layer"
      failed=1
    elif ((their > own)); then
      echo "$file:$line: $folder includes $included from the higher layer $target"
      failed=1
    fi
  done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"/]+/' "$path" || true)
done < <(find "$root/src" -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z)

exit "$failed"
