import { act, cleanup, fireEvent, render } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { readStoredTheme, THEME_KEY } from "./theme";
import { ThemeSwitch } from "./ThemeSwitch";
import { useTheme } from "./useTheme";

const root = document.documentElement;
const attribute = () => root.getAttribute("data-theme");

function Harness() {
  const [theme, toggle] = useTheme();
  return (
    <>
      <output>{theme}</output>
      <ThemeSwitch onToggle={toggle} />
    </>
  );
}

function mount() {
  const view = render(<Harness />);
  const button = view.container.querySelector("button")!;
  const shown = () => view.container.querySelector("output")!.textContent;
  return { ...view, button, shown };
}

function breakStorage(method: "getItem" | "setItem") {
  return vi.spyOn(Storage.prototype, method).mockImplementation(() => {
    throw new DOMException("denied", "SecurityError");
  });
}

beforeEach(() => {
  localStorage.clear();
  root.removeAttribute("data-theme");
});

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe("readStoredTheme", () => {
  it.each([
    ["dark", "dark"],
    ["paper", "paper"],
    ["Dark", "paper"],
    ["DARK", "paper"],
    [" dark", "paper"],
    ["dark ", "paper"],
    ["", "paper"],
  ])("reads stored %j as %s", (stored, theme) => {
    localStorage.setItem(THEME_KEY, stored);
    expect(readStoredTheme()).toBe(theme);
  });

  it("reads a missing entry as paper", () => {
    expect(readStoredTheme()).toBe("paper");
  });

  it("reads paper when storage throws", () => {
    breakStorage("getItem");
    expect(readStoredTheme()).toBe("paper");
  });
});

describe("ThemeSwitch", () => {
  it("is a button with the label and an empty knob, and tells nothing of the theme", () => {
    const onToggle = vi.fn();
    const { container } = render(<ThemeSwitch onToggle={onToggle} />);
    const button = container.firstElementChild!;
    expect(button.outerHTML).toBe('<button class="ql-switch">Theme<span class="ql-knob"></span></button>');
    fireEvent.click(button);
    expect(onToggle).toHaveBeenCalledTimes(1);
    expect(onToggle).toHaveBeenCalledWith();
  });
});

describe("useTheme", () => {
  it("starts in paper on empty storage and writes paper right after mounting", () => {
    const { shown } = mount();
    expect(shown()).toBe("paper");
    expect(attribute()).toBeNull();
    expect(localStorage.getItem(THEME_KEY)).toBe("paper");
  });

  it("starts dark from storage and sets the attribute", () => {
    localStorage.setItem(THEME_KEY, "dark");
    const { shown } = mount();
    expect(shown()).toBe("dark");
    expect(attribute()).toBe("dark");
  });

  it.each(["Dark", "dark ", "sepia", ""])("replaces stored %j by paper after mounting", (stored) => {
    localStorage.setItem(THEME_KEY, stored);
    root.setAttribute("data-theme", "dark"); // as if something stale were left on the root
    mount();
    expect(localStorage.getItem(THEME_KEY)).toBe("paper");
    expect(attribute()).toBeNull();
  });

  it("flips attribute and storage on each press, never writing data-theme=paper", () => {
    const { button, shown } = mount();
    fireEvent.click(button);
    expect([shown(), attribute(), localStorage.getItem(THEME_KEY)]).toEqual(["dark", "dark", "dark"]);
    fireEvent.click(button);
    expect([shown(), attribute(), localStorage.getItem(THEME_KEY)]).toEqual(["paper", null, "paper"]);
    expect(root.hasAttribute("data-theme")).toBe(false);
  });

  it("ends where it began after two presses applied in one batch", () => {
    const { button, shown } = mount();
    act(() => {
      button.click();
      button.click();
    });
    expect([shown(), attribute(), localStorage.getItem(THEME_KEY)]).toEqual(["paper", null, "paper"]);
  });

  it("sets the attribute before writing storage, and writes even an unchanged value", () => {
    const seen: (string | null)[] = [];
    vi.spyOn(Storage.prototype, "setItem").mockImplementation((_key, value) => {
      seen.push(`${value} with attribute ${attribute()}`);
    });
    const { button } = mount();
    fireEvent.click(button);
    expect(seen).toEqual(["paper with attribute null", "dark with attribute dark"]);
  });

  it("starts paper and still flips when storage cannot be read", () => {
    localStorage.setItem(THEME_KEY, "dark");
    breakStorage("getItem");
    const { button, shown } = mount();
    expect(shown()).toBe("paper");
    fireEvent.click(button);
    expect(attribute()).toBe("dark");
  });

  it("keeps working for the run when storage cannot be written", () => {
    const write = breakStorage("setItem");
    const { button, shown } = mount();
    fireEvent.click(button);
    expect(shown()).toBe("dark");
    expect(attribute()).toBe("dark");
    expect(write).toHaveBeenCalledTimes(2);
    fireEvent.click(button);
    expect(attribute()).toBeNull();
  });
});
