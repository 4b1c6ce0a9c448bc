#!/usr/bin/env python3
"""Speculative decoding in llama.cpp's server, measured on the layout requests: each set of extra
server flags (a draft model, n-gram lookup) against the plain server, on the same prompts, schema
and sampling as the app's run. Reports per set the answer time, the drafted and accepted tokens
and whether every answer is identical, character for character, to the plain run's.

    speculative.py --server build/bin/llama-server --model M.gguf --prompts DIR --threads N
                   [--cpus 0,1] [--tokens N] [--variant NAME FLAGS]...

DIR holds pN.prompt.txt and pN.schema.json pairs (the files the app hands to the runner). Each
variant is a name and its flags as one string, e.g. --variant draft "-md D.gguf --spec-type
draft-simple --spec-draft-n-max 16". Answers are cut at --tokens (default 400); each server's log goes to --logs."""

import argparse
import glob
import json
import os
import shlex
import socket
import subprocess
import sys
import time
import urllib.request


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def post(port, path, body, timeout=900):
    request = urllib.request.Request(f"http://127.0.0.1:{port}{path}", json.dumps(body).encode(),
                                     {"Content-Type": "application/json"})
    with urllib.request.urlopen(request, timeout=timeout) as answer:
        return json.loads(answer.read())


def serve(args, flags):
    port = free_port()
    command = [args.server, "-m", args.model, "-c", "8192", "-np", "1", "-t", str(args.threads),
               "--host", "127.0.0.1", "--port", str(port), "--no-warmup", *flags]
    cpus = {int(c) for c in args.cpus.split(",")} if args.cpus else None
    log = open(os.path.join(args.logs, f"server-{len(os.listdir(args.logs))}.log"), "wb")
    server = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=log,
                              preexec_fn=(lambda: os.sched_setaffinity(0, cpus)) if cpus else None)
    deadline = time.monotonic() + 300
    while time.monotonic() < deadline:
        try:
            with urllib.request.urlopen(f"http://127.0.0.1:{port}/health", timeout=2) as r:
                if r.status == 200:
                    return server, port
        except OSError:
            time.sleep(0.5)
        if server.poll() is not None:
            sys.exit(f"the server ended at its start: see {log.name}")
    server.kill()
    sys.exit("the server did not start")


def run_variant(args, name, flags, prompts):
    server, port = serve(args, flags)
    results = []
    try:
        for prompt, schema in prompts:
            if server.poll() is not None:
                raise OSError("the server ended")
            body = {"prompt": prompt, "json_schema": schema, "temperature": 0, "seed": 1,
                    "n_predict": args.tokens, "cache_prompt": False}
            started = time.monotonic()
            try:
                answer = post(port, "/completion", body)
            except OSError as error:
                print(f"{name}: the server failed ({error}; log in {args.logs})", file=sys.stderr)
                return None
            wall = time.monotonic() - started
            t = answer.get("timings", {})
            results.append({"content": answer["content"], "wall": wall,
                            "predicted_n": t.get("predicted_n"), "predicted_ms": t.get("predicted_ms"),
                            "prompt_ms": t.get("prompt_ms"), "draft_n": t.get("draft_n", 0),
                            "draft_accepted": t.get("draft_n_accepted", 0)})
    finally:
        server.terminate()
        server.wait()
    return results


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--server", required=True)
    parser.add_argument("--model", required=True)
    parser.add_argument("--prompts", required=True)
    parser.add_argument("--threads", type=int, default=2)
    parser.add_argument("--cpus")
    parser.add_argument("--tokens", type=int, default=400)
    parser.add_argument("--logs", default=".", help="where each server's log is written")
    parser.add_argument("--variant", nargs=2, action="append", default=[], metavar=("NAME", "FLAGS"))
    args = parser.parse_args()
    prompts = []
    for path in sorted(glob.glob(os.path.join(args.prompts, "*.prompt.txt"))):
        with open(path, encoding="utf-8") as f:
            prompt = f.read()
        with open(path.replace(".prompt.txt", ".schema.json"), encoding="utf-8") as f:
            schema = json.load(f)
        prompts.append((prompt, schema))
    plain = run_variant(args, "plain", [], prompts)
    rows = [("plain", plain)]
    for name, flags in args.variant:
        rows.append((name, run_variant(args, name, shlex.split(flags), prompts)))
    base_ms = sum(r["predicted_ms"] for r in plain)
    print(f"{os.path.basename(args.model)}, {args.threads} threads"
          f"{' on cores ' + args.cpus if args.cpus else ''}, {len(prompts)} layout requests,"
          f" answers cut at {args.tokens} tokens")
    print("| variant | answer tokens | answer time | tok/s | vs plain | drafted / accepted | identical |")
    print("|---|---|---|---|---|---|---|")
    for name, results in rows:
        if results is None:
            print(f"| {name} | the server failed: see its log | | | | | |")
            continue
        tokens = sum(r["predicted_n"] for r in results)
        ms = sum(r["predicted_ms"] for r in results)
        drafted = sum(r["draft_n"] or 0 for r in results)
        accepted = sum(r["draft_accepted"] or 0 for r in results)
        same = sum(r["content"] == p["content"] for r, p in zip(results, plain))
        print(f"| {name} | {tokens} | {ms / 1000:.1f} s | {1000 * tokens / ms:.1f} | {ms / base_ms:.2f}x"
              f" | {drafted} / {accepted} | {same} of {len(results)} |")
        for i, (r, p) in enumerate(zip(results, plain)):
            if r["content"] != p["content"]:
                at = next((k for k, (a, b) in enumerate(zip(r["content"], p["content"])) if a != b),
                          min(len(r["content"]), len(p["content"])))
                print(f"    request {i}: differs from the plain answer at character {at}")


if __name__ == "__main__":
    main()
