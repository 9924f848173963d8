// What every browser test of the playground shares: a static server for the site
// folder, Debian's Chromium or Firefox ESR (HORALUX_BROWSER=firefox) driven by
// puppeteer-core, a record of everything that went wrong on a page, and a list of
// failed checks that ends the run.
//
//   const checks = new Checks('name.test');
//   await runBrowserTest(checks, { site, nodeModules, locale: 'en-US' }, async (browser) => {
//     const page = await browser.openPage({ fragment: '#tz=UTC&lc=en-US', timezone: 'UTC' });
//     await setInputs(page, { '#format': '%F' });
//     checks.equal((await readPage(page)).result, '2024-03-05', 'the result');
//   });
//
// runBrowserTest fails the run on any console error, uncaught exception or failed
// request of any page, closes the browser and exits with 0 or 1.
// puppeteer-core and axe-core are loaded from the node_modules that tests/web/install-node-modules
// made in the build folder: the folder given, or HORALUX_NODE_MODULES.
import { createRequire } from 'node:module';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';

export const chromiumPath = process.env.HORALUX_CHROMIUM || '/usr/bin/chromium';

// --disable-ipc-flooding-protection: the tests change the inputs hundreds of
// times a second, and each change replaces the URL fragment, which Chromium
// would otherwise stop doing after 200 changes in 10 seconds.
const chromiumFlags = [
  '--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
  '--disable-ipc-flooding-protection',
];

const mimeTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.ico': 'image/x-icon',
  '.json': 'application/json',
  '.txt': 'text/plain; charset=utf-8',
  '.webmanifest': 'application/manifest+json',
  '.woff2': 'font/woff2',
};

// The arguments of a test script: the names of its positional arguments, each
// required unless it has a default. Exits with usage 2 when one is missing.
export function scriptArguments(script, names, defaults = {}) {
  const values = {};
  const given = process.argv.slice(2);
  names.forEach((name, i) => {
    values[name] = given[i] ?? defaults[name];
  });
  if (values.nodeModules === undefined) values.nodeModules = process.env.HORALUX_NODE_MODULES;
  const missing = names.filter((name) => values[name] === undefined);
  if (missing.length > 0) {
    console.error(`usage: node ${script} ${names.map((n) => n.toUpperCase()).join(' ')}`);
    console.error(`missing: ${missing.join(', ')}`);
    process.exit(2);
  }
  return values;
}

// puppeteer-core from `folder`, which is either the folder that holds node_modules
// or node_modules itself: require's search from a file inside it finds both.
export function loadPuppeteer(folder = process.env.HORALUX_NODE_MODULES) {
  if (!folder) throw new Error('no node_modules folder: give one or set HORALUX_NODE_MODULES');
  const require = createRequire(path.join(path.resolve(folder), 'horalux-tests.cjs'));
  return require('puppeteer-core');
}

// The source of axe-core, to be run inside a page, from the same node_modules.
export function axeSource(folder = process.env.HORALUX_NODE_MODULES) {
  if (!folder) throw new Error('no node_modules folder: give one or set HORALUX_NODE_MODULES');
  const require = createRequire(path.join(path.resolve(folder), 'horalux-tests.cjs'));
  return fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');
}

