import { describe, expect, it } from "vitest";
import { parseHash, parseMainRoute } from "./routes";

describe("parseHash", () => {
  it.each([
    ["#/overlay?mode=single&denied=1", "overlay", "", "mode=single&denied=1"],
    ["#overlay?mode=repeat", "overlay", "", "mode=repeat"],
    ["#/panel?id=42", "panel", "", "id=42"],
    ["#/collect", "collect", "", ""],
    ["#/documents", "documents", "", ""],
    ["#/engine", "engine", "", ""],
    ["#/main/settings?error=x", "main", "settings?error=x", "error=x"],
    ["#/main/timeline?select=12", "main", "timeline?select=12", "select=12"],
    ["#/main/", "main", "", ""],
    ["", "main", "", ""],
    ["#/", "main", "", ""],
    ["#/somewhere/settings?error=x", "main", "settings", "error=x"],
    ["#/Overlay", "main", "", ""],
  ])("%s -> page %s, rest %s", (hash, page, rest, query) => {
    const route = parseHash(hash);
    expect(route.page).toBe(page);
    expect(route.rest).toBe(rest);
    expect(route.query.toString()).toBe(query);
  });

  it("keeps the overlay's mode as given and reads its query values", () => {
    const route = parseHash("#/overlay?mode=collect&denied=1");
    expect(route.query.get("mode")).toBe("collect");
    expect(route.query.get("denied")).toBe("1");
  });
});

describe("parseMainRoute", () => {
  it.each([
    ["settings?error=x", "settings", "x", null],
    ["timeline?select=12", "timeline", null, 12],
    ["timeline?select=0", "timeline", null, null],
    ["timeline?select=abc", "timeline", null, null],
    ["timeline?select=-3", "timeline", null, null],
    ["timeline?select=1.5", "timeline", null, null],
    ["timeline?select=", "timeline", null, null],
    ["timeline?select=99999999999999999999", "timeline", null, null],
    ["timeline?error=No%20display%20found", "timeline", "No display found", null],
    ["settings?error=", "settings", null, null],
    ["feedback", "feedback", null, null],
    ["welcome", "welcome", null, null],
    ["", "timeline", null, null],
    ["nowhere?error=y&select=3", "timeline", "y", 3],
    ["Settings", "timeline", null, null],
  ])("%s -> %s", (text, name, banner, select) => {
    expect(parseMainRoute(text)).toEqual({ name, banner, select });
  });

  it("decodes a percent-encoded banner with its punctuation", () => {
    const text = encodeURIComponent("Control+Shift+G couldn't be registered & more?");
    expect(parseMainRoute(`settings?error=${text}`).banner).toBe(
      "Control+Shift+G couldn't be registered & more?",
    );
  });
});
