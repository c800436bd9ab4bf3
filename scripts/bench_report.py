#!/usr/bin/env python3
"""Prints benchmark ratios from Google Benchmark JSON files.

Each benchmark "Subject/args" is compared with "Subject_Bare/args" of the same run: the ratio of
real times, and of every user counter both report (memory, say). A subject measured at several
sizes that reports items processed also shows its growth: the cost per item at the largest size
over the cost per item at the smallest (1.0 is linear).
"""
import json
import sys
from collections import defaultdict


def split(name):
    subject, _, args = name.partition("/")
    return subject, args


def load(paths):
    runs = {}
    for path in paths:
        with open(path) as f:
            for b in json.load(f)["benchmarks"]:
                if b.get("run_type", "iteration") == "iteration":
                    runs[b["name"]] = b
    return runs


def counters(b):
    skip = {"name", "family_index", "per_family_instance_index", "run_name", "run_type",
            "repetitions", "repetition_index", "threads", "iterations", "real_time", "cpu_time",
            "time_unit", "items_per_second", "bytes_per_second", "label", "error_occurred",
            "error_message"}
    return {k: v for k, v in b.items() if k not in skip and isinstance(v, (int, float))}


def main(paths):
    runs = load(paths)
    rows = []
    per_item = defaultdict(list)
    for name, b in sorted(runs.items()):
        subject, args = split(name)
        if subject.endswith("_Bare"):
            continue
        bare = runs.get(subject + "_Bare" + ("/" + args if args else ""))
        if bare is None:
            continue
        ratio = b["real_time"] / bare["real_time"]
        extra = ", ".join(f"{k} {v / counters(bare)[k]:.2f}x" for k, v in counters(b).items()
                          if counters(bare).get(k))
        rows.append((name, b["real_time"], bare["real_time"], b["time_unit"], ratio, extra))
        if b.get("items_per_second") and args.isdigit():
            per_item[subject].append((int(args), 1.0 / b["items_per_second"]))

    width = max((len(r[0]) for r in rows), default=10)
    print(f"{'benchmark':<{width}}  {'ours':>12}  {'bare':>12}  ratio")
    for name, ours, bare, unit, ratio, extra in rows:
        line = f"{name:<{width}}  {ours:>10.3f}{unit:>2}  {bare:>10.3f}{unit:>2}  {ratio:5.2f}x"
        print(line + (f"  ({extra})" if extra else ""))
    if per_item:
        print("\ngrowth (cost per item, largest size over smallest; 1.0 is linear)")
        for subject, points in sorted(per_item.items()):
            points.sort()
            if len(points) > 1:
                (n0, c0), (n1, c1) = points[0], points[-1]
                print(f"{subject:<{width}}  {n0}..{n1}: {c1 / c0:.2f}")


if __name__ == "__main__":
    main(sys.argv[1:])
