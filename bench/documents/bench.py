#!/usr/bin/env python3
"""The documents benchmark: each of Vantu's reading paths beside a peer program on the same
generated file, measured in the same run, then the worst cases of every reader against the goals
of any reading. Times are CPU seconds (user + system) of the whole process, best of the rounds,
so a busy machine does not blur the ratios, and a program and its peer run in turns, so a slow
moment falls on both; wall seconds are shown beside them. Peak memory is the largest resident
size of the process."""
import argparse
import os
import resource
import shutil
import subprocess
import sys
import tempfile
import time


def run(command, env=None):
    """CPU seconds and peak resident MiB of one run, through wait4 so only this child counts."""
    start = time.perf_counter()
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env)
    err = process.stderr.read()
    _, status, usage = os.wait4(process.pid, 0)
    wall = time.perf_counter() - start
    if status != 0:
        sys.exit(f"failed: {' '.join(command)}\n{err.decode(errors='replace')}")
    return usage.ru_utime + usage.ru_stime, wall, usage.ru_maxrss / 1024


def fastest(results):
    return (min(r[0] for r in results), min(r[1] for r in results), max(r[2] for r in results))


def best(command, rounds, env=None):
    return fastest([run(command, env) for _ in range(rounds)])


def side_by_side(ours, peer, rounds):
    """Both commands in turns, so that a slow moment of the machine falls on both alike."""
    ours_runs, peer_runs = [], []
    for _ in range(rounds):
        ours_runs.append(run(ours))
        peer_runs.append(run(peer))
    return fastest(ours_runs), fastest(peer_runs)


def row(label, measured, peer_name, goal):
    ours, peer = measured
    ratio = ours[0] / peer[0] if peer[0] > 0 else float("inf")
    print(f"{label:<34} vantu {ours[0]*1000:8.0f} ms cpu ({ours[1]*1000:6.0f} ms wall, "
          f"{ours[2]:6.0f} MiB)   {peer_name:<10} {peer[0]*1000:8.0f} ms cpu ({peer[1]*1000:6.0f} "
          f"ms wall)   ratio {ratio:5.2f}  (goal {goal})")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", required=True, help="the build's bin directory")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--keep", help="write the generated documents here and keep them")
    args = parser.parse_args()
    cli = os.path.join(args.bin, "vantu-cli")
    here = os.path.dirname(os.path.abspath(__file__))
    work = args.keep or tempfile.mkdtemp(prefix="vantu-documents-bench-")
    subprocess.run([sys.executable, os.path.join(here, "make_corpus.py"), work], check=True)
    doc = lambda name: os.path.join(work, name)

    print(f"documents in {work}; best of {args.rounds} runs\n")
    if shutil.which("pandoc"):
        row("Word to Markdown (200 pages)",
            side_by_side([cli, "document", doc("report.docx"), "--no-save", "--format", "markdown"],
                         ["pandoc", "-f", "docx", "-t", "gfm", doc("report.docx")], args.rounds),
            "pandoc", "<= 0.2")
    else:
        print("Word to Markdown: pandoc is not installed (apt-get install pandoc)")
    if shutil.which("cmark-gfm"):
        row("Markdown (200 pages)",
            side_by_side([cli, "document", doc("report.md"), "--no-save", "--format", "markdown"],
                         ["cmark-gfm", "-e", "table", "-e", "strikethrough", "-e", "tasklist",
                          doc("report.md")], args.rounds),
            "cmark-gfm", "<= 2")
    else:
        print("Markdown: cmark-gfm is not installed (apt-get install cmark-gfm)")
    if shutil.which("pdftotext"):
        row("PDF text pages, reading (200 pages)",
            side_by_side([cli, "document", doc("report.pdf"), "--pages"],
                         ["pdftotext", doc("report.pdf"), "-"], args.rounds),
            "pdftotext", "<= 1.5")
        row("PDF of 200 MB, reading",
            side_by_side([cli, "document", doc("large.pdf"), "--pages"],
                         ["pdftotext", doc("large.pdf"), "-"], 1),
            "pdftotext", "memory < 1536 MiB")
    else:
        print("PDF: pdftotext is not installed (apt-get install poppler-utils)")

    # Structuring with the heuristic runner stand-in: the model itself is not measured.
    sandbox = tempfile.mkdtemp(prefix="vantu-documents-bench-xdg-")
    env = dict(os.environ, XDG_DATA_HOME=os.path.join(sandbox, "data"),
               XDG_CACHE_HOME=os.path.join(sandbox, "cache"),
               VANTU_LLAMA_BIN=os.path.join(args.bin, "llama-standin"))
    env.pop("VANTU_STANDIN_SCRIPT", None)
    subprocess.run([os.path.join(here, "..", "..", "tests", "support", "fake-model-install")],
                   env=env, check=True, stdout=subprocess.DEVNULL)
    small = best([cli, "document", doc("pages-200.txt"), "--no-save"], args.rounds, env)
    big = best([cli, "document", doc("pages-2000.txt"), "--no-save"], args.rounds, env)
    print(f"{'Structuring, text of 200 pages':<34} {small[1]:8.1f} s wall ({small[0]:.1f} s cpu)")
    print(f"{'Structuring, text of 2,000 pages':<34} {big[1]:8.1f} s wall ({big[0]:.1f} s cpu)   "
          f"ratio {big[1] / small[1]:5.2f}  (goal <= 11)")
    worst_cases(cli, here, work, env)
    shutil.rmtree(sandbox, ignore_errors=True)
    if not args.keep:
        shutil.rmtree(work, ignore_errors=True)


