// A button that shows only an icon: what it does is its accessible label and, unless the screen
// gives a shorter one, its tooltip.
import { Icon, type IconName } from "./icons";

export function IconButton({
  icon,
  label,
  title = label,
  quiet = true,
  disabled = false,
  onClick,
}: {
  icon: IconName;
  label: string;
  title?: string;
  quiet?: boolean;
  disabled?: boolean;
  onClick: () => void;
}) {
  return (
    <button
      type="button"
      class={quiet ? "btn btn-quiet btn-icon" : "btn btn-icon"}
      title={title}
      aria-label={label}
      disabled={disabled}
      onClick={onClick}
    >
      <Icon name={icon} />
    </button>
  );
}
