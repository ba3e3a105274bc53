#!/usr/bin/env bash
# Simulated VRMP switches beside the application, to watch discovery by hand.
#
#   sudo scripts/sim-switches.sh up [N]     N switches (default 5) in a daisy chain;
#                                           prints the interface to select in Meshlook
#   sudo scripts/sim-switches.sh send JSON  one command to the switches, for example
#        '{"cmd":"trap","mac":"02:53:49:4d:00:01","trap":"linkDown","port":3}'
#   sudo scripts/sim-switches.sh status     what is running
#   sudo scripts/sim-switches.sh down       removes everything again
#
# The switches run in a network namespace of their own, on the far end of a veth
# pair; the near end is the one interface this script adds here, for the
# application. Every name carries a short tag of the user who runs the script (the
# one behind sudo), so users of one machine each have their own switches. The near
# end keeps the same MAC from one "up" to the next, so Meshlook, which remembers
# its interface by MAC, selects it again by itself once it has been chosen.
# While up, the switches' events (every request seen, every reply sent) are logged
# to peer.log in the state folder that "status" names; "down" removes it all.
# tests/protocol/peer/README.md lists the commands.
#
# The simulated switch is built in build/, the build of "scripts/meshlook run"
# (MESHLOOK_JOBS=N limits the build to N jobs); MESHLOOK_SIM_SWITCH=PATH uses that
# executable instead.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)

die() { echo "sim-switches: $*" >&2; exit 1; }

user=${SUDO_USER:-$(id -un)}
tag=$(printf '%s' "$user" | sha256sum | cut -c1-6)
ns=meshlook-sim-$tag
# Interface names hold at most 15 characters.
near=mlsim$tag
far=mlsim${tag}s
# Locally administered, and the same for the same user.
near_mac=02:6d:6c:${tag:0:2}:${tag:2:2}:${tag:4:2}
state=/run/meshlook-sim-$tag
fifo=$state/control
pidfile=$state/peer.pid
log=$state/peer.log

need_root() {
  [ "$(id -u)" -eq 0 ] || die "needs root (network namespaces and raw sockets): run it with sudo"
  command -v ip >/dev/null || die "the ip tool is missing (apt-get install iproute2)"
}

# The simulated switch, built (or brought up to date) in the application's build.
find_peer() {
  if [ -n "${MESHLOOK_SIM_SWITCH:-}" ]; then
    [ -x "$MESHLOOK_SIM_SWITCH" ] || die "MESHLOOK_SIM_SWITCH=$MESHLOOK_SIM_SWITCH is not executable"
    echo "$MESHLOOK_SIM_SWITCH"
    return
  fi
  local build=$root/build jobs=${MESHLOOK_JOBS:-$(nproc)}
  if ! [[ "$jobs" =~ ^[0-9]+$ ]] || [ "$jobs" -lt 1 ]; then
    die "MESHLOOK_JOBS must be a whole number of jobs, 1 or more (it is '$jobs')"
  fi
  # Build as the owner of the build (or of the tree), so that no file in it becomes
  # root's; root builds only where no such user is known.
  local owner as=()
  owner=$(stat -c %u "$build" 2>/dev/null || stat -c %u "$root")
  if [ "$owner" -ne 0 ]; then
    local name
    if name=$(id -nu "$owner" 2>/dev/null); then
      as=(runuser -u "$name" --)
    else
      echo "sim-switches: the tree's owner $owner has no user name; building as root" >&2
    fi
  fi
  "$root/scripts/install-deps.sh" >&2
  if [ ! -f "$build/CMakeCache.txt" ]; then
    # The configuration of scripts/meshlook run, which builds here as well.
    "${as[@]}" cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DMESHLOOK_TESTS=OFF >&2 || die "could not configure the build in $build"
  fi
  echo "sim-switches: building the simulated switch in $build ..." >&2
  "${as[@]}" cmake --build "$build" --target vrmp_sim_switch -j "$jobs" >&2 ||
    die "the build of the simulated switch failed"
  [ -x "$build/bin/vrmp_sim_switch" ] || die "the build did not produce $build/bin/vrmp_sim_switch"
  echo "$build/bin/vrmp_sim_switch"
}

peer_running() {
  [ -f "$pidfile" ] || return 1
  local pid
  pid=$(cat "$pidfile")
  [[ "$pid" =~ ^[0-9]+$ ]] || return 1
  # Only our own program counts, never a recycled PID.
  { tr '\0' ' ' <"/proc/$pid/cmdline"; } 2>/dev/null | grep -q vrmp_sim_switch
}

ns_exists() {
  ip netns list | awk '{ print $1 }' | grep -qxF "$ns"
}

