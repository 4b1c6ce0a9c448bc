import { describe, expect, it } from "vitest";
import { dayLabel, groupByDay, timeOfDay } from "./day_label";

// Local times, so the cases hold in any time zone the tests run in.
const at = (y: number, m: number, d: number, h = 12, min = 0) =>
  new Date(y, m - 1, d, h, min).toISOString();

describe("dayLabel", () => {
  it.each([
    ["a capture a minute before now", at(2026, 3, 10, 9, 0), new Date(2026, 2, 10, 9, 1), "Today"],
    [
      "yesterday 23:59, just after midnight",
      at(2026, 3, 9, 23, 59),
      new Date(2026, 2, 10, 0, 1),
      "Yesterday",
    ],
    ["today 00:00 at 23:59", at(2026, 3, 10, 0, 0), new Date(2026, 2, 10, 23, 59), "Today"],
    ["two days ago", at(2026, 3, 8), new Date(2026, 2, 10), "Sunday"],
    ["six days ago", at(2026, 3, 4), new Date(2026, 2, 10), "Wednesday"],
    ["eight days ago, same year", at(2026, 3, 2), new Date(2026, 2, 10), "2 March"],
    [
      "31 December seen on 1 January",
      at(2025, 12, 31, 23, 59),
      new Date(2026, 0, 1, 0, 1),
      "Yesterday",
    ],
    ["last year's date", at(2025, 12, 20), new Date(2026, 0, 5), "20 December 2025"],
    ["a clock that went back", at(2026, 3, 11), new Date(2026, 2, 10), "Today"],
  ])("%s", (_what, createdAt, now, label) => {
    expect(dayLabel(createdAt, now)).toBe(label);
  });
});

describe("timeOfDay", () => {
  it("writes the hour as a number and two-digit minutes", () => {
    expect(timeOfDay(at(2026, 3, 10, 9, 5))).toBe("9:05");
    expect(timeOfDay(at(2026, 3, 10, 23, 40))).toBe("23:40");
  });
});

describe("groupByDay", () => {
  it("groups consecutive captures of one day, in list order", () => {
    const now = new Date(2026, 2, 10, 10, 0);
    const items = [at(2026, 3, 10, 9), at(2026, 3, 10, 8), at(2026, 3, 9), at(2026, 2, 1)].map(
      (createdAt, id) => ({
        id,
        createdAt,
      }),
    );
    expect(groupByDay(items, now).map((g) => [g.label, g.items.map((i) => i.id)])).toEqual([
      ["Today", [0, 1]],
      ["Yesterday", [2]],
      ["1 February", [3]],
    ]);
  });
});
