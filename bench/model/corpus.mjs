// The layout benchmark's corpus: pages of the kinds people copy from (documentation, notes, release
// pages, reports), written as HTML, rendered in headless Chromium and cut out as screenshots, each
// with its true structure read back from the page's DOM: headings with their levels, paragraphs,
// lists with their kind, tables cell by cell, and code. The pages are made from a fixed seed, so
// every run measures the same corpus.
import { spawn } from "node:child_process";
import { mkdtemp, readFile, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { Page, sleep, waitFor } from "../../tests/e2e/harness.mjs";

// A small deterministic generator (mulberry32).
function random(seed) {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const kSubjects = [
  "The build server",
  "Our support team",
  "The new release",
  "Every invoice",
  "The mobile app",
  "The storage layer",
  "Each customer",
  "The nightly backup",
  "The search index",
  "The design team",
  "The payment service",
  "Our field office",
  "The test suite",
  "The onboarding guide",
];
const kVerbs = [
  "now checks",
  "keeps a copy of",
  "sends a summary of",
  "waits for",
  "no longer drops",
  "reports the state of",
  "measures",
  "rebuilds",
  "signs",
  "archives",
  "reviews",
  "updates",
];
const kObjects = [
  "every request before it is stored",
  "the files that changed since Monday",
  "the orders placed over the weekend",
  "each account that was opened this month",
  "the settings of the old version",
  "the results of the last three runs",
  "the contracts that expire in spring",
  "the logs of the staging cluster",
  "the photos uploaded by the field teams",
  "the budget for the coming quarter",
];
const kTails = [
  "so nothing is lost when a machine restarts.",
  "which saves about an hour a week.",
  "as the audit asked us to.",
  "before anyone is paged at night.",
  "and the numbers are shared on Fridays.",
  "until the migration is finished.",
  "so the team can plan the next sprint.",
  "without any change for the users.",
];
const kTitles = [
  "Release notes",
  "Getting started",
  "Team handbook",
  "Quarterly review",
  "Project status",
  "Installation",
  "Meeting notes",
  "Incident report",
  "Roadmap",
  "Travel policy",
  "API overview",
  "Migration guide",
  "Budget summary",
  "Weekly update",
  "Security checklist",
];
const kSections = [
  "Overview",
  "Before you begin",
  "What changed",
  "Next steps",
  "Known issues",
  "Requirements",
  "Configuration",
  "Results",
  "Open questions",
  "Timeline",
  "Costs",
  "Contacts",
  "Upgrading",
];
const kItems = [
  "Back up the database",
  "Update the mobile client",
  "Rotate the access keys",
  "Review open pull requests",
  "Book the meeting room",
  "Send the draft to legal",
  "Order two more laptops",
  "Archive last year's tickets",
  "Check the disk usage",
  "Renew the domain name",
  "Write the changelog",
  "Tag the release",
  "Close the sprint",
  "Call the supplier",
  "Test the restore script",
  "Plan the team offsite",
];
const kColumns = [
  ["Name", "Owner", "Status"],
  ["Region", "Sales", "Growth"],
  ["Service", "Port", "Protocol"],
  ["Task", "Due", "Assignee"],
  ["Item", "Qty", "Price"],
  ["Version", "Date", "Notes"],
  ["City", "Office", "Staff"],
  ["Metric", "Target", "Actual"],
];
const kCells = {
  Name: ["Docs", "Billing", "Search", "Mobile", "Reports"],
  Owner: ["Ada", "Grace", "Linus", "Margaret", "Alan"],
  Status: ["Done", "Open", "Blocked", "In review", "Planned"],
  Region: ["North", "South", "East", "West", "Central"],
  Sales: ["1,240", "980", "2,315", "1,560", "770"],
  Growth: ["12%", "4%", "-3%", "18%", "7%"],
  Service: ["web", "api", "mail", "cache", "queue"],
  Port: ["443", "8080", "587", "6379", "5672"],
  Protocol: ["HTTPS", "HTTP", "SMTP", "TCP", "AMQP"],
  Task: ["Audit", "Launch", "Training", "Survey", "Cleanup"],
  Due: ["Mar 3", "Apr 14", "May 2", "Jun 20", "Jul 8"],
  Assignee: ["Priya", "Tom", "Sara", "Ken", "Lea"],
  Item: ["Monitor", "Keyboard", "Cable", "Dock", "Headset"],
  Qty: ["2", "10", "25", "4", "6"],
  Price: ["$189", "$45", "$9", "$230", "$79"],
  Version: ["2.4.0", "2.3.1", "2.3.0", "2.2.5", "2.2.0"],
  Date: ["2026-11-02", "2026-09-15", "2026-08-01", "2026-06-20", "2026-05-11"],
  Notes: ["Faster sync", "Bug fixes", "New editor", "Dark theme", "First beta"],
  City: ["Lisbon", "Oslo", "Austin", "Osaka", "Nairobi"],
  Office: ["Harbour", "Central", "Riverside", "Station", "Hilltop"],
  Staff: ["42", "17", "88", "23", "31"],
  Metric: ["Uptime", "Latency", "Errors", "Tickets", "Signups"],
  Target: ["99.9%", "200 ms", "< 1%", "150", "1,000"],
  Actual: ["99.95%", "180 ms", "0.4%", "132", "1,240"],
};
const kCode = [
  ["npm install", "npm run build", "npm test"],
  ["git fetch origin", "git rebase origin/main", "git push --force-with-lease"],
  ["docker compose up -d", "docker compose logs -f web"],
  ["def total(items):", "    return sum(i.price for i in items)"],
  ["const port = process.env.PORT ?? 8080;", "server.listen(port);"],
  ["SELECT name, total", "FROM orders", "WHERE total > 100;"],
  ["make clean", "make -j4", "sudo make install"],
  ["for f in *.log; do", '  gzip "$f"', "done"],
];
const kFonts = [
  '"DejaVu Sans", sans-serif',
  '"Liberation Sans", sans-serif',
  '"Liberation Serif", serif',
];
const kThemes = [
  {
    name: "light",
    background: "#ffffff",
    text: "#1f2328",
    muted: "#59636e",
    rule: "#d1d9e0",
    code: "#f6f8fa",
  },
  {
    name: "dark",
    background: "#0d1117",
    text: "#e6edf3",
    muted: "#9198a1",
    rule: "#3d444d",
    code: "#151b23",
  },
  {
    name: "paper",
    background: "#fbf8f1",
    text: "#2b2a27",
    muted: "#6b665c",
    rule: "#d8d0bf",
    code: "#f1ece0",
  },
];

const escape = (text) =>
  text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;");

// One page: a title, then sections of headings, paragraphs, lists, tables and code.
function makePage(index) {
  const rand = random(1000 + index);
  const pick = (list) => list[Math.floor(rand() * list.length)];
  const picks = (list, n) => {
    const pool = [...list];
    const out = [];
    while (out.length < n && pool.length)
      out.push(pool.splice(Math.floor(rand() * pool.length), 1)[0]);
    return out;
  };
  const sentence = () => `${pick(kSubjects)} ${pick(kVerbs)} ${pick(kObjects)} ${pick(kTails)}`;
  const html = [];
  html.push(`<h1>${escape(pick(kTitles))}</h1>`);
  const kinds = ["paragraph", "list", "table", "code", "section"];
  const blocks = 3 + Math.floor(rand() * 4);
  let tables = 0;
  for (let b = 0; b < blocks; b++) {
    let kind = kinds[Math.floor(rand() * kinds.length)];
    if (kind === "section") {
      const level = rand() < 0.7 ? 2 : 3;
      html.push(`<h${level}>${escape(pick(kSections))}</h${level}>`);
      kind = rand() < 0.5 ? "paragraph" : pick(["list", "table", "code"]);
    }
    if (kind === "table" && tables) kind = "paragraph";
    if (kind === "paragraph") {
      const sentences = 1 + Math.floor(rand() * 3);
      html.push(`<p>${escape(Array.from({ length: sentences }, sentence).join(" "))}</p>`);
    } else if (kind === "list") {
      const tag = rand() < 0.35 ? "ol" : "ul";
      const items = picks(kItems, 2 + Math.floor(rand() * 4));
      html.push(`<${tag}>${items.map((i) => `<li>${escape(i)}</li>`).join("")}</${tag}>`);
    } else if (kind === "table") {
      tables++;
      const columns = pick(kColumns);
      const rows = 2 + Math.floor(rand() * 3);
      const order = picks([0, 1, 2, 3, 4], rows);
      const head = `<tr>${columns.map((c) => `<th>${escape(c)}</th>`).join("")}</tr>`;
      const body = order
        .map((r) => `<tr>${columns.map((c) => `<td>${escape(kCells[c][r])}</td>`).join("")}</tr>`)
        .join("");
      html.push(`<table>${head}${body}</table>`);
    } else {
      html.push(`<pre>${escape(pick(kCode).join("\n"))}</pre>`);
    }
  }
  const theme = kThemes[index % kThemes.length];
  const font = kFonts[Math.floor(index / kThemes.length) % kFonts.length];
  const size = 14 + (index % 4);
  const scale = index % 5 === 4 ? 2 : 1;
  const style = `
    html { background: ${theme.background}; }
    body { margin: 0; font: ${size}px/1.5 ${font}; color: ${theme.text}; }
    main { width: 720px; padding: 24px 32px; }
    h1 { font-size: 1.9em; margin: 0 0 0.5em; }
    h2 { font-size: 1.4em; margin: 1em 0 0.4em; }
    h3 { font-size: 1.15em; margin: 0.9em 0 0.3em; }
    p { margin: 0 0 0.8em; }
    ul, ol { margin: 0 0 0.8em; padding-left: 1.6em; }
    table { border-collapse: collapse; margin: 0 0 0.9em; }
    th, td { border: 1px solid ${theme.rule}; padding: 4px 14px; text-align: left; }
    th { font-weight: 600; }
    pre { background: ${theme.code}; padding: 10px 14px; border-radius: 6px;
          font: ${size - 1}px/1.45 "DejaVu Sans Mono", "Noto Mono", monospace; margin: 0 0 0.9em; }`;
  return {
    name: `page-${String(index + 1).padStart(2, "0")}-${theme.name}-${size}px-${scale}x`,
    scale,
    html:
      `<!doctype html><html><head><meta charset="utf-8"><style>${style}</style></head>` +
      `<body><main>${html.join("\n")}</main></body></html>`,
  };
}

// The true blocks of the rendered page, in the form vantu-cli prints its parts' blocks.
const kTruth = `(() => {
  const text = (node) => node.innerText.replace(/\\s+/g, " ").trim();
  const blocks = [];
  for (const node of document.querySelector("main").children) {
    const tag = node.tagName.toLowerCase();
    if (/^h[1-3]$/.test(tag)) blocks.push({ type: "heading", level: Number(tag[1]), text: text(node) });
    else if (tag === "p") blocks.push({ type: "paragraph", text: text(node) });
    else if (tag === "ul" || tag === "ol")
      blocks.push({ type: "list", ordered: tag === "ol", items: [...node.children].map(text) });
    else if (tag === "table")
      blocks.push({ type: "table", rows: [...node.rows].map((row) => [...row.cells].map(text)) });
    else if (tag === "pre") blocks.push({ type: "code", lines: node.innerText.replace(/\\n$/, "").split("\\n") });
  }
  const box = document.querySelector("main").getBoundingClientRect();
  return { blocks, width: Math.ceil(box.width), height: Math.ceil(box.height) };
})()`;

function startChromium(dir) {
  const args = [
    "--headless",
    "--disable-gpu",
    "--disable-quic",
    "--no-first-run",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    "--hide-scrollbars",
    "--font-render-hinting=none",
    `--user-data-dir=${dir}`,
    "--remote-debugging-port=0",
    "about:blank",
  ];
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  const chromium = spawn(process.env.CHROMIUM ?? "chromium", args, { stdio: "ignore" });
  return chromium;
}

/** Renders the corpus of `count` pages into `dir`: NAME.png and NAME.truth.json each. */
export async function renderCorpus(dir, count) {
  const profile = await mkdtemp(join(tmpdir(), "vantu-model-corpus-"));
  const chromium = startChromium(profile);
  try {
    const port = await waitFor("Chromium's debugging port", async () => {
      const text = await readFile(join(profile, "DevToolsActivePort"), "utf8").catch(() => "");
      return text.split("\n")[0] || null;
    });
    const page = await Page.open(port, /^about:blank/);
    await page.send("Page.enable");
    const samples = [];
    for (let i = 0; i < count; i++) {
      const { name, scale, html } = makePage(i);
      await page.send("Emulation.setDeviceMetricsOverride", {
        width: 800,
        height: 1400,
        deviceScaleFactor: scale,
        mobile: false,
      });
      await page.send("Page.setDocumentContent", {
        frameId: (await page.send("Page.getFrameTree")).frameTree.frame.id,
        html,
      });
      await page.evaluate("document.fonts.ready.then(() => true)");
      await sleep(50);
      const truth = await page.evaluate(kTruth);
      const { data } = await page.send("Page.captureScreenshot", {
        format: "png",
        clip: { x: 0, y: 0, width: truth.width, height: truth.height, scale: 1 },
      });
      const image = join(dir, `${name}.png`);
      await writeFile(image, Buffer.from(data, "base64"));
      await writeFile(join(dir, `${name}.truth.json`), JSON.stringify(truth.blocks, null, 1));
      samples.push({ name, image, truth: truth.blocks });
    }
    page.socket.close();
    return samples;
  } finally {
    chromium.kill();
    await new Promise((r) => chromium.once("exit", r));
    await rm(profile, { recursive: true, force: true });
  }
}
