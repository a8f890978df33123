#!/usr/bin/env node
// Turns the configuration file into the C++ construction of the Context. Every key is checked
// against the schema below: an unknown, missing or repeated key, a value of the wrong type and
// sizes that contradict each other stop the build with the key's path, so the file and the record
// never drift apart.
//
//   node generate-context.mjs --config FILE --project-root DIR --package-name NAME [--out FILE.cpp]
//
// Without --out the file is only checked.

import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import { basename, resolve } from 'node:path';

class ConfigError extends Error {}

const fail = (path, message) => {
  throw new ConfigError(`${path}: ${message}`);
};

const typeName = (value) =>
  value === null ? 'null' : Array.isArray(value) ? 'array' : typeof value;

// Three lower-case reverse-domain labels; it becomes a folder name, so nothing else is allowed.
const IDENTIFIER = /^[a-z]([a-z0-9-]{0,61}[a-z0-9])?(\.[a-z]([a-z0-9-]{0,61}[a-z0-9])?){2}$/;
// Semantic Versioning 2.0.0, the grammar's own expression.
const SEMVER =
  /^(0|[1-9]\d*)\.(0|[1-9]\d*)\.(0|[1-9]\d*)(?:-((?:0|[1-9]\d*|\d*[a-zA-Z-][0-9a-zA-Z-]*)(?:\.(?:0|[1-9]\d*|\d*[a-zA-Z-][0-9a-zA-Z-]*))*))?(?:\+([0-9a-zA-Z-]+(?:\.[0-9a-zA-Z-]+)*))?$/;
const COLOUR = /^#([0-9a-fA-F]{6}|[0-9a-fA-F]{8})$/;

// Value kinds: each checks a value and writes it as a C++ expression.
const kinds = {
  string: {
    check: (v, p) => typeof v === 'string' || fail(p, `expected a string, got ${typeName(v)}`),
    cpp: (v) => cppString(v),
  },
  bool: {
    check: (v, p) => typeof v === 'boolean' || fail(p, `expected true or false, got ${typeName(v)}`),
    cpp: (v) => String(v),
  },
  number: {
    check: (v, p) =>
      (typeof v === 'number' && Number.isFinite(v)) || fail(p, `expected a number, got ${typeName(v)}`),
    cpp: (v) => cppDouble(v),
  },
  oneOf: (...allowed) => ({
    check: (v, p) =>
      allowed.includes(v) || fail(p, `expected one of ${allowed.map((a) => JSON.stringify(a)).join(', ')}`),
    cpp: (v) => cppString(v),
  }),
  stringList: {
    check: (v, p) => {
      if (!Array.isArray(v)) fail(p, `expected a list of strings, got ${typeName(v)}`);
      v.forEach((item, i) => typeof item === 'string' || fail(`${p}[${i}]`, 'expected a string'));
      return true;
    },
    cpp: (v) => `{${v.map(cppString).join(', ')}}`,
  },
  colour: {
    check: (v, p) =>
      (typeof v === 'string' && COLOUR.test(v)) || fail(p, 'expected a colour "#rrggbb" or "#rrggbbaa"'),
    cpp: (v) => {
      const byte = (i) => parseInt(v.slice(1 + 2 * i, 3 + 2 * i), 16);
      return `Rgba{${byte(0)}, ${byte(1)}, ${byte(2)}, ${v.length === 9 ? byte(3) : 255}}`;
    },
  },
  // A single-line policy: it goes into a response header as it stands.
  policy: {
    check: (v, p) =>
      (typeof v === 'string' && /^[\x20-\x7e]+$/.test(v)) ||
      fail(p, 'expected a policy on one line of printable characters'),
    cpp: (v) => cppString(v),
  },
};

// null allowed, written as an empty optional (or `empty` where the record uses another form).
const nullable = (kind, empty = 'std::nullopt') => ({
  check: (v, p) => v === null || kind.check(v, p),
  cpp: (v) => (v === null ? empty : kind.cpp(v)),
  nullable: true,
});

