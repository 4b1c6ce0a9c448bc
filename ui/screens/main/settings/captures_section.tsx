// How long captures are kept (a change that would delete some asks first) and deleting every
// capture that is not pinned (after asking).
import { useState } from "preact/hooks";
import { ConfirmSheet } from "../../common/confirm_sheet";
import { useToasts } from "../../common/toasts";
import type { SettingsEditor } from "./settings_editor";
import { Group, Row } from "./settings_layout";

const kRetention: readonly { days: number; label: string }[] = [
  { days: 7, label: "7 days" },
  { days: 30, label: "30 days" },
  { days: 90, label: "90 days" },
  { days: 0, label: "Forever" },
];

const retentionLabel = (days: number) => kRetention.find((r) => r.days === days)?.label ?? "";
const plural = (count: number, word: string) => `${count} ${word}${count === 1 ? "" : "s"}`;

export function CapturesSection({ editor }: { editor: SettingsEditor }) {
  const { bridge } = editor;
  const { showToast } = useToasts();
  const [pending, setPending] = useState<{ days: number; count: number } | null>(null);
  const [deleteAllOpen, setDeleteAllOpen] = useState(false);

  const applyRetention = async (days: number) => {
    setPending(null);
    editor.show({ retentionDays: days });
    try {
      await editor.save("retentionDays", days);
      const deleted = await bridge.invoke("purge_expired", { days });
      if (deleted > 0) {
        await bridge.emit("captures-changed");
        showToast({ text: `Deleted ${deleted} older ${deleted === 1 ? "capture" : "captures"}` });
      }
    } catch (failure) {
      editor.fail(failure);
    }
  };
  const changeRetention = async (days: number) => {
    try {
      const count = await bridge.invoke("count_expired", { days });
      if (count > 0) setPending({ days, count });
      else await applyRetention(days);
    } catch (failure) {
      editor.fail(failure);
    }
  };
  const deleteAll = async () => {
    setDeleteAllOpen(false);
    try {
      const deleted = await bridge.invoke("delete_all_captures", { includePinned: false });
      await bridge.emit("captures-changed");
      showToast({
        text: deleted > 0 ? `Deleted ${plural(deleted, "capture")}` : "Nothing to delete",
      });
    } catch (failure) {
      editor.fail(failure);
    }
  };

  return (
    <Group title="Captures">
      <Row title="Keep captures for" hint="Pinned captures are always kept.">
        <select
          class="select"
          aria-label="Timeline retention"
          value={String(editor.settings.retentionDays)}
          onChange={(event) => void changeRetention(Number(event.currentTarget.value))}
        >
          {kRetention.map((choice) => (
            <option value={String(choice.days)} key={choice.days}>
              {choice.label}
            </option>
          ))}
        </select>
      </Row>
      <Row title="Delete captures" hint="Removes everything except pinned captures.">
        <button type="button" class="btn btn-danger-quiet" onClick={() => setDeleteAllOpen(true)}>
          Delete…
        </button>
      </Row>
      {pending && (
        <ConfirmSheet
          title={`Keep captures for ${retentionLabel(pending.days).toLowerCase()}?`}
          body={`${pending.count} ${
            pending.count === 1 ? "capture is" : "captures are"
          } older than that and will be deleted now. Pinned captures stay.`}
          confirmLabel="Delete and save"
          danger
          onCancel={() => setPending(null)}
          onConfirm={() => void applyRetention(pending.days)}
        />
      )}
      {deleteAllOpen && (
        <ConfirmSheet
          title="Delete all captures?"
          body="Everything in Captures except pinned items will be deleted from this device. This can't be undone."
          confirmLabel="Delete"
          danger
          onCancel={() => setDeleteAllOpen(false)}
          onConfirm={() => void deleteAll()}
        />
      )}
    </Group>
  );
}
