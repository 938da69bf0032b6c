#!/usr/bin/env python3
"""Times commands that write into a folder (extractions, a new archive) in
paired rounds: each round runs every command once, in an order that turns
from round to round, each on an empty output folder with no dirty pages left
by the run before (and, with --fresh-home, in a home no run has seen). A
round's ratio sets our time against the faster peer of the same round, so a
load that comes and goes moves both sides.

  paired-rounds.py --out JSON --target DIR --home DIR [--fresh-home] [--keep-target]
                   [--rounds N] [--cores LIST] [--cwd DIR] NAME=COMMAND ...

COMMAND is one argument, split on spaces; "{out}" stands for the target
folder. The commands run in the folder --cwd names (this one's when not
given). The first NAME is ours, the others its peers. The JSON holds every
round's wall-clock and processor times per command; the summary line gives
medians and the spread of the paired ratios. With --keep-target the folder is
made once and kept, so a command that unpacks into it replaces what the run
before left (as a short command run again does).
"""
import argparse
import json
import os
import shutil
import statistics
import time


def parse():
    parser = argparse.ArgumentParser()
    parser.add_argument("--out", required=True)
    parser.add_argument("--target", required=True)
    parser.add_argument("--home", required=True)
    parser.add_argument("--fresh-home", action="store_true")
    parser.add_argument("--keep-target", action="store_true")
    parser.add_argument("--rounds", type=int, default=15)
    parser.add_argument("--cores", default="")
    parser.add_argument("--cwd", default="")
    parser.add_argument("commands", nargs="+")
    return parser.parse_args()


def cpu_list(text):
    cores = set()
    for part in filter(None, text.split(",")):
        first, _, last = part.partition("-")
        cores.update(range(int(first), int(last or first) + 1))
    return cores


def main():
    args = parse()
    if args.cwd:
        # The children start in it; the paths given stay as they were meant.
        args.out, args.target, args.home = map(os.path.abspath, (args.out, args.target, args.home))
        os.chdir(args.cwd)
    if args.cores:
        # The children inherit the cores.
        os.sched_setaffinity(0, cpu_list(args.cores))
    commands = []
    for item in args.commands:
        name, _, line = item.partition("=")
        commands.append((name, [word.replace("{out}", args.target) for word in line.split(" ") if word]))
    env = dict(os.environ, HOME=args.home, XDG_CONFIG_HOME=os.path.join(args.home, ".config"),
               XDG_CACHE_HOME=os.path.join(args.home, ".cache"))
    null = os.open(os.devnull, os.O_WRONLY)

    def prepare():
        if not args.keep_target:
            shutil.rmtree(args.target, ignore_errors=True)
        os.makedirs(args.target, exist_ok=True)
        if args.fresh_home:
            shutil.rmtree(args.home, ignore_errors=True)
        os.makedirs(args.home, exist_ok=True)
        os.sync()

    def run(argv):
        prepare()
        start = time.perf_counter()
        pid = os.posix_spawnp(argv[0], argv, env,
                              file_actions=[(os.POSIX_SPAWN_DUP2, null, 1), (os.POSIX_SPAWN_DUP2, null, 2)])
        _, status, usage = os.wait4(pid, 0)
        wall = time.perf_counter() - start
        if os.waitstatus_to_exitcode(status) != 0:
            raise SystemExit("%s failed (%d)" % (" ".join(argv), os.waitstatus_to_exitcode(status)))
        return wall, usage.ru_utime + usage.ru_stime

    for _, argv in commands:  # warm-up: caches, and a home used once
        run(argv)
    rounds = []
    for r in range(args.rounds):
        turn = r % len(commands)
        times = {}
        for name, argv in commands[turn:] + commands[:turn]:
            wall, cpu = run(argv)
            times[name] = {"wall": wall, "cpu": cpu}
        rounds.append(times)
    shutil.rmtree(args.target, ignore_errors=True)

    ours = commands[0][0]
    peers = [name for name, _ in commands[1:]]
    ratios = sorted(t[ours]["wall"] / min(t[p]["wall"] for p in peers) for t in rounds)
    cpu_ratios = sorted(t[ours]["cpu"] / min(t[p]["cpu"] for p in peers) for t in rounds)
    quartiles = statistics.quantiles(ratios, n=4) if len(ratios) > 1 else [ratios[0]] * 3
    cpu_quartiles = statistics.quantiles(cpu_ratios, n=4) if len(cpu_ratios) > 1 else [cpu_ratios[0]] * 3
    median = lambda name, key: statistics.median(t[name][key] for t in rounds)
    summary = {
        "rounds": len(rounds),
        "median": {name: median(name, "wall") for name, _ in commands},
        "cpu median": {name: median(name, "cpu") for name, _ in commands},
        "ratio median": statistics.median(ratios),
        "ratio quartiles": [quartiles[0], quartiles[2]],
        "ratio range": [ratios[0], ratios[-1]],
        "cpu ratio median": statistics.median(cpu_ratios),
        "cpu ratio quartiles": [cpu_quartiles[0], cpu_quartiles[2]],
    }
    with open(args.out, "w") as out:
        json.dump({"summary": summary, "rounds": rounds, "cores": args.cores}, out, indent=1)


main()
