// Full-page screenshots of the playground for a person to look at: light and dark,
// on a desktop and on a phone, each of the same date-time and format.
//
//   node screenshots.mjs SITE NODE_MODULES [ARTIFACTS]    ARTIFACTS: build/wasm/screenshots
//
// Writes light-desktop.png, dark-desktop.png, light-phone.png and dark-phone.png,
// and checks what a picture cannot be trusted to show: that each was written,
// that the dark scheme changes the page's colours, and that nothing is wider than
// the phone's screen.
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { Checks, runBrowserTest, scriptArguments } from './harness.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const args = scriptArguments('screenshots.mjs', ['site', 'nodeModules', 'artifacts'],
  { artifacts: path.join(here, '..', '..', 'build', 'wasm', 'screenshots') });
const checks = new Checks('screenshots');

const fragment = '#' + Object.entries({ d: '2024-03-05T13:05:09.250', f: '%A, %?d %B %Y, %H:%M:%S{{-10:.}}|\\U1F4C5',
  tz: 'UTC', lc: 'en-US' }).map(([k, v]) => `${k}=${encodeURIComponent(v)}`).join('&');
const screens = {
  desktop: { width: 1280, height: 900 },
  phone: { width: 390, height: 844, isMobile: true, hasTouch: true },
};
const pngSignature = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);

fs.mkdirSync(args.artifacts, { recursive: true });
await runBrowserTest(checks, { site: args.site, nodeModules: args.nodeModules, locale: 'en-US' }, async (browser) => {
  const background = {};
  for (const [screen, viewport] of Object.entries(screens)) {
    for (const colorScheme of ['light', 'dark']) {
      const name = `${colorScheme}-${screen}`;
      const page = await browser.openPage({ fragment, viewport, colorScheme, label: name });
      await page.evaluate(() => document.fonts.ready);
      const look = await page.evaluate(() => ({
        background: getComputedStyle(document.body).backgroundColor,
        width: document.documentElement.scrollWidth,
        viewport: window.innerWidth,
      }));
      background[name] = look.background;
      checks.ok(look.width <= look.viewport, `${name}: the page is ${look.width} px wide in a ${look.viewport} px window`);
      const file = path.join(args.artifacts, `${name}.png`);
      await page.screenshot({ path: file, fullPage: true });
      const written = fs.readFileSync(file);
      checks.ok(written.subarray(0, 8).equals(pngSignature), `${file} is not a PNG`);
      console.log(`wrote ${file}`);
      await page.close();
    }
    checks.ok(background[`light-${screen}`] !== background[`dark-${screen}`],
      `${screen}: the dark scheme keeps the background ${background[`light-${screen}`]}`);
  }
});
