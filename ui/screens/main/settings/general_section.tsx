// How every window looks (applied by the app, which changes every window at once) and opening at
// login.
import type { Appearance } from "../../../bridge/records";
import { SegmentedControl } from "../../common/segmented_control";
import { Switch } from "../../common/switch";
import type { SettingsEditor } from "./settings_editor";
import { Group, Row, trayPlace } from "./settings_layout";

export const kAppearances: readonly { value: Appearance; label: string; hint: string }[] = [
  { value: "system", label: "System", hint: "Light or dark, as your desktop is set." },
  { value: "light", label: "Light", hint: "Every Vantu window stays light." },
  { value: "dark", label: "Dark", hint: "Every Vantu window stays dark." },
];

export function GeneralSection({ editor }: { editor: SettingsEditor }) {
  const { bridge, settings } = editor;
  const changeAppearance = async (appearance: Appearance) => {
    const before = settings.appearance;
    editor.show({ appearance });
    try {
      await bridge.invoke("set_appearance", { appearance });
    } catch (failure) {
      editor.fail(failure);
      editor.show({ appearance: before });
    }
  };
  const changeLaunchAtLogin = async (enabled: boolean) => {
    try {
      await bridge.invoke(enabled ? "autostart_enable" : "autostart_disable");
      editor.show({ launchAtLogin: enabled });
      await editor.save("launchAtLogin", enabled);
    } catch (failure) {
      editor.fail(failure, "Couldn't change this: ");
    }
  };
  return (
    <Group title="General">
      <Row
        title="Appearance"
        hint={kAppearances.find((choice) => choice.value === settings.appearance)?.hint}
      >
        <SegmentedControl
          label="Appearance"
          behaviour="radio"
          value={settings.appearance}
          options={kAppearances.map(({ value, label }) => ({ value, label }))}
          onChange={(value: Appearance) => void changeAppearance(value)}
        />
      </Row>
      <Row title="Open at login" hint={`Vantu waits in the ${trayPlace(editor.os)}.`}>
        <Switch
          checked={settings.launchAtLogin}
          label="Launch at login"
          onChange={(enabled) => void changeLaunchAtLogin(enabled)}
        />
      </Row>
    </Group>
  );
}
