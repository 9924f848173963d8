// Screenshots of the playground for a person to look at, light and dark: the
// whole page on a desktop and on a phone, each of the same date-time and format;
// a phone with a long error; and the inputs and result with invisible characters
// shown, and with an item of the format highlighted beside what it wrote.
//
//   node screenshots.mjs SITE NODE_MODULES [ARTIFACTS]    ARTIFACTS: build/wasm/screenshots
//
// Writes SCHEME-NAME.png for each shot, and checks what a picture cannot be
// trusted to show: that each was written, that the dark scheme changes the
// page's colours, and that nothing is wider than the screen.
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { centreOfText, Checks, runBrowserTest, scriptArguments } from './harness.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const args = scriptArguments('screenshots.mjs', ['site', 'nodeModules', 'artifacts'],
  { artifacts: path.join(here, '..', '..', 'build', 'wasm', 'screenshots') });
const checks = new Checks('screenshots');

const fragmentOf = (values) => '#' + Object.entries(values).map(([k, v]) => `${k}=${encodeURIComponent(v)}`).join('&');
const shown = { d: '2024-03-05T13:05:09.250', f: '%A, %?d %B %Y, %H:%M:%S{{-10:.}}|\\U1F4C5', tz: 'UTC', lc: 'en-US' };
const desktop = { width: 1280, height: 900 };
const phone = { width: 390, height: 844, isMobile: true, hasTouch: true };

// Moves the pointer onto the part of the result that `text` is.
const pointAt = (text) => async (page) => {
  const point = await centreOfText(page, '#result', text);
  await page.mouse.move(point.x, point.y);
};

// Each shot: its name, screen, fragment, what is done first and must then be
// seen, and whether it shows the screen alone rather than the whole page.
const shots = [
  { name: 'desktop', viewport: desktop, fragment: fragmentOf(shown) },
  { name: 'phone', viewport: phone, fragment: fragmentOf(shown) },
  { name: 'phone-error', viewport: phone, screen: true, seen: '#error',
    fragment: fragmentOf({ ...shown, d: '2024-03-05 13:05:09 and a few words that make the echoed line long' }) },
  { name: 'invisible', viewport: desktop, screen: true, seen: '.show-invisible #result .mark',
    fragment: fragmentOf({ ...shown, f: '%e{{-4}}|%d\\t%B\\n\\u00A0%Y\\u200B|%k{{4}}|' }),
    act: (page) => page.click('#invisibles') },
  { name: 'highlight', viewport: desktop, screen: true, seen: '#result .part.hot, #format-items .part.hot',
    fragment: fragmentOf(shown), act: pointAt('March') },
];
const pngSignature = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);

fs.mkdirSync(args.artifacts, { recursive: true });
await runBrowserTest(checks, { site: args.site, nodeModules: args.nodeModules, locale: 'en-US' }, async (browser) => {
  for (const shot of shots) {
    const background = {};
    for (const colorScheme of ['light', 'dark']) {
      const name = `${colorScheme}-${shot.name}`;
      const page = await browser.openPage({ fragment: shot.fragment, viewport: shot.viewport, colorScheme, label: name });
      await page.evaluate(() => document.fonts.ready);
      if (shot.act) await shot.act(page);
      const look = await page.evaluate((seen) => ({
        background: getComputedStyle(document.body).backgroundColor,
        width: document.documentElement.scrollWidth,
        seen: seen === undefined || [...document.querySelectorAll(seen)].some((e) => e.getClientRects().length > 0),
      }), shot.seen);
      checks.ok(look.seen, `${name}: nothing shows ${shot.seen}`);
      background[colorScheme] = look.background;
      // A phone's browser widens its window to a page that does not fit, so the
      // page is measured against the screen.
      checks.ok(look.width <= shot.viewport.width,
        `${name}: the page is ${look.width} px wide on a ${shot.viewport.width} px screen`);
      const file = path.join(args.artifacts, `${name}.png`);
      await page.screenshot({ path: file, fullPage: !shot.screen });
      const written = fs.readFileSync(file);
      checks.ok(written.subarray(0, 8).equals(pngSignature), `${file} is not a PNG`);
      console.log(`wrote ${file}`);
      await page.close();
    }
    checks.ok(background.light !== background.dark, `${shot.name}: the dark scheme keeps the background ${background.light}`);
  }
});