// Serves the files of `root` on 127.0.0.1 at a free port: GET and HEAD only, no
// directory listing (a folder gives its index.html or 404), nothing outside the
// folder, symbolic links included. `types` replaces the media types of some
// extensions, as other servers send them. Resolves to { url, close() }.
export async function serveFolder(root, types = {}) {
  const top = fs.realpathSync(root);
  const typeOf = { ...mimeTypes, ...types };
  const server = http.createServer((request, response) => {
    const fail = (status) => {
      response.writeHead(status, { 'Content-Type': 'text/plain; charset=utf-8' });
      response.end(`${status}\n`);
    };
    if (request.method !== 'GET' && request.method !== 'HEAD') return fail(405);
    let relative;
    try {
      relative = decodeURIComponent(new URL(request.url, 'http://host').pathname);
    } catch {
      return fail(400);
    }
    if (relative.includes('\0')) return fail(400);
    let file = path.join(top, relative);
    try {
      file = fs.realpathSync(file);
      if (fs.statSync(file).isDirectory()) file = fs.realpathSync(path.join(file, 'index.html'));
    } catch {
      return fail(404);
    }
    const inside = path.relative(top, file);
    if (inside === '' || inside.startsWith('..') || path.isAbsolute(inside)) return fail(404);
    let body;
    try {
      if (!fs.statSync(file).isFile()) return fail(404);
      body = fs.readFileSync(file);
    } catch {
      return fail(404);
    }
    response.writeHead(200, {
      'Content-Type': typeOf[path.extname(file).toLowerCase()] || 'application/octet-stream',
      'Content-Length': body.length,
      'Cache-Control': 'no-store',
      'X-Content-Type-Options': 'nosniff',
    });
    response.end(request.method === 'HEAD' ? undefined : body);
  });
  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', resolve);
  });
  const { port } = server.address();
  return {
    url: `http://127.0.0.1:${port}/`,
    close: () => new Promise((resolve) => {
      server.closeAllConnections?.();
      server.close(() => resolve());
    }),
  };
}

// The browser the tests drive: Debian's Chromium, or with HORALUX_BROWSER=firefox
// Debian's Firefox ESR over WebDriver BiDi.
export const browserName = process.env.HORALUX_BROWSER === 'firefox' ? 'firefox' : 'chromium';
export const firefoxPath = process.env.HORALUX_FIREFOX || '/usr/bin/firefox-esr';

// Firefox's preferences for a test run: the locale of its pages, no first-run
// pages or updates, a clipboard that a test may read without a user's gesture,
// and the colour scheme pages see (puppeteer has no call for it over BiDi), as
// the content override's values: 0 dark, 1 light, 2 the system's.
function firefoxPreferences(locale, colorScheme) {
  return {
    'intl.locale.requested': locale,
    'intl.accept_languages': `${locale},${locale.split('-')[0]}`,
    'layout.css.prefers-color-scheme.content-override': colorScheme === 'dark' ? 0 : colorScheme === 'light' ? 1 : 2,
    'dom.events.asyncClipboard.readText': true,
    'dom.events.testing.asyncClipboard': true,
    'browser.shell.checkDefaultBrowser': false,
    'app.update.enabled': false,
  };
}

// Starts the browser with a fresh profile, in `locale` (the browser's language,
// its Accept-Language and ICU's default locale) and, for Firefox, `colorScheme`.
async function startBrowser(puppeteer, name, locale, colorScheme) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), `horalux-${name}-`));
  const env = { ...process.env, LANG: `${locale.replace('-', '_')}.UTF-8`, LANGUAGE: locale.replace('-', '_') };
  try {
    const browser = name === 'firefox'
      ? await puppeteer.launch({
        browser: 'firefox', protocol: 'webDriverBiDi', executablePath: firefoxPath, headless: true,
        userDataDir: profile, extraPrefsFirefox: firefoxPreferences(locale, colorScheme), env,
      })
      : await puppeteer.launch({
        executablePath: chromiumPath, headless: true, pipe: true, userDataDir: profile,
        args: [...chromiumFlags, `--lang=${locale}`], env,
      });
    return { browser, profile };
  } catch (error) {
    fs.rmSync(profile, { recursive: true, force: true });
    throw error;
  }
}

