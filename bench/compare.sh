#!/usr/bin/env bash
# Measures the current tree against an earlier commit, side by side on this machine, and
# prints the ratios: the whole show headless (time and peak memory), tools/play_module on
# data/vompa.mod (time and peak memory) against `xmp -o` and openmpt123 rendering the same
# length, and the benchmark figures. Both trees are built the same way (Release, same
# flags) in build/compare/: the current one from a copy of the working tree, the earlier
# one from a temporary git worktree beside it, with the current tree's benchmark sources
# when they build there (else with its own).
#
#   bench/compare.sh [BASE_COMMIT] [RUNS]       (default: main, 7 runs; medians)
#   WINDOW=1 bench/compare.sh ...               also the window host's processor share
#                                               (scripts/measure_realtime.sh, 3 runs of 10 s)
#
# Runs of the two trees alternate, so that a change in the machine's load affects both.
# Needs xmp and openmpt123 (apt-get install xmp openmpt123) for the peer columns.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
base_commit=${1:-main}
runs=${2:-7}
jobs=${JOBS:-8}
base_hash=$(git -C "$root" rev-parse --short "$base_commit^{commit}")
builds="$root/build/compare"
work=$(mktemp -d)
# The window's first start waits on its notice about flashing: these runs have seen it.
export XDG_STATE_HOME="$work/state"
mkdir -p "$XDG_STATE_HOME/vompa" && : >"$XDG_STATE_HOME/vompa/flash-notice-seen"
base_tree="$work/base"
cleanup() {
    git -C "$root" worktree remove --force "$base_tree" >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT

configure_and_build() {  # SOURCE BUILD
    # The benchmarks link the tests' support code (in some trees they need the tests on); only
    # the programs measured are built.
    cmake -S "$1" -B "$2" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVOMPA_TESTS=ON -DVOMPA_BENCH=ON >/dev/null
    cmake --build "$2" -j "$jobs" --target vompa play_module vompa_bench >"$2.log" 2>&1
}

echo "building the current tree and $base_hash (Release) ..."
# Both trees are built from copies at source paths of the same length: the paths end up
# in the programs, and paths of different lengths alone were seen to move a benchmark by
# over 10 %.
current_tree="$work/curr"
mkdir -p "$current_tree"
git -C "$root" ls-files -z --cached --others --exclude-standard | (cd "$root" && xargs -0 cp --parents -t "$current_tree" 2>/dev/null) || true
rm -rf "$builds/current" "$builds/base" # fresh builds: the copies' paths change every run
configure_and_build "$current_tree" "$builds/current" || { cat "$builds/current.log"; exit 1; }
git -C "$root" worktree add --detach "$base_tree" "$base_hash" >/dev/null 2>&1
configure_and_build "$base_tree" "$builds/base" || { cat "$builds/base.log"; exit 1; }
# Each benchmark source of the current tree replaces (or joins) the earlier tree's where
# it builds there, so that both programs measure the same things where they can.
taken=()
for source in "$root"/bench/*.cpp; do
    name=$(basename "$source")
    target="$base_tree/bench/$name"
    saved=""
    [ -f "$target" ] && saved="$work/saved_$name" && cp "$target" "$saved"
    cmp -s "$source" "$target" 2>/dev/null && { taken+=("$name"); continue; }
    cp "$source" "$target"
    if cmake -S "$base_tree" -B "$builds/base" >/dev/null && cmake --build "$builds/base" -j "$jobs" --target vompa_bench >/dev/null 2>&1; then
        taken+=("$name")
    elif [ -n "$saved" ]; then
        cp "$saved" "$target"
    else
        rm "$target"
    fi
done
cmake -S "$base_tree" -B "$builds/base" >/dev/null
cmake --build "$builds/base" -j "$jobs" --target vompa_bench >"$builds/base.log" 2>&1 || { cat "$builds/base.log"; exit 1; }
echo "benchmark sources of the current tree used for $base_hash: ${taken[*]:-none}"

run_dir="$work/run"
mkdir -p "$run_dir/module"
cp "$root/data/vompa.mod" "$root/data/chin" "$run_dir/" 2>/dev/null || true
cp "$root/data/vompa.mod" "$run_dir/module/"

python3 - "$builds/base" "$builds/current" "$run_dir" "$runs" "$base_hash" "${WINDOW:-0}" "$root" <<'PY'
import json, os, shutil, statistics, subprocess, sys, time

base, current, run_dir, runs, base_hash, window, root = sys.argv[1:8]
runs = int(runs)
trees = {"base": base, "current": current}

def timed(cmd, cwd, env=None):
    """Wall time in seconds and peak resident memory in MiB of one run."""
    report = os.path.join(run_dir, "time.txt")
    start = time.perf_counter()
    subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report] + cmd, cwd=cwd, env=env,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wall = time.perf_counter() - start
    with open(report) as f:
        kib = int(f.read().split()[-1])
    return wall, kib / 1024

show_env = dict(os.environ, ULTRASND="240,1,1,5")
wav = os.path.join(run_dir, "out.wav")
results = {}  # (name, column) -> list of values

def add(name, column, value):
    results.setdefault((name, column), []).append(value)

for _ in range(runs):
    for tree, build in trees.items():
        t, m = timed([f"{build}/host/vompa", "--headless"], run_dir, show_env)
        add("show headless, s", tree, t)
        add("show headless, peak MiB", tree, m)
        t, m = timed([f"{build}/tools/play_module", os.path.join(run_dir, "module"), wav,
                      os.path.join(run_dir, "rows.txt")], run_dir)
        add("play_module, s", tree, t)
        add("play_module, peak MiB", tree, m)
    # The peers render as many seconds as our player did.
    seconds = int((os.path.getsize(wav) - 44) / 4 / 44100) + 1
    if shutil.which("xmp"):
        t, m = timed(["xmp", "-q", "-t", str(seconds), "-o", os.path.join(run_dir, "xmp.wav"), "vompa.mod"], run_dir)
        add("play_module, s", "xmp", t)
        add("play_module, peak MiB", "xmp", m)
    if shutil.which("openmpt123"):
        t, m = timed(["openmpt123", "--batch", "--quiet", "--force", "--render", "--end-time", str(seconds),
                      "--samplerate", "44100", "--no-float", "vompa.mod"], run_dir)
        add("play_module, s", "openmpt123", t)
        add("play_module, peak MiB", "openmpt123", m)

# Benchmarks: medians of repetitions, both programs taking turns.
bench = {}
for _ in range(2):
    for tree, build in trees.items():
        out = subprocess.run([f"{build}/bench/vompa_bench", "--benchmark_format=json",
                              f"--benchmark_repetitions={max(3, runs // 2)}",
                              "--benchmark_filter=TexturedFrame|FlatFrame|EndScene|Gf1|figure_blend|end_composite|prism_floor|prism_faces|landscape_render",
                              "--benchmark_report_aggregates_only=false"],
                             capture_output=True, text=True, check=True).stdout
        for b in json.loads(out)["benchmarks"]:
            if b.get("run_type") != "iteration":
                continue
            name = b["run_name"]
            if "x_real_time" in b:
                bench.setdefault((name + ", x real time", tree), []).append(b["x_real_time"])
            else:
                scale = {"ns": 1e-3, "us": 1, "ms": 1e3}[b["time_unit"]]
                bench.setdefault((name + ", us", tree), []).append(b["real_time"] * scale)

window_rows = []
if window == "1":
    for _ in range(3):
        for tree, build in trees.items():
            out = subprocess.run([os.path.join(root, "scripts/measure_realtime.sh"), f"{build}/host/vompa"],
                                 capture_output=True, text=True).stdout
            for line in out.splitlines():
                if line.startswith("processor use:"):
                    results.setdefault(("window host, % of a core", tree), []).append(float(line.split()[2].rstrip("%")))

def med(key, table):
    v = table.get(key)
    return statistics.median(v) if v else None

def fmt(x):
    if x is None:
        return "-"
    return f"{x:.4g}" if abs(x) < 1000 else f"{x:.0f}"

print(f"\nmedians of {runs} runs; base = {base_hash}, current = the working tree\n")
head = f"{'measure':44} {'base':>10} {'current':>10} {'cur/base':>9}"
print(head)
print("-" * len(head))
def row(name, table):
    b, c = med((name, "base"), table), med((name, "current"), table)
    ratio = c / b if b and c else None
    print(f"{name:44} {fmt(b):>10} {fmt(c):>10} {fmt(ratio):>9}")
names = []
for (name, _) in list(results) + list(bench):
    if name not in names:
        names.append(name)
for name in names:
    row(name, results if any(k[0] == name for k in results) else bench)

print(f"\nplay_module against the peers rendering the same length (ratio: ours / theirs)")
for peer in ("xmp", "openmpt123"):
    for what in ("s", "peak MiB"):
        key = f"play_module, {what}"
        p = med((key, peer), results)
        if p is None:
            continue
        b, c = med((key, "base"), results), med((key, "current"), results)
        print(f"  {peer:11} {what:9} {fmt(p):>8}   base/{peer} {fmt(b / p):>6}   current/{peer} {fmt(c / p):>6}")
PY
