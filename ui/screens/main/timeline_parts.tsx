// The captures list's header (the filter and the search field), its banners, and what it says
// when nothing is listed.
import type { Ref } from "preact";
import { Icon } from "../common/icons";
import { KeyCaps } from "../common/key_caps";
import { SegmentedControl } from "../common/segmented_control";
import { StateCard } from "../common/state_card";
import type { Filter } from "./timeline_rows";

export function TimelineHeader({
  filter,
  search,
  searchRef,
  onFilter,
  onSearch,
}: {
  filter: Filter;
  search: string;
  searchRef: Ref<HTMLInputElement>;
  onFilter: (filter: Filter) => void;
  onSearch: (search: string) => void;
}) {
  return (
    <header class="page-header">
      <h1 id="timeline-heading">Captures</h1>
      <div class="header-tools">
        <SegmentedControl
          label="Show"
          behaviour="radio"
          value={filter}
          options={[
            { value: "all", label: "All" },
            { value: "pinned", label: "Pinned" },
          ]}
          onChange={(value) => onFilter(value)}
        />
        <label class="search-field">
          <Icon name="search" />
          <input
            ref={searchRef}
            type="search"
            placeholder="Search"
            aria-label="Search captured text"
            value={search}
            onInput={(event) => onSearch(event.currentTarget.value)}
          />
        </label>
      </div>
    </header>
  );
}

export function TimelineBanners({
  banner,
  loadError,
  onDismissBanner,
}: {
  banner: string | null;
  loadError: string | null;
  onDismissBanner: () => void;
}) {
  return (
    <>
      {banner && (
        <div class="banner" role="alert">
          <Icon name="alert" />
          <p>
            <strong>Capture didn't start.</strong> {banner}
          </p>
          <button type="button" class="btn btn-quiet" onClick={onDismissBanner}>
            Dismiss
          </button>
        </div>
      )}
      {loadError && (
        <div class="banner" role="alert">
          <Icon name="alert" />
          <p>{loadError}</p>
        </div>
      )}
    </>
  );
}

export function EmptyList({
  search,
  filter,
  shortcut,
  os,
  onClearSearch,
  onShowAll,
  onCapture,
}: {
  search: string;
  filter: Filter;
  shortcut: string;
  os: string;
  onClearSearch: () => void;
  onShowAll: () => void;
  onCapture: () => void;
}) {
  if (search.trim() !== "") {
    return (
      <StateCard
        icon="search"
        headline="No matches"
        sentence={`Nothing ${filter === "pinned" ? "pinned" : "you've captured"} contains \u201c${search}\u201d.`}
        action={{ label: "Clear search", onClick: onClearSearch }}
      />
    );
  }
  if (filter === "pinned") {
    return (
      <StateCard
        icon="pin"
        headline="Nothing pinned yet"
        sentence="Pin a capture to keep it, whatever your retention setting."
        action={{ label: "Show all", onClick: onShowAll }}
      />
    );
  }
  return (
    <StateCard
      icon="capture"
      headline="Nothing captured yet"
      sentence="Drag over any text on your screen and it'll be on your clipboard, and here."
      action={{ label: "Capture text", onClick: onCapture }}
    >
      {shortcut && (
        <p class="muted shortcut-hint">
          or press <KeyCaps accelerator={shortcut} os={os} />
        </p>
      )}
    </StateCard>
  );
}