// Serves `site` (with the media `types` given, see serveFolder) and starts the
// browser (`browser`, 'chromium' or 'firefox', HORALUX_BROWSER's by default) with
// a fresh profile, in `locale`. Every page opened through it records its console
// errors, uncaught exceptions and failed requests in `problems`, each as a line
// of text naming the page.
export async function launchBrowser({ site, nodeModules, locale = 'en-US', types, browser: name = browserName } = {}) {
  const puppeteer = loadPuppeteer(nodeModules);
  const server = await serveFolder(site, types);
  // Chromium sets the colour scheme of each page; Firefox takes it from a
  // preference, so a page of another scheme opens in a browser of its own,
  // started the first time one is asked for and kept for the others.
  const started = {};
  const browserFor = async (colorScheme) => {
    const key = name === 'firefox' ? colorScheme ?? 'system' : 'any';
    started[key] ??= startBrowser(puppeteer, name, locale, colorScheme);
    return (await started[key]).browser;
  };
  let browser;
  try {
    browser = await browserFor(undefined);
  } catch (error) {
    await server.close();
    throw error;
  }

  const problems = [];
  let pages = 0;

  // Opens the site (with `fragment`, e.g. '#tz=UTC&lc=en-US') in a new page set
  // to `timezone`, `colorScheme` ('light' or 'dark') and `viewport` (in Chromium,
  // a locale of its own as well: navigator.language, Accept-Language and ICU's
  // default locale), and waits for it to be ready unless `wait` is false.
  async function openPage({ fragment = '', timezone = 'UTC', colorScheme, viewport = { width: 1280, height: 900 },
    locale: pageLocale = locale, label, wait = true } = {}) {
    const page = await (await browserFor(colorScheme)).newPage();
    const pageName = label || `page ${++pages}`;
    page.on('console', (message) => {
      if (message.type() === 'error') {
        const where = message.location();
        problems.push(`${pageName}: console error: ${message.text()}${where?.url ? ` (${where.url})` : ''}`);
      }
    });
    page.on('pageerror', (error) => problems.push(`${pageName}: uncaught: ${error?.stack || error}`));
    page.on('requestfailed', (request) =>
      problems.push(`${pageName}: request failed: ${request.url()} ${request.failure()?.errorText || ''}`));
    page.on('response', (response) => {
      if (response.status() >= 400) problems.push(`${pageName}: HTTP ${response.status()} for ${response.url()}`);
    });
    await page.setViewport(viewport);
    await page.emulateTimezone(timezone);
    if (name === 'chromium') {
      const session = await page.createCDPSession();
      await session.send('Emulation.setLocaleOverride', { locale: pageLocale });
      await session.send('Emulation.setUserAgentOverride', { userAgent: await page.browser().userAgent(),
        acceptLanguage: `${pageLocale},${pageLocale.split('-')[0]};q=0.9` });
      if (colorScheme) await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: colorScheme }]);
    } else if (pageLocale !== locale) {
      throw new Error(`Firefox takes its locale at launch: ${pageLocale} for a page of a ${locale} run`);
    }
    await page.goto(server.url + fragment, { waitUntil: 'load' });
    if (wait) await waitReady(page);
    return page;
  }

  // Lets the pages of the site read and write the clipboard without a user's
  // gesture (Firefox's preferences already do).
  async function allowClipboard() {
    if (name !== 'chromium') return;
    await browser.defaultBrowserContext().overridePermissions(server.url.replace(/\/$/, ''),
      ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
  }

  return {
    puppeteer,
    browser,
    name,
    url: server.url,
    problems,
    openPage,
    allowClipboard,
    async close() {
      try {
        for (const launch of Object.values(started)) {
          const { browser: each, profile } = await launch;
          try {
            await each.close();
          } finally {
            fs.rmSync(profile, { recursive: true, force: true });
          }
        }
      } finally {
        await server.close();
      }
    },
  };
}

// Waits until the page says it is ready: the module loaded and the first result shown.
export async function waitReady(page, timeout = 30000) {
  await page.waitForFunction(() => document.documentElement.dataset.ready === 'true', { timeout });
}

