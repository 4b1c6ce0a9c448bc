// How the captures list names days and times: "Today", "Yesterday", a weekday within the last
// week, else the date (with the year only when it is not this year). Both times are taken at local
// midnight, so a capture from 23:59 is "Yesterday" a minute after midnight.

const kDayMs = 24 * 60 * 60 * 1000;

// Made once: `toLocaleDateString` with options builds a new formatter on every call, which costs
// tens of milliseconds over a list of 500 rows each time the list is drawn.
const kWeekday = new Intl.DateTimeFormat("en-GB", { weekday: "long" });
const kDayMonth = new Intl.DateTimeFormat("en-GB", { day: "numeric", month: "long" });
const kDayMonthYear = new Intl.DateTimeFormat("en-GB", {
  day: "numeric",
  month: "long",
  year: "numeric",
});

function localMidnight(date: Date): Date {
  return new Date(date.getFullYear(), date.getMonth(), date.getDate());
}

/** The day label of a capture created at `createdAt` (ISO 8601), seen at `now`. */
export function dayLabel(createdAt: string, now: Date): string {
  const created = new Date(createdAt);
  // Rounding absorbs the hour a daylight-saving change adds to or takes from a day.
  const days = Math.round(
    (localMidnight(now).getTime() - localMidnight(created).getTime()) / kDayMs,
  );
  if (days <= 0) return "Today";
  if (days === 1) return "Yesterday";
  if (days <= 6) return kWeekday.format(created);
  const sameYear = created.getFullYear() === now.getFullYear();
  return (sameYear ? kDayMonth : kDayMonthYear).format(created);
}

/** The local time of a capture: the hour as a number and two-digit minutes ("9:05"). */
export function timeOfDay(createdAt: string): string {
  const created = new Date(createdAt);
  return `${created.getHours()}:${String(created.getMinutes()).padStart(2, "0")}`;
}

export interface DayGroup<T> {
  label: string;
  items: T[];
}

/** Consecutive items with the same day label form one group, in list order. */
export function groupByDay<T extends { createdAt: string }>(
  items: readonly T[],
  now: Date,
): DayGroup<T>[] {
  const groups: DayGroup<T>[] = [];
  for (const item of items) {
    const label = dayLabel(item.createdAt, now);
    const last = groups[groups.length - 1];
    if (last && last.label === label) last.items.push(item);
    else groups.push({ label, items: [item] });
  }
  return groups;
}
