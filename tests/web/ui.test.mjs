// The playground as a user drives it: typing, the reference, the URL fragment, the
// zone and locale pickers, the Take Command line, the ticking clock, errors and
// the copy buttons, with no console error, uncaught exception or failed request.
//
//   node ui.test.mjs SITE NODE_MODULES
import { centreOfText, Checks, readPage, runBrowserTest, scriptArguments, setInputs, waitReady } from './harness.mjs';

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

// Empties a field as a user does: all of it selected, then Backspace.
async function clearField(page, selector) {
  await page.$eval(selector, (input) => { input.focus(); input.select(); });
  await page.keyboard.press('Backspace');
}

const fragmentOf = (values) => '#' + Object.entries(values).map(([k, v]) => `${k}=${encodeURIComponent(v)}`).join('&');

await runBrowserTest(checks, { site: args.site, nodeModules: args.nodeModules, locale: 'en-US' }, async (browser) => {
  const page = await browser.openPage({ fragment: '#tz=UTC&lc=en-US', label: 'ui' });
  const show = () => readPage(page);

  await checks.section('the first result', async () => {
    const shown = await show();
    checks.ok(shown.format !== '' && shown.result !== '' && shown.error === '',
      `a ready page shows a result of its format: ${JSON.stringify(shown)}`);
  });

  await checks.section('typing', async () => {
    await clearField(page, '#datetime');
    await page.type('#datetime', '2024-03-05T13:05:09');
    await clearField(page, '#format');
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
    // Take Command reads the date-time for variables as well: a % there is doubled too.
    await setInputs(page, { '#datetime': '2024-03-05,%Y', '#format': '%m' });
    checks.equal((await show()).command, 'echo %@horalux[2024-03-05,%%Y,%%m]', 'the line doubles each % of the date-time');
  });

  await checks.section('the copy buttons', async () => {
    await browser.allowClipboard();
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

  await checks.section('copying while there is no result', async () => {
    const rows = [
      { d: '2024-13-01', f: '%F', disabled: true, why: 'an error' },
      { d: '2024-03-05', f: '%F', disabled: false, why: 'a result' },
      { d: '2024-03-05', f: '', disabled: true, why: 'a missing format' },
      { d: '2024-03-05', f: '%', disabled: true, why: 'an empty result' },
    ];
    for (const row of rows) {
      await setInputs(page, { '#datetime': row.d, '#format': row.f });
      checks.equal(await page.$eval('#copy', (button) => button.disabled), row.disabled,
        `"Copy the result" disabled after ${row.why}`);
    }
  });

  await checks.section('a result cut where the plug-in cuts it', async () => {
    const cutNote = () => page.$eval('#cut', (note) => ({ shown: note.getClientRects().length > 0, text: note.textContent }));
    await setInputs(page, { '#datetime': '2024-03-05', '#format': '%d{{1023}}'.repeat(9) });
    const shown = await show();
    checks.equal(shown.result.length, 8191, 'the result of nine clauses of 1023 units');
    const note = await cutNote();
    checks.ok(note.shown && note.text.includes('8191'), `the cut is said: ${JSON.stringify(note)}`);
    await setInputs(page, { '#format': '%d{{1023}}'.repeat(8) });
    checks.equal((await cutNote()).shown, false, 'no note for a result of 8184 units, which is whole');
  });

  await checks.section('finding nothing in the reference', async () => {
    const none = () => page.$eval('#filter-none', (note) => (note.getClientRects().length > 0 ? note.textContent : ''));
    await page.$eval('#filter', (input) => { input.value = 'zqxj week'; input.dispatchEvent(new Event('input')); });
    checks.ok((await none()).includes('zqxj week'), `the reference says that nothing holds "zqxj week": "${await none()}"`);
    await page.$eval('#filter', (input) => { input.value = 'week'; input.dispatchEvent(new Event('input')); });
    checks.equal(await none(), '', 'no such note while entries are found');
    await page.$eval('#filter', (input) => { input.value = ''; input.dispatchEvent(new Event('input')); });
  });

  await checks.section('the presets', async () => {
    const presets = [
      ['ISO 8601 date', '2024-03-05'],
      ['ISO 8601 time', '13:05:09'],
      ['ISO 8601 week date', '2024-W10-2'],
      ['RFC 5322', 'Tue, 05 Mar 2024 13:05:09 +0000'],
      ['Web server log', '[05/Mar/2024:13:05:09 +0000]'],
      ['File name stamp', '20240305-130509'],
      ['Long date, ordinal day, Roman year', 'Tuesday, March 5th, MMXXIV'],
    ];
    await setInputs(page, { '#datetime': '2024-03-05T13:05:09', '#format': '%F', '#zone': 'UTC', '#locale': 'en-US' });
    for (const [name, expected] of presets) {
      const link = await page.evaluate((text) => {
        const found = [...document.querySelectorAll('#presets a')].find((a) => a.textContent.startsWith(text));
        if (found === undefined) return null;
        found.click();
        return { href: found.getAttribute('href'), format: found.dataset.format };
      }, name);
      if (!checks.ok(link !== null, `a preset named ${name}`)) continue;
      await page.waitForFunction((format) => document.getElementById('format').value === format, { timeout: 5000 },
        link.format).catch(() => {});
      const shown = await show();
      checks.equal(`${shown.format}|${shown.result}`, `${link.format}|${expected}`, `the preset ${name}`);
      checks.ok(link.href.startsWith('#d=2024-03-05T13%3A05%3A09&f='), `the preset ${name} is a link: ${link.href}`);
    }
  });

  await checks.section('invisible characters', async () => {
    await setInputs(page, { '#datetime': '2024-03-05', '#format': '%d{{-5}}|%e\\t\\n\\_\\u200B|\\u00A0' });
    const plain = '05   | 5\t\n_\u200b|\u00a0';
    // Each mark as drawn: none, or the marks it carries (Firefox gives the
    // content of ::before unresolved, as attr(data-mark)).
    const marks = (selector) => page.$$eval(`${selector} .mark`, (all) => all.map((m) =>
      (getComputedStyle(m, '::before').content === 'none' ? 'none' : `"${m.dataset.mark}"`)));
    // While the switch is off the result is its plain text, with no mark at all.
    const hidden = [];
    checks.equal(JSON.stringify(await marks('#result')), JSON.stringify(hidden), 'no marks while the switch is off');
    await page.click('#invisibles');
    checks.equal(JSON.stringify(await marks('#result')),
      JSON.stringify(['"\u2423\u2423\u2423"', '"\u2423"', '"\u2409"', '"\u240a"', '"U+200B"', '"\u237d"']),
      'a mark for each space, tab, line feed and invisible character, one element for each run');
    checks.equal((await show()).result, plain, 'the result keeps its plain text');
    checks.equal(JSON.stringify(await marks('#reference button.fact[data-syntax="%e"] samp')), '["\\"\u2423\\""]',
      "the leading space of %e's example");
    await browser.allowClipboard();
    await page.click('#copy');
    await page.waitForFunction(async (text) => (await navigator.clipboard.readText()) === text, { timeout: 5000 }, plain)
      .catch(() => {});
    checks.equal(await page.evaluate(() => navigator.clipboard.readText()), plain, 'the plain text is copied');
    await page.click('#invisibles');
    checks.equal(JSON.stringify(await marks('#result')), JSON.stringify(hidden), 'no marks once the switch is off again');
  });

  await checks.section('an item and what it wrote, highlighted together', async () => {
    await setInputs(page, { '#datetime': '2024-03-05T13:05:09', '#format': '%Y-%m-%d at %H:%M' });
    await page.$eval('#datetime', (input) => input.focus());
    const hot = () => page.evaluate(() => [document.querySelector('#result .part.hot'),
      document.querySelector('#format-items .part.hot')].map((e) => e?.textContent ?? null).join(' | '));
    // Pointing at a text where it stands: the format is drawn under its field.
    const pointAt = async (selector, text) => {
      const point = await centreOfText(page, selector, text);
      if (point !== null) await page.mouse.move(point.x, point.y);
      return point !== null;
    };
    const rows = [
      { how: 'pointing at 03 in the result', act: () => pointAt('#result', '03'), hot: '03 | %m' },
      { how: 'pointing at %H in the format', act: () => pointAt('#format-items', '%H'), hot: '13 | %H' },
      { how: 'pointing at " at " in the result', act: () => pointAt('#result', ' at '), hot: ' at  |  at ' },
      { how: 'pointing at an entry of the list', act: () => pointAt('#explanation', '%d'), hot: '05 | %d' },
      { how: 'the caret after %Y', act: async () => {
        await page.mouse.move(0, 0);
        await page.$eval('#format', (input) => { input.focus(); input.setSelectionRange(2, 2); });
        await page.keyboard.press('ArrowRight');
        await page.keyboard.press('ArrowLeft');
        return true;
      }, hot: '2024 | %Y' },
      { how: 'the caret at the end', act: async () => {
        await page.keyboard.press('End');
        return true;
      }, hot: '05 | %M' },
    ];
    for (const row of rows) {
      checks.ok(await row.act(), `${row.how}: the part to point at`);
      checks.equal(await hot(), row.hot, `highlighted after ${row.how}`);
    }
    await page.$eval('#datetime', (input) => input.focus());
    checks.equal(await hot(), ' | ', 'nothing highlighted once the format has lost the focus and nothing is pointed at');
  });

  await checks.section('the input at fault', async () => {
    const rows = [
      { d: '2024-13-01', f: '%F', invalid: 'datetime' },
      { d: '2024-03-05 12', f: '%F', invalid: 'datetime' },
      { d: '2024-03-05', f: '', invalid: 'format' },
      { d: '2024-03-05', f: '%F', invalid: '' },
    ];
    for (const row of rows) {
      await setInputs(page, { '#datetime': row.d, '#format': row.f });
      const invalid = await page.evaluate(() => ['datetime', 'format']
        .filter((id) => document.getElementById(id).getAttribute('aria-invalid') === 'true').join(' '));
      checks.equal(invalid, row.invalid, `the fields marked invalid for ${JSON.stringify(`${row.d},${row.f}`)}`);
    }
  });

  await checks.section('an error read out once typing pauses', async () => {
    await setInputs(page, { '#datetime': '2024-03-05', '#format': '%F' });
    // Each keystroke of a date-time typed at once: a live region that changes
    // during them would have a screen reader speak at each.
    const spoken = await page.evaluate(() => {
      const regions = [...document.querySelectorAll('[aria-live], [role="status"], [role="alert"]')];
      const observer = new MutationObserver(() => {});
      for (const region of regions) observer.observe(region, { childList: true, characterData: true, subtree: true });
      const field = document.getElementById('datetime');
      for (const text of ['2', '20', '202', '2024', '2024-', '2024-1', '2024-13', '2024-13-', '2024-13-0']) {
        field.value = text;
        field.dispatchEvent(new Event('input', { bubbles: true }));
      }
      const changes = observer.takeRecords().length;
      observer.disconnect();
      return changes;
    });
    checks.equal(spoken, 0, 'changes of live regions while a date-time is typed');
    checks.equal((await show()).error, 'Month must be 1 - 12: 13', 'the error shows at once');
    const said = await page.waitForFunction(() => [...document.querySelectorAll('[aria-live], [role="status"]')]
      .some((region) => region.textContent === 'Month must be 1 - 12: 13'), { timeout: 5000 }).then(() => true, () => false);
    checks.ok(said, 'the error is read out once typing pauses');
  });
  await checks.section('a summer date in the zone in force at it, and what Take Command writes', async () => {
    // The clock is in winter or summer as the run falls; only the page's result
    // is held to the date.
    const rows = [
      { d: '2024-07-05T12:00:00', f: '%z %Z|%s', result: '+0200 Central European Summer Time|1720173600' },
      { d: '2024-01-05T12:00:00', f: '%z %Z|%s', result: '+0100 Central European Standard Time|1704452400' },
      { d: '2024-07-05T12:00:00Z', f: '%z %Z|%s', result: '+0000 Coordinated Universal Time|1720180800' },
      { d: '2024-07-05T12:00:00', f: '%Ea, %d %Eb %Y %T %z', result: 'Fri, 05 Jul 2024 12:00:00 +0200' },
      { d: '2024-03-31T02:30', f: '%z', error: 'No such local time: 2024-03-31 02:30 (the clocks skip it)' },
    ];
    for (const row of rows) {
      await setInputs(page, { '#zone': 'Europe/Paris', '#locale': 'en-US', '#datetime': row.d, '#format': row.f });
      const shown = await show();
      checks.equal(`${shown.result}|${shown.error}`, `${row.result ?? ''}|${row.error ?? ''}`, `${row.d},${row.f} in Paris`);
    }
    // Take Command writes the zone in force when it runs: in one of the two
    // halves of the year, its line says so beside it.
    const notes = [];
    for (const d of ['2024-07-05T12:00:00', '2024-01-05T12:00:00']) {
      await setInputs(page, { '#datetime': d, '#format': '%z' });
      notes.push(await page.$eval('#command-note', (note) => note.textContent));
    }
    checks.equal(notes.filter((note) => /Take Command writes \u201c\+0[12]00\u201d here: .*zone in force when it runs/
      .test(note)).length, 1, `one of winter and summer has a note beside the line: ${JSON.stringify(notes)}`);
    checks.ok(notes.includes(''), 'the other has none');
    await setInputs(page, { '#datetime': '2024-07-05T12:00:00.123Z', '#format': '%s%L|%f|%:z' });
    checks.equal((await show()).result, '1720180800123|123000|+00:00', "the faces' conversions");
    checks.ok((await page.$eval('#command-note', (note) => note.textContent))
      .startsWith('Take Command writes \u201c1720180800123|f|:z\u201d here: it writes %f, %#f and %:z as plain characters'),
    'the line for Take Command says how it writes them');
    await setInputs(page, { '#zone': 'UTC' });
  });

  await checks.section('errors of the page: a separator in the date-time, a NUL, a text too long', async () => {
    const rows = [
      { d: '2024-03-05,%Y', f: '%m', invalid: 'datetime',
        error: 'Syntax error (expected the end of the date and time)\n\n2024-03-05,%Y,%m\n          ^' },
      { d: '2024-03-05', f: '%d\u0000%m', invalid: 'format',
        error: 'The argument text holds a NUL character\n\n2024-03-05,%d\u2400%m\n             ^' },
      { d: '2024\u0000', f: '%d', invalid: 'datetime',
        error: 'The argument text holds a NUL character\n\n2024\u2400,%d\n    ^' },
      { d: '2024-03-05', f: 'x'.repeat(8200), invalid: 'format',
        error: 'The argument text is longer than 8191 UTF-16 units' },
    ];
    for (const row of rows) {
      await setInputs(page, { '#datetime': row.d, '#format': row.f });
      const shown = await show();
      const look = await page.evaluate(() => ['datetime', 'format'].map((id) => {
        const field = document.getElementById(id);
        const described = field.getAttribute('aria-describedby').split(' ')
          .map((ref) => document.getElementById(ref).textContent).join('|');
        return { id, invalid: field.getAttribute('aria-invalid') === 'true', described };
      }));
      const what = JSON.stringify(`${row.d},${row.f}`).slice(0, 40);
      checks.equal(shown.error, row.error, `${what}: #error`);
      checks.equal(look.filter((f) => f.invalid).map((f) => f.id).join(' '), row.invalid, `${what}: the field marked`);
      // The message describes the field at fault, and only that one.
      const message = row.error.split('\n')[0];
      for (const field of look) {
        checks.equal(field.described.includes(message), field.id === row.invalid,
          `${what}: #${field.id} described by the message`);
      }
    }
  });

  await checks.section('the skip link moves the focus and keeps the state', async () => {
    await setInputs(page, { '#datetime': '2024-03-05T13:05:09', '#format': '%F', '#zone': 'Asia/Tokyo', '#locale': 'fr-FR' });
    const before = { shown: await show(), hash: await page.evaluate(() => location.hash) };
    await page.evaluate(() => { document.activeElement?.blur(); window.scrollTo(0, 0); });
    await page.focus('a.skip');
    await page.keyboard.press('Enter');
    await new Promise((resolve) => setTimeout(resolve, 200));
    const after = { shown: await show(), hash: await page.evaluate(() => location.hash) };
    checks.equal(await page.evaluate(() => document.activeElement.id), 'reference-heading', 'the focus after the skip link');
    checks.equal(JSON.stringify(after), JSON.stringify(before), 'the state and the address after the skip link');
    await setInputs(page, { '#zone': 'UTC', '#locale': 'en-US' });
  });

  await checks.section('a flag of the reference inserts a whole conversion, its letter selected', async () => {
    const rows = [['O', '%OY', 'MMXXIV'], ['?', '%?u', '2nd'], ['~', '%~d', '05'], ['E', '%EA', 'Tuesday'], ['#', '%#d', '5'],
      ['!', '%!B', 'MARCH'], [',', '%,B', 'march']];
    for (const [flag, conversion, written] of rows) {
      await setInputs(page, { '#datetime': '2024-03-05T13:05:09', '#format': '%Y %j' });
      await page.$eval('#format', (input) => input.setSelectionRange(5, 5));
      await page.click(`#reference button.fact[data-syntax="${flag}"]`);
      const look = await page.$eval('#format', (input) => ({ value: input.value,
        selected: input.value.slice(input.selectionStart, input.selectionEnd) }));
      checks.equal(`${look.value}|${look.selected}|${(await show()).result}`,
        `%Y %j${conversion}|${conversion.slice(-1)}|2024 065${written}`, `the flag ${flag} after "%Y %j"`);
    }
  });

  await checks.section('the filter finds the words people use', async () => {
    const found = async (words) => {
      await page.$eval('#filter', (input, value) => { input.value = value; input.dispatchEvent(new Event('input')); }, words);
      return page.$$eval('#reference button.fact', (buttons) =>
        buttons.filter((b) => b.offsetParent !== null).map((b) => b.dataset.syntax));
    };
    const rows = [['time zone', ['%z', '%Z', '%#Z']], ['timezone', ['%z', '%Z', '%#Z']], ['zone', ['%z', '%Z', '%#Z']],
      ['epoch', ['%s']], ['unix', ['%s']], ['newline', ['%n', '\\n']], ['lowercase', ['%P', ',']],
      ['uppercase', ['!', '^']]];
    for (const [words, wanted] of rows) {
      const entries = await found(words);
      checks.ok(wanted.every((syntax) => entries.includes(syntax)), `"${words}" finds ${entries.join(' ')}`);
    }
    await found('');
  });

  await checks.section('a tab in the format keeps the highlight over its item', async () => {
    // A format wider than its field, so that the field scrolls: its width then
    // is its text's, which the line of items under it must match.
    const format = '%Y\t\t%m\t%d' + '\tx'.repeat(40);
    await setInputs(page, { '#datetime': '2024-03-05', '#format': format });
    await page.$eval('#format', (input) => { input.focus(); input.setSelectionRange(9, 9); });
    await page.keyboard.press('ArrowLeft');
    await page.keyboard.press('ArrowRight');
    const look = await page.evaluate(() => {
      const input = document.getElementById('format');
      const line = document.querySelector('#format-items .line');
      const hot = document.querySelector('#format-items .part.hot');
      return { field: input.scrollWidth, line: line.getBoundingClientRect().width, hot: hot?.textContent };
    });
    checks.equal(look.hot, '%d', 'the item highlighted at the caret after %d');
    // The field's scroll width is its text's, with its padding in Chromium (0.6rem
    // and 1px a side); a tab of its own item would make the line hundreds of
    // pixels wider.
    checks.ok(Math.abs(look.field - look.line) <= 2 * (0.6 * 16 + 1) + 2,
      `the line of items is as wide as the field's text: ${JSON.stringify(look)}`);
  });

  await checks.section('the format in words, and the keyboard stepping through it', async () => {
    await setInputs(page, { '#datetime': '2024-03-05T13:05:09', '#format': '%d{{-4}} \\t%OY%%' });
    const entries = await page.$$eval('#explanation li', (all) => all.map((li) =>
      [...li.children].map((child) => child.textContent).join('|')));
    checks.equal(JSON.stringify(entries), JSON.stringify([
      '%d{{-4}}|day of the month, 01 to 31; aligned left|05  ',
      ' |text, written as it stands| ',
      '\\t|tab|\t',
      '%OY|year; Roman numeral of a numeric conversion|MMXXIV',
      '%%|a percent sign|%',
    ]), 'one entry for each item: as typed, in words, and what it wrote');
    const hot = () => page.evaluate(() => [document.querySelector('#result .part.hot'),
      document.querySelector('#format-items .part.hot'), document.querySelector('#explanation li.hot code')]
      .map((e) => e?.textContent ?? null).join(' | '));
    await page.focus('#explanation');
    checks.equal(await hot(), '05   | %d{{-4}} | %d{{-4}}', 'the first entry highlighted as the list takes the focus');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowDown');
    checks.equal(await hot(), 'MMXXIV | %OY | %OY', 'the fourth after three steps down');
    checks.equal(await page.$eval('#explanation', (list) => list.getAttribute('aria-activedescendant')), 'item-3',
      'the active entry of the list');
    await page.keyboard.press('End');
    checks.equal(await hot(), '% | %% | %%', 'the last after End');
    // A long format: its first items explained, and a note.
    await setInputs(page, { '#format': '%d'.repeat(600) });
    const long = await page.evaluate(() => ({ entries: document.querySelectorAll('#explanation li').length,
      note: document.getElementById('explanation-more').textContent }));
    checks.equal(long.entries, 500, 'entries for a format of 600 items');
    checks.ok(long.note.includes('600') && long.note.includes('500'), `the note: ${long.note}`);
    await page.$eval('#datetime', (input) => input.focus());
  });

  await checks.section('Copy link and Reset', async () => {
    await browser.allowClipboard();
    await setInputs(page, { '#datetime': '2024-03-05', '#format': '%F', '#zone': 'Asia/Tokyo', '#locale': 'fr-FR' });
    const href = await page.evaluate(() => location.href);
    await page.click('#copy-link');
    await page.waitForFunction(async (text) => (await navigator.clipboard.readText()) === text, { timeout: 5000 }, href)
      .catch(() => {});
    checks.equal(await page.evaluate(() => navigator.clipboard.readText()), href, 'Copy link copies the address');
    await page.click('#reset');
    const shown = await show();
    const defaults = await page.evaluate(() => document.getElementById('format').defaultValue);
    checks.equal(`${shown.datetime}|${shown.format}|${shown.zone}|${shown.locale}`, `|${defaults}|UTC|en-US`,
      'the fields after Reset: now, the default format, the browser\'s zone and locale');
    checks.ok(shown.result !== '' && shown.error === '', 'a result after Reset');
    checks.ok(await page.evaluate(() => location.hash.startsWith('#d=&f=')), 'the address after Reset');
  });

  await checks.section('a locale is noted once its tag is complete', async () => {
    await setInputs(page, { '#locale': 'en-US', '#datetime': '2024-03-05', '#format': '%A' });
    await clearField(page, '#locale');
    const seen = [];
    for (const key of 'fr-') {
      await page.keyboard.type(key);
      seen.push(await page.evaluate(() => [document.getElementById('locale-note').textContent,
        document.getElementById('locale').getAttribute('aria-invalid')].join('|')));
    }
    checks.equal(JSON.stringify(seen), JSON.stringify(['|', '|', '|']), 'no note and no mark while "fr-" is typed');
    checks.equal((await show()).result, 'mardi', 'the last good tag, fr, is in force');
    await page.keyboard.press('Tab');
    const note = await page.$eval('#locale-note', (element) => element.textContent);
    checks.ok(note.includes('fr-') && note.includes('fr'), `the note once the field is left: ${note}`);
    await setInputs(page, { '#locale': 'en-US' });
  });

  await checks.section('a lone surrogate that the link changes is noted', async () => {
    await setInputs(page, { '#datetime': '2024-03-05', '#format': '%d\ud800' });
    const look = await page.evaluate(() => ({ note: document.getElementById('format-note').textContent,
      hash: location.hash }));
    checks.ok(/lone surrogate/.test(look.note) && look.note.includes('U+FFFD'), `the note: ${look.note}`);
    checks.ok(look.hash.includes('%EF%BF%BD'), `the link holds U+FFFD: ${look.hash}`);
    await setInputs(page, { '#format': '%d' });
    checks.equal(await page.$eval('#format-note', (element) => element.textContent), '', 'no note once it is gone');
  });
});
