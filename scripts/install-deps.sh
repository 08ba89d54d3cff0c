#!/usr/bin/env bash
# Installs what the launcher needs to build, run and test on Debian 12.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git clang-format
  libgtk-3-dev libwebkit2gtk-4.1-dev webkit2gtk-driver xvfb xauth
  libcurl4-openssl-dev nlohmann-json3-dev libarchive-dev libarchive-tools zlib1g-dev libssl-dev libbrotli-dev brotli
  libutf8proc-dev
  libspdlog-dev libgtest-dev libgmock-dev libcpp-httplib-dev
  openjdk-17-jdk-headless nodejs npm chromium imagemagick aria2 curl
  dbus-x11 fonts-dejavu-core fonts-noto-color-emoji fonts-symbola fonts-inter python3 x11-utils
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "install-deps: run as root or install sudo" >&2; exit 1; }
  SUDO="sudo"
fi

# Node 20 may come from elsewhere than Debian's nodejs package; keep it when it is there.
have_node=false
if command -v node >/dev/null && command -v npm >/dev/null; then have_node=true; fi
filtered=()
for p in "${PACKAGES[@]}"; do
  if $have_node && { [ "$p" = nodejs ] || [ "$p" = npm ]; }; then continue; fi
  [ "$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)" = "install ok installed" ] ||
    filtered+=("$p")
done

if [ "${#filtered[@]}" -gt 0 ]; then
  echo "Installing: ${filtered[*]}"
  $SUDO apt-get update -qq
  # sudo drops the caller's environment, so the front-end setting goes through env.
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    "${filtered[@]}"
fi

ROOT="$(cd "$(dirname "$0")/.." && pwd)"

# The page's build tools need Node.js 20.19 or newer (or 22.12+). Debian 12's own nodejs is 18:
# then Node 20 and npm 11 come from the npm registry into .tools/, used through node-path.sh.
node_fits() {
  node -e 'const [a, b] = process.versions.node.split(".").map(Number);
    process.exit((a === 20 && b >= 19) || (a === 22 && b >= 12) || a > 22 ? 0 : 1)' 2>/dev/null
}
# shellcheck source=scripts/node-path.sh
. "$ROOT/scripts/node-path.sh"
if ! node_fits; then
  echo "Node.js $(node --version 2>/dev/null || echo missing) is too old for the page; fetching Node 20 from npm"
  npm install --prefix "$ROOT/.tools/node" --no-audit --no-fund --loglevel=error node@20 npm@11
  . "$ROOT/scripts/node-path.sh"
  node_fits || { echo "install-deps: no usable Node.js" >&2; exit 1; }
fi

if [ -f "$ROOT/ui/package-lock.json" ]; then
  if [ ! -d "$ROOT/ui/node_modules" ] || [ "$ROOT/ui/package-lock.json" -nt "$ROOT/ui/node_modules/.package-lock.json" ]; then
    (cd "$ROOT/ui" && npm ci --no-audit --no-fund --loglevel=error)
  fi
fi
