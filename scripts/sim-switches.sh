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
# The switches run in the network namespace "meshlook-sim" on one end of a veth
# pair; the other end, "mlsim0", stays here for the application. Their events
# (every request seen, every reply sent) are logged to /run/meshlook-sim/peer.log.
# tests/protocol/peer/README.md lists the commands.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
ns=meshlook-sim
near=mlsim0
far=mlsim1
state=/run/meshlook-sim
fifo=$state/control
pidfile=$state/peer.pid
log=$state/peer.log

die() { echo "sim-switches: $*" >&2; exit 1; }

need_root() {
  [ "$(id -u)" -eq 0 ] || die "needs root (network namespaces and raw sockets): run it with sudo"
  command -v ip >/dev/null || die "the ip tool is missing (apt-get install iproute2)"
}

# The built simulated switch; builds it when no build tree has one.
find_peer() {
  if [ -n "${MESHLOOK_SIM_SWITCH:-}" ]; then
    [ -x "$MESHLOOK_SIM_SWITCH" ] || die "MESHLOOK_SIM_SWITCH=$MESHLOOK_SIM_SWITCH is not executable"
    echo "$MESHLOOK_SIM_SWITCH"
    return
  fi
  local candidate
  for candidate in "$root"/build/bin/vrmp_sim_switch "$root"/build-test/bin/vrmp_sim_switch \
    "$root"/build-sim/bin/vrmp_sim_switch "$root"/build-*/bin/vrmp_sim_switch; do
    if [ -x "$candidate" ]; then
      echo "$candidate"
      return
    fi
  done
  echo "sim-switches: building vrmp_sim_switch in build-sim ..." >&2
  local as=()
  # Build as the user who called sudo, so the build tree stays theirs.
  if [ -n "${SUDO_USER:-}" ] && [ "$SUDO_USER" != root ]; then as=(sudo -u "$SUDO_USER"); fi
  "${as[@]}" cmake -S "$root" -B "$root/build-sim" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DMESHLOOK_TESTS=ON >/dev/null
  "${as[@]}" cmake --build "$root/build-sim" --target vrmp_sim_switch >&2
  [ -x "$root/build-sim/bin/vrmp_sim_switch" ] || die "the build did not produce vrmp_sim_switch"
  echo "$root/build-sim/bin/vrmp_sim_switch"
}

peer_running() {
  [ -f "$pidfile" ] || return 1
  local pid
  pid=$(cat "$pidfile")
  [[ "$pid" =~ ^[0-9]+$ ]] || return 1
  # Only our own program counts, never a recycled PID.
  tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -q vrmp_sim_switch
}

cmd_up() {
  local count=${1:-5}
  if ! [[ "$count" =~ ^[0-9]+$ ]] || [ "$count" -lt 1 ] || [ "$count" -gt 200 ]; then
    die "the number of switches must be 1 to 200"
  fi
  need_root
  if ip netns list | grep -qw "$ns" || ip link show "$near" >/dev/null 2>&1; then
    die "already up; run '$0 down' first"
  fi
  local peer
  peer=$(find_peer)
  mkdir -p "$state"
  chmod 700 "$state"
  ip netns add "$ns"
  ip link add "$near" mtu 1700 type veth peer name "$far" mtu 1700
  # No IPv6 link-local addresses: Meshlook reopens its capture when addresses change.
  ip link set dev "$near" addrgenmode none 2>/dev/null || true
  ip link set "$far" netns "$ns"
  ip -n "$ns" link set dev "$far" addrgenmode none 2>/dev/null || true
  ip -n "$ns" link set "$far" up
  ip link set "$near" up
  rm -f "$fifo"
  mkfifo -m 600 "$fifo"
  ip netns exec "$ns" "$peer" --interface "$far" --chain "$count" --control "$fifo" \
    </dev/null >"$log" 2>&1 &
  echo $! >"$pidfile"
  for _ in $(seq 50); do
    grep -q '"event":"ready"' "$log" 2>/dev/null && break
    peer_running || break
    sleep 0.1
  done
  if ! grep -q '"event":"ready"' "$log" 2>/dev/null; then
    cat "$log" >&2 || true
    cmd_down >/dev/null 2>&1 || true
    die "the simulated switches did not start"
  fi
  echo "$count simulated switches are up. Select this interface in Meshlook:"
  echo "$near"
}

cmd_down() {
  need_root
  if peer_running; then
    local pid
    pid=$(cat "$pidfile")
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 20); do peer_running || break; sleep 0.1; done
    if peer_running; then kill -9 "$pid" 2>/dev/null || true; fi
  fi
  ip link del "$near" 2>/dev/null || true
  ip netns del "$ns" 2>/dev/null || true
  rm -f "$fifo" "$pidfile"
  echo "simulated switches are down"
}

cmd_send() {
  [ $# -eq 1 ] || die "usage: $0 send '<one JSON command>'"
  if ! [ -p "$fifo" ] || ! peer_running; then die "not up"; fi
  printf '%s\n' "$1" >"$fifo"
}

cmd_status() {
  if peer_running; then
    echo "up: interface $near, namespace $ns, PID $(cat "$pidfile"), log $log"
  else
    echo "down"
  fi
}

case "${1:-}" in
up) shift; cmd_up "$@" ;;
down) cmd_down ;;
send) shift; cmd_send "$@" ;;
status) cmd_status ;;
*)
  echo "usage: $0 up [N] | down | send JSON | status" >&2
  exit 2
  ;;
esac
