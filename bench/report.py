#!/usr/bin/python3
"""The measurements of bench/report.sh, taken in one run and printed as one
markdown table: every Google Benchmark in BUILD/bench, with ratios between
benchmarks named in pairs, and the command line's batch mode and sheet
loading timed as a user runs them.

Usage: report.py BUILD INPUTS (INPUTS: a folder for the generated inputs)."""
import json
import os
import random
import re
import subprocess
import sys
import time

BATCH_FORMULAS = 100_000
PARALLEL_FORMULAS = 1_000_000
SHEET_ROWS = (104_858, 1_048_576)
RUNS = 3            # each command is timed this often; the fastest run counts
TIMEOUT = 60        # seconds one command may take before it counts as not done
BENCHMARK_MIN_TIME = "0.1"

# Ratios between benchmarks named in pairs: a pattern for the first name of a
# pair, how its partner is named, what the ratio means, and whether it is
# first/partner in time (False: partner/first, as for throughput).
PAIRS = [
    (r"^(.*)Host/(.+)$", r"\1Bare/\2", "through the host / bare", True),
    (r"^(.*)/host$", r"\1/direct", "through the host / direct", True),
    (r"^(.*)CLibrary(.*)$", r"\1\2", "own / C library", False),
    (r"^(.*)StepByStep(.*)$", r"\1\2", "step by step / fast", True),
]
THREADS = re.compile(r"^(.*)/threads:(\d+)(.*)$")


def machine():
    model = "unknown CPU"
    with open("/proc/cpuinfo", encoding="utf-8") as cpuinfo:
        for line in cpuinfo:
            if line.startswith("model name"):
                model = line.split(":", 1)[1].strip()
                break
    return "%d cores (nproc), %s" % (len(os.sched_getaffinity(0)), model)


def run_benchmarks(build):
    """name -> (nanoseconds per iteration, items per second or None, threads)."""
    results = {}
    folder = os.path.join(build, "bench")
    for entry in sorted(os.listdir(folder)):
        path = os.path.join(folder, entry)
        if not (os.path.isfile(path) and os.access(path, os.X_OK)):
            continue
        out = subprocess.run([path, "--benchmark_format=json", "--benchmark_min_time=" + BENCHMARK_MIN_TIME],
                             check=True, capture_output=True, text=True).stdout
        scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}
        for b in json.loads(out)["benchmarks"]:
            if b.get("run_type", "iteration") != "iteration" or "error_occurred" in b:
                continue
            results[b["name"]] = (b["real_time"] * scale[b["time_unit"]], b.get("items_per_second"),
                                  b.get("threads", 1))
    return results


def benchmark_rows(results):
    rows = []
    for name, (ns, items, threads) in results.items():
        rows.append((name, "%.4g ns" % ns + (", %.4g items/s" % items if items else ""), ""))
    for name, (ns, items, threads) in results.items():
        for pattern, partner, meaning, first_over_partner in PAIRS:
            match = re.match(pattern, name)
            other = match.expand(partner) if match else None
            if other in results and other != name:
                a, b = ns, results[other][0]
                rows.append(("%s vs %s" % (name, other), meaning, "%.3g" % (a / b if first_over_partner else b / a)))
        match = THREADS.match(name)
        if match and match.group(2) != "1":
            one = "%s/threads:1%s" % (match.group(1), match.group(3))
            if one in results:
                rows.append(("%s vs threads:1" % name, "throughput at %s threads / at 1" % match.group(2),
                             "%.3g" % (throughput(results[name]) / throughput(results[one]))))
    return rows


def throughput(result):
    ns, items, threads = result
    return items if items else threads * 1e9 / ns


def uniform(r, low, high, digits):
    return repr(round(r.uniform(low, high), digits))


def write_batch_input(path, count):
    """CR, LR and RCDT in turn with random arguments."""
    r = random.Random(10)
    with open(path, "w", encoding="ascii") as f:
        for i in range(count):
            kind = i % 3
            if kind == 0:
                f.write("CR(%s,%s)\n" % (uniform(r, 0.001, 1000, 4), uniform(r, 1, 1e6, 2)))
            elif kind == 1:
                f.write("LR(%s,%s)\n" % (uniform(r, 0.001, 1000, 4), uniform(r, 1, 1e6, 2)))
            else:
                f.write("RCDT(%s,%s,%s,%s)\n" % (uniform(r, 1, 1000, 3), uniform(r, 0.1, 100, 3),
                                                 uniform(r, 5, 20, 2), uniform(r, 0.1, 4.9, 2)))


PARALLEL_MIX = "GetVminIc, LClpft, Ltyp_buck_lnkpower, Ltyp_boostbuck_lnkpower in turn"


