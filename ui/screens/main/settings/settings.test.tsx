import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/preact";
import { afterEach, describe, expect, it } from "vitest";
import { ToastProvider } from "../../common/toasts";
import { Settings } from "./settings";
import { storeBridge } from "../test_store";

const model = (state: string) => ({
  state,
  id: "qwen3-4b-instruct-2507",
  version: "q4_k_m",
  size: 2497281120,
  error: null,
});

function show(more: Parameters<typeof storeBridge>[1] = {}) {
  const store = storeBridge([], {
    model_status: () => model("missing"),
    autostart_is_enabled: () => false,
    save_setting: () => null,
    pause_shortcuts: () => null,
    set_shortcuts: () => [],
    ...more,
  });
  render(
    <ToastProvider>
      <Settings bridge={store.bridge} banner={null} />
    </ToastProvider>,
  );
  return store;
}

const recorder = (name: RegExp) => screen.getByRole("button", { name });

afterEach(cleanup);

describe("shortcut recorder", () => {
  it("shows the commands to bind where the desktop lets apps register no shortcuts", async () => {
    show({
      shortcut_service: () => ({
        available: false,
        captureCommand: "/opt/vantu/vantu --capture",
        collectCommand: "/opt/vantu/vantu --collect",
      }),
    });
    expect(await screen.findByText("/opt/vantu/vantu --capture")).toBeTruthy();
    expect(screen.getByText("/opt/vantu/vantu --collect")).toBeTruthy();
    expect(screen.getByText(/add a custom shortcut for each command below/)).toBeTruthy();
    expect(screen.queryByRole("button", { name: /^Capture shortcut/ })).toBeNull();
  });

  it("falls back to the last good pair when the new combination is taken", async () => {
    const store = show({
      set_shortcuts: ({ capture }) =>
        capture === "Control+Alt+K"
          ? [{ action: "capture", accelerator: "Control+Alt+K", reason: "another app uses it" }]
          : [],
      validate_accelerator: () => null,
    });
    const button = await waitFor(() => recorder(/^Capture shortcut: Control Shift G/));
    fireEvent.click(button);
    expect(store.callsOf("pause_shortcuts")).toHaveLength(1);
    fireEvent.keyDown(button, { key: "Control", code: "ControlLeft", ctrlKey: true });
    expect(button.textContent).toBe("Capture shortcut: Control+…");
    fireEvent.keyDown(button, { key: "k", code: "KeyK", ctrlKey: true, altKey: true });
    await waitFor(() =>
      expect(
        screen.getByText(
          /Capture shortcut Control\+Alt\+K isn't available: another app uses it\. Pick another\./,
        ),
      ).toBeTruthy(),
    );
    expect(store.callsOf("set_shortcuts")).toEqual([
      { capture: "Control+Alt+K", collect: "Control+Shift+Alt+G" },
      { capture: "Control+Shift+G", collect: "Control+Shift+Alt+G" },
    ]);
    await waitFor(() => recorder(/^Capture shortcut: Control Shift G/));
    expect(store.callsOf("save_setting")).toEqual([]);
  });

  it("saves a free combination and tells the other windows", async () => {
    const store = show({ validate_accelerator: () => null });
    const button = await waitFor(() => recorder(/^Collect shortcut/));
    fireEvent.click(button);
    fireEvent.keyDown(button, { key: "J", code: "KeyJ", ctrlKey: true, shiftKey: true });
    await waitFor(() => expect(store.emitted.map((e) => e.name)).toEqual(["settings-changed"]));
    expect(store.callsOf("save_setting")).toEqual([
      { key: "captureShortcut", value: "Control+Shift+G" },
      { key: "collectShortcut", value: "Control+Shift+J" },
    ]);
  });

  it("keeps recording after a refused combination; Escape re-registers the last good pair", async () => {
    const store = show({
      validate_accelerator: ({ accelerator }) =>
        accelerator === "Control+ArrowUp" ? 'Key "ArrowUp" is not supported' : null,
    });
    const button = await waitFor(() => recorder(/^Capture shortcut/));
    fireEvent.click(button);
    fireEvent.keyDown(button, { key: "ArrowUp", code: "ArrowUp", ctrlKey: true });
    await waitFor(() =>
      expect(screen.getByRole("alert").textContent).toBe('Key "ArrowUp" is not supported'),
    );
    expect(button.textContent).toBe("Capture shortcut: Type a shortcut");
    fireEvent.keyDown(button, { key: "Escape", code: "Escape" });
    await waitFor(() =>
      expect(store.callsOf("set_shortcuts")).toEqual([
        { capture: "Control+Shift+G", collect: "Control+Shift+Alt+G" },
      ]),
    );
    expect(recorder(/^Capture shortcut: Control Shift G/)).toBeTruthy();
  });
});

