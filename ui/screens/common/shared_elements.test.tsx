import { act, cleanup, fireEvent, render, screen } from "@testing-library/preact";
import { useState } from "preact/hooks";
import { afterEach, describe, expect, it, vi } from "vitest";
import { acceleratorText, displayAccelerator } from "./accelerator_display";
import { CleanButton } from "./clean_button";
import { ConfirmSheet } from "./confirm_sheet";
import { KeyCaps } from "./key_caps";
import { SegmentedControl } from "./segmented_control";
import { StateCard } from "./state_card";
import { ToastProvider, useToasts, type ToastOptions } from "./toasts";

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe("accelerators on screen", () => {
  it.each([
    ["Control+Shift+G", "linux", ["Ctrl", "Shift", "G"], "Ctrl+Shift+G"],
    ["Command+Shift+G", "macos", ["\u21e7", "\u2318", "G"], "\u21e7\u2318G"],
    [
      "Command+Alt+Shift+Control+Up",
      "macos",
      ["\u2303", "\u2325", "\u21e7", "\u2318", "\u2191"],
      null,
    ],
    ["Hyper+Shift+Enter", "macos", ["Hyper", "\u21e7", "\u21a9"], null],
    ["Super+Option+Escape", "linux", ["Win", "Alt", "Esc"], "Win+Alt+Esc"],
    [" CmdOrCtrl + + Left ", "windows", ["Ctrl", "\u2190"], null],
  ])("%s on %s", (accelerator, os, labels, text) => {
    expect(displayAccelerator(accelerator, os)).toEqual(labels);
    if (text !== null) expect(acceleratorText(accelerator, os)).toBe(text);
  });

  it("draws one key cap per label under a spoken label", () => {
    render(<KeyCaps accelerator="Control+Shift+G" os="linux" />);
    const caps = screen.getByLabelText("Control Shift G");
    expect([...caps.querySelectorAll("kbd")].map((kbd) => kbd.textContent)).toEqual([
      "Ctrl",
      "Shift",
      "G",
    ]);
  });
});

describe("state card", () => {
  it("runs its action and disables it while busy", () => {
    const onClick = vi.fn();
    const { rerender } = render(
      <StateCard headline="One more step" sentence="s" action={{ label: "Set it up", onClick }} />,
    );
    fireEvent.click(screen.getByRole("button", { name: "Set it up" }));
    expect(onClick).toHaveBeenCalledTimes(1);
    expect(screen.getByRole("status")).toBeTruthy();
    rerender(
      <StateCard
        role="alert"
        headline="h"
        sentence="s"
        action={{ label: "Set it up", onClick, busy: true }}
      />,
    );
    const button = screen.getByRole<HTMLButtonElement>("button", { name: "Set it up" });
    expect(button.disabled).toBe(true);
    expect(screen.getByRole("alert")).toBeTruthy();
  });
});

describe("segmented control", () => {
  const options = [
    { value: "a", label: "A" },
    { value: "b", label: "B" },
    { value: "c", label: "C" },
  ];

  function Controlled({ start }: { start: string }) {
    const [value, setValue] = useState(start);
    return <SegmentedControl label="Pick" value={value} options={options} onChange={setValue} />;
  }

  it.each([
    ["a", "ArrowLeft", "C"],
    ["c", "ArrowRight", "A"],
    ["b", "ArrowRight", "C"],
    ["b", "ArrowLeft", "A"],
  ])("from %s, %s selects and focuses %s", (start, key, expected) => {
    render(<Controlled start={start} />);
    const current = screen.getByRole("tab", { selected: true });
    current.focus();
    fireEvent.keyDown(current, { key });
    const chosen = screen.getByRole("tab", { selected: true });
    expect(chosen.textContent).toBe(expected);
    expect(document.activeElement).toBe(chosen);
    expect(screen.getAllByRole("tab").map((tab) => tab.tabIndex)).toEqual(
      options.map((option) => (option.label === expected ? 0 : -1)),
    );
  });

  it("selects by click and works as radio buttons", () => {
    const onChange = vi.fn();
    render(
      <SegmentedControl
        label="Version"
        value="a"
        options={options}
        onChange={onChange}
        behaviour="radio"
      />,
    );
    fireEvent.click(screen.getByRole("radio", { name: "B" }));
    expect(onChange).toHaveBeenCalledWith("b");
    expect(screen.getByRole("radio", { name: "A" }).getAttribute("aria-checked")).toBe("true");
  });
});

