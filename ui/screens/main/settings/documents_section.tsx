// The way to the documents window.
import { Icon } from "../../common/icons";
import type { SettingsEditor } from "./settings_editor";
import { Group, Row, trayPlace } from "./settings_layout";

export function DocumentsSection({ editor }: { editor: SettingsEditor }) {
  return (
    <Group title="Documents">
      <Row
        title="Read a document"
        hint={`PDF, Word, PowerPoint, Markdown, plain text or RTF. Also in the ${trayPlace(editor.os)}.`}
      >
        <button
          type="button"
          class="btn"
          onClick={() => void editor.bridge.invoke("open_documents").catch((f) => editor.fail(f))}
        >
          <Icon name="file" /> Open Documents
        </button>
      </Row>
    </Group>
  );
}