def write_parallel_input(path, count):
    """Functions registered thread-safe, in turn, with random arguments."""
    r = random.Random(11)
    with open(path, "w", encoding="ascii") as f:
        for i in range(count):
            kind = i % 4
            if kind == 0:
                f.write("GetVminIc(%s,%s,%s,%s,%d)\n" % (uniform(r, 85, 265, 1), r.choice(("50", "60")),
                                                         uniform(r, 1, 100, 1), uniform(r, 10, 470, 1),
                                                         r.randint(0, 1)))
            elif kind == 1:
                f.write("LClpft(%s,%s,%s,%s)\n" % (uniform(r, 10, 500, 1), uniform(r, 10, 60, 1),
                                                   uniform(r, 10, 100, 1), r.choice(("0", "0.1", "0.47"))))
            elif kind == 2:
                f.write("Ltyp_buck_lnkpower(%s,%s,%s,%s,0,%s,%s)\n" % (
                    uniform(r, 70, 375, 1), uniform(r, 3, 24, 1), uniform(r, 0.01, 0.1, 3),
                    uniform(r, 0.13, 0.5, 3), uniform(r, 1, 10, 1), uniform(r, 60, 70, 1)))
            else:
                f.write("Ltyp_boostbuck_lnkpower(%s,%s,%s,0,%s)\n" % (
                    uniform(r, 3, 24, 1), uniform(r, 0.01, 0.1, 3), uniform(r, 0.13, 0.5, 3),
                    uniform(r, 60, 70, 1)))


def write_sheet(path, rows):
    """Three columns: a resistor value, a text and a boolean."""
    r = random.Random(rows)
    with open(path, "w", encoding="ascii") as f:
        for i in range(rows):
            f.write("%s,part %d,%s\n" % (uniform(r, 1, 1e6, 3), i, "TRUE" if i % 2 else "FALSE"))


def timed(command, stdin_path, stdout_path):
    """The fastest of RUNS runs in seconds, or None when a run fails or
    takes longer than TIMEOUT."""
    best = None
    for _ in range(RUNS):
        with open(stdin_path, "rb") as given, open(stdout_path, "wb") as taken:
            start = time.perf_counter()
            try:
                done = subprocess.run(command, stdin=given, stdout=taken, stderr=subprocess.DEVNULL,
                                      timeout=TIMEOUT)
            except subprocess.TimeoutExpired:
                return None
            seconds = time.perf_counter() - start
        if done.returncode != 0:
            return None
        best = seconds if best is None else min(best, seconds)
    return best


def seconds_text(seconds):
    return "not done in %d s" % TIMEOUT if seconds is None else "%.3f s" % seconds


def ratio_text(a, b):
    return "%.3g" % (a / b) if a and b else "-"


def command_line_rows(build, inputs):
    voltaryx = os.path.join(build, "voltaryx")
    cores = len(os.sched_getaffinity(0))
    rows = []

    batch = os.path.join(inputs, "batch_%d.txt" % BATCH_FORMULAS)
    write_batch_input(batch, BATCH_FORMULAS)
    ours = os.path.join(inputs, "batch_voltaryx.out")
    theirs = os.path.join(inputs, "batch_python.out")
    one = timed([voltaryx, "--jobs", "1", "-"], batch, ours)
    python = timed(["/usr/bin/python3", os.path.join(os.path.dirname(__file__), "plain_formulas.py")], batch, theirs)
    with open(ours, "rb") as a, open(theirs, "rb") as b:
        differ = sum(x != y for x, y in zip(a.read().split(b"\n"), b.read().split(b"\n")))
    rows.append(("batch, %d formulas (CR, LR, RCDT), --jobs 1" % BATCH_FORMULAS, seconds_text(one), ""))
    # The add-in's logarithm is correctly rounded; the C library's that
    # python calls is not always, so a few results differ in the last digit.
    rows.append(("plain_formulas.py, same formulas (%d results differ)" % differ, seconds_text(python), ""))
    rows.append(("batch --jobs 1 vs python", "python time / voltaryx time", ratio_text(python, one)))

    parallel = os.path.join(inputs, "parallel_%d.txt" % PARALLEL_FORMULAS)
    write_parallel_input(parallel, PARALLEL_FORMULAS)
    single = timed([voltaryx, "--jobs", "1", "-"], parallel, os.path.join(inputs, "parallel_1.out"))
    every = timed([voltaryx, "--jobs", str(cores), "-"], parallel, os.path.join(inputs, "parallel_all.out"))
    rows.append(("batch, %d formulas (%s), --jobs 1" % (PARALLEL_FORMULAS, PARALLEL_MIX), seconds_text(single), ""))
    rows.append(("same, --jobs %d" % cores, seconds_text(every), ""))
    rows.append(("batch --jobs %d vs --jobs 1" % cores, "speed-up (goal %.1f)" % (0.6 * cores),
                 ratio_text(single, every)))

    loads = []
    for count in SHEET_ROWS:
        sheet = os.path.join(inputs, "sheet_%d.csv" % count)
        write_sheet(sheet, count)
        seconds = None
        if not loads or loads[-1] is not None:
            seconds = timed([voltaryx, "--sheet", sheet, "ResistorParallel(A1:A10)"], os.devnull,
                            os.path.join(inputs, "sheet.out"))
        loads.append(seconds)
        rows.append(("--sheet, CSV of %d rows x 3 columns" % count, seconds_text(seconds), ""))
    rows.append(("sheet %d rows vs %d rows" % (SHEET_ROWS[1], SHEET_ROWS[0]),
                 "time ratio (goal at most 12)", ratio_text(loads[1], loads[0])))
    return rows


def main():
    build, inputs = sys.argv[1], sys.argv[2]
    os.makedirs(inputs, exist_ok=True)
    print("Machine: %s." % machine())
    print()
    rows = benchmark_rows(run_benchmarks(build)) + command_line_rows(build, inputs)
    print("| measurement | value | ratio |")
    print("|---|---|---|")
    for row in rows:
        print("| %s | %s | %s |" % row)


if __name__ == "__main__":
    main()
