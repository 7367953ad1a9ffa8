#!/usr/bin/env bash
# Requests per second on GET /api/session-status: mcp-ai-zelk in server mode beside a
# minimal Node `http` server answering the same JSON (reference/node_status_server.mjs),
# measured in one run with wrk, the two taking turns so that load from elsewhere on the
# machine falls on both alike. Target: mcp-ai-zelk at least 1.5 times Node.
#
#   ZELK_BIN=path/to/mcp-ai-zelk bench/http_throughput.sh [rounds] [seconds] [threads] [connections]
set -euo pipefail

: "${ZELK_BIN:?ZELK_BIN must name the built mcp-ai-zelk binary}"
command -v wrk >/dev/null || { echo "[bench] wrk is missing: apt-get install wrk" >&2; exit 2; }
rounds=${1:-3}
seconds=${2:-5}
threads=${3:-2}
connections=${4:-16}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/zelk-http-bench-XXXXXX")
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  exec 3>&- 4>&- || true
  rm -rf "$work"
}
trap cleanup EXIT

# mcp-ai-zelk as the editor starts it: server mode, stdin held open, no display.
mkdir -p "$work/home"
mkfifo "$work/zelk_stdin" "$work/node_stdin"
HOME="$work/home" env -u DISPLAY -u WAYLAND_DISPLAY "$ZELK_BIN" server <"$work/zelk_stdin" >/dev/null 2>"$work/zelk.err" &
pids+=($!)
exec 3>"$work/zelk_stdin"
port_file="$work/home/.mcp-ai-zelk/active_port"
for _ in $(seq 100); do [[ -s $port_file ]] && break; sleep 0.1; done
zelk_port=$(cat "$port_file")

node "$here/reference/node_status_server.mjs" <"$work/node_stdin" >"$work/node.port" &
pids+=($!)
exec 4>"$work/node_stdin"
for _ in $(seq 100); do [[ -s $work/node.port ]] && break; sleep 0.1; done
node_port=$(head -n1 "$work/node.port")

url() { echo "http://127.0.0.1:$1/api/session-status"; }
diff <(curl -s "$(url "$zelk_port")") <(curl -s "$(url "$node_port")") >/dev/null ||
  echo "note: the two bodies differ (mcp_connected is true only once the MCP thread runs)" >&2

# Requests/s of one wrk run.
measure() {
  wrk -t"$threads" -c"$connections" -d"${seconds}s" --latency "$(url "$1")" |
    awk '/^Requests\/sec:/ { print $2 }'
}

# Warm both up, then alternate.
measure "$zelk_port" >/dev/null
measure "$node_port" >/dev/null
zelk_runs=()
node_runs=()
for round in $(seq "$rounds"); do
  zelk_runs+=("$(measure "$zelk_port")")
  node_runs+=("$(measure "$node_port")")
  echo "round $round: mcp-ai-zelk ${zelk_runs[-1]} req/s, node ${node_runs[-1]} req/s"
done

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
zelk_median=$(median "${zelk_runs[@]}")
node_median=$(median "${node_runs[@]}")
echo "median over $rounds rounds (wrk -t$threads -c$connections, ${seconds}s each):"
echo "  mcp-ai-zelk  $zelk_median req/s"
echo "  node http    $node_median req/s"
awk -v z="$zelk_median" -v n="$node_median" 'BEGIN { printf "  ratio        %.2f (target >= 1.5)\n", z / n }'
