#!/usr/bin/env python3
"""Prints vt_throughput's JSON report (--benchmark_out) as one table: QuorTerm beside libvterm, per load.

   bench/engine_table.py REPORT.json
With repetitions the medians count; without, the single run."""
import json
import sys


def main(path):
    with open(path, encoding="utf-8") as f:
        report = json.load(f)
    rates = {}  # (engine, load) -> MiB/s
    order = []
    for b in report.get("benchmarks", []):
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
            continue
        name = b.get("run_name", b.get("name", ""))
        engine, _, load = name.partition("/")
        rate = b.get("bytes_per_second")
        if not load or rate is None:
            continue
        if load not in order:
            order.append(load)
        rates[(engine, load)] = rate / 1048576
    if not order:
        print("engine table: no results in the report", file=sys.stderr)
        return 1
    has_vterm = any(engine == "libvterm" for engine, _ in rates)
    print("| load | QuorTerm MiB/s | libvterm MiB/s | QuorTerm / libvterm |")
    print("|---|---:|---:|---:|")
    for load in order:
        ours = rates.get(("QuorTerm", load))
        theirs = rates.get(("libvterm", load))
        cells = [
            f"{ours:.1f}" if ours is not None else "failed",
            f"{theirs:.1f}" if theirs is not None else "not built" if not has_vterm else "failed",
            f"{ours / theirs:.1f}x" if ours and theirs else "–",
        ]
        print(f"| {load} | " + " | ".join(cells) + " |")
    if not has_vterm:
        print("libvterm was not found when vt_throughput was built (Debian's libvterm-dev: make deps).")
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        print("usage: engine_table.py REPORT.json", file=sys.stderr)
        sys.exit(2)
    sys.exit(main(sys.argv[1]))
