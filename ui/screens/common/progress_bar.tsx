// A progress bar from 0 to 100; null draws an indeterminate bar.
export function ProgressBar({ value, label }: { value: number | null; label: string }) {
  const known = value !== null;
  return (
    <div
      class={known ? "progress" : "progress progress-indeterminate"}
      role="progressbar"
      aria-label={label}
      aria-valuemin={0}
      aria-valuemax={100}
      aria-valuenow={known ? value : undefined}
    >
      <span class="progress-fill" style={known ? { width: `${value}%` } : undefined} />
    </div>
  );
}
