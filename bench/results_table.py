#!/usr/bin/env python3
"""Turns the JSON output of markora_bench runs into Markdown tables.

    bench/results_table.py RUN.json [RUN.json ...]

Each file is one run of the benchmark binary. Its context says whether the process had one
thread or a second one (plain or atomic shared_ptr counts), and whether malloc was told to keep
freed memory (GLIBC_TUNABLES); the file names do not matter. Every figure is the median over
the run's repetitions. Prints the table of operations, then the text-size sweep, then the
tool's decode of a capture.
"""

import json
import statistics
import sys
from collections import defaultdict

NS_PER_UNIT = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}
PROTOBUF = "protobuf/"
SWEEP = "TextParamsSweep/"
TOOL = "ToolDecode/"


class Run:
    """The medians of one run, by benchmark name."""

    def __init__(self, path):
        with open(path, encoding="utf-8") as file:
            data = json.load(file)
        self.context = data.get("context", {})
        samples = defaultdict(list)
        self.order = {}
        self.errors = []
        for entry in data.get("benchmarks", []):
            if entry.get("run_type", "iteration") != "iteration":
                continue
            name = entry.get("run_name", entry["name"])
            if entry.get("error_occurred"):
                self.errors.append(f"{name}: {entry.get('error_message', 'error')}")
                continue
            samples[name].append(entry)
            self.order.setdefault(
                name, (entry.get("family_index", 0), entry.get("per_family_instance_index", 0)))
        self.time = {}
        self.counters = defaultdict(dict)
        for name, entries in samples.items():
            self.time[name] = statistics.median(
                e["real_time"] * NS_PER_UNIT[e.get("time_unit", "ns")] for e in entries)
            for counter in ("allocs", "bytes_per_second", "values_per_second"):
                values = [e[counter] for e in entries if counter in e]
                if values:
                    self.counters[name][counter] = statistics.median(values)
        self.repetitions = min((len(e) for e in samples.values()), default=0)

    @property
    def threads(self):
        return self.context.get("process_threads", "1")

    @property
    def keeps_memory(self):
        return bool(self.context.get("glibc_tunables"))


def number(value):
    """Three significant digits, thousands grouped."""
    if value >= 1000:
        return f"{value:,.0f}"
    return f"{value:.3g}"


def duration(ns):
    for unit, scale in (("s", 1e9), ("ms", 1e6), ("µs", 1e3)):
        if ns >= scale:
            return f"{number(ns / scale)} {unit}"
    return f"{number(ns)} ns"


def rate(bytes_per_second):
    if bytes_per_second >= 1e9:
        return f"{bytes_per_second / 1e9:.2f} GB/s"
    return f"{bytes_per_second / 1e6:.0f} MB/s"


def ratio(a, b):
    return f"{a / b:.2f}" if a is not None and b else "—"


def split(name):
    group, _, operation = name.rpartition("/")
    return group, operation


def operations_table(one, several):
    names = [n for n in one.time if not n.startswith((PROTOBUF, SWEEP, TOOL))]
    # Groups in the order of their first benchmark, operations in registration order.
    first = {}
    for name in names:
        group = split(name)[0]
        first[group] = min(first.get(group, one.order[name]), one.order[name])
    names.sort(key=lambda n: (first[split(n)[0]], one.order[n]))

    header = ["Operation", "one thread, ns"]
    if several:
        header.append("two threads, ns")
    header += ["allocations", "bytes/s", "protobuf, ns",
               "÷ protobuf, one / two threads" if several else "÷ protobuf"]
    lines = ["| " + " | ".join(header) + " |", "|" + "---|" * len(header)]
    for name in names:
        group, operation = split(name)
        row = [f"{group} {operation}", number(one.time[name])]
        twin = PROTOBUF + name
        ratios = [ratio(one.time[name], one.time.get(twin))]
        if several:
            row.append(number(several.time[name]) if name in several.time else "—")
            if name in several.time:
                ratios.append(ratio(several.time[name], several.time.get(twin)))
        counters = one.counters[name]
        row.append(number(counters["allocs"]) if "allocs" in counters else "—")
        row.append(rate(counters["bytes_per_second"]) if "bytes_per_second" in counters else "")
        row.append(number(one.time[twin]) if twin in one.time else "—")
        row.append(" / ".join(ratios) if twin in one.time else "—")
        lines.append("| " + " | ".join(row) + " |")
    return lines