describe("toasts", () => {
  let show: (toast: ToastOptions) => void = () => {};
  function Shower() {
    show = useToasts().showToast;
    return null;
  }
  const shown = () =>
    [...document.querySelectorAll(".toast")].map((toast) => [
      toast.textContent,
      toast.classList.contains("toast-leaving"),
    ]);

  it("replaces the toast on screen: the first leaves at once and goes 200 ms later", () => {
    vi.useFakeTimers();
    render(
      <ToastProvider>
        <Shower />
      </ToastProvider>,
    );
    void act(() => show({ text: "first" }));
    void act(() => void vi.advanceTimersByTime(100));
    void act(() => show({ text: "second" }));
    expect(shown()).toEqual([
      ["first", true],
      ["second", false],
    ]);
    void act(() => void vi.advanceTimersByTime(199));
    expect(shown()).toHaveLength(2);
    void act(() => void vi.advanceTimersByTime(1));
    expect(shown()).toEqual([["second", false]]);
  });

  it.each([
    ["without an action", {}, 2600],
    ["with an action", { action: { label: "Undo", onClick: () => {} } }, 8000],
    ["with a duration", { duration: 500 }, 500],
  ])("stays for its time %s", (_what, extra, ms) => {
    vi.useFakeTimers();
    render(
      <ToastProvider>
        <Shower />
      </ToastProvider>,
    );
    void act(() => show({ text: "t", ...extra }));
    void act(() => void vi.advanceTimersByTime(ms - 1));
    expect(shown()).toEqual([[expect.stringContaining("t"), false]]);
    void act(() => void vi.advanceTimersByTime(1));
    expect(shown()[0][1]).toBe(true);
    void act(() => void vi.advanceTimersByTime(200));
    expect(shown()).toEqual([]);
  });

  it("runs an action once and dismisses; errors are alerts, others status", () => {
    vi.useFakeTimers();
    const undo = vi.fn();
    render(
      <ToastProvider>
        <Shower />
      </ToastProvider>,
    );
    void act(() =>
      show({ text: "Deleted", tone: "info", action: { label: "Undo", onClick: undo } }),
    );
    expect(screen.getByRole("status").querySelector("svg")).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Undo" }));
    expect(undo).toHaveBeenCalledTimes(1);
    expect(shown()[0][1]).toBe(true);
    void act(() => show({ text: "Broke", tone: "err" }));
    expect(screen.getByRole("alert").textContent).toBe("Broke");
  });

  it("clears its timers when the page goes away", () => {
    vi.useFakeTimers();
    const { unmount } = render(
      <ToastProvider>
        <Shower />
      </ToastProvider>,
    );
    void act(() => show({ text: "t" }));
    unmount();
    expect(vi.getTimerCount()).toBe(0);
  });
});

describe("confirmation sheet", () => {
  it("focuses cancel, and Escape cancels before any other key listener", () => {
    const onCancel = vi.fn();
    const onConfirm = vi.fn();
    const pageEscape = vi.fn();
    window.addEventListener("keydown", pageEscape);
    render(
      <ConfirmSheet
        title="Discard this session?"
        body="The 2 areas will be removed from Captures too."
        confirmLabel="Discard"
        danger
        onCancel={onCancel}
        onConfirm={onConfirm}
      />,
    );
    expect(document.activeElement).toBe(screen.getByRole("button", { name: "Cancel" }));
    expect(screen.getByRole("button", { name: "Discard" }).className).toContain("btn-danger");
    fireEvent.keyDown(document.activeElement!, { key: "Escape" });
    expect(onCancel).toHaveBeenCalledTimes(1);
    expect(pageEscape).not.toHaveBeenCalled();
    window.removeEventListener("keydown", pageEscape);
  });

  it("cancels on a press on the scrim, not on the sheet", () => {
    const onCancel = vi.fn();
    render(
      <ConfirmSheet
        title="t"
        body="b"
        confirmLabel="OK"
        onCancel={onCancel}
        onConfirm={() => {}}
      />,
    );
    fireEvent.mouseDown(screen.getByRole("alertdialog"));
    expect(onCancel).not.toHaveBeenCalled();
    fireEvent.mouseDown(document.querySelector(".sheet-scrim")!);
    expect(onCancel).toHaveBeenCalledTimes(1);
    expect(screen.getByRole("button", { name: "OK" }).className).toContain("btn-primary");
  });
});

describe("Clean button", () => {
  it("lists the cleaners and gives the chosen list in catalogue order", () => {
    const onChange = vi.fn();
    render(<CleanButton chosen={["tone"]} onChange={onChange} />);
    const button = screen.getByRole("button", { name: /Clean/ });
    expect(button.textContent).toBe("Clean 1");
    fireEvent.click(button);
    const dialog = screen.getByRole("dialog", { name: "Clean before copying" });
    expect([...dialog.querySelectorAll(".cleaner-label")].map((l) => l.textContent)).toEqual([
      "Hide secrets",
      "Hide personal details",
      "Make it about any company",
      "Sound less like AI",
      "Reword",
    ]);
    fireEvent.click(screen.getByRole("switch", { name: "Hide secrets" }));
    expect(onChange).toHaveBeenLastCalledWith(["secrets", "tone"]);
    fireEvent.click(screen.getByRole("switch", { name: "Sound less like AI" }));
    expect(onChange).toHaveBeenLastCalledWith([]);
    expect(screen.queryByRole("button", { name: "Clean again" })).toBeNull();
  });

  it("applies and closes; closes on Escape and on a press outside", () => {
    const onApply = vi.fn();
    const pageEscape = vi.fn();
    window.addEventListener("keydown", pageEscape);
    render(
      <div>
        <p>outside</p>
        <CleanButton
          chosen={[]}
          onChange={() => {}}
          onApply={onApply}
          applyLabel="Clean this capture"
        />
      </div>,
    );
    const button = screen.getByRole("button", { name: "Clean" });
    fireEvent.click(button);
    fireEvent.click(screen.getByRole("button", { name: "Clean this capture" }));
    expect(onApply).toHaveBeenCalledTimes(1);
    expect(screen.queryByRole("dialog")).toBeNull();

    fireEvent.click(button);
    fireEvent.keyDown(window, { key: "Escape" });
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(pageEscape).not.toHaveBeenCalled();

    fireEvent.click(button);
    fireEvent.mouseDown(screen.getByRole("switch", { name: "Reword" }));
    expect(screen.getByRole("dialog")).toBeTruthy();
    fireEvent.mouseDown(screen.getByText("outside"));
    expect(screen.queryByRole("dialog")).toBeNull();
    window.removeEventListener("keydown", pageEscape);
  });
});