# Stops the switches and removes the namespace, the links and the state folder,
# whatever part of them exists.
teardown() {
  if peer_running; then
    local pid
    pid=$(cat "$pidfile")
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 20); do peer_running || break; sleep 0.1; done
    if peer_running; then kill -9 "$pid" 2>/dev/null || true; fi
  fi
  # Deleting either end of a veth pair deletes both.
  ip link del "$near" 2>/dev/null || true
  if ns_exists; then ip netns del "$ns" 2>/dev/null || true; fi
  rm -f "$fifo" "$pidfile" "$log"
  if [ -d "$state" ]; then rmdir "$state" 2>/dev/null || true; fi
}

cmd_up() {
  local count=${1:-5}
  if ! [[ "$count" =~ ^[0-9]+$ ]] || [ "$count" -lt 1 ] || [ "$count" -gt 200 ]; then
    usage "the number of switches must be 1 to 200"
  fi
  need_root
  if ns_exists || ip link show "$near" >/dev/null 2>&1 || [ -e "$state" ]; then
    die "already up; run '$0 down' first"
  fi
  local peer
  peer=$(find_peer)
  # From here on a failure leaves nothing behind.
  trap 'teardown >/dev/null 2>&1' EXIT
  mkdir -m 700 "$state"
  ip netns add "$ns"
  # The far end is made in the namespace, so it is never an interface here.
  ip link add "$near" address "$near_mac" mtu 1700 type veth peer name "$far" mtu 1700 netns "$ns"
  # No IPv6 link-local addresses: Meshlook reopens its capture when addresses change.
  ip link set dev "$near" addrgenmode none 2>/dev/null || true
  ip -n "$ns" link set dev "$far" addrgenmode none 2>/dev/null || true
  ip -n "$ns" link set "$far" up
  ip link set "$near" up
  mkfifo -m 600 "$fifo"
  ip netns exec "$ns" "$peer" --interface "$far" --chain "$count" --control "$fifo" \
    </dev/null >"$log" 2>&1 &
  echo $! >"$pidfile"
  # A loaded machine may take a while to start it; a peer that ended stops the wait.
  for _ in $(seq 300); do
    grep -q '"event":"ready"' "$log" 2>/dev/null && break
    peer_running || break
    sleep 0.1
  done
  if ! grep -q '"event":"ready"' "$log" 2>/dev/null; then
    cat "$log" >&2 || true
    die "the simulated switches did not start"
  fi
  trap - EXIT
  echo "$count simulated switches are up. Select this interface in Meshlook:"
  echo "$near"
}

cmd_down() {
  need_root
  teardown
  echo "simulated switches are down"
}

cmd_send() {
  [ $# -eq 1 ] || die "usage: $0 send '<one JSON command>'"
  if ! [ -p "$fifo" ] || ! peer_running; then die "not up"; fi
  printf '%s\n' "$1" >"$fifo"
}

cmd_status() {
  if [ -d "$state" ] && ! [ -r "$state" ]; then die "needs root to read $state: run it with sudo"; fi
  if peer_running; then
    echo "up: interface $near, namespace $ns, PID $(cat "$pidfile"), log $log"
  else
    echo "down"
  fi
}

cmd_help() {
  cat <<'EOF'
usage: sudo scripts/sim-switches.sh up [N] | down | send JSON | status | --help

Simulated VRMP switches beside Meshlook, to watch discovery by hand. They run in a
network namespace of their own on the far end of a veth pair; the near end is the one
interface this script adds here, named after the user behind sudo.

  up [N]     builds the simulated switch when needed (in build/, the build of
             "scripts/meshlook run"; MESHLOOK_JOBS=N limits it, MESHLOOK_SIM_SWITCH=PATH
             uses that executable instead), starts N switches (default 5, at most 200)
             in a daisy chain, and prints the interface to select in Meshlook
  send JSON  one command to the switches, for example
             '{"cmd":"trap","mac":"02:53:49:4d:00:01","trap":"linkDown","port":3}'
  status     what is running, and where its log is
  down       stops the switches and removes the namespace, the interface and the log
  --help, -h prints this text; nothing is built, started or removed.

up, down and send need root. tests/protocol/peer/README.md lists the commands.
EOF
}

usage() {
  [ $# -eq 0 ] || echo "sim-switches: $*" >&2
  echo "usage: $0 up [N] | down | send JSON | status | --help" >&2
  exit 2
}

# Every argument is checked before anything is built, started or removed.
for argument in "$@"; do
  case "$argument" in -h | --help) cmd_help; exit 0 ;; esac
done
case "${1:-}" in
up) [ $# -le 2 ] || usage "up takes at most one argument, the number of switches"; shift; cmd_up "$@" ;;
down) [ $# -eq 1 ] || usage "down takes no argument"; cmd_down ;;
send) shift; cmd_send "$@" ;;
status) [ $# -eq 1 ] || usage "status takes no argument"; cmd_status ;;
*) usage ;;
esac
