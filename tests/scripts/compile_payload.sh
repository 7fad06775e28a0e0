#!/usr/bin/env bash
# compile_payload end to end: lumora-invoke against the fake-compiler program on 127.0.0.1.
# $1: the lumora-invoke program; fake-compiler is built beside it.
set -euo pipefail
invoke="$1"
fake="$(dirname "$invoke")/fake-compiler"
work="$(mktemp -d)"
fake_pid=""
cleanup() {
  if [[ -n "$fake_pid" ]]; then kill "$fake_pid" 2>/dev/null || true; wait "$fake_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

export HOME="$work/home" XDG_DATA_HOME="$work/home/.local/share" XDG_CONFIG_HOME="$work/home/.config"
mkdir -p "$XDG_CONFIG_HOME"

"$fake" --answer echo --lifetime 60 >"$work/fake.out" &
fake_pid=$!
for _ in $(seq 100); do [[ -s "$work/fake.out" ]] && break; sleep 0.05; done
port="$(head -n 1 "$work/fake.out")"
export LUMORA_COMPILER_URL="http://127.0.0.1:$port/"

answer="$(printf '%s\n' '{"cmd":"compile_payload","args":{"payload":{"b":2, "a":[1, "é"]}}}' | "$invoke")"
expected="{\"bytes\":\"$(printf '%s' '{"a":[1,"é"],"b":2}' | base64 -w0)\"}"
if [[ "$answer" != "$expected" ]]; then
  echo "answer: $answer"; echo "expected: $expected"; exit 1
fi

# The service saw one POST to /v1/compile with the JSON content type.
for _ in $(seq 100); do [[ "$(wc -l <"$work/fake.out")" -ge 2 ]] && break; sleep 0.05; done
request="$(sed -n 2p "$work/fake.out")"
for part in '"method":"POST"' '"path":"/v1/compile"' '"content-type":"application/json"'; do
  if [[ "$request" != *"$part"* ]]; then echo "request lacks $part: $request"; exit 1; fi
done
echo "compile_payload end to end: ok"
