// The layout model benchmark: screenshots of pages with known structure (corpus.mjs) go through
// vantu-cli capture, as a user's capture does, with the real runner and model and, beside them in
// the same run, with the rules-only stand-in; the structures are scored against the pages' DOM
// (score.mjs). Each run of the real runner goes through timed-runner, which records llama.cpp's
// own timings and the runner's peak memory.
//
// Usage: node bench/model/bench.mjs --bin DIR --runner FILE [--model FILE] [--pages N]
//          [--threads N] [--timing-pages N] [--answer-tokens N] [--keep DIR]
// --answer-tokens N is for a model of random weights, made to measure the shipped model's speed:
// every answer is cut at N tokens, as long as a real one, and only the times are reported.
import { execFile } from "node:child_process";
import { mkdir, mkdtemp, readFile, rm, symlink, writeFile } from "node:fs/promises";
import { cpus, tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { renderCorpus } from "./corpus.mjs";
import { f1, scorePage, total } from "./score.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const repo = join(here, "../..");
const kTargets = { block: 0.9, heading: 0.9, list: 0.9, table: 0.9, cells: 0.9, cer: 0.01 };

function options(argv) {
  const out = {
    pages: 30,
    threads: null,
    timingPages: 5,
    model: null,
    keep: null,
    answerTokens: null,
  };
  for (let i = 0; i < argv.length; i += 2) {
    const [flag, value] = [argv[i], argv[i + 1]];
    if (flag === "--bin") out.bin = value;
    else if (flag === "--runner") out.runner = value;
    else if (flag === "--model") out.model = value;
    else if (flag === "--pages") out.pages = Number(value);
    else if (flag === "--threads") out.threads = value;
    else if (flag === "--timing-pages") out.timingPages = Number(value);
    else if (flag === "--answer-tokens") out.answerTokens = value;
    else if (flag === "--keep") out.keep = value;
    else throw new Error(`unknown option ${flag}`);
  }
  if (!out.bin || !out.runner) throw new Error("--bin and --runner are required");
  return out;
}

function run(program, args, env) {
  return new Promise((resolve) => {
    execFile(
      program,
      args,
      { env, maxBuffer: 64 << 20, timeout: 30 * 60 * 1000 },
      (error, stdout, stderr) => resolve({ status: error ? (error.code ?? 1) : 0, stdout, stderr }),
    );
  });
}

// A data directory whose model is the given GGUF file, verified as the app would see it.
async function modelHome(work, modelFile) {
  const manifest = JSON.parse(await readFile(join(repo, "model.json"), "utf8"));
  const dir = join(work, "data", "app.vantu", "models");
  await mkdir(dir, { recursive: true });
  await symlink(modelFile, join(dir, manifest.file));
  await writeFile(join(dir, `${manifest.file}.verified`), manifest.sha256);
  return join(work, "data");
}

async function captureAll(opts, samples, env) {
  const results = [];
  for (const sample of samples) {
    const started = performance.now();
    const { status, stdout, stderr } = await run(
      join(opts.bin, "vantu-cli"),
      ["capture", sample.image, "--json", "--no-save"],
      env,
    );
    const ms = performance.now() - started;
    let blocks = [];
    if (status === 0) blocks = JSON.parse(stdout).blocks;
    results.push({ name: sample.name, status, error: status ? stderr.trim() : null, ms, blocks });
  }
  return results;
}

const pct = (x) => `${(100 * x).toFixed(1)}%`;
const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted.length ? sorted[Math.floor(sorted.length / 2)] : NaN;
};

function report(name, samples, results) {
  const pages = samples.map((sample, i) => scorePage(sample.truth, results[i].blocks));
  const sums = total(pages);
  const type = (t) => f1(sums.byType[t] ?? { truth: 0, captured: 0, found: 0 });
  return {
    name,
    failed: results.filter((r) => r.status).length,
    block: f1(sums.all),
    heading: type("heading"),
    paragraph: type("paragraph"),
    list: type("list"),
    table: type("table"),
    code: type("code"),
    cells: sums.cellAccuracy,
    cer: sums.cer,
    tooLong: results.filter((r) => r.error?.includes("took too long")).length,
  };
}

function printQuality(opts, samples, model, standin) {
  const rows = [report("model", samples, model), report("rules-only stand-in", samples, standin)];
  console.log(`layout on ${samples.length} pages (${opts.model ?? "the installed model"})`);
  const line = (label, key, format, target) =>
    console.log(
      `  ${label.padEnd(24)}${rows.map((r) => format(r[key]).padStart(22)).join("")}${target ? `   target ${target}` : ""}`,
    );
  line("", "name", (v) => v);
  line("block F1", "block", pct, `>= ${pct(kTargets.block)}`);
  line("heading F1 (with level)", "heading", pct, `>= ${pct(kTargets.heading)}`);
  line("paragraph F1", "paragraph", pct);
  line("list F1 (with kind)", "list", pct, `>= ${pct(kTargets.list)}`);
  line("table F1", "table", pct, `>= ${pct(kTargets.table)}`);
  line("code F1", "code", pct);
  line("table cell accuracy", "cells", pct, `>= ${pct(kTargets.cells)}`);
  line("text CER", "cer", (v) => `${(100 * v).toFixed(2)}%`, `<= ${pct(kTargets.cer)}`);
  line("captures refused", "failed", String);
  line("requests over 180 s", "tooLong", String, "0");
}

