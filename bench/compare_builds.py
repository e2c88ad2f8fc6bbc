#!/usr/bin/env python3
"""Runs every row of the SMT and SAT benchmarks on two builds and compares them.

    bench/compare-builds.sh BEFORE AFTER [OPTION...] [FILTER...]

BEFORE and AFTER are release build trees (holding tools/zentrov_smt2) or source trees whose
build/rel is one. The rows are those the AFTER build's benchmarks list with --write (the
BEFORE build's where AFTER's cannot): smt_families_bench, smt_slow_bench, smt_bv_families_bench
and zentrov_sat_bench, each row a file that the driver (or the flat API of smt_slow_bench, or
zentrov_dimacs) of each build runs, and zent_cnf_bench, whose rows run inside one process.
Every row runs on both builds in turn (before, after, after, before, ...), timed in CPU seconds
of the process; the peers (z3, cvc5, boolector; minisat, cadical, cryptominisat5) run once
beside it. A FILTER is a regular expression searched in the row's name (BENCH/ROW, e.g.
bv/bv-mul-commuted/mulcomm12); a row is run when any filter matches, or always without one.

Prints a table with the answers, the median CPU seconds before and after, their ratio, the
peak memory of both and the peers' seconds, and marks a row more than 1.5 times slower
(SLOWER), an answer that changed (CHANGED; a run stopped at the cap changes nothing after it) and
an answer that contradicts another build or a peer (WRONG). A row found slower is run again before it is marked. Exits with 1 when a row is
marked.
"""

import argparse
import concurrent.futures
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading

BENCHES = ["families", "slow", "bv", "sat", "cnf"]
WRITERS = {
    "families": "smt_families_bench",
    "slow": "smt_slow_bench",
    "bv": "smt_bv_families_bench",
    "sat": "zentrov_sat_bench",
}
PEERS = {
    "smt": [("z3", ["-smt2"]), ("cvc5", ["--incremental", "--lang=smt2"])],
    "smt-bv": [("z3", ["-smt2"]), ("cvc5", ["--incremental", "--lang=smt2"]), ("boolector", [])],
    "cnf": [("minisat", []), ("cadical", []), ("cryptominisat5", [])],
    "none": [],
}
SLOWER = 1.5
FLOOR = 0.02  # seconds: below this a process's start dominates


def build_dir(tree):
    for candidate in (tree, os.path.join(tree, "build", "rel")):
        if os.path.isfile(os.path.join(candidate, "tools", "zentrov_smt2")):
            return os.path.abspath(candidate)
    sys.exit("compare-builds: no build of zentrov_smt2 in %s or %s/build/rel" % (tree, tree))


def find_peer(name):
    for d in ("/usr/bin", "/usr/local/bin"):
        path = os.path.join(d, name)
        if os.access(path, os.X_OK):
            return path
    return None


class Run:
    def __init__(self, answers, cpu, rss_kb, stopped):
        self.answers = answers  # the answer words, one per check
        self.cpu = cpu
        self.rss_kb = rss_kb
        self.stopped = stopped


