// The model download from the settings screen against a loopback server: the progress bar and its
// line follow the bytes as they arrive, and a source that breaks off mid-file ends with the
// download's own message and a "Resume download" button for the part already on disk.
import assert from "node:assert/strict";
import { readFile } from "node:fs/promises";
import { createServer } from "node:http";
import { after, before, describe, it } from "node:test";
import { App, sleep, waitFor } from "./harness.mjs";
import { accessibilityFindings, snapshot } from "./screens.mjs";

const kPiece = Buffer.alloc(1 << 20, 0x5a);
const kStreamed = 260; // pieces of 1 MiB: a little over a tenth of the model, so the bar moves

/**
 * Answers the first request with the model's size and then sends `kStreamed` MiB at a steady pace
 * before breaking the connection; every later request (the download's retries) is cut at once.
 */
function breakingSource(size) {
  let requests = 0;
  const server = createServer(async (request, response) => {
    requests += 1;
    if (requests > 1) {
      request.socket.destroy();
      return;
    }
    response.writeHead(200, { "Content-Type": "application/octet-stream", "Content-Length": size });
    for (let i = 0; i < kStreamed && !response.destroyed; i++) {
      if (!response.write(kPiece)) await new Promise((resolve) => response.once("drain", resolve));
      await sleep(12);
    }
    request.socket.destroy();
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

const bar = (page) =>
  page.evaluate(`(() => {
    const bar = document.querySelector(".download-progress [role=progressbar]");
    return bar ? { value: bar.getAttribute("aria-valuenow"), text: bar.nextElementSibling?.textContent } : null;
  })()`);

describe("model download", () => {
  let app;
  let main;
  let source;
  before(async () => {
    const { size } = JSON.parse(await readFile(new URL("../../model.json", import.meta.url), "utf8"));
    source = await breakingSource(size);
    app = await App.start({ env: { VANTU_MODEL_URL: `http://127.0.0.1:${source.address().port}/model.gguf` } });
    await app.trayIcon();
    main = await app.openMainPage();
  });
  after(async () => {
    main?.close();
    await app?.stop();
    source?.close();
  });

  it("shows live progress, then the interruption and a resume button", async () => {
    await main.evaluate(`(() => {
      [...document.querySelectorAll("button")].find((b) => b.textContent.trim() === "Settings").click();
      return true;
    })()`);
    await waitFor("the download button", () =>
      main.evaluate(`(() => {
        const b = [...document.querySelectorAll(".settings button")].find((b) => b.textContent.trim() === "Download");
        if (!b) return false;
        b.click();
        return true;
      })()`),
    );

    // Sample the bar while the bytes arrive: its value and its line must move forward.
    const seen = [];
    await waitFor(
      "the bar to pass a tenth",
      async () => {
        const now = await bar(main);
        if (now && now.value !== null && seen.at(-1)?.value !== now.value) seen.push(now);
        return Number(now?.value) >= 10;
      },
      { timeout: 60000, interval: 50 },
    );
    const values = seen.map((s) => Number(s.value));
    assert.ok(values.length >= 3, `the bar moved in steps: ${JSON.stringify(seen)}`);
    assert.deepEqual(values, [...values].sort((a, b) => a - b), "the bar never goes back");
    assert.match(seen.at(-1).text, /^0\.[1-9] GB of 2\.5 GB$/);
    assert.deepEqual(await accessibilityFindings(main), [], "accessibility of the running download");
    await main.evaluate(`document.querySelector(".download-progress").scrollIntoView({ block: "center" }), true`);
    await snapshot(main, "settings-model-downloading");

    const message = await waitFor(
      "the download's failure",
      () => main.evaluate(`document.querySelector(".settings .field-error")?.textContent ?? null`),
      { timeout: 60000 },
    );
    assert.match(message, /^(The model download was interrupted: |Could not reach the model download: )/);
    await waitFor("the resume button", () =>
      main.evaluate(`[...document.querySelectorAll(".settings button")].some((b) => b.textContent.trim() === "Resume download")`),
    );
    assert.equal(await bar(main), null, "the bar is gone once the download has ended");
    await main.evaluate(`document.querySelector(".settings .field-error").scrollIntoView({ block: "center" }), true`);
    await snapshot(main, "settings-model-interrupted");
  });
});
