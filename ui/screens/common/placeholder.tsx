// The frame of a screen that names itself; each screen fills in its own content.
import type { ComponentChildren } from "preact";

export function ScreenFrame({ title, children }: { title: string; children?: ComponentChildren }) {
  return (
    <section class="screen" aria-label={title}>
      <h1>{title}</h1>
      {children}
    </section>
  );
}