def run(command, cap, address_kb, mode):
    """Runs the command under a CPU cap (and an address-space limit), its output in a file."""
    limits = "ulimit -t %d" % max(1, int(cap))
    if address_kb:
        limits += "; ulimit -v %d" % address_kb
    with tempfile.TemporaryFile() as out:
        proc = subprocess.Popen(
            ["/bin/sh", "-c", limits + '; exec "$@"', "sh"] + command,
            stdout=out,
            stderr=subprocess.DEVNULL,
            stdin=subprocess.DEVNULL,
            start_new_session=True,
        )
        killed = []

        def stop():
            killed.append(True)
            try:
                os.killpg(proc.pid, signal.SIGKILL)
            except OSError:
                pass

        timer = threading.Timer(3 * cap + 30, stop)
        timer.start()
        _, status, usage = os.wait4(proc.pid, 0)
        timer.cancel()
        proc.returncode = 0  # reaped above
        out.seek(0)
        text = out.read(1 << 20).decode("utf-8", "replace")
    cpu = usage.ru_utime + usage.ru_stime
    signalled = os.WIFSIGNALED(status)
    stopped = bool(killed) or (
        signalled and os.WTERMSIG(status) in (signal.SIGXCPU, signal.SIGKILL)
    )
    if mode == "cnf":
        code = os.WEXITSTATUS(status) if os.WIFEXITED(status) else -1
        answers = ["sat"] if code == 10 else ["unsat"] if code == 20 else []
        if not answers:
            answers = ["cap"] if stopped else ["error"]
        return Run(answers, cpu, usage.ru_maxrss, stopped)
    answers = []
    for line in text.splitlines():
        word = line.strip()
        if word in ("sat", "unsat", "unknown"):
            answers.append(word)
        elif word.startswith("(error"):
            answers.append("error")
    if stopped:
        answers.append("cap")
    elif signalled:
        answers.append("crash")
    return Run(answers, cpu, usage.ru_maxrss, stopped)


class Row:
    def __init__(self, bench, name, mode, file, settings, peer_file, peers, address_kb):
        self.bench = bench
        self.name = bench + "/" + name
        self.mode = mode
        self.file = file
        self.settings = settings
        self.peer_file = peer_file
        self.peers = peers
        self.address_kb = address_kb

    def command(self, build):
        if self.mode == "smt2":
            return [os.path.join(build, "tools", "zentrov_smt2"), self.file]
        if self.mode == "flat":
            return [os.path.join(build, "bench", "smt_slow_bench"), "--flat", self.file] + self.settings
        if self.mode == "cnf":
            return [os.path.join(build, "tools", "zentrov_dimacs"), self.file]
        raise ValueError(self.mode)


def list_rows(bench, builds, work):
    """The rows a benchmark writes with --write, from the first build whose program can."""
    for build in builds:
        program = os.path.join(build, "bench", WRITERS[bench])
        if not os.access(program, os.X_OK):
            continue
        directory = os.path.join(work, bench + "-" + str(builds.index(build)))
        os.makedirs(directory, exist_ok=True)
        done = subprocess.run(
            [program, "--write=" + directory], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL
        )
        manifest = os.path.join(directory, "rows.tsv")
        if done.returncode != 0 or not os.path.isfile(manifest):
            continue
        rows = []
        with open(manifest) as f:
            for line in f:
                fields = line.rstrip("\n").split("\t")
                if len(fields) != 7:
                    continue
                name, mode, file, settings, peer_file, peers, address_kb = fields
                rows.append(
                    Row(
                        bench,
                        name,
                        mode,
                        file,
                        [] if settings == "-" else settings.split(" "),
                        file if peer_file == "-" else peer_file,
                        peers,
                        int(address_kb),
                    )
                )
        return rows
    print("compare-builds: no build lists the rows of %s: left out" % WRITERS[bench])
    return []


class Result:
    def __init__(self, row):
        self.row = row
        self.before = []
        self.after = []
        self.peers = []  # (name, Run)
        self.flags = []

    def median(self, runs):
        return statistics.median(r.cpu for r in runs)


def answers_text(runs):
    seen = []
    for r in runs:
        text = ",".join(r.answers) if r.answers else "-"
        if text not in seen:
            seen.append(text)
    text = "|".join(seen)
    return text if len(text) <= 24 else text[:21] + "..."


def contradicts(a, b):
    """Two answer lists that decide one check in two ways."""
    return any(x in ("sat", "unsat") and y in ("sat", "unsat") and x != y for x, y in zip(a, b))


def agree(a, b):
    """Two answer lists that say the same up to where one run was stopped at the cap."""
    for x, y in zip(a, b):
        if "cap" in (x, y):
            return True
        if x != y:
            return False
    return len(a) == len(b) or (a + b)[min(len(a), len(b))] == "cap"


def ratio(before, after):
    return max(after, FLOOR) / max(before, FLOOR)


