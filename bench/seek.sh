#!/usr/bin/env bash
# How long a seek takes, in the current tree and an earlier commit side by side: twenty
# moments spread over the show (every twentieth of it), each reached by
#   headless  `vompa --headless --start-at fN --max-frames N`: the process's whole time
#   window    `vompa --stats --start-at fN` under xvfb-run: the "seek to retrace N took"
#             line (the run-up itself; the part map before it is not counted)
#   node      the WebAssembly build, `node vompa.js --headless --start-at fN --max-frames N`,
#             less the same program's start-up (`--max-frames 1`: Node and the module's
#             compilation), which a page pays once, not at every seek. A build whose Node
#             host does not know --start-at runs from the start to N, as its page's seek did.
# and for each the medians over the runs, the worst and the mean of the twenty.
#
#   bench/seek.sh [BASE_COMMIT] [RUNS]     (default: cb13978, 5 runs)
#   MODES="headless node" bench/seek.sh    (default: headless window node, where possible)
#
# Both trees are built in Release from copies at source paths of the same length (as
# bench/compare.sh does); the web builds with scripts/web.sh in each copy. The window mode
# needs xvfb-run, the node mode emcc and node; a mode that cannot run is left out.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
base_commit=${1:-cb13978}
runs=${2:-5}
jobs=${JOBS:-8}
modes=${MODES:-headless window node}
base_hash=$(git -C "$root" rev-parse --short "$base_commit^{commit}")
work=$(mktemp -d)
# The window's first start waits on its notice about flashing: these runs have seen it.
export XDG_STATE_HOME="$work/state"
mkdir -p "$XDG_STATE_HOME/vompa" && : >"$XDG_STATE_HOME/vompa/flash-notice-seen"
base_tree="$work/base"
current_tree="$work/curr"
cleanup() {
    git -C "$root" worktree remove --force "$base_tree" >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT

command -v xvfb-run >/dev/null || modes=${modes//window/}
{ command -v emcc && command -v node; } >/dev/null || modes=${modes//node/}

mkdir -p "$current_tree"
git -C "$root" ls-files -z --cached --others --exclude-standard | (cd "$root" && xargs -0 cp --parents -t "$current_tree" 2>/dev/null) || true
git -C "$root" worktree add --detach "$base_tree" "$base_hash" >/dev/null 2>&1
for tree in "$current_tree" "$base_tree"; do
    echo "building $( [ "$tree" = "$base_tree" ] && echo "$base_hash" || echo "the current tree" ) (Release) ..."
    cmake -S "$tree" -B "$tree/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVOMPA_TESTS=OFF -DVOMPA_BENCH=OFF >/dev/null
    cmake --build "$tree/build/release" -j "$jobs" --target vompa >"$work/build.log" 2>&1 || { cat "$work/build.log"; exit 1; }
    if [[ $modes == *node* ]]; then
        "$tree/scripts/web.sh" >"$work/web.log" 2>&1 || { cat "$work/web.log"; exit 1; }
    fi
done

run_dir="$work/run"
mkdir -p "$run_dir"
cp "$root/data/vompa.mod" "$root/data/chin" "$run_dir/"

python3 - "$base_tree" "$current_tree" "$run_dir" "$runs" "$base_hash" "$modes" <<'PY'
import os, re, signal, statistics, subprocess, sys, time

base, current, run_dir, runs, base_hash, modes = sys.argv[1:7]
runs, modes = int(runs), modes.split()
trees = {"base": base, "current": current}
last_retrace = 10443
moments = [min(last_retrace - 3, round(k * last_retrace / 20)) for k in range(1, 21)]
env = dict(os.environ, ULTRASND="240,1,1,5")

def wall(cmd):
    start = time.perf_counter()
    subprocess.run(cmd, cwd=run_dir, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
    return time.perf_counter() - start

def headless(tree, frame):
    return wall([f"{tree}/build/release/host/vompa", "--headless", "--start-at", f"f{frame}", "--max-frames", str(frame)])

node_start = {}
def node(tree, frame):
    # The start-up is measured beside each seek, so that both see the same load.
    program = f"{tree}/build/web/vompa.js"
    run = lambda *a: wall(["node", program, "--headless", *a])
    start_up = run("--max-frames", "1")
    node_start.setdefault(tree, []).append(start_up)
    return max(0.0, run("--start-at", f"f{frame}", "--max-frames", str(frame)) - start_up)

def window(tree, frame):
    # The first seek's line, then the window is closed.
    display = 100 + os.getpid() % 700
    p = subprocess.Popen(["xvfb-run", "-a", "-n", str(display), f"{tree}/build/release/host/vompa", "--stats",
                          "--start-at", f"f{frame}"], cwd=run_dir, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                         env=dict(env, SDL_AUDIODRIVER="dummy"), text=True, start_new_session=True)
    took = None
    try:
        for line in p.stderr:
            m = re.search(r"seek to retrace \d+ took ([0-9.]+) s", line)
            if m:
                took = float(m.group(1))
                break
    finally:
        os.killpg(p.pid, signal.SIGTERM)
        p.wait()
    return took

measures = {"headless": headless, "window": window, "node": node}
results = {}  # (mode, tree, moment) -> [seconds]
for _ in range(runs):
    for mode in modes:
        for frame in moments:
            for tree, path in trees.items():
                t = measures[mode](path, frame)
                if t is not None:
                    results.setdefault((mode, tree, frame), []).append(t)

print(f"\nseek times in ms, medians of {runs} runs; base = {base_hash}, current = the working tree\n")
names = {"headless": "headless --start-at", "window": 'window "seek took"', "node": "Node, less start-up"}
head = f"{'retrace':>8} {'%':>4} " + " ".join(f"{names[m] + ' ' + t:>30}" for m in modes for t in trees)
print(head)
print("-" * len(head))
med = lambda mode, tree, f: statistics.median(results[(mode, tree, f)]) * 1000 if (mode, tree, f) in results else None
fmt = lambda v: f"{v:30.1f}" if v is not None else f"{'-':>30}"
for f in moments:
    print(f"{f:8d} {100 * f / last_retrace:4.0f} " + " ".join(fmt(med(m, t, f)) for m in modes for t in trees))
for label, pick in (("worst", max), ("mean", statistics.mean)):
    cells = []
    for m in modes:
        for t in trees:
            v = [med(m, t, f) for f in moments if med(m, t, f) is not None]
            cells.append(fmt(pick(v) if v else None))
    print(f"{label:>13} " + " ".join(cells))
if "node" in modes:
    for t in trees:
        print(f"Node start-up ({t}): {statistics.median(node_start[trees[t]]) * 1000:.0f} ms, not counted above")
PY