def sweep_table(one, kept):
    round_trip = SWEEP + "RoundTrip/"
    copies = SWEEP + "memcpy x4/"
    sizes = sorted(int(n[len(round_trip):]) for n in one.time if n.startswith(round_trip))
    header = ["Text bytes", "round trip", "text bytes/s", "4 memcpy", "÷ 4 memcpy",
              "protobuf", "÷ protobuf"]
    if kept:
        header += ["round trip, malloc keeping memory", "÷ 4 memcpy", "÷ protobuf"]
    lines = ["| " + " | ".join(header) + " |", "|" + "---|" * len(header)]
    for size in sizes:
        name = f"{round_trip}{size}"
        time = one.time[name]
        row = [f"{size:,}", duration(time),
               rate(one.counters[name]["bytes_per_second"]),
               duration(one.time[f"{copies}{size}"]) if f"{copies}{size}" in one.time else "—",
               ratio(time, one.time.get(f"{copies}{size}")),
               duration(one.time[PROTOBUF + name]) if PROTOBUF + name in one.time else "—",
               ratio(time, one.time.get(PROTOBUF + name))]
        if kept:
            kept_time = kept.time.get(name)
            row += [duration(kept_time) if kept_time else "—",
                    ratio(kept_time, kept.time.get(f"{copies}{size}")),
                    ratio(kept_time, kept.time.get(PROTOBUF + name))]
        lines.append("| " + " | ".join(row) + " |")
    return lines


def tool_table(one, several):
    """The tool's decode of a capture: values and capture bytes per second, by type and view."""
    names = sorted((n for n in one.time if n.startswith(TOOL)), key=lambda n: one.order[n])
    header = ["Type", "view", "values/s", "capture MB/s", "ns per value", "allocations per value"]
    if several:
        header += ["values/s, two threads"]
    lines = ["| " + " | ".join(header) + " |", "|" + "---|" * len(header)]
    for name in names:
        _, type_name, view = name.split("/")
        counters = one.counters[name]
        values = counters.get("values_per_second")
        row = [type_name, view,
               number(values) if values else "—",
               f"{counters['bytes_per_second'] / 1e6:.0f}" if "bytes_per_second" in counters
               else "—",
               number(1e9 / values) if values else "—",
               number(counters["allocs"]) if "allocs" in counters else "—"]
        if several:
            twin = several.counters.get(name, {}).get("values_per_second")
            row.append(number(twin) if twin else "—")
        lines.append("| " + " | ".join(row) + " |")
    return lines


def main(paths):
    if not paths:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    runs = []
    for path in paths:
        try:
            runs.append(Run(path))
        except (OSError, ValueError) as error:
            print(f"results_table.py: {path}: {error}", file=sys.stderr)
            return 2
        except (KeyError, TypeError) as error:
            print(f"results_table.py: {path}: expected the JSON output of markora_bench, "
                  f"found no {error} where a benchmark entry has one", file=sys.stderr)
            return 2
    errors = [f"{path}: {error}" for path, run in zip(paths, runs) for error in run.errors]
    plain = [r for r in runs if not r.keeps_memory]
    one = next((r for r in plain if r.threads == "1"), None)
    several = next((r for r in plain if r.threads != "1"), None)
    kept = next((r for r in runs if r.keeps_memory), None)
    if one is None:
        print("results_table.py: no run of a process with one thread among the files",
              file=sys.stderr)
        return 2

    context = one.context
    print(f"Machine: {context.get('cpu_model', 'unknown CPU')}, {context.get('num_cpus', '?')} "
          f"CPUs at {context.get('mhz_per_cpu', '?')} MHz; markora "
          f"{context.get('markora_build_type', '?')}; protobuf {context.get('protobuf', '?')}; "
          f"{context.get('date', '')[:10]}. " +
          (f"Medians of {one.repetitions} repetitions." if one.repetitions > 1
           else "One repetition: no figure is a measurement."))
    print()
    print("\n".join(operations_table(one, several)))
    if any(n.startswith(SWEEP) for n in one.time):
        print()
        print("\n".join(sweep_table(one, kept)))
    if any(n.startswith(TOOL) for n in one.time):
        print()
        print("\n".join(tool_table(one, several)))
    for error in errors:
        print(f"results_table.py: {error}", file=sys.stderr)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