def compare_row(row, builds, args):
    result = Result(row)
    reps = args.reps
    for k in range(reps):
        order = (0, 1) if k % 2 == 0 else (1, 0)
        for side in order:
            r = run(row.command(builds[side]), args.cap, row.address_kb, row.mode)
            (result.before if side == 0 else result.after).append(r)
    # A row found slower runs again, so that one noisy run does not mark it.
    if ratio(result.median(result.before), result.median(result.after)) > SLOWER:
        for k in range(reps):
            for side in (0, 1) if k % 2 else (1, 0):
                r = run(row.command(builds[side]), args.cap, row.address_kb, row.mode)
                (result.before if side == 0 else result.after).append(r)
    if not args.no_peers:
        for name, options in PEERS[row.peers]:
            path = find_peer(name)
            if path:
                cap = args.peer_cap if args.peer_cap > 0 else args.cap
                result.peers.append(
                    (name, run([path] + options + [row.peer_file], cap, 0, row.mode))
                )
    judge(result)
    return result


def judge(result):
    b = result.median(result.before)
    a = result.median(result.after)
    if ratio(b, a) > SLOWER and not all(r.stopped for r in result.before):
        result.flags.append("SLOWER")
    ours = result.before + result.after
    wrong = any(contradicts(x.answers, y.answers) for x in ours for y in ours)
    wrong = wrong or any(contradicts(x.answers, p.answers) for x in ours for _, p in result.peers)
    if wrong:
        result.flags.append("WRONG")
    elif any(not agree(r.answers, result.before[0].answers) for r in ours):
        result.flags.append("CHANGED")


CNF_LINE = re.compile(
    r"^(?P<label>.*?)\s+\d+ nodes.*build\s+(?P<b>[\d.]+) s\s+encode\s+(?P<e>[\d.]+) s\s+"
    r"polarity\s+(?P<p>[\d.]+) s\s+convert\s+(?P<c>[\d.]+) s"
)


def cnf_rows(builds, args, filters):
    """zent_cnf_bench: each build's whole run, its rows' in-process seconds and its CPU."""
    programs = [os.path.join(b, "bench", "zent_cnf_bench") for b in builds]
    if not all(os.access(p, os.X_OK) for p in programs):
        print("compare-builds: zent_cnf_bench is not built in both builds: left out")
        return []
    per_row = {}
    order = []
    totals = [[], []]
    for k in range(args.reps):
        for side in (0, 1) if k % 2 == 0 else (1, 0):
            with tempfile.TemporaryFile() as out:
                proc = subprocess.Popen([programs[side]], stdout=out, stderr=subprocess.DEVNULL)
                _, status, usage = os.wait4(proc.pid, 0)
                proc.returncode = 0
                out.seek(0)
                text = out.read().decode("utf-8", "replace")
            ok = os.WIFEXITED(status) and os.WEXITSTATUS(status) == 0
            totals[side].append(
                Run(["ok" if ok else "error"], usage.ru_utime + usage.ru_stime, usage.ru_maxrss, False)
            )
            for line in text.splitlines():
                m = CNF_LINE.match(line)
                if not m:
                    continue
                label = "cnf/" + m.group("label").strip()
                if label not in per_row:
                    per_row[label] = [[], []]
                    order.append(label)
                seconds = sum(float(m.group(g)) for g in "bepc")
                # The counts of the line (nodes, variables, clauses) are the row's answer.
                counts = re.findall(r"(\d+) (?:nodes|encoded|vars|clauses)", line)
                per_row[label][side].append(Run([" ".join(counts)], seconds, 0, False))
    results = []
    for label in order + ["cnf/whole run (CPU)"]:
        if filters and not any(f.search(label) for f in filters):
            continue
        row = Row("cnf", label[4:], "inproc", "", [], "", "none", 0)
        result = Result(row)
        result.before, result.after = per_row[label] if label in per_row else totals
        if not result.before or not result.after:
            continue
        judge(result)
        results.append(result)
    return results


