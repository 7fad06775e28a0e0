#!/usr/bin/env bash
# Installs everything Lumora Studio needs to build, run and test on Debian 12 (as root).
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
packages=(
  build-essential cmake pkg-config
  libsqlite3-dev nlohmann-json3-dev libcurl4-openssl-dev libssl-dev libbrotli-dev
  libspdlog-dev libfmt-dev libvalijson-dev libicu-dev libxml2-dev libgumbo-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth dbus-x11 webkit2gtk-driver xdg-utils
  libx11-dev libxtst-dev
)
# Node and npm for the test tools; a Node install that brings its own npm needs no Debian npm.
command -v node >/dev/null || packages+=(nodejs)
command -v npm >/dev/null || packages+=(npm)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The accessibility audit of the window tests injects axe-core from here.
axe_folder=/usr/local/share/lumora-test-tools
axe_version=4.14.1
if [[ ! -f "$axe_folder/node_modules/axe-core/axe.min.js" ]] ||
   ! grep -q "\"version\": \"$axe_version\"" "$axe_folder/node_modules/axe-core/package.json"; then
  mkdir -p "$axe_folder"
  npm install --prefix "$axe_folder" --no-save --no-audit --no-fund "axe-core@$axe_version"
fi
