// The application's icon as the first-run page shows it: the tray icon's selection frame holding
// three lines of text, on the accent colour.
export function AppIcon({ size = 72 }: { size?: number }) {
  return (
    <svg class="app-icon" width={size} height={size} viewBox="0 0 72 72" aria-hidden="true">
      <rect x="2" y="2" width="68" height="68" rx="16" fill="var(--accent)" />
      <rect
        x="15"
        y="18"
        width="42"
        height="36"
        rx="8"
        fill="none"
        stroke="var(--accent-fg)"
        stroke-width="4"
      />
      <g stroke="var(--accent-fg)" stroke-width="4" stroke-linecap="round">
        <line x1="24" y1="29" x2="46" y2="29" />
        <line x1="24" y1="36" x2="42" y2="36" />
        <line x1="24" y1="43" x2="44" y2="43" />
      </g>
    </svg>
  );
}
