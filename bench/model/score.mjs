// Scores structured captures against the pages' true blocks. A block counts as found when a block
// of the capture has its type and its text (headings: and their level; lists: and their kind;
// tables: cell for cell; code: line for line); each true block is found at most once.

const normalise = (text) => text.replace(/\s+/g, " ").trim();
const kListMarker = /^\s*(?:[•·◦▪‣∙*+–-]|\(?\d{1,3}[.)])\s+/u;

// The lines of a paragraph or heading as one text, with words split at a line end joined again.
function joinLines(texts) {
  let out = "";
  for (const text of texts.map(normalise).filter(Boolean)) {
    if (/\p{L}-$/u.test(out) && /^\p{Ll}/u.test(text)) out = out.slice(0, -1) + text;
    else out = out ? `${out} ${text}` : text;
  }
  return out;
}

const listBlock = (ordered, items) => ({
  type: "list",
  key: `${ordered}|${items.join("\n")}`,
  text: items.join("\n"),
});
const tableBlock = (rows) => ({
  type: "table",
  key: rows.map((r) => r.join("\t")).join("\n"),
  text: rows.map((r) => r.join(" ")).join("\n"),
  rows,
});
const codeBlock = (lines) => ({ type: "code", key: lines.join("\n"), text: lines.join("\n") });

/** A true block (corpus.mjs) as {type, key, text}: key decides a match, text feeds the CER. */
export function truthBlock(block) {
  switch (block.type) {
    case "heading":
      return {
        type: "heading",
        key: `${block.level}|${normalise(block.text)}`,
        text: normalise(block.text),
      };
    case "paragraph":
      return { type: "paragraph", key: normalise(block.text), text: normalise(block.text) };
    case "list":
      return listBlock(block.ordered, block.items.map(normalise));
    case "table":
      return tableBlock(block.rows.map((row) => row.map(normalise)));
    case "code":
      return codeBlock(block.lines.map(normalise));
  }
  throw new Error(`unknown true block type ${block.type}`);
}

/** A block of a structured part (vantu-cli capture --json) in the same form. */
export function capturedBlock(block) {
  const texts = block.lines.map((line) => line.text);
  switch (block.type) {
    case "heading": {
      const text = joinLines(texts);
      return { type: "heading", key: `${block.level ?? 1}|${text}`, text };
    }
    case "paragraph":
    case "caption": {
      const text = joinLines(texts);
      return { type: block.type, key: text, text };
    }
    case "list":
      return listBlock(
        Boolean(block.ordered),
        texts.map((t) => normalise(t.replace(kListMarker, ""))),
      );
    case "table":
      return tableBlock(
        (block.rows ?? [block.lines]).map((row) => row.map((cell) => normalise(cell.text))),
      );
    case "code":
      return codeBlock(texts.map(normalise));
  }
  throw new Error(`unknown block type ${block.type}`);
}

// Levenshtein distance, two rows at a time.
function editDistance(a, b) {
  let previous = Array.from({ length: b.length + 1 }, (_, i) => i);
  for (let i = 1; i <= a.length; i++) {
    const current = [i];
    for (let j = 1; j <= b.length; j++) {
      current[j] = Math.min(
        previous[j] + 1,
        current[j - 1] + 1,
        previous[j - 1] + (a[i - 1] === b[j - 1] ? 0 : 1),
      );
    }
    previous = current;
  }
  return previous[b.length];
}

// The cells of the true table found at their row and column in the captured table that shares
// most of them.
function cellsFound(truth, captured) {
  let best = 0;
  for (const table of captured) {
    let found = 0;
    truth.rows.forEach((row, r) =>
      row.forEach((cell, c) => (found += table.rows[r]?.[c] === cell ? 1 : 0)),
    );
    best = Math.max(best, found);
  }
  return best;
}

/** The counts of one page: per type the true, captured and found blocks; cells; edit distance. */
export function scorePage(truthBlocks, capturedBlocks) {
  const truth = truthBlocks.map(truthBlock);
  const captured = capturedBlocks.map(capturedBlock);
  const counts = {};
  const count = (type) => (counts[type] ??= { truth: 0, captured: 0, found: 0 });
  for (const block of truth) count(block.type).truth++;
  for (const block of captured) count(block.type).captured++;
  const unused = [...captured];
  for (const block of truth) {
    const at = unused.findIndex((c) => c.type === block.type && c.key === block.key);
    if (at < 0) continue;
    unused.splice(at, 1);
    count(block.type).found++;
  }
  const tables = captured.filter((b) => b.type === "table");
  let cells = 0;
  let cellsRight = 0;
  for (const table of truth.filter((b) => b.type === "table")) {
    cells += table.rows.flat().length;
    cellsRight += cellsFound(table, tables);
  }
  const truthText = truth.map((b) => b.text).join("\n");
  const capturedText = captured.map((b) => b.text).join("\n");
  return {
    counts,
    cells,
    cellsRight,
    characters: truthText.length,
    errors: editDistance(truthText, capturedText),
  };
}

/** F1 of summed counts. */
export function f1({ truth, captured, found }) {
  if (!truth && !captured) return 1;
  return (2 * found) / (truth + captured);
}

/** Sums page scores: per type and over all types. */
export function total(pages) {
  const byType = {};
  const all = { truth: 0, captured: 0, found: 0 };
  let cells = 0;
  let cellsRight = 0;
  let characters = 0;
  let errors = 0;
  for (const page of pages) {
    for (const [type, c] of Object.entries(page.counts)) {
      const sum = (byType[type] ??= { truth: 0, captured: 0, found: 0 });
      for (const k of ["truth", "captured", "found"]) {
        sum[k] += c[k];
        all[k] += c[k];
      }
    }
    cells += page.cells;
    cellsRight += page.cellsRight;
    characters += page.characters;
    errors += page.errors;
  }
  return {
    byType,
    all,
    cellAccuracy: cells ? cellsRight / cells : 1,
    cer: characters ? errors / characters : 0,
  };
}
