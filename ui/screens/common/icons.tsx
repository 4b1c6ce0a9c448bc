// The one icon set of every screen, drawn as inline SVG at the sizes of the visual language. A
// screen names an icon; this file decides which drawing it is.
import type { LucideIcon } from "lucide-preact";
import {
  ArrowDown,
  ArrowRight,
  ArrowUp,
  Check,
  CircleAlert,
  Copy,
  Download,
  ExternalLink,
  File,
  Info,
  Layers,
  MessageSquare,
  Pin,
  Plus,
  ScanText,
  Search,
  Settings,
  Shield,
  SquareStack,
  Trash2,
  WandSparkles,
  X,
} from "lucide-preact";

const kIcons = {
  alert: CircleAlert,
  arrowRight: ArrowRight,
  capture: ScanText,
  check: Check,
  close: X,
  copy: Copy,
  down: ArrowDown,
  download: Download,
  file: File,
  info: Info,
  layers: Layers,
  message: MessageSquare,
  open: ExternalLink,
  pin: Pin,
  plus: Plus,
  search: Search,
  settings: Settings,
  shield: Shield,
  stack: SquareStack,
  trash: Trash2,
  up: ArrowUp,
  wand: WandSparkles,
} satisfies Record<string, LucideIcon>;

export type IconName = keyof typeof kIcons;

/** An icon in the current text colour; decorative, so screen readers skip it. */
export function Icon({ name, size = 16 }: { name: IconName; size?: number }) {
  const Drawing = kIcons[name];
  return <Drawing class="icon" size={size} strokeWidth={1.75} aria-hidden="true" />;
}