// Sets the value of each input or select named by its selector and dispatches
// `input` and `change` on it, as a user's edit does, in one round trip.
export async function setInputs(page, values) {
  await page.evaluate((entries) => {
    for (const [selector, value] of entries) {
      const element = document.querySelector(selector);
      if (element === null) throw new Error(`no element ${selector}`);
      element.value = value;
      element.dispatchEvent(new Event('input', { bubbles: true }));
      element.dispatchEvent(new Event('change', { bubbles: true }));
    }
  }, Object.entries(values));
}

// The centre of the first place where `text` stands in the text of the element
// `selector`, on the screen, or null: the place a person points at to show it,
// scrolled into view.
export async function centreOfText(page, selector, text) {
  return page.evaluate((where, wanted) => {
    const element = document.querySelector(where);
    const nodes = [];
    const walker = document.createTreeWalker(element, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node !== null; node = walker.nextNode()) nodes.push(node);
    const whole = nodes.map((node) => node.data).join('');
    const at = whole.indexOf(wanted);
    if (at < 0) return null;
    // The boundary `offset` of the whole text as a place in one of its nodes.
    const placeOf = (offset, end) => {
      let before = 0;
      for (const node of nodes) {
        if (offset < before + node.length || (end && offset === before + node.length)) return [node, offset - before];
        before += node.length;
      }
      return null;
    };
    const range = document.createRange();
    range.setStart(...placeOf(at, false));
    range.setEnd(...placeOf(at + wanted.length, true));
    range.startContainer.parentElement.scrollIntoView({ block: 'center' });
    const box = range.getBoundingClientRect();
    return { x: box.left + box.width / 2, y: box.top + box.height / 2 };
  }, selector, text);
}

// What the page shows: the inputs, #result, #error and #command.
export async function readPage(page) {
  return page.evaluate(() => {
    const text = (id) => document.getElementById(id)?.textContent ?? null;
    const value = (id) => document.getElementById(id)?.value ?? null;
    return {
      datetime: value('datetime'), format: value('format'), zone: value('zone'), locale: value('locale'),
      result: text('result'), error: text('error'), command: text('command'),
    };
  });
}

// A list of failed checks: each check that fails prints its message at once and
// counts; report() prints the total and returns the exit status.
export class Checks {
  constructor(name) {
    this.name = name;
    this.count = 0;
    this.failures = 0;
  }

  ok(condition, message) {
    this.count++;
    if (!condition) {
      this.failures++;
      console.log(`FAIL ${message}`);
    }
    return Boolean(condition);
  }

  equal(actual, expected, message) {
    return this.ok(actual === expected,
      `${message}\n  got      ${JSON.stringify(actual)}\n  expected ${JSON.stringify(expected)}`);
  }

  // Passes when the list is empty; otherwise prints each of its entries.
  none(list, message) {
    return this.ok(list.length === 0, `${message}:\n  ${list.join('\n  ')}`);
  }

  // Runs one section of a test; an exception in it fails it and the next section runs.
  async section(name, body) {
    try {
      await body();
    } catch (error) {
      this.ok(false, `${name}: ${error?.stack || error}`);
    }
  }

  report() {
    console.log(`${this.name} (${browserName}): ${this.count} checks, ${this.failures} failed`);
    return this.failures === 0 ? 0 : 1;
  }
}

// Runs a test's body with a browser and turns any exception into a failure, so
// that every script ends the same way: its checks reported, the browser closed,
// exit status 0 or 1.
export async function runBrowserTest(checks, options, body) {
  let browser;
  try {
    browser = await launchBrowser(options);
    await body(browser);
  } catch (error) {
    checks.ok(false, `the test stopped: ${error?.stack || error}`);
  } finally {
    if (browser) {
      checks.none(browser.problems, 'console errors, uncaught exceptions or failed requests');
      await browser.close().catch((error) => checks.ok(false, `closing the browser: ${error}`));
    }
  }
  process.exit(checks.report());
}
