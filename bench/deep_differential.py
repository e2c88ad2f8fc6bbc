#!/usr/bin/env python3
"""Runs the deep differential tests of a build over the 16 logics in parallel
jobs and prints their figures per logic, for the drawn random options and for
the default setting.

  bench/deep_differential.py BUILD [--scripts N] [--first S] [--chunk C]
                             [--jobs J] [--seconds T] [--logics L,...] [--out DIR]

Logic number i (in the order below) takes the seeds S + 100000 * i onwards,
N scripts, in jobs of C scripts. The array and float tests run the default
setting beside the drawn one; the other logics run twice. Each job's output is
kept in DIR; the exit status is 1 when a script had a wrong answer, a wrong
model or an error.
"""
import argparse
import collections
import concurrent.futures
import os
import re
import subprocess
import sys
import time

LOGICS = ["QF_UF", "QF_LIA", "QF_LRA", "QF_IDL", "QF_RDL", "QF_UFLIA", "QF_UFLRA", "QF_BV",
          "QF_UFBV", "QF_AX", "QF_ALIA", "QF_ABV", "QF_AUFLIA", "QF_AUFBV", "QF_FP", "QF_BVFP"]
ARRAYS = {"QF_AX", "QF_ALIA", "QF_ABV", "QF_AUFLIA", "QF_AUFBV"}
FLOATS = {"QF_FP": "FpBvDifferential.DeepScriptsOfFloatsUnderRandomOptions",
          "QF_BVFP": "FpBvDifferential.DeepScriptsWithNaNWordsUnderRandomOptions"}
FIGURES = ["scripts", "checks", "sat", "unsat", "unknown", "stopped", "wrong answers",
           "wrong models", "errors"]


def command(build, logic, default, first, count, seconds):
    """The test program and environment of one job."""
    env = dict(os.environ, ZENTROV_DIFFERENTIAL_SECONDS=str(seconds),
               ZENTROV_FP_SECONDS=str(seconds), ZENTROV_DIFFERENTIAL_KEEP_GOING="1")
    if logic in FLOATS:
        env.update(ZENTROV_FP_SCRIPTS=str(count), ZENTROV_FP_SEED=str(first))
        return [build + "/tests/zentrov_theory_fp_tests", "--gtest_filter=" + FLOATS[logic]], env
    if logic in ARRAYS:
        env.update(TARNWICK_ARR_DEEP_SCRIPTS=str(count), TARNWICK_ARR_FIRST_SEED=str(first),
                   TARNWICK_ARR_LOGIC=logic)
        return [build + "/tests/zentrov_theory_arr_tests",
                "--gtest_filter=ArrDifferential.DeepScriptsUnderRandomOptions"], env
    env.update(ZENTROV_DIFFERENTIAL_DEEP_COUNT=str(count), ZENTROV_DIFFERENTIAL_SEED=str(first),
               ZENTROV_DIFFERENTIAL_LOGIC=logic)
    if default:
        env["ZENTROV_DIFFERENTIAL_DEFAULT"] = "1"
    return [build + "/tests/zentrov_differential_tests",
            "--gtest_filter=ZentrovDifferential.DeepScriptsUnderRandomOptions"], env


def number(pattern, text):
    m = re.search(pattern, text)
    return int(m.group(1)) if m else 0


def figures(text, default_run):
    """The figures of one job's output, by (logic, setting)."""
    found = {}
    for line in text.splitlines():
        m = re.match(r"(\S+) \(deep(?:, (random options|default setting))?\): (.*)", line)
        if not m:
            continue
        setting = "default" if m.group(2) == "default setting" else "random"
        if default_run and setting != "default":
            continue
        rest = m.group(3)
        found[(m.group(1), setting)] = collections.Counter({
            "scripts": number(r"(\d+) scripts", rest),
            "checks": number(r"(\d+) checks", rest),
            "sat": number(r"(\d+) sat", rest),
            "unsat": number(r"(\d+) unsat", rest),
            "stopped": number(r"\((\d+) at the time limit\)", rest) +
                       number(r"(\d+) stopped", rest),
            "wrong answers": number(r"(\d+) (?:scripts )?with a wrong answer", rest),
            "wrong models": number(r"(\d+) with a wrong model", rest),
            "errors": number(r"(\d+) with an error", rest),
        })
        f = found[(m.group(1), setting)]
        # The float tests count the checks stopped at the time limit apart.
        f["unknown"] = f["checks"] - f["sat"] - f["unsat"]
    return found


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("build")
    p.add_argument("--scripts", type=int, default=625)
    p.add_argument("--first", type=int, default=70000000)
    p.add_argument("--chunk", type=int, default=125)
    p.add_argument("--jobs", type=int, default=5)
    p.add_argument("--seconds", type=int, default=3)
    p.add_argument("--logics", default=",".join(LOGICS))
    p.add_argument("--out", default="deep_differential_out")
    a = p.parse_args()
    build = os.path.abspath(a.build)
    chosen = a.logics.split(",")
    os.makedirs(a.out, exist_ok=True)
    jobs = []
    for k in range(0, a.scripts, a.chunk):
        for i, logic in enumerate(LOGICS):
            if logic not in chosen:
                continue
            first = a.first + 100000 * i + k
            count = min(a.chunk, a.scripts - k)
            for default in ([False] if logic in ARRAYS or logic in FLOATS else [False, True]):
                jobs.append((logic, default, first, count))

    def run(job):
        logic, default, first, count = job
        argv, env = command(build, logic, default, first, count, a.seconds)
        log = os.path.join(a.out, "%s%s_%d.log" % (logic, "_default" if default else "", first))
        with open(log, "w") as f:
            status = subprocess.call(argv, env=env, stdout=f, stderr=subprocess.STDOUT)
        with open(log, errors="replace") as f:
            return job, status, f.read(), log

    table = collections.defaultdict(collections.Counter)
    failing = []
    start = time.time()
    with concurrent.futures.ThreadPoolExecutor(a.jobs) as pool:
        for (logic, default, first, count), status, text, log in pool.map(run, jobs):
            found = figures(text, default)
            for key, f in found.items():
                table[key].update(f)
            if status != 0 or not found:
                failing.append(log)
    print("| logic | setting | " + " | ".join(FIGURES) + " |")
    print("|---" * (len(FIGURES) + 2) + "|")
    total = collections.defaultdict(collections.Counter)
    for logic in chosen:
        for setting in ("default", "random"):
            f = table[(logic, setting)]
            total[setting].update(f)
            print("| %s | %s | " % (logic, setting) +
                  " | ".join(str(f[n]) for n in FIGURES) + " |")
    for setting in ("default", "random"):
        print("| all | %s | " % setting + " | ".join(str(total[setting][n]) for n in FIGURES) +
              " |")
    print("%d jobs, %.0f seconds" % (len(jobs), time.time() - start))
    for log in failing:
        print("failed or unfinished: " + log)
    return 1 if failing else 0


if __name__ == "__main__":
    sys.exit(main())
