#!/usr/bin/env python3
"""Times tesmor.read over a batch of raw files on one thread and on a pool of threads, in
paired rounds whose order alternates, and prints the pool's time over one thread's: the
median over the rounds with the quartiles, and each side's median time. The files are read
once first, so that both sides read from the page cache.

    PYTHONPATH=build/python taskset -c 0-2 python3 bench/python_threads.py FOLDER
        [--files 48] [--threads 3] [--rounds 15]

FOLDER holds the raw files (tesmor_bench_inputs writes full-size ones); the batch cycles
through them until it has --files files."""

import argparse
import concurrent.futures
import glob
import itertools
import os
import statistics
import time

import tesmor


def quartiles(values):
    q = statistics.quantiles(values, n=4)
    return f"{statistics.median(values):.3f} [{q[0]:.3f}-{q[2]:.3f}]"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("folder")
    parser.add_argument("--files", type=int, default=48)
    parser.add_argument("--threads", type=int, default=3)
    parser.add_argument("--rounds", type=int, default=15)
    args = parser.parse_args()
    inputs = sorted(glob.glob(os.path.join(args.folder, "*.raf")))
    batch = list(itertools.islice(itertools.cycle(inputs), args.files))
    for path in inputs:
        tesmor.read(path)

    def alone():
        for path in batch:
            tesmor.read(path)

    with concurrent.futures.ThreadPoolExecutor(args.threads) as pool:
        def together():
            list(pool.map(tesmor.read, batch))

        together()
        one, many, ratios = [], [], []
        for round in range(args.rounds):
            times = {}
            for name, run in ((("one", alone), ("many", together)) if round % 2 == 0
                              else (("many", together), ("one", alone))):
                start = time.perf_counter()
                run()
                times[name] = time.perf_counter() - start
            one.append(times["one"])
            many.append(times["many"])
            ratios.append(times["many"] / times["one"])
    print(f"{len(batch)} files of {len(inputs)} inputs, {args.rounds} rounds, "
          f"{len(os.sched_getaffinity(0))} cores")
    print(f"one thread   {statistics.median(one) * 1000:.1f} ms")
    print(f"{args.threads} threads    {statistics.median(many) * 1000:.1f} ms")
    print(f"ratio        {quartiles(ratios)}")


if __name__ == "__main__":
    main()
