// The layout model benchmark: screenshots of pages with known structure (corpus.mjs) go through
// vantu-cli capture, as a user's capture does, with the real runner and model and, beside them in
// the same run, with the rules-only stand-in; the structures are scored against the pages' DOM
// (score.mjs). Each run of the real runner goes through timed-runner, which records llama.cpp's
// own timings and the runner's peak memory. Several models (--model given more than once) run the
// same corpus one after the other, and a last table puts them side by side.
//
// Usage: node bench/model/bench.mjs --bin DIR --runner FILE [--model FILE]... [--pages N]
//          [--threads N] [--timing-pages N] [--two-cores LIST] [--all-threads N]
//          [--answer-tokens N] [--keep DIR]
// The timed pages run on 2 threads pinned to the two cores of --two-cores (default "0,1"), and on
// --all-threads threads (default: llama.cpp's own choice, every core).
// --answer-tokens N is for models of random weights, made to measure a model's speed: every
// answer is cut at N tokens, as long as a real one, and only the times are reported.
import { execFile } from "node:child_process";
import {
  mkdir,
  mkdtemp,
  readFile,
  rm,
  symlink,
  writeFile,
} from "node:fs/promises";
import { cpus, tmpdir } from "node:os";
import { basename, dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { renderCorpus } from "./corpus.mjs";
import { f1, scorePage, total } from "./score.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const repo = join(here, "../..");
const kTargets = {
  block: 0.9,
  heading: 0.9,
  list: 0.9,
  table: 0.9,
  cells: 0.9,
  cer: 0.01,
};

function options(argv) {
  const out = {
    pages: 30,
    threads: null,
    timingPages: 5,
    models: [],
    keep: null,
    answerTokens: null,
    twoCores: "0,1",
    allThreads: null,
  };
  for (let i = 0; i < argv.length; i += 2) {
    const [flag, value] = [argv[i], argv[i + 1]];
    if (flag === "--bin") out.bin = value;
    else if (flag === "--runner") out.runner = value;
    else if (flag === "--model") out.models.push(value);
    else if (flag === "--pages") out.pages = Number(value);
    else if (flag === "--threads") out.threads = value;
    else if (flag === "--timing-pages") out.timingPages = Number(value);
    else if (flag === "--answer-tokens") out.answerTokens = value;
    else if (flag === "--keep") out.keep = value;
    else if (flag === "--two-cores") out.twoCores = value;
    else if (flag === "--all-threads") out.allThreads = value;
    else throw new Error(`unknown option ${flag}`);
  }
  if (!out.bin || !out.runner)
    throw new Error("--bin and --runner are required");
  return out;
}

function run(program, args, env) {
  return new Promise((resolve) => {
    execFile(
      program,
      args,
      { env, maxBuffer: 64 << 20, timeout: 30 * 60 * 1000 },
      (error, stdout, stderr) =>
        resolve({ status: error ? (error.code ?? 1) : 0, stdout, stderr }),
    );
  });
}

// A data directory whose model is the given GGUF file, verified as the app would see it.
async function modelHome(work, modelFile) {
  const manifest = JSON.parse(await readFile(join(repo, "model.json"), "utf8"));
  const dir = join(work, "app.vantu", "models");
  await mkdir(dir, { recursive: true });
  await symlink(resolve(modelFile), join(dir, manifest.file));
  await writeFile(join(dir, `${manifest.file}.verified`), manifest.sha256);
  return work;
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
    results.push({
      name: sample.name,
      status,
      error: status ? stderr.trim() : null,
      ms,
      blocks,
    });
  }
  return results;
}

const pct = (x) => `${(100 * x).toFixed(1)}%`;
const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted.length ? sorted[Math.floor(sorted.length / 2)] : NaN;
};

