// The cleaners applied before anything is copied.
import { CleanersList } from "../../common/clean_button";
import type { SettingsEditor } from "./settings_editor";
import { Group } from "./settings_layout";

export function CleaningSection({ editor }: { editor: SettingsEditor }) {
  return (
    <Group title="Cleaning">
      <CleanersList
        chosen={editor.settings.cleaners}
        onChange={(ids) => void editor.change("cleaners", ids)}
      />
      <p class="settings-note muted">
        Applied to captures, Collect sessions and documents before anything is copied. It all runs
        on this device, and the original is kept in Captures.
      </p>
    </Group>
  );
}