describe("captures and the model", () => {
  it("asks before a retention change deletes captures; cancelling keeps the old value", async () => {
    const store = show({
      count_expired: ({ days }) => (days === 7 ? 8 : 0),
      purge_expired: () => 0,
    });
    const select = (await waitFor(() =>
      screen.getByRole("combobox", { name: "Timeline retention" }),
    )) as HTMLSelectElement;
    fireEvent.change(select, { target: { value: "7" } });
    await waitFor(() =>
      screen.getByText(
        "8 captures are older than that and will be deleted now. Pinned captures stay.",
      ),
    );
    expect(screen.getByText("Keep captures for 7 days?")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Cancel" }));
    await waitFor(() => expect(select.value).toBe("30"));
    expect(store.callsOf("save_setting")).toEqual([]);

    fireEvent.change(select, { target: { value: "90" } });
    await waitFor(() =>
      expect(store.callsOf("save_setting")).toEqual([{ key: "retentionDays", value: 90 }]),
    );
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("says when there is nothing to delete", async () => {
    show({ delete_all_captures: () => 0 });
    fireEvent.click(await waitFor(() => screen.getByRole("button", { name: "Delete…" })));
    fireEvent.click(screen.getByRole("button", { name: "Delete" }));
    await waitFor(() => screen.getByText("Nothing to delete"));
  });

  it.each([
    ["partial", "Resume download"],
    ["missing", "Download"],
  ])("offers a %s model's download as %s", async (state, label) => {
    show({ model_status: () => model(state) });
    await waitFor(() => screen.getByRole("button", { name: label }));
    expect(screen.getByText(/one-time download \(2\.5 GB\)/)).toBeTruthy();
  });

  it.each([
    ["partial", "Resume download"],
    ["missing", "Try again"],
  ])(
    "after an interrupted download that leaves the model %s, offers %s with the reason",
    async (after, label) => {
      let status = "missing";
      const store = show({
        model_status: () => model(status),
        download_model: () => {
          store.fire("model-progress", { received: 4e8, total: 2497281120, phase: "downloading" });
          status = after;
          throw "The model download was interrupted: Connection closed";
        },
      });
      fireEvent.click(await waitFor(() => screen.getByRole("button", { name: "Download" })));
      await waitFor(() => screen.getByRole("button", { name: label }));
      expect(screen.getByRole("alert").textContent).toBe(
        "The model download was interrupted: Connection closed",
      );
      expect(screen.queryByRole("progressbar", { name: "Model download" })).toBeNull();
      expect(screen.getByText("Not installed")).toBeTruthy();
    },
  );

  it("keeps the switch when launch at login cannot be changed", async () => {
    show({
      autostart_enable: () => {
        throw "cannot write the autostart entry: Permission denied";
      },
    });
    const toggle = await waitFor(() => screen.getByRole("switch", { name: "Launch at login" }));
    fireEvent.click(toggle);
    await waitFor(() =>
      screen.getByText("Couldn't change this: cannot write the autostart entry: Permission denied"),
    );
    expect(toggle.getAttribute("aria-checked")).toBe("false");
  });
});

describe("recognition languages", () => {
  it("offers the installed packs, saves a change and keeps the last one on", async () => {
    const saved: unknown[] = [];
    show({ save_setting: (args) => (saved.push(args), null) });
    const german = await waitFor(() => screen.getByRole("switch", { name: "Read German" }));
    const english = screen.getByRole("switch", { name: "Read English" });
    expect(german.getAttribute("aria-checked")).toBe("false");
    expect(english.getAttribute("aria-checked")).toBe("true");
    expect((english as HTMLButtonElement).disabled).toBe(true);
    expect(screen.getByText("sudo apt install tesseract-ocr-deu")).toBeTruthy();
    fireEvent.click(german);
    await waitFor(() =>
      expect(saved).toContainEqual({ key: "recognitionLanguages", value: ["deu", "eng"] }),
    );
    expect((english as HTMLButtonElement).disabled).toBe(false);
  });
});

describe("appearance", () => {
  it("applies a choice through the app, which changes every window", async () => {
    const store = show({ set_appearance: () => null });
    const dark = await waitFor(() => screen.getByRole("radio", { name: "Dark" }));
    expect(screen.getByRole("radio", { name: "System" }).getAttribute("aria-checked")).toBe("true");
    expect(screen.getByText("Light or dark, as your desktop is set.")).toBeTruthy();
    fireEvent.click(dark);
    await waitFor(() => expect(store.callsOf("set_appearance")).toEqual([{ appearance: "dark" }]));
    expect(dark.getAttribute("aria-checked")).toBe("true");
    expect(screen.getByText("Every Vantu window stays dark.")).toBeTruthy();
    // The app stores it; the page saves nothing itself.
    expect(store.callsOf("save_setting")).toEqual([]);
  });

  it("keeps the earlier choice when the app refuses", async () => {
    show({
      set_appearance: () => {
        throw "disk I/O error";
      },
    });
    fireEvent.click(await waitFor(() => screen.getByRole("radio", { name: "Light" })));
    await waitFor(() => screen.getByText("disk I/O error"));
    expect(screen.getByRole("radio", { name: "System" }).getAttribute("aria-checked")).toBe("true");
  });
});

describe("about", () => {
  it("names the version and the system", async () => {
    show();
    await waitFor(() => screen.getByText("Vantu 0.1.0"));
    expect(screen.getByText("Linux. What you capture never leaves this device.")).toBeTruthy();
  });

  it.each([
    ["linux", "system tray"],
    ["macos", "menu bar"],
  ])("on %s names the %s as the place the app waits in", async (os, place) => {
    show({ app_info: () => ({ version: "0.1.0", os }) });
    await waitFor(() => screen.getByText(`Vantu waits in the ${place}.`));
    expect(
      screen.getByText(`PDF, Word, PowerPoint, Markdown, plain text or RTF. Also in the ${place}.`),
    ).toBeTruthy();
  });
});

describe("keeping the reading model loaded", () => {
  it("offers the five times, shows the stored one and saves a change", async () => {
    const store = show({ model_status: () => model("ready") });
    const keep = (await waitFor(() =>
      screen.getByRole("combobox", { name: "Keep the reading model loaded" }),
    )) as HTMLSelectElement;
    expect([...keep.options].map((option) => option.text)).toEqual([
      "1 minute",
      "5 minutes",
      "30 minutes",
      "Until Vantu quits",
      "Never",
    ]);
    expect(keep.value).toBe("5m");
    fireEvent.change(keep, { target: { value: "never" } });
    await waitFor(() =>
      expect(store.callsOf("save_setting")).toEqual([{ key: "keepModelLoaded", value: "never" }]),
    );
    expect(keep.value).toBe("never");
  });
});
