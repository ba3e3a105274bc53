#!/usr/bin/env bash
# Installs the Debian packages Meshlook needs to build, run and test, only when missing.
set -euo pipefail

case "${1:-}" in
-h | --help)
  cat <<'EOF'
usage: scripts/install-deps.sh
       scripts/install-deps.sh --help

Installs the Debian packages Meshlook needs to build, run and test (compilers, CMake,
Ninja, Qt 5, libpcap, Avahi, Xvfb, clang for fuzzing, ...), only those that are
missing, with apt-get (through sudo when not run as root). With every package
present it does nothing. scripts/meshlook and scripts/fuzz.sh run it themselves.
--help, -h prints this text; nothing is installed.
EOF
  exit 0
  ;;
"") ;;
*)
  echo "usage: scripts/install-deps.sh (it takes no arguments; --help says what it does)" >&2
  exit 2
  ;;
esac

packages=(
  build-essential cmake ninja-build ccache pkg-config
  # The linker the build uses when present: it links the 250 test programs several
  # times faster than the default one.
  lld
  qtbase5-dev qttools5-dev qttools5-dev-tools
  # Qt's own texts in Japanese (standard buttons, print dialogs).
  qttranslations5-l10n
  # zlib: the picture reader inflates a PNG's streams before the decoder does; its
  # test has libpng write PNGs of every kind.
  zlib1g-dev libpng-dev
  libpcap-dev iproute2 iputils-ping libcap2-bin strace
  # The OUI maker list the build copies next to the executable.
  ieee-data
  # Dante discovery: Avahi's client library, and a daemon, its tools and a bus for the
  # test that runs them in a private network namespace.
  libavahi-client-dev avahi-daemon avahi-utils dbus
  fonts-noto-cjk xvfb
  # scripts/fuzz.sh: clang, libFuzzer and the sanitizer runtimes (only recommended by
  # clang, so named here), and llvm-symbolizer for file and line in the reports.
  clang libclang-rt-dev llvm
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=
if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; fi
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