def megabytes(runs):
    return max(r.rss_kb for r in runs) // 1024


def print_table(results, out):
    head = "%-58s %-24s %9s %9s %6s %7s %7s  %s" % (
        "row", "answers", "before s", "after s", "ratio", "bef MB", "aft MB", "peers (CPU s)"
    )
    print(head, file=out)
    for r in results:
        b = r.median(r.before)
        a = r.median(r.after)
        peers = ", ".join(
            "%s %s%.2f%s" % (n, ">" if p.stopped else "", p.cpu, "" if p.answers else "?")
            for n, p in r.peers
        )
        answers = answers_text(r.before + r.after)
        print(
            "%-58s %-24s %9.3f %9.3f %6.2f %7d %7d  %s%s"
            % (
                r.row.name[:58],
                answers,
                b,
                a,
                ratio(b, a),
                megabytes(r.before),
                megabytes(r.after),
                peers,
                ("  " + " ".join(r.flags)) if r.flags else "",
            ),
            file=out,
        )
        out.flush()


def main():
    parser = argparse.ArgumentParser(
        prog="compare-builds.sh",
        description="Compares every row of the SMT and SAT benchmarks between two builds.",
    )
    parser.add_argument("before", help="build tree (or source tree with build/rel) before")
    parser.add_argument("after", help="build tree (or source tree with build/rel) after")
    parser.add_argument("filters", nargs="*", help="regular expressions on BENCH/ROW")
    parser.add_argument("--reps", type=int, default=3, help="runs per row and build (3)")
    parser.add_argument("--cap", type=float, default=120, help="CPU seconds per run (120)")
    parser.add_argument("--jobs", type=int, default=1, help="rows run at once (1)")
    parser.add_argument(
        "--benches", default=",".join(BENCHES), help="of " + ",".join(BENCHES) + " (all)"
    )
    parser.add_argument("--no-peers", action="store_true", help="run no peer")
    parser.add_argument(
        "--peer-cap", type=float, default=0, help="CPU seconds per peer run (the --cap)"
    )
    parser.add_argument("--list", action="store_true", help="print the rows, run nothing")
    args = parser.parse_args()
    builds = [build_dir(args.before), build_dir(args.after)]
    benches = args.benches.split(",")
    for b in benches:
        if b not in BENCHES:
            parser.error("unknown benchmark %s" % b)
    filters = [re.compile(f) for f in args.filters]
    work = tempfile.mkdtemp(prefix="compare_builds.")
    try:
        rows = []
        for bench in benches:
            if bench in WRITERS:
                rows += [
                    r
                    for r in list_rows(bench, [builds[1], builds[0]], work)
                    if not filters or any(f.search(r.name) for f in filters)
                ]
        if args.list:
            for r in rows:
                print(r.name)
            return 0
        print("before %s\nafter  %s" % tuple(builds))
        print(
            "median CPU seconds of %d runs per build (more for a row found slower), cap %g s; "
            "ratio after/before (times below %g s count as %g s); > marks a run stopped at the cap"
            % (args.reps, args.cap, FLOOR, FLOOR)
        )
        results = [None] * len(rows)
        with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
            futures = {pool.submit(compare_row, r, builds, args): k for k, r in enumerate(rows)}
            for future in concurrent.futures.as_completed(futures):
                k = futures[future]
                results[k] = future.result()
                print_table([results[k]], sys.stderr) if os.isatty(2) else None
        if "cnf" in benches:
            results += cnf_rows(builds, args, filters)
        print_table(results, sys.stdout)
        marked = [r for r in results if r.flags]
        print(
            "%d rows: %d slower than %.1fx, %d with changed answers, %d with contradicting answers"
            % (
                len(results),
                sum("SLOWER" in r.flags for r in results),
                SLOWER,
                sum("CHANGED" in r.flags for r in results),
                sum("WRONG" in r.flags for r in results),
            )
        )
        return 1 if marked else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
