// The playground as a user drives it: typing, the reference, the URL fragment, the
// zone and locale pickers, the Take Command line, the ticking clock, errors and
// the copy buttons, with no console error, uncaught exception or failed request.
//
//   node ui.test.mjs SITE NODE_MODULES
import { Checks, readPage, runBrowserTest, scriptArguments, setInputs, waitReady } from './harness.mjs';

const args = scriptArguments('ui.test.mjs', ['site', 'nodeModules']);
const checks = new Checks('ui.test');

// The values of a fragment "#k=v&...", decoded.
function fragmentValues(hash) {
  const values = {};
  for (const pair of hash.replace(/^#/, '').split('&')) {
    const equals = pair.indexOf('=');
    if (equals > 0) values[pair.slice(0, equals)] = decodeURIComponent(pair.slice(equals + 1));
  }
  return values;
}

const fragmentOf = (values) => '#' + Object.entries(values).map(([k, v]) => `${k}=${encodeURIComponent(v)}`).join('&');

await runBrowserTest(checks, { site: args.site, nodeModules: args.nodeModules, locale: 'en-US' }, async (browser) => {
  const page = await browser.openPage({ fragment: '#tz=UTC&lc=en-US', label: 'ui' });
  const context = browser.browser.defaultBrowserContext();
  const show = () => readPage(page);

  await checks.section('the first result', async () => {
    const shown = await show();
    checks.ok(shown.format !== '' && shown.result !== '' && shown.error === '',
      `a ready page shows a result of its format: ${JSON.stringify(shown)}`);
  });

  await checks.section('typing', async () => {
    await page.click('#datetime', { clickCount: 3 });
    await page.keyboard.press('Backspace');
    await page.type('#datetime', '2024-03-05T13:05:09');
    await page.click('#format', { clickCount: 3 });
    await page.keyboard.press('Backspace');
    await page.type('#format', '%Y');
    checks.equal((await show()).result, '2024', 'after typing %Y into #format');
    await page.type('#format', '-%m-%d %A');
    const shown = await show();
    checks.equal(shown.format, '%Y-%m-%d %A', '#format after typing');
    checks.equal(shown.result, '2024-03-05 Tuesday', 'after typing -%m-%d %A');
    await page.keyboard.press('Backspace');
    await page.keyboard.press('Backspace');
    checks.equal((await show()).result, '2024-03-05 ', 'after deleting %A with Backspace');
  });

  await checks.section('the reference', async () => {
    await setInputs(page, { '#datetime': '2024-03-05T13:05:09', '#format': '%d|%m' });
    const entries = await page.$$eval('#reference button.fact', (buttons) => buttons.map((b) => b.dataset.syntax));
    const facts = await page.evaluate(() => window.horalux.facts.map((f) => f.syntax));
    checks.equal(JSON.stringify(entries), JSON.stringify(facts), 'one reference entry for each fact, in order');

    // The caret between "%d|" and "%m": the entry goes in there.
    await page.$eval('#format', (input) => input.setSelectionRange(3, 3));
    await page.click('#reference button.fact[data-syntax="%B"]');
    let shown = await show();
    checks.equal(shown.format, '%d|%B%m', 'clicking %B with the caret after "%d|"');
    checks.equal(shown.result, '05|March03', 'the result after clicking %B');

    // A selection is replaced.
    await page.$eval('#format', (input) => input.setSelectionRange(0, 2));
    await page.click('#reference button.fact[data-syntax="%Y"]');
    shown = await show();
    checks.equal(shown.format, '%Y|%B%m', 'clicking %Y with "%d" selected');
    checks.equal(shown.result, '2024|March03', 'the result after clicking %Y');
  });

  await checks.section('finding in the reference', async () => {
    const visible = () => page.$$eval('#reference button.fact', (buttons) =>
      buttons.filter((b) => b.offsetParent !== null).map((b) => b.dataset.syntax).join(' '));
    const headings = () => page.$$eval('#reference h3', (all) => all.filter((h) => !h.hidden).length);
    await page.type('#filter', 'roman');
    checks.equal(await visible(), 'O', 'the entries found by "roman"');
    checks.equal(await headings(), 1, 'only the heading of the group found');
    await page.$eval('#filter', (input) => { input.value = 'week iso'; input.dispatchEvent(new Event('input')); });
    checks.equal(await visible(), '%u %V %G %g %Q', 'the entries that hold both "week" and "iso"');
    await page.$eval('#filter', (input) => { input.value = ''; input.dispatchEvent(new Event('input')); });
    checks.equal((await visible()).split(' ').length, await page.evaluate(() => window.horalux.facts.length),
      'every entry once the filter is empty');
  });

  await checks.section('the keyboard alone', async () => {
    await setInputs(page, { '#datetime': '2024-03-05T13:05:09', '#format': '%d' });
    await page.$eval('#format', (input) => input.setSelectionRange(2, 2));
    const press = async (syntax) => {
      await page.evaluate((text) => [...document.querySelectorAll('#reference button.fact')]
        .find((b) => b.dataset.syntax === text).focus(), syntax);
      await page.keyboard.press('Enter');
    };
    await press('%m');
    let shown = await show();
    checks.equal(`${shown.format}|${shown.result}`, '%d%m|0503', 'Enter on the entry %m');
    checks.equal(await page.evaluate(() => document.activeElement.id), 'format', 'the format has the focus again');
    // An escape's placeholder is selected, so that typing replaces it.
    await press('\\#N');
    await page.keyboard.type('65');
    shown = await show();
    checks.equal(`${shown.format}|${shown.result}`, '%d%m\\#65|0503A', 'Enter on \\#N, then typing 65');
  });

  await checks.section('the zone and locale pickers', async () => {
    await setInputs(page, { '#datetime': '2024-03-05T13:05', '#format': '%z %A %B', '#zone': 'UTC', '#locale': 'en-US' });
    checks.equal((await show()).result, '+0000 Tuesday March', 'in UTC and en-US');
    await setInputs(page, { '#zone': 'Asia/Kolkata' });
    const shown = await show();
    checks.equal(shown.zone, 'Asia/Kolkata', 'the zone picker offers Asia/Kolkata');
    checks.equal(shown.result, '+0530 Tuesday March', 'after choosing Asia/Kolkata');
    await setInputs(page, { '#locale': 'fr-FR' });
    checks.equal((await show()).result, '+0530 mardi mars', 'after choosing fr-FR');
    await setInputs(page, { '#datetime': '2024-02-05' });
    checks.equal((await show()).result, '+0530 lundi février', 'a Monday in February in fr-FR');
    await setInputs(page, { '#zone': 'UTC', '#locale': 'en-US' });
    checks.equal((await show()).result, '+0000 Monday February', 'back in UTC and en-US');
  });

  await checks.section('the Take Command line', async () => {
    await setInputs(page, { '#datetime': '2024-03-05', '#format': '%Y-%m-%d 100%% \\p' });
    checks.equal((await show()).command, 'echo %@horalux[2024-03-05,%%Y-%%m-%%d 100%%%% \\p]',
      'the line doubles each % of the format');
    await setInputs(page, { '#datetime': '' });
    checks.equal((await show()).command, 'echo %@horalux[*,%%Y-%%m-%%d 100%%%% \\p]', 'an empty date-time is *');
  });

  await checks.section('the copy buttons', async () => {
    await context.overridePermissions(browser.url.replace(/\/$/, ''), ['clipboard-read', 'clipboard-write',
      'clipboard-sanitized-write']);
    await setInputs(page, { '#datetime': '2024-03-05T13:05:09', '#format': '%F %T' });
    // The clipboard is written asynchronously: wait for the text, then compare.
    const copied = async (button, expected) => {
      await page.click(button);
      await page.waitForFunction(async (text) => (await navigator.clipboard.readText()) === text, { timeout: 5000 },
        expected).catch(() => {});
      return page.evaluate(() => navigator.clipboard.readText());
    };
    checks.equal(await copied('#copy', '2024-03-05 13:05:09'), '2024-03-05 13:05:09', '#copy copies the result');
    checks.equal(await copied('#copy-command', 'echo %@horalux[2024-03-05T13:05:09,%%F %%T]'),
      'echo %@horalux[2024-03-05T13:05:09,%%F %%T]', '#copy-command copies the line');
  });

  await checks.section('now, ticking', async () => {
    await setInputs(page, { '#datetime': '', '#format': '%s', '#zone': 'UTC' });
    const seconds = Number((await show()).result);
    checks.ok(Math.abs(seconds - Date.now() / 1000) < 10, `an empty date-time is now: %s gives ${seconds}`);
    await setInputs(page, { '#format': '%H:%M:%S' });
    const before = (await show()).result;
    const ticked = await page.waitForFunction((text) => document.getElementById('result').textContent !== text,
      { timeout: 2500 }, before).then(() => true, () => false);
    checks.ok(ticked, `the result of %H:%M:%S for now stays ${JSON.stringify(before)} for 2.5 s`);
  });

  await checks.section('errors', async () => {
    await setInputs(page, { '#datetime': '2024-13-01', '#format': '%F' });
    let shown = await show();
    checks.equal(shown.error, 'Month must be 1 - 12: 13', '#error for month 13');
    checks.equal(shown.result, '', '#result is empty on an error');
    await setInputs(page, { '#datetime': '2024-03-05 12' });
    checks.equal((await show()).error, 'Syntax error (expected a colon)\n\n2024-03-05 12,%F\n             ^',
      '#error with the argument text and a caret');
    await page.focus('#datetime');
    await page.type('#datetime', ':30');
    shown = await show();
    checks.equal(shown.error, '', '#error empties once the date-time is fixed');
    checks.equal(shown.result, '2024-03-05', 'the result once fixed');
  });

  await checks.section('the URL fragment', async () => {
    const values = { '#datetime': '2024-W10-2T13:05:09', '#format': '%A & %B = 100%% #1 \\p é 😀 +', '#zone': 'Asia/Tokyo',
      '#locale': 'fr-FR' };
    await setInputs(page, values);
    const before = await show();
    checks.equal(before.result, 'mardi & mars = 100% #1 % é 😀 +', 'the result before reloading');
    const hash = await page.evaluate(() => location.hash);
    const kept = fragmentValues(hash);
    checks.equal(JSON.stringify(kept), JSON.stringify({ d: values['#datetime'], f: values['#format'],
      tz: values['#zone'], lc: values['#locale'] }), `the fragment ${hash}`);

    await page.reload({ waitUntil: 'load' });
    await waitReady(page);
    checks.equal(JSON.stringify(await show()), JSON.stringify(before), 'the page after reloading');

    // Another page opened at a fragment, then the fragment changed under it.
    const other = await browser.openPage({ label: 'ui, opened at a fragment',
      fragment: fragmentOf({ d: '2024-02-05', f: '%A %d %B|%z', tz: 'Asia/Kolkata', lc: 'fr-FR' }) });
    let shown = await readPage(other);
    checks.equal(`${shown.datetime}|${shown.format}|${shown.zone}|${shown.locale}`,
      '2024-02-05|%A %d %B|%z|Asia/Kolkata|fr-FR', 'the inputs of a page opened at a fragment');
    checks.equal(shown.result, 'lundi 05 février|+0530', 'the result of a page opened at a fragment');
    await other.evaluate((fragment) => { location.hash = fragment; },
      fragmentOf({ d: '2024-03-05T13:05', f: '%R %a', tz: 'UTC', lc: 'en-US' }));
    await other.waitForFunction(() => document.getElementById('result').textContent === '13:05 Tue', { timeout: 5000 })
      .catch(() => {});
    shown = await readPage(other);
    checks.equal(`${shown.datetime}|${shown.format}|${shown.zone}|${shown.locale}|${shown.result}`,
      '2024-03-05T13:05|%R %a|UTC|en-US|13:05 Tue', 'the page after its fragment changed');
    await other.close();
  });
});
