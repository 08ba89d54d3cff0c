# Sourced by the scripts: puts the project's own Node.js first on PATH when install-deps.sh had to
# fetch one (Debian 12's nodejs is older than the page's build tools need).
ZARVI_NODE_TOOLS="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/.tools/node/node_modules/.bin"
if [ -x "$ZARVI_NODE_TOOLS/node" ]; then export PATH="$ZARVI_NODE_TOOLS:$PATH"; fi