async function runs(file) {
  const text = await readFile(file, "utf8").catch(() => "");
  return text.trim()
    ? text
        .trim()
        .split("\n")
        .map((line) => JSON.parse(line))
    : [];
}

// llama.cpp's "load time" runs to the end of the first evaluation, so the start (program, model
// and context) is what the run took besides evaluating the prompt and writing the answer.
function timing(label, records) {
  for (const r of records) r.startMs = r.wallMs - (r.promptMs ?? 0) - (r.generationMs ?? 0);
  const pick = (key) => median(records.map((r) => r[key]).filter((v) => v !== undefined));
  const promptTokens = pick("promptTokens");
  const generationTokens = pick("generationTokens");
  return (
    `${label.padEnd(26)} runs ${String(records.length).padStart(3)}  start ${pick("startMs").toFixed(0)} ms  ` +
    `prompt ${promptTokens} tok ${pick("promptMs").toFixed(0)} ms (${((1000 * promptTokens) / pick("promptMs")).toFixed(1)} tok/s)  ` +
    `answer ${generationTokens} tok ${pick("generationMs").toFixed(0)} ms (${((1000 * generationTokens) / pick("generationMs")).toFixed(1)} tok/s)  ` +
    `request ${(pick("wallMs") / 1000).toFixed(1)} s  peak ${Math.max(...records.map((r) => r.peakMiB)).toFixed(0)} MiB`
  );
}

async function main() {
  const opts = options(process.argv.slice(2));
  const work = opts.keep ?? (await mkdtemp(join(tmpdir(), "vantu-model-bench-")));
  await mkdir(work, { recursive: true });
  try {
    const samples = await renderCorpus(work, opts.pages);
    const base = { ...process.env, XDG_CACHE_HOME: join(work, "cache") };
    delete base.LLAMA_ARG_THREADS;
    if (opts.model) base.XDG_DATA_HOME = await modelHome(work, opts.model);
    const status = JSON.parse(
      (await run(join(opts.bin, "vantu-cli"), ["model", "status"], base)).stdout,
    );
    if (status.state !== "ready") {
      throw new Error(
        "the model is not installed: run vantu-cli model download, or give --model FILE",
      );
    }

    const timed = (runsFile, threads) => ({
      ...base,
      VANTU_LLAMA_BIN: join(here, "timed-runner"),
      VANTU_BENCH_RUNNER: opts.runner,
      VANTU_BENCH_RUNS: runsFile,
      ...(threads ? { LLAMA_ARG_THREADS: String(threads) } : {}),
      ...(opts.answerTokens ? { VANTU_BENCH_ANSWER_TOKENS: opts.answerTokens } : {}),
    });
    const corpusRuns = join(work, "runs-corpus.jsonl");
    let standin = [];
    if (!opts.answerTokens) {
      const model = await captureAll(opts, samples, timed(corpusRuns, opts.threads));
      standin = await captureAll(opts, samples, {
        ...base,
        VANTU_LLAMA_BIN: join(opts.bin, "llama-standin"),
      });
      await writeFile(join(work, "results.json"), JSON.stringify({ model, standin }, null, 1));
      printQuality(opts, samples, model, standin);
    }

    const timingSamples = samples.slice(0, opts.timingPages);
    const twoRuns = join(work, "runs-2-threads.jsonl");
    const allRuns = join(work, "runs-all-cores.jsonl");
    const twoCaptures = await captureAll(opts, timingSamples, timed(twoRuns, 2));
    const allCaptures = await captureAll(opts, timingSamples, timed(allRuns, null));

    console.log(`time per request (medians; ${cpus().length} cores)`);
    if (!opts.answerTokens) {
      console.log(
        `  ${timing(`corpus, ${opts.threads ?? "default"} threads`, await runs(corpusRuns))}`,
      );
    }
    if (opts.answerTokens) console.log(`  (answers cut at ${opts.answerTokens} tokens)`);
    console.log(`  ${timing("2 threads", await runs(twoRuns))}`);
    console.log(`  ${timing("default threads", await runs(allRuns))}`);
    const capture = (label, list) =>
      console.log(
        `  vantu-cli capture, ${label}: median ${(median(list.map((r) => r.ms)) / 1000).toFixed(1)} s`,
      );
    capture("2 threads", twoCaptures);
    capture("default threads", allCaptures);
    if (standin.length) capture("rules-only stand-in", standin.slice(0, opts.timingPages));
  } finally {
    if (!opts.keep) await rm(work, { recursive: true, force: true });
  }
}

main().catch((error) => {
  console.error(`bench/model: ${error.message}`);
  process.exit(1);
});
