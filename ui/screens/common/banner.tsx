// A message at the top of a page, such as a failed capture or a shortcut that could not be set.
export function Banner({ text }: { text: string | null }) {
  if (!text) return null;
  return (
    <p class="banner" role="alert">
      {text}
    </p>
  );
}