const windowSchema = [
  ['label', kinds.string],
  ['create', kinds.bool],
  ['url', kinds.string],
  ['title', kinds.string],
  ['width', kinds.number],
  ['height', kinds.number],
  ['minWidth', nullable(kinds.number)],
  ['minHeight', nullable(kinds.number)],
  ['maxWidth', nullable(kinds.number)],
  ['maxHeight', nullable(kinds.number)],
  ['x', nullable(kinds.number)],
  ['y', nullable(kinds.number)],
  ['center', kinds.bool],
  ['preventOverflow', kinds.bool],
  ['resizable', kinds.bool],
  ['maximizable', kinds.bool],
  ['minimizable', kinds.bool],
  ['closable', kinds.bool],
  ['fullscreen', kinds.bool],
  ['maximized', kinds.bool],
  ['focus', kinds.bool],
  ['focusable', kinds.bool],
  ['visible', kinds.bool],
  ['decorations', kinds.bool],
  ['shadow', kinds.bool],
  ['transparent', kinds.bool],
  ['backgroundColor', nullable(kinds.colour)],
  ['theme', nullable(kinds.oneOf('light', 'dark'))],
  ['alwaysOnTop', kinds.bool],
  ['alwaysOnBottom', kinds.bool],
  ['visibleOnAllWorkspaces', kinds.bool],
  ['contentProtected', kinds.bool],
  ['skipTaskbar', kinds.bool],
  ['parent', nullable(kinds.string)],
  ['windowClassname', nullable(kinds.string)],
  ['noRedirectionBitmap', kinds.bool],
  ['windowEffects', nullable(kinds.stringList, '{}')],
  ['dragDropEnabled', kinds.bool],
  ['zoomHotkeysEnabled', kinds.bool],
  ['incognito', kinds.bool],
  ['useHttpsScheme', kinds.bool],
  ['devtools', nullable(kinds.bool)],
  ['javascriptDisabled', kinds.bool],
  ['browserExtensionsEnabled', kinds.bool],
  ['generalAutofillEnabled', kinds.bool],
  ['additionalBrowserArgs', nullable(kinds.string)],
  ['userAgent', nullable(kinds.string)],
  ['proxyUrl', nullable(kinds.string)],
  ['dataDirectory', nullable(kinds.string)],
  ['backgroundThrottling', nullable(kinds.oneOf('disabled', 'suspend', 'throttle'))],
  ['scrollBarStyle', kinds.oneOf('default', 'fluentOverlay')],
];

const securitySchema = [
  ['csp', nullable(kinds.policy)],
  ['devCsp', nullable(kinds.policy)],
  ['freezePrototype', kinds.bool],
  ['dangerousDisableAssetCspModification', kinds.bool],
];

function checkObject(value, path, keys) {
  if (typeName(value) !== 'object') fail(path, `expected an object, got ${typeName(value)}`);
  for (const key of Object.keys(value)) {
    if (!keys.includes(key)) fail(path, `unknown key "${key}"`);
  }
  for (const key of keys) {
    if (!(key in value)) fail(path, `missing key "${key}"`);
  }
}

function checkRecord(value, path, schema) {
  checkObject(value, path, schema.map(([key]) => key));
  for (const [key, kind] of schema) kind.check(value[key], `${path}.${key}`);
}

// A window's size must lie within its limits, and the limits must leave room for a size.
function checkSizeLimits(window, path, axis) {
  const size = axis.toLowerCase();
  const min = window[`min${axis}`];
  const max = window[`max${axis}`];
  if (min !== null && min > window[size]) {
    fail(`${path}.min${axis}`, `${min} is above ${size} ${window[size]}`);
  }
  if (min !== null && max !== null && max < min) {
    fail(`${path}.max${axis}`, `${max} is below min${axis} ${min}`);
  }
  if (max !== null && max < window[size]) {
    fail(`${path}.max${axis}`, `${max} is below ${size} ${window[size]}`);
  }
}

const abbreviated = (text) => {
  const line = text.replace(/\s+/g, ' ');
  return line.length > 40 ? `${line.slice(0, 37)}...` : line;
};