def attempt(command, env=None):
    """Like run, but a refusal (status 1) is an outcome too: its last line of standard error."""
    start = time.perf_counter()
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env)
    err = process.stderr.read().decode(errors="replace").strip().splitlines()
    _, status, usage = os.wait4(process.pid, 0)
    wall = time.perf_counter() - start
    code = os.waitstatus_to_exitcode(status)
    if code not in (0, 1):
        sys.exit(f"failed ({code}): {' '.join(command)}\n" + "\n".join(err[-5:]))
    outcome = "read" if code == 0 else "refused: " + (err[-1] if err else "?")
    return usage.ru_utime + usage.ru_stime, wall, usage.ru_maxrss / 1024, outcome


def worst_cases(cli, here, work, env):
    """Files that ask a reader for as much as they can (make_hostile.py says what each holds),
    read as the documents window reads them (the reading phase, --pages), once each; the Word
    file at the reading limits also read and saved in full. No peer reads these as a reader of
    the window must: the figures stand against the goals of every reading."""
    hostile = os.path.join(work, "hostile")
    subprocess.run([sys.executable, os.path.join(here, "make_hostile.py"), hostile], check=True)
    print(f"\nworst cases, each read once (goal: every reading under 30 s and 1536 MiB)")
    worst = (0.0, 0.0, 0.0)
    readings = [([cli, "document", os.path.join(hostile, name), "--pages"], name)
                for name in sorted(os.listdir(hostile))]
    readings.append(([cli, "document", os.path.join(hostile, "limit-lines.docx"), "--format",
                      "markdown"], "limit-lines.docx, read and saved"))
    for command, label in readings:
        cpu, wall, peak, outcome = attempt(command, env)
        worst = (max(worst[0], cpu), max(worst[1], wall), max(worst[2], peak))
        print(f"  {label:<34} {cpu:6.2f} s cpu {wall:6.2f} s wall {peak:6.0f} MiB   "
              f"{outcome[:70]}")
    print(f"{'Worst case of all':<36} {worst[0]:6.2f} s cpu {worst[1]:6.2f} s wall "
          f"{worst[2]:6.0f} MiB   (goal < 30 s, < 1536 MiB)")


if __name__ == "__main__":
    main()
