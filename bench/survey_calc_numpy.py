#!/usr/bin/python3
"""Minimum curvature of the bench_survey_calc stations, vectorised with numpy,
side by side with the C++ whole-log pass: prints both times and their ratio.

    /usr/bin/python3 bench/survey_calc_numpy.py [build/default/bench/bench_survey_calc]

The numpy version does the same work as the log's pass: the dog leg from the
half chord, the ratio factor, the positions, closure, vertical section and
left/right for every station (plane 0.5 rad, as in the benchmark). It is held
against the whole log as it stands (WholeLog: every station calculated, none
written) and the whole log with a new plane (WholeLogNewPlane: every station
written as well).

numpy makes a fresh array for every intermediate; with glibc's defaults each
one is mapped and faulted in anew, which on some machines (virtual ones
especially) costs numpy many times its arithmetic. Both sides therefore run
with the allocator told to keep freed memory (GLIBC_TUNABLES, set here unless
already given), so numpy is timed at its best.
"""
import json
import os
import subprocess
import sys
import tempfile
import time

import numpy as np

PLANE = 0.5


def minimum_curvature(md, inc, azi, plane):
    si, ci, sa, ca = np.sin(inc), np.cos(inc), np.sin(azi), np.cos(azi)
    north_t, east_t = si * ca, si * sa
    d_md = np.diff(md)
    i1, i2, a1, a2 = inc[:-1], inc[1:], azi[:-1], azi[1:]
    half_i = np.sin((i2 - i1) / 2)
    half_a = np.sin((a2 - a1) / 2)
    s = np.maximum(half_i * half_i + si[:-1] * si[1:] * half_a * half_a, 0.0)
    beta = 2 * np.arcsin(np.sqrt(np.minimum(s, 1.0)))
    straight = (np.abs(i2 - i1) <= 1e-4) & (np.abs(a2 - a1) <= 1e-4)
    b = np.where(np.abs(beta) <= 1e-10, 1e-10, beta)
    rf = np.where(straight, 1.0, np.tan(b / 2) * (2 / b))
    half = d_md / 2 * rf
    north = np.cumsum((north_t[:-1] + north_t[1:]) * half)
    east = np.cumsum((east_t[:-1] + east_t[1:]) * half)
    tvd = np.cumsum((ci[:-1] + ci[1:]) * half)
    dog_leg = np.where(d_md < 1e-4, 1e-4, np.where(straight, beta, b) * 30 / np.where(d_md < 1e-4, 1, d_md))
    n = np.where(np.abs(north) < 1e-5, 1e-5, north)
    direction = np.fmod(np.arctan2(east, n) + 4 * np.pi, 2 * np.pi)
    closure = np.sqrt(n * n + east * east)
    section = np.cos(plane - direction) * closure
    left_right = -np.sin(plane - direction) * closure
    return north, east, tvd, dog_leg, closure, direction, section, left_right


KEEP_MEMORY = "glibc.malloc.mmap_threshold=1073741824:glibc.malloc.trim_threshold=1073741824"


def main():
    if "GLIBC_TUNABLES" not in os.environ:
        os.execve(sys.executable, [sys.executable] + sys.argv, dict(os.environ, GLIBC_TUNABLES=KEEP_MEMORY))
    binary = sys.argv[1] if len(sys.argv) > 1 else "build/default/bench/bench_survey_calc"
    with tempfile.TemporaryDirectory() as folder:
        stations = os.path.join(folder, "stations.csv")
        env = dict(os.environ, QV_BENCH_STATIONS=stations)
        run = subprocess.run(
            [binary, "--benchmark_filter=^(WholeLog|WholeLogNewPlane|Arrays|SurveyCalculation)/0$", "--benchmark_format=json",
             "--benchmark_repetitions=5", "--benchmark_report_aggregates_only=true"],
            env=env, check=True, capture_output=True, text=True)
        data = np.loadtxt(stations, delimiter=",")
    md, inc, azi = (np.ascontiguousarray(data[:, k]) for k in range(3))
    times = []
    for _ in range(30):
        start = time.perf_counter()
        minimum_curvature(md, inc, azi, PLANE)
        times.append(time.perf_counter() - start)
    numpy_ms = float(np.median(times)) * 1e3
    cpp = {}
    for bench in json.loads(run.stdout)["benchmarks"]:
        if bench.get("aggregate_name") == "median":
            cpp[bench["run_name"]] = bench["real_time"]  # milliseconds
    print(f"stations: {len(md)}   GLIBC_TUNABLES={os.environ['GLIBC_TUNABLES']}")
    print(f"numpy minimum curvature (median of 30): {numpy_ms:.2f} ms")
    for name in ("WholeLog/0", "WholeLogNewPlane/0", "Arrays/0", "SurveyCalculation/0"):
        if name in cpp:
            print(f"{name:20s} {cpp[name]:8.2f} ms   numpy / C++ = {numpy_ms / cpp[name]:.2f}")


if __name__ == "__main__":
    main()