// JSON.parse keeps the last of two equal keys without a word. This walks the (already parsed, so
// well-formed) text and fails on the first key that an object repeats, naming both values.
function checkNoRepeatedKeys(text) {
  const open = [];  // per open object or array: its path, and for objects the values seen by key
  let at = 0;
  const skipString = () => {
    const start = at;
    for (at += 1; text[at] !== '"'; at += text[at] === '\\' ? 2 : 1);
    at += 1;
    return JSON.parse(text.slice(start, at));
  };
  const memberPath = (frame) =>
    frame.values ? (frame.path ? `${frame.path}.${frame.key}` : frame.key) : `${frame.path}[${frame.index}]`;
  // At the end of an object member: compare its value with an earlier one of the same key.
  const endMember = (frame) => {
    if (!frame.values || frame.key === null) return;
    const value = abbreviated(text.slice(frame.valueStart, at).trim());
    if (frame.values.has(frame.key)) {
      fail(memberPath(frame), `given twice, ${frame.values.get(frame.key)} and then ${value}`);
    }
    frame.values.set(frame.key, value);
    frame.key = null;
  };
  while (at < text.length) {
    const c = text[at];
    const frame = open.at(-1);
    if (c === '"') {
      const value = skipString();
      if (frame?.values && frame.expectKey) {
        frame.key = value;
        frame.expectKey = false;
        frame.valueStart = text.indexOf(':', at) + 1;
        at = frame.valueStart;
      }
      continue;
    }
    if (c === '{' || c === '[') {
      const path = frame ? memberPath(frame) : '';
      open.push({ path, values: c === '{' ? new Map() : null, key: null, expectKey: true, index: 0, valueStart: 0 });
    } else if (c === '}' || c === ']') {
      endMember(frame);
      open.pop();
    } else if (c === ',') {
      endMember(frame);
      if (frame.values) frame.expectKey = true;
      else frame.index += 1;
    }
    at += 1;
  }
}

export function validate(config, projectRoot) {
  checkObject(config, 'configuration', ['productName', 'version', 'identifier', 'build', 'app', 'bundle']);
  kinds.string.check(config.productName, 'productName');
  kinds.string.check(config.version, 'version');
  if (!SEMVER.test(config.version)) fail('version', `"${config.version}" is not a semantic version`);
  kinds.string.check(config.identifier, 'identifier');
  if (!IDENTIFIER.test(config.identifier)) {
    fail('identifier', `"${config.identifier}" is not three lower-case reverse-domain labels`);
  }

  checkObject(config.build, 'build', ['devUrl', 'frontendDist']);
  kinds.string.check(config.build.devUrl, 'build.devUrl');
  let devUrl;
  try {
    devUrl = new URL(config.build.devUrl);
  } catch {
    fail('build.devUrl', `"${config.build.devUrl}" is not a URL`);
  }
  if (devUrl.protocol !== 'http:' && devUrl.protocol !== 'https:') fail('build.devUrl', 'expected an http address');
  kinds.string.check(config.build.frontendDist, 'build.frontendDist');

  checkObject(config.app, 'app', ['windows', 'security']);
  if (!Array.isArray(config.app.windows) || config.app.windows.length === 0) {
    fail('app.windows', 'expected a list of at least one window');
  }
  const labels = new Set();
  config.app.windows.forEach((window, i) => {
    const path = `app.windows[${i}]`;
    checkRecord(window, path, windowSchema);
    if (window.label === '' || labels.has(window.label)) fail(`${path}.label`, 'labels must be unique and not empty');
    labels.add(window.label);
    for (const key of ['width', 'height', 'minWidth', 'minHeight', 'maxWidth', 'maxHeight']) {
      if (window[key] !== null && window[key] <= 0) fail(`${path}.${key}`, 'expected a positive size');
    }
    checkSizeLimits(window, path, 'Width');
    checkSizeLimits(window, path, 'Height');
  });
  checkRecord(config.app.security, 'app.security', securitySchema);

  checkObject(config.bundle, 'bundle', ['icon']);
  kinds.stringList.check(config.bundle.icon, 'bundle.icon');
  config.bundle.icon.forEach((icon, i) => {
    if (!existsSync(resolve(projectRoot, icon))) fail(`bundle.icon[${i}]`, `no file "${icon}" in the project`);
  });
}

