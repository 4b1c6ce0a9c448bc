// Hash routes: every window loads the same index.html and its hash names the page to show. The
// main window's part of the hash is a route text such as "timeline?select=12" or
// "settings?error=…", which is also the payload of the "navigate" event.

export type PageName = "overlay" | "panel" | "collect" | "documents" | "engine" | "main";

export interface PageRoute {
  page: PageName;
  /** For "main": the route text, query included. Otherwise the path after the page name. */
  rest: string;
  query: URLSearchParams;
}

export type MainRouteName = "timeline" | "settings" | "feedback" | "welcome";

export interface MainRoute {
  name: MainRouteName;
  /** A message shown as a banner on the page, or null. */
  banner: string | null;
  /** A capture id to select in the captures list, or null. */
  select: number | null;
}

const kPages: readonly PageName[] = ["overlay", "panel", "collect", "documents", "engine"];
const kMainRoutes: readonly MainRouteName[] = ["timeline", "settings", "feedback", "welcome"];

/** The pages that live in frameless windows drawing their own rounded look. */
export const kFloatingPages: readonly PageName[] = ["panel", "collect", "documents"];

function splitQuery(text: string): [string, string] {
  const at = text.indexOf("?");
  return at < 0 ? [text, ""] : [text.slice(0, at), text.slice(at + 1)];
}

/** Reads a location hash ("#/main/settings?error=x"); anything unknown is the main window. */
export function parseHash(hash: string): PageRoute {
  let text = hash.startsWith("#") ? hash.slice(1) : hash;
  if (text.startsWith("/")) text = text.slice(1);
  const [path, queryText] = splitQuery(text);
  const [first, ...others] = path.split("/");
  const rest = others.join("/");
  const query = new URLSearchParams(queryText);
  const page = kPages.find((name) => name === first);
  if (page) return { page, rest, query };
  return {
    page: "main",
    rest: first === "main" && queryText ? `${rest}?${queryText}` : rest,
    query,
  };
}

function parseSelect(value: string | null): number | null {
  if (value === null || !/^[0-9]+$/.test(value)) return null;
  const id = Number(value);
  return Number.isSafeInteger(id) && id > 0 ? id : null;
}

/** Reads a main-window route text; an empty or unknown route name means "timeline". */
export function parseMainRoute(text: string): MainRoute {
  const [path, queryText] = splitQuery(text);
  const query = new URLSearchParams(queryText);
  const error = query.get("error");
  return {
    name: kMainRoutes.find((name) => name === path) ?? "timeline",
    banner: error ? error : null,
    select: parseSelect(query.get("select")),
  };
}
