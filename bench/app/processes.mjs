// What the app holds of the machine, read from /proc for vantu and every process it started:
// memory (PSS, and its anonymous part) by kind of process, threads and open files; and the X
// windows it owns.
import { readdir, readFile } from "node:fs/promises";
import { run } from "../../tests/e2e/harness.mjs";

/** vantu and every process below it, each with its kind: vantu's own, or the web engine's --type. */
async function processTree(pid) {
  const text = await run("ps", ["-e", "-o", "pid=,ppid="]);
  const children = new Map();
  for (const line of text.trim().split("\n")) {
    const [child, parent] = line.trim().split(/\s+/).map(Number);
    children.set(parent, [...(children.get(parent) ?? []), child]);
  }
  const tree = [pid];
  for (let i = 0; i < tree.length; i++) tree.push(...(children.get(tree[i]) ?? []));
  const kinds = new Map([[pid, "vantu"]]);
  for (const id of tree) {
    if (!kinds.has(id)) {
      const command = await readFile(`/proc/${id}/cmdline`, "utf8").catch(() => "");
      kinds.set(id, /--type=([\w-]+)/.exec(command)?.[1] ?? "other");
    }
    // A zygote's children are page renderers.
    if (kinds.get(id) === "zygote") for (const child of children.get(id) ?? []) kinds.set(child, "renderer");
  }
  return tree.map((id) => ({ id, kind: kinds.get(id) }));
}

/**
 * PSS of vantu and every process it started, in MB: the total, its anonymous part, and the total by
 * kind of process. The file-backed part is the libraries' pages divided among every process that
 * maps them, so it moves as other programs on the machine start and end; the anonymous part (heaps,
 * the pages' memory) is what a leak would grow.
 */
export async function memoryMb(pid) {
  const kinds = new Map();
  let anonymous = 0;
  for (const { id, kind } of await processTree(pid)) {
    try {
      const rollup = await readFile(`/proc/${id}/smaps_rollup`, "utf8");
      const mb = Number(/^Pss:\s+(\d+)/m.exec(rollup)?.[1] ?? 0) / 1024;
      anonymous += Number(/^Pss_Anon:\s+(\d+)/m.exec(rollup)?.[1] ?? 0) / 1024;
      const { total = 0, count = 0 } = kinds.get(kind) ?? {};
      kinds.set(kind, { total: total + mb, count: count + 1 });
    } catch {
      // The process ended meanwhile.
    }
  }
  const total = [...kinds.values()].reduce((sum, kind) => sum + kind.total, 0);
  const parts = [...kinds]
    .map(([kind, { total, count }]) => `${kind}${count > 1 ? ` x${count}` : ""} ${total.toFixed(1)}`)
    .join(", ");
  return { total, anonymous, parts };
}

/** The processes, their threads and their open files, counted over vantu and its children. */
export async function countsOf(pid) {
  let processes = 0;
  let threads = 0;
  let files = 0;
  for (const { id } of await processTree(pid)) {
    try {
      const [tasks, fds] = await Promise.all([readdir(`/proc/${id}/task`), readdir(`/proc/${id}/fd`)]);
      processes += 1;
      threads += tasks.length;
      files += fds.length;
    } catch {
      // The process ended meanwhile.
    }
  }
  return { processes, threads, files };
}

/** The X windows the process owns, mapped or not. */
export async function windowsOf(pid) {
  const out = await run("xdotool", ["search", "--all", "--pid", String(pid), ""]).catch(() => "");
  return out.split(/\s+/).filter(Boolean).length;
}
