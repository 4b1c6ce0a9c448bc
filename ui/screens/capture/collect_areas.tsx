// The list of a collect session's areas: each with its number, its title in bold and the start of
// the rest of its text, and buttons that move it up, down or out; an empty session invites the
// first area.
import type { CapturePart } from "../../bridge/records";
import { IconButton } from "../common/icon_button";
import { Icon } from "../common/icons";
import { KeyCaps } from "../common/key_caps";
import type { AreaView } from "./collect_session";

const kSnippetLength = 160;

/** The rest of an area's plain text after its title, trimmed and cut short. */
export function snippetRest(view: AreaView): string {
  const at = view.plain.indexOf(view.title);
  const rest = at < 0 ? view.plain : view.plain.slice(at + view.title.length);
  return rest.trim().slice(0, kSnippetLength);
}

export function AreaList({
  parts,
  views,
  collectShortcut,
  os,
  onChange,
}: {
  parts: CapturePart[];
  views: AreaView[];
  collectShortcut: string;
  os: string;
  onChange: (update: (current: CapturePart[]) => CapturePart[]) => void;
}) {
  const move = (index: number, by: number) =>
    onChange((current) => {
      const next = [...current];
      [next[index], next[index + by]] = [next[index + by], next[index]];
      return next;
    });
  if (parts.length === 0) {
    return (
      <ol class="areas" aria-label="Collected areas">
        <li class="area area-empty">
          <Icon name="plus" />
          <span>
            Add the first area
            {collectShortcut && (
              <>
                {", or press "}
                <KeyCaps accelerator={collectShortcut} os={os} />
              </>
            )}
            .
          </span>
        </li>
      </ol>
    );
  }
  return (
    <ol class="areas" aria-label="Collected areas">
      {parts.map((_, index) => {
        const view = views[index];
        const number = index + 1;
        return (
          <li class="area" key={index}>
            <span class="area-number">{number}</span>
            <span class="area-snippet">
              {view && (
                <>
                  <strong>{view.title}</strong> {snippetRest(view)}
                </>
              )}
            </span>
            <span class="area-actions">
              <IconButton
                icon="up"
                label={`Move area ${number} up`}
                title="Move up"
                disabled={index === 0}
                onClick={() => move(index, -1)}
              />
              <IconButton
                icon="down"
                label={`Move area ${number} down`}
                title="Move down"
                disabled={index === parts.length - 1}
                onClick={() => move(index, 1)}
              />
              <IconButton
                icon="close"
                label={`Remove area ${number}`}
                title="Remove"
                onClick={() => onChange((current) => current.filter((__, i) => i !== index))}
              />
            </span>
          </li>
        );
      })}
    </ol>
  );
}
