// The preview of a rendering: rich text as formatted HTML, every other format as selectable text.
import type { RenderedText } from "../../bridge/records";

export function Preview({ rendered }: { rendered: RenderedText }) {
  if (rendered.format === "rich" && rendered.html !== null) {
    // The HTML is the native renderer's own output of recognised text, escaped there.
    return <div class="preview preview-rich" dangerouslySetInnerHTML={{ __html: rendered.html }} />;
  }
  return <pre class={`preview preview-${rendered.format}`}>{rendered.text}</pre>;
}
