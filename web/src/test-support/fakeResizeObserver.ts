import { act } from "@testing-library/react";
import { vi } from "vitest";

// jsdom has no ResizeObserver and no layout: tests set an element's client size and
// deliver the notification themselves.
class FakeResizeObserver implements ResizeObserver {
  static live = new Set<FakeResizeObserver>();
  readonly targets = new Set<Element>();

  constructor(private readonly callback: ResizeObserverCallback) {}

  observe(target: Element): void {
    this.targets.add(target);
    FakeResizeObserver.live.add(this);
  }

  unobserve(target: Element): void {
    this.targets.delete(target);
  }

  disconnect(): void {
    this.targets.clear();
    FakeResizeObserver.live.delete(this);
  }

  deliver(target: Element): void {
    const rect = target.getBoundingClientRect();
    const entry = { target, contentRect: rect } as unknown as ResizeObserverEntry;
    this.callback([entry], this);
  }
}

export function installFakeResizeObserver(): void {
  FakeResizeObserver.live.clear();
  vi.stubGlobal("ResizeObserver", FakeResizeObserver);
}

export function observedCount(): number {
  let count = 0;
  for (const observer of FakeResizeObserver.live) count += observer.targets.size;
  return count;
}

// Gives the element a client size and notifies every observer watching it.
export function resizeElement(element: Element, width: number, height: number): void {
  Object.defineProperty(element, "clientWidth", { configurable: true, value: width });
  Object.defineProperty(element, "clientHeight", { configurable: true, value: height });
  act(() => {
    for (const observer of FakeResizeObserver.live) {
      if (observer.targets.has(element)) observer.deliver(element);
    }
  });
}

// Moves fake time forward inside act, so timer-driven state lands before assertions.
export function advance(ms: number): void {
  act(() => {
    vi.advanceTimersByTime(ms);
  });
}
