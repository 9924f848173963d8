// The playground on every screen and however it is served: a phone with a long
// error, a phone whose on-screen keyboard covers half of it while the format is
// typed, a server that sends the module as application/octet-stream, and the
// page opened from a file.
//
//   node screens.test.mjs SITE NODE_MODULES
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { Checks, launchBrowser, readPage, runBrowserTest, scriptArguments, setInputs, waitReady } from './harness.mjs';

const args = scriptArguments('screens.test.mjs', ['site', 'nodeModules']);
const checks = new Checks('screens.test');

const phone = { width: 390, height: 844, isMobile: true, hasTouch: true };
// The same phone with its keyboard up: about half of its height is left.
const phoneTyping = { ...phone, height: 400 };

await runBrowserTest(checks, { site: args.site, nodeModules: args.nodeModules, locale: 'en-US' }, async (browser) => {
  await checks.section('a phone with a long error', async () => {
    const page = await browser.openPage({ fragment: '#tz=UTC&lc=en-US', viewport: phone, label: 'phone' });
    // A phone's browser widens the layout to content that does not fit, and zooms
    // out: the edge is the screen's width, not the window's.
    const look = () => page.evaluate((screen) => {
      const error = document.getElementById('error');
      const outside = [...document.querySelectorAll('input, select, .hint, label')]
        .filter((e) => e.getClientRects().length > 0 && e.getBoundingClientRect().right > screen + 0.5)
        .map((e) => e.id || e.textContent.slice(0, 30));
      return { width: document.documentElement.scrollWidth, window: screen, outside,
        errorScrolls: error.scrollWidth > error.clientWidth };
    }, phone.width);
    for (const d of ['2024-03-05T13:05:09', '2024-03-05 13:05:09 and a few words that make the echoed line long']) {
      await setInputs(page, { '#datetime': d, '#format': '%A %d %B %Y' });
      const shown = await look();
      const what = (await readPage(page)).error === '' ? 'a result' : 'a long error';
      checks.ok(shown.width <= shown.window, `with ${what}, the page is ${shown.width} px wide in a ${shown.window} px window`);
      checks.none(shown.outside, `with ${what}, fields, hints and labels reach past the right edge`);
      if (what === 'a long error') checks.ok(shown.errorScrolls, 'the long error line scrolls inside its box');
    }
    await page.close();
  });

  await checks.section('the result in view while the format is typed on a phone', async () => {
    const page = await browser.openPage({ fragment: '#tz=UTC&lc=en-US', viewport: phoneTyping, label: 'phone, typing' });
    const rows = [
      { d: '2024-03-05T13:05:09', f: '%A %d %B %Y', box: '#result' },
      { d: '2024-13-01', f: '%A %d %B %Y', box: '#error' },
    ];
    for (const row of rows) {
      await setInputs(page, { '#datetime': row.d, '#format': row.f });
      await page.evaluate(() => {
        document.activeElement?.blur();
        window.scrollTo(0, 0);
      });
      await page.focus('#format');
      const seen = await page.waitForFunction((box, field) => {
        const inside = (selector) => {
          const r = document.querySelector(selector).getBoundingClientRect();
          return r.height > 0 && r.top >= 0 && r.bottom <= window.innerHeight;
        };
        return inside(box) && inside(field);
      }, { timeout: 3000 }, row.box, '#format').then(() => true, () => false);
      const where = await page.evaluate((box) => {
        const r = (s) => document.querySelector(s).getBoundingClientRect();
        return `format ${Math.round(r('#format').top)}..${Math.round(r('#format').bottom)}, ` +
          `${box} ${Math.round(r(box).top)}..${Math.round(r(box).bottom)} in ${window.innerHeight} px`;
      }, row.box);
      checks.ok(seen, `the format and ${row.box} in view together while the format has the focus: ${where}`);
    }
    await page.close();
  });

  await checks.section('a module served as application/octet-stream', async () => {
    const other = await launchBrowser({ site: args.site, nodeModules: args.nodeModules,
      types: { '.wasm': 'application/octet-stream' } });
    try {
      const page = await other.openPage({ fragment: '#d=2024-03-05&f=%25F&tz=UTC&lc=en-US', label: 'octet-stream',
        wait: false });
      const ready = await waitReady(page, 10000).then(() => true, () => false);
      const shown = await readPage(page);
      checks.ok(ready, `the page starts: ${JSON.stringify(shown.error)}`);
      checks.equal(`${shown.result}|${shown.error}`, '2024-03-05|', 'the result of a page whose module is octet-stream');
      checks.none(other.problems, 'console errors, uncaught exceptions or failed requests with octet-stream');
    } finally {
      await other.close();
    }
  });

  await checks.section('the module preloaded with the page', async () => {
    // A page of its own, whose every request and warning is seen from the start.
    const page = await browser.browser.newPage();
    const asked = [];
    const warned = [];
    page.on('request', (request) => asked.push(new URL(request.url()).pathname));
    page.on('console', (message) => {
      if (/preload/i.test(message.text())) warned.push(message.text());
    });
    await page.goto(`${browser.url}#d=2024-03-05&f=%25F&tz=UTC&lc=en-US`, { waitUntil: 'load' });
    await waitReady(page);
    // Long enough for a browser to warn of a preload that nothing used.
    await new Promise((resolve) => setTimeout(resolve, 3500));
    checks.equal(asked.filter((p) => p === '/horalux.wasm').length, 1, `requests of the module: ${asked.join(' ')}`);
    checks.equal(asked.filter((p) => p === '/horalux.js').length, 1, `requests of the script: ${asked.join(' ')}`);
    checks.none(warned, 'warnings of a preload');
    await page.close();
  });

  await checks.section('the page opened from a file', async () => {
    // A page of its own, outside the harness's record: Chromium loads no module
    // from a file, and the console says so, as it must; Firefox loads the module
    // and its WebAssembly from the page's own folder, and then the page works.
    // On a phone's width, the message wraps inside its box.
    const page = await browser.browser.newPage();
    await page.setViewport(phone);
    await page.goto(pathToFileURL(path.join(path.resolve(args.site), 'index.html')).href, { waitUntil: 'load' });
    const look = () => page.evaluate(() => {
      const error = document.getElementById('error');
      return { said: error.getClientRects().length > 0 ? error.textContent : '',
        scrolls: error.scrollWidth > error.clientWidth, ready: document.documentElement.dataset.ready === 'true',
        result: document.getElementById('result').textContent, width: document.documentElement.scrollWidth };
    });
    let shown = await look();
    if (browser.name === 'firefox') {
      await page.waitForFunction(() => document.documentElement.dataset.ready === 'true', { timeout: 10000 })
        .catch(() => {});
      shown = await look();
      checks.ok(shown.ready && shown.result !== '' && shown.said === '', `the page works: ${JSON.stringify(shown)}`);
    } else {
      checks.ok(/web server/.test(shown.said) && /http:\/\/localhost:8000\//.test(shown.said),
        `the page says how to serve it: ${JSON.stringify(shown.said)}`);
      checks.ok(!shown.scrolls && shown.width <= phone.width, `the message wraps: ${JSON.stringify(shown)}`);
    }
    await page.close();
  });
});
