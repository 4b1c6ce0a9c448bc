// The languages text is read in: every installed language pack with a switch; the last one
// switched on stays on, since recognition needs a language.
import { useEffect, useState } from "preact/hooks";
import type { RecognitionLanguage } from "../../../bridge/records";
import { Switch } from "../../common/switch";
import type { SettingsEditor } from "./settings_editor";
import { Group } from "./settings_layout";

function LanguagesList({
  installed,
  chosen,
  onChange,
}: {
  installed: readonly RecognitionLanguage[];
  chosen: readonly string[];
  onChange: (codes: string[]) => void;
}) {
  function toggle(code: string, on: boolean) {
    const next = installed
      .map((language) => language.code)
      .filter((other) => (other === code ? on : chosen.includes(other)));
    if (next.length > 0) onChange(next);
  }
  return (
    <ul class="cleaner-list" aria-label="Recognition languages">
      {installed.map((language) => {
        const on = chosen.includes(language.code);
        return (
          <li key={language.code} class="cleaner">
            <div class="cleaner-text">
              <span class="cleaner-label">{language.name}</span>
              <span class="cleaner-detail">{language.code}</span>
            </div>
            <Switch
              checked={on}
              disabled={on && chosen.length === 1}
              label={`Read ${language.name}`}
              onChange={(value) => toggle(language.code, value)}
            />
          </li>
        );
      })}
    </ul>
  );
}

export function RecognitionSection({ editor }: { editor: SettingsEditor }) {
  const { bridge, fail } = editor;
  const [installed, setInstalled] = useState<RecognitionLanguage[]>([]);
  useEffect(() => {
    bridge.invoke("recognition_languages").then(setInstalled, fail);
  }, [bridge, fail]);
  return (
    <Group title="Recognition">
      <LanguagesList
        installed={installed}
        chosen={editor.settings.recognitionLanguages}
        onChange={(codes) => void editor.change("recognitionLanguages", codes)}
      />
      <p class="settings-note muted">
        Text is read in the languages switched on. To add one, install its Tesseract pack, for
        example <code>sudo apt install tesseract-ocr-deu</code>, then open Settings again.
      </p>
    </Group>
  );
}