function cppString(text) {
  let out = '"';
  for (const byte of Buffer.from(text, 'utf8')) {
    const c = String.fromCharCode(byte);
    if (c === '"' || c === '\\') out += `\\${c}`;
    else if (byte >= 0x20 && byte < 0x7f && c !== '?') out += c;
    else out += `\\${byte.toString(8).padStart(3, '0')}`;  // octal: never swallows what follows
  }
  return `${out}"`;
}

function cppDouble(value) {
  const text = String(value);
  return /[.e]/.test(text) ? text : `${text}.0`;
}

function generate(config, { source, packageName }) {
  const windows = config.app.windows
    .map((window) => {
      const fields = windowSchema.map(([key, kind]) => `  window.${key} = ${kind.cpp(window[key])};`);
      return `  {\n    WindowConfig window;\n  ${fields.join('\n  ')}\n    windows.push_back(std::move(window));\n  }`;
    })
    .join('\n');
  const security = securitySchema
    .map(([key, kind]) => `  config.security.${key} = ${kind.cpp(config.app.security[key])};`)
    .join('\n');

  return `// Generated from ${source} by generate-context.mjs; do not edit.
#include <utility>

#include "config/read_or_fault.hpp"
#include "config/context.hpp"
#include "config/default_icon.hpp"

namespace mirzu::config {

namespace {

std::vector<WindowConfig> configuredWindows() {
  std::vector<WindowConfig> windows;
${windows}
  return windows;
}

}  // namespace

Context generateContext(assets::AssetService assets) {
  Configuration config;
  config.productName = ${cppString(config.productName)};
  config.version = ${cppString(config.version)};
  config.identifier = ${cppString(config.identifier)};
  config.windows = configuredWindows();
${security}
  // Read here, at run time, as well as when the build checked the file.
  config.devUrl = readUrlOrFault(${cppString(config.build.devUrl)});
  config.frontendDist = ${cppString(config.build.frontendDist)};
  config.icons = ${kinds.stringList.cpp(config.bundle.icon)};

  PackageInfo packageInfo;
  packageInfo.name = config.productName;
  packageInfo.version = readVersionOrFault(config.version);
  packageInfo.authors = "";
  packageInfo.description = "";
  packageInfo.packageName = ${cppString(packageName)};

  Context context{
      .config = std::move(config),
      .assets = assets,
      .defaultWindowIcon = loadDefaultWindowIcon(),
      .packageInfo = std::move(packageInfo),
      .permissions = permissions::compiledGrantTable(),
  };
  return context;
}

}  // namespace mirzu::config
`;
}

function parseArguments(argv) {
  const options = {};
  for (let i = 0; i < argv.length; i += 2) {
    const name = argv[i].replace(/^--/, '');
    if (!['config', 'out', 'project-root', 'package-name'].includes(name) || i + 1 >= argv.length) {
      throw new ConfigError(`usage: generate-context.mjs --config FILE --project-root DIR --package-name NAME [--out FILE]`);
    }
    options[name] = argv[i + 1];
  }
  for (const required of ['config', 'project-root', 'package-name']) {
    if (!options[required]) throw new ConfigError(`missing --${required}`);
  }
  return options;
}

let source = 'generate-context';
try {
  const options = parseArguments(process.argv.slice(2));
  source = basename(options.config);
  let config;
  try {
    config = JSON.parse(readFileSync(options.config, 'utf8'));
  } catch (error) {
    throw new ConfigError(`not readable as JSON: ${error.message}`);
  }
  checkNoRepeatedKeys(readFileSync(options.config, 'utf8'));
  validate(config, options['project-root']);
  if (options.out) {
    const code = generate(config, { source, packageName: options['package-name'] });
    // Leave an unchanged file alone so nothing downstream rebuilds.
    if (!existsSync(options.out) || readFileSync(options.out, 'utf8') !== code) writeFileSync(options.out, code);
  }
} catch (error) {
  if (!(error instanceof ConfigError)) throw error;
  process.stderr.write(`${source}: ${error.message}\n`);
  process.exit(1);
}