function report(name, samples, results) {
  const pages = samples.map((sample, i) =>
    scorePage(sample.truth, results[i].blocks),
  );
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

function printQuality(label, samples, model, standin) {
  const rows = [
    report("model", samples, model),
    report("rules-only stand-in", samples, standin),
  ];
  console.log(`layout on ${samples.length} pages (${label})`);
  const line = (label, key, format, target) =>
    console.log(
      `  ${label.padEnd(24)}${rows.map((r) => format(r[key]).padStart(22)).join("")}${target ? `   target ${target}` : ""}`,
    );
  line("", "name", (v) => v);
  line("block F1", "block", pct, `>= ${pct(kTargets.block)}`);
  line(
    "heading F1 (with level)",
    "heading",
    pct,
    `>= ${pct(kTargets.heading)}`,
  );
  line("paragraph F1", "paragraph", pct);
  line("list F1 (with kind)", "list", pct, `>= ${pct(kTargets.list)}`);
  line("table F1", "table", pct, `>= ${pct(kTargets.table)}`);
  line("code F1", "code", pct);
  line("table cell accuracy", "cells", pct, `>= ${pct(kTargets.cells)}`);
  line(
    "text CER",
    "cer",
    (v) => `${(100 * v).toFixed(2)}%`,
    `<= ${pct(kTargets.cer)}`,
  );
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
function summary(records) {
  for (const r of records)
    r.startMs = r.wallMs - (r.promptMs ?? 0) - (r.generationMs ?? 0);
  const pick = (key) =>
    median(records.map((r) => r[key]).filter((v) => v !== undefined));
  return {
    promptRate: (1000 * pick("promptTokens")) / pick("promptMs"),
    answerRate: (1000 * pick("generationTokens")) / pick("generationMs"),
    startMs: pick("startMs"),
    requestMs: pick("wallMs"),
    peakMiB: Math.max(...records.map((r) => r.peakMiB)),
  };
}

function timing(label, records) {
  for (const r of records)
    r.startMs = r.wallMs - (r.promptMs ?? 0) - (r.generationMs ?? 0);
  const pick = (key) =>
    median(records.map((r) => r[key]).filter((v) => v !== undefined));
  const promptTokens = pick("promptTokens");
  const generationTokens = pick("generationTokens");
  return (
    `${label.padEnd(26)} runs ${String(records.length).padStart(3)}  start ${pick("startMs").toFixed(0)} ms  ` +
    `prompt ${promptTokens} tok ${pick("promptMs").toFixed(0)} ms (${((1000 * promptTokens) / pick("promptMs")).toFixed(1)} tok/s)  ` +
    `answer ${generationTokens} tok ${pick("generationMs").toFixed(0)} ms (${((1000 * generationTokens) / pick("generationMs")).toFixed(1)} tok/s)  ` +
    `request ${(pick("wallMs") / 1000).toFixed(1)} s  peak ${Math.max(...records.map((r) => r.peakMiB)).toFixed(0)} MiB`
  );
}

// One model through the corpus (its quality, unless the answers are cut) and through the timed
// pages on 2 pinned threads and on all threads; prints its figures and gives its table row.
async function benchModel(opts, samples, work, modelFile, standin) {
  const base = { ...process.env, XDG_CACHE_HOME: join(work, "cache") };
  delete base.LLAMA_ARG_THREADS;
  if (modelFile)
    base.XDG_DATA_HOME = await modelHome(join(work, "data"), modelFile);
  const status = JSON.parse(
    (await run(join(opts.bin, "vantu-cli"), ["model", "status"], base)).stdout,
  );
  if (status.state !== "ready") {
    throw new Error(
      "the model is not installed: run vantu-cli model download, or give --model FILE",
    );
  }
  const label = modelFile ? basename(modelFile) : "the installed model";
  const timed = (runsFile, threads, cores) => ({
    ...base,
    VANTU_LLAMA_BIN: join(here, "timed-runner"),
    VANTU_BENCH_RUNNER: opts.runner,
    VANTU_BENCH_RUNS: runsFile,
    ...(threads ? { LLAMA_ARG_THREADS: String(threads) } : {}),
    ...(cores ? { VANTU_BENCH_CPUS: cores } : {}),
    ...(opts.answerTokens
      ? { VANTU_BENCH_ANSWER_TOKENS: opts.answerTokens }
      : {}),
  });
  const row = { label };
  const corpusRuns = join(work, "runs-corpus.jsonl");
  if (!opts.answerTokens) {
    const model = await captureAll(
      opts,
      samples,
      timed(corpusRuns, opts.threads),
    );
    await writeFile(
      join(work, "results.json"),
      JSON.stringify({ model }, null, 1),
    );
    printQuality(label, samples, model, standin);
    row.quality = report(label, samples, model);
  }

  const timingSamples = samples.slice(0, opts.timingPages);
  const twoRuns = join(work, "runs-2-threads.jsonl");
  const allRuns = join(work, "runs-all-threads.jsonl");
  const twoCaptures = await captureAll(
    opts,
    timingSamples,
    timed(twoRuns, 2, opts.twoCores),
  );
  const allCaptures = await captureAll(
    opts,
    timingSamples,
    timed(allRuns, opts.allThreads),
  );
  const allLabel = `${opts.allThreads ?? "default"} threads`;

  console.log(`time per request of ${label} (medians; ${cpus().length} cores)`);
  if (!opts.answerTokens) {
    console.log(
      `  ${timing(`corpus, ${opts.threads ?? "default"} threads`, await runs(corpusRuns))}`,
    );
  }
  if (opts.answerTokens)
    console.log(`  (answers cut at ${opts.answerTokens} tokens)`);
  const two = await runs(twoRuns);
  const all = await runs(allRuns);
  console.log(`  ${timing(`2 threads on cores ${opts.twoCores}`, two)}`);
  console.log(`  ${timing(allLabel, all)}`);
  const capture = (what, list) => {
    const seconds = median(list.map((r) => r.ms)) / 1000;
    console.log(`  vantu-cli capture, ${what}: median ${seconds.toFixed(1)} s`);
    return seconds;
  };
  row.two = { ...summary(two), captureS: capture("2 threads", twoCaptures) };
  row.all = { ...summary(all), captureS: capture(allLabel, allCaptures) };
  return row;
}

// The models side by side, as a Markdown table.
function printTable(opts, rows) {
  const speed = (t) =>
    `${t.promptRate.toFixed(0)} / ${t.answerRate.toFixed(1)} tok/s, ${(t.requestMs / 1000).toFixed(1)} s`;
  const allLabel = `${opts.allThreads ?? "default"} threads`;
  const head = ["model"];
  if (!opts.answerTokens) {
    head.push(
      "block F1",
      "heading",
      "paragraph",
      "list",
      "table",
      "code",
      "cells",
      "CER",
      "refused",
    );
  }
  head.push(
    `2 threads: prompt / answer, request`,
    `${allLabel}: prompt / answer, request`,
    "peak",
  );
  console.log(
    `models side by side${opts.answerTokens ? ` (answers cut at ${opts.answerTokens} tokens)` : ""}`,
  );
  console.log(`| ${head.join(" | ")} |`);
  console.log(`|${head.map(() => "---").join("|")}|`);
  for (const row of rows) {
    const cells = [row.label];
    if (row.quality) {
      const q = row.quality;
      cells.push(
        ...[
          q.block,
          q.heading,
          q.paragraph,
          q.list,
          q.table,
          q.code,
          q.cells,
        ].map(pct),
        `${(100 * q.cer).toFixed(2)}%`,
        String(q.failed),
      );
    }
    cells.push(
      speed(row.two),
      speed(row.all),
      `${(Math.max(row.two.peakMiB, row.all.peakMiB) / 1024).toFixed(2)} GiB`,
    );
    console.log(`| ${cells.join(" | ")} |`);
  }
}

async function main() {
  const opts = options(process.argv.slice(2));
  const work =
    opts.keep ?? (await mkdtemp(join(tmpdir(), "vantu-model-bench-")));
  await mkdir(work, { recursive: true });
  try {
    const samples = await renderCorpus(work, opts.pages);
    let standin = [];
    if (!opts.answerTokens) {
      const env = {
        ...process.env,
        XDG_CACHE_HOME: join(work, "cache"),
        VANTU_LLAMA_BIN: join(opts.bin, "llama-standin"),
      };
      if (opts.models.length)
        env.XDG_DATA_HOME = await modelHome(
          join(work, "standin"),
          opts.models[0],
        );
      standin = await captureAll(opts, samples, env);
    }
    const rows = [];
    const models = opts.models.length ? opts.models : [null];
    for (const [i, model] of models.entries()) {
      const dir = join(work, `model-${i}`);
      await mkdir(dir, { recursive: true });
      rows.push(await benchModel(opts, samples, dir, model, standin));
    }
    if (standin.length) {
      const seconds =
        median(standin.slice(0, opts.timingPages).map((r) => r.ms)) / 1000;
      console.log(
        `vantu-cli capture, rules-only stand-in: median ${seconds.toFixed(1)} s`,
      );
    }
    printTable(opts, rows);
  } finally {
    if (!opts.keep) await rm(work, { recursive: true, force: true });
  }
}

main().catch((error) => {
  console.error(`bench/model: ${error.message}`);
  process.exit(1);
});
