#!/usr/bin/env bash
# Drives the archive and text-export commands through lumora-invoke with scripted dialog
# answers and checks both the dialog requests and the answers.
set -euo pipefail

invoke="$1"
root="$(mktemp -d)"
trap 'rm -rf "$root"' EXIT
export HOME="$root/home" XDG_DATA_HOME="$root/home/.local/share" XDG_CONFIG_HOME="$root/home/.config"
mkdir -p "$XDG_CONFIG_HOME" "$root/in"
printf 'XDG_DOCUMENTS_DIR="$HOME/Documents"\n' > "$XDG_CONFIG_HOME/user-dirs.dirs"
printf 'created: 1\n\nbody' > "$root/in/c.tessel5p"
exports="$HOME/Documents/Lumora Studio/Exports"

output="$("$invoke" <<CALLS
{"dialog": null}
{"cmd": "open_archive"}
{"dialog": "$root/in/c.tessel5p"}
{"cmd": "open_archive"}
{"dialog": null}
{"cmd": "save_archive", "args": {"req": {"contents": "a", "suggestedName": "Course.tessel5p"}}}
{"dialog": "$root/out/Course.tessel5p"}
{"cmd": "save_archive", "args": {"req": [null, "a", "Course.tessel5p"]}}
{"cmd": "save_archive", "args": {"req": {"path": "$exports/x.tessel5p", "contents": "b", "suggestedName": "x"}}}
{"dialog": null}
{"cmd": "save_text", "args": {"req": {"suggestedName": "t.csv", "contents": "1,2", "filters": [{"name": "CSV", "extensions": ["csv"]}, ["All", []]]}}}
{"dialog": "$root/out/t.csv"}
{"cmd": "save_text", "args": {"req": ["t.csv", "1,2"]}}
{"dialog": "sftp://host/t.csv"}
{"cmd": "save_text", "args": {"req": ["t.csv", "1,2"]}}
CALLS
)"

archive_filter='[{"extensions":["tessel5p"],"name":"Lumora Studio project"}]'
expected=(
  "{\"host\":{\"kind\":\"open\",\"filters\":$archive_filter,\"defaultName\":null,\"startDir\":null}}"
  '{"ok":null}'
  "{\"host\":{\"kind\":\"open\",\"filters\":$archive_filter,\"defaultName\":null,\"startDir\":null}}"
  "{\"ok\":{\"path\":\"$root/in/c.tessel5p\",\"contents\":\"created: 1\\n\\nbody\"}}"
  "{\"host\":{\"kind\":\"save\",\"filters\":$archive_filter,\"defaultName\":\"Course.tessel5p\",\"startDir\":null}}"
  '{"err":"Save canceled"}'
  "{\"host\":{\"kind\":\"save\",\"filters\":$archive_filter,\"defaultName\":\"Course.tessel5p\",\"startDir\":null}}"
  "{\"ok\":{\"path\":\"$root/out/Course.tessel5p\"}}"
  "{\"ok\":{\"path\":\"$(realpath "$exports")/x.tessel5p\"}}"
  '{"host":{"kind":"save","filters":[{"extensions":["csv"],"name":"CSV"},{"extensions":[],"name":"All"}],"defaultName":"t.csv","startDir":null}}'
  '{"ok":null}'
  '{"host":{"kind":"save","filters":[],"defaultName":"t.csv","startDir":null}}'
  "{\"ok\":{\"path\":\"$root/out/t.csv\"}}"
  '{"host":{"kind":"save","filters":[],"defaultName":"t.csv","startDir":null}}'
)

mapfile -t got <<< "$output"
status=0
for i in "${!expected[@]}"; do
  if [[ "${got[$i]:-}" != "${expected[$i]}" ]]; then
    echo "line $((i + 1)): expected ${expected[$i]}" >&2
    echo "         got      ${got[$i]:-<nothing>}" >&2
    status=1
  fi
done
# The last answer is the error for a choice that is not a local file, whatever its wording.
last="${got[${#expected[@]}]:-}"
if [[ "$last" != '{"err":'* ]]; then
  echo "non-file choice: expected an error, got ${last:-<nothing>}" >&2
  status=1
fi
if (( ${#got[@]} != ${#expected[@]} + 1 )); then
  echo "expected $(( ${#expected[@]} + 1 )) lines, got ${#got[@]}" >&2
  status=1
fi

[[ "$(cat "$root/out/Course.tessel5p")" == "a" ]] || { echo "archive not written" >&2; status=1; }
[[ "$(cat "$exports/x.tessel5p")" == "b" ]] || { echo "archive by path not written" >&2; status=1; }
[[ "$(cat "$root/out/t.csv")" == "1,2" ]] || { echo "text not written" >&2; status=1; }
exit $status
