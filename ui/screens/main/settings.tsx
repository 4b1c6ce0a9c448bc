// The settings page of the main window.
import { Banner } from "../common/banner";
import { ScreenFrame } from "../common/placeholder";

export function Settings({ banner }: { banner: string | null }) {
  return (
    <ScreenFrame title="Settings">
      <Banner text={banner} />
    </ScreenFrame>
  );
}
