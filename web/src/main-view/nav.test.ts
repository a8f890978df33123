import { describe, expect, it } from "vitest";

import { APP_NAME, APP_VERSION, BASE_VERSION, VERSION_LINE, shortVersion } from "./app-info";
import { NAV_GROUPS, labelFor, sectionFromHash, type NavGroup } from "./nav";

describe("module values", () => {
  it("names the product and its versions", () => {
    expect([APP_NAME, APP_VERSION, BASE_VERSION]).toEqual(["Mirzu", "0.1.0", "1.0"]);
    expect(VERSION_LINE).toBe("0.1.0 \u00B7 base 1.0");
  });

  it.each([
    ["1.0.0", "1.0"],
    ["2.13.4", "2.13"],
    ["3", "3"],
  ])("shortens %s to %s", (version, short) => {
    expect(shortVersion(version)).toBe(short);
  });

  it("holds one group of five sections", () => {
    expect(NAV_GROUPS).toEqual([
      {
        title: "Mirzu",
        items: [
          { id: "cloud", label: "Cloud" },
          { id: "timers", label: "Timers" },
          { id: "inbox", label: "Inbox" },
          { id: "problems", label: "Problems" },
          { id: "settings", label: "Settings" },
        ],
      },
    ]);
  });
});

describe("labelFor", () => {
  it.each([
    ["cloud", "Cloud"],
    ["problems", "Problems"],
    ["Problems", "Problems"],
    ["unknown", "unknown"],
    ["", ""],
  ])("labels %j as %j", (id, label) => {
    expect(labelFor(id)).toBe(label);
  });

  it("takes the first match across groups in order", () => {
    const groups: NavGroup[] = [
      { title: "A", items: [{ id: "x", label: "First" }] },
      {
        title: "B",
        items: [
          { id: "x", label: "Second" },
          { id: "y", label: "Why" },
        ],
      },
    ];
    expect(labelFor("x", groups)).toBe("First");
    expect(labelFor("y", groups)).toBe("Why");
  });
});

describe("sectionFromHash", () => {
  it.each([
    ["#inbox", "inbox"],
    ["#settings", "settings"],
    ["#Inbox", null],
    ["#inbox ", null],
    ["#inbox%20", null],
    ["# inbox", null],
    ["#nowhere", null],
    ["#", null],
    ["", null],
    ["##inbox", null],
  ])("%j opens %j", (hash, section) => {
    expect(sectionFromHash(hash)).toBe(section);
  });
});
