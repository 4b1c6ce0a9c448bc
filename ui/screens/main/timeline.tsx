// The captures list of the main window.
import { Banner } from "../common/banner";
import { ScreenFrame } from "../common/placeholder";

export function Timeline({ banner, select }: { banner: string | null; select: number | null }) {
  return (
    <ScreenFrame title="Captures">
      <Banner text={banner} />
      {select !== null && <p data-selected={select}>Selected capture {select}</p>}
    </ScreenFrame>
  );
}
