// The two global shortcuts, registered as they are recorded: a combination another program holds
// is reported and the last pair that registered is put back; a free one is saved and announced.
// Where the desktop lets apps register none, the section shows the commands to bind instead.
import { useCallback, useEffect, useState } from "preact/hooks";
import type { ShortcutConflict, ShortcutService } from "../../../bridge/records";
import { Icon } from "../../common/icons";
import { ShortcutRecorder } from "../shortcut_recorder";
import type { SettingsEditor } from "./settings_editor";
import { Group, Row } from "./settings_layout";

interface Pair {
  capture: string;
  collect: string;
}

function conflictLine(conflict: ShortcutConflict): string {
  const action = conflict.action === "capture" ? "Capture" : "Collect";
  return `${action} shortcut ${conflict.accelerator} isn't available: ${conflict.reason}. Pick another.`;
}

export function ShortcutsSection({ editor }: { editor: SettingsEditor }) {
  const { bridge, settings, os } = editor;
  const [lastGood, setLastGood] = useState<Pair>(() => ({
    capture: settings.captureShortcut,
    collect: settings.collectShortcut,
  }));
  const [conflicts, setConflicts] = useState<ShortcutConflict[]>([]);
  const [service, setService] = useState<ShortcutService | null>(null);
  useEffect(() => {
    let gone = false;
    // Without an answer the recorders stay: registering says what goes wrong.
    bridge.invoke("shortcut_service").then(
      (answer) => !gone && setService(answer),
      () => {},
    );
    return () => {
      gone = true;
    };
  }, [bridge]);
  const register = useCallback(
    (pair: Pair) =>
      bridge.invoke("set_shortcuts", { capture: pair.capture, collect: pair.collect }),
    [bridge],
  );
  // Registering reports an accelerator it cannot read as a conflict.
  const validate = (accelerator: string) =>
    bridge.invoke("validate_accelerator", { accelerator }).catch(() => null);

  const reRegisterLastGood = async () => {
    try {
      setConflicts(await register(lastGood));
    } catch (failure) {
      editor.fail(failure);
    }
  };

  const commit = async (action: "capture" | "collect", accelerator: string) => {
    const pair: Pair = {
      capture: action === "capture" ? accelerator : settings.captureShortcut,
      collect: action === "collect" ? accelerator : settings.collectShortcut,
    };
    editor.show({ captureShortcut: pair.capture, collectShortcut: pair.collect });
    try {
      const found = await register(pair);
      setConflicts(found);
      if (found.length === 0) {
        await editor.save("captureShortcut", pair.capture);
        await editor.save("collectShortcut", pair.collect);
        setLastGood(pair);
        await bridge.emit("settings-changed");
        return;
      }
      await register(lastGood);
    } catch (failure) {
      editor.fail(failure);
      await register(lastGood).catch(() => {});
    }
    editor.show({ captureShortcut: lastGood.capture, collectShortcut: lastGood.collect });
  };

  const recorder = (action: "capture" | "collect", label: string, accelerator: string) => (
    <ShortcutRecorder
      label={label}
      accelerator={accelerator}
      os={os}
      onStart={() => void bridge.invoke("pause_shortcuts").catch(() => {})}
      validate={validate}
      onCommit={(next) => void commit(action, next)}
      onCancel={() => void reRegisterLastGood()}
    />
  );
  if (service && !service.available) {
    return (
      <Group title="Shortcuts">
        <p class="settings-note">
          This desktop doesn't let apps register shortcuts of their own. In its keyboard settings,
          add a custom shortcut for each command below.
        </p>
        <Row title="Capture text" hint="Drag over anything on screen.">
          <code class="settings-command">{service.captureCommand}</code>
        </Row>
        <Row title="Collect session" hint="Gather several areas into one document.">
          <code class="settings-command">{service.collectCommand}</code>
        </Row>
      </Group>
    );
  }
  return (
    <Group title="Shortcuts">
      <Row title="Capture text" hint="Drag over anything on screen.">
        {recorder("capture", "Capture", settings.captureShortcut)}
      </Row>
      <Row title="Collect session" hint="Gather several areas into one document.">
        {recorder("collect", "Collect", settings.collectShortcut)}
      </Row>
      {conflicts.map((conflict) => (
        <p class="conflict" role="alert" key={conflict.action}>
          <Icon name="alert" /> {conflictLine(conflict)}
        </p>
      ))}
    </Group>
  );
}
