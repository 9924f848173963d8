// The browser benchmark: the playground's engine in headless Chromium and Firefox
// ESR, beside the browser's own Intl.DateTimeFormat, and the page's work for a
// keystroke, in the worst cases too.
//
//   node bench/web.mjs --site DIR --node-modules DIR --out JSON [--rounds N] [--batch-ms MS]
//                      [--browsers chromium,firefox]
//
//   --site          the built playground (index.html, horalux.js, horalux.wasm)
//   --node-modules  the folder whose node_modules holds puppeteer-core
//                   (tests/web/install-node-modules installs it there)
//   --out           the JSON results, for bench/report.py
//   --rounds        timed rounds (15); each round times one batch of every case,
//                   in turn, starting one further on each round
//   --batch-ms      the shortest batch, in milliseconds (25)
//   --browsers      the browsers, in turn (chromium,firefox); Chromium's results
//                   are the file's own, each other's stand under its name
//
// The page opens with the fragment #tz=UTC&lc=en-US. Inside it, each case is a
// function run N times between two reads of performance.now(); N is found for each
// case by doubling until a batch lasts --batch-ms twice in a row, since Chromium
// coarsens performance.now() (to 100 µs for a page that is not cross-origin
// isolated). The cases:
//
//   - horalux.call for the formats and the moment of bench/cases.h, read from that
//     file, as a local value and with Z as a UTC value;
//   - Intl.DateTimeFormat, made once, writing the fields that it shares with the
//     short and the long format: format(), and formatToParts() put together into
//     the short format's very text;
//   - the page's default format, for the moment and for `*` (now), which the page
//     calls while its date-time field is empty;
//   - a keystroke in the format field: an `input` event with a changed value while
//     the date-time field is empty, as the page opens, which runs the page's update
//     (the result, the command line, the URL fragment; the reference's examples
//     stay as they are);
//   - a keystroke in the date-time field: an `input` event that changes the moment
//     by a millisecond, which runs the same update and works out every example of
//     the reference again;
//   - the worst keystrokes, with the style and layout they leave: a space typed at
//     the end of a format (and taken away) that has the focus, its last item
//     highlighted, for a result of 8,000 blanks, one of nine day names padded to
//     1,000 units each (cut at 8,191), a format of 4,000 items, and one of 4,000
//     line feeds;
//   - each keystroke alone, and with the style and layout it leaves to do; and
//     pieces of them alone: the URL fragment replaced, the date-time keystroke's
//     calls, and the same calls for `*`, as the page makes them each second while
//     the date-time field reads the clock.
//
// Before timing, each case's output is checked: every call gives the result the
// Node engine gives; Intl writes the same fields as horalux; a keystroke in the
// format makes two calls (the page's and Take Command's), one in the date-time one
// call per reference entry and two more; each shows the result and moves the
// fragment, and a worst keystroke shows its highlight.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import { fileURLToPath, pathToFileURL } from 'node:url';
// The browser tests' server and launcher: the site on the loopback, Debian's
// Chromium headless with a fresh profile, and a record of the page's errors.
import { chromiumPath, firefoxPath, launchBrowser } from '../tests/web/harness.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));

class Failure extends Error {}

// Stops the run: the browser is closed on the way out, then the message printed.
function fail(message) {
  throw new Failure(message);
}

function options(argv) {
  const o = { rounds: 15, batchMs: 25, browsers: ['chromium', 'firefox'] };
  const names = { '--site': 'site', '--node-modules': 'nodeModules', '--out': 'out', '--rounds': 'rounds',
    '--batch-ms': 'batchMs', '--browsers': 'browsers' };
  for (let i = 0; i < argv.length; i += 2) {
    const name = names[argv[i]];
    if (name === undefined || argv[i + 1] === undefined) fail(`unknown or incomplete option ${argv[i]}`);
    o[name] = ['rounds', 'batchMs'].includes(name) ? Number(argv[i + 1])
      : name === 'browsers' ? argv[i + 1].split(',') : argv[i + 1];
  }
  if (!o.site || !o.nodeModules || !o.out) {
    fail('usage: web.mjs --site DIR --node-modules DIR --out JSON [--rounds N] [--batch-ms MS] [--browsers LIST]');
  }
  return o;
}

// The formats and the moment of bench/cases.h, so that this benchmark times what
// the native and the Windows ones time. Each macro is one or more adjacent C string
// literals, perhaps over continued lines; only the escapes \\ and \" occur in them.
function benchCases() {
  const source = fs.readFileSync(path.join(here, 'cases.h'), 'utf8').replace(/\\\n/g, ' ');
  const macro = (name) => {
    const line = new RegExp(`^#define ${name}\\s+(.*)$`, 'm').exec(source);
    if (line === null) fail(`bench/cases.h has no ${name}`);
    const literals = [...line[1].matchAll(/"((?:[^"\\]|\\.)*)"/g)];
    if (literals.length === 0) fail(`bench/cases.h: ${name} is not a string`);
    return literals.map((m) => m[1].replace(/\\(.)/g, (_, c) => {
      if (c !== '\\' && c !== '"') fail(`bench/cases.h: ${name} has an escape \\${c} that this script does not read`);
      return c;
    })).join('');
  };
  return {
    moment: macro('HORALUX_BENCH_MOMENT'),
    formats: {
      short: macro('HORALUX_BENCH_SHORT'),
      long: macro('HORALUX_BENCH_LONG'),
      extended: macro('HORALUX_BENCH_EXTENDED'),
    },
  };
}

function cpuName() {
  const line = fs.readFileSync('/proc/cpuinfo', 'utf8').split('\n').find((l) => l.startsWith('model name'));
  return line ? line.split(':')[1].trim() : '?';
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

// In the page: makes every case and checks it; returns what the checks found.
// Runs inside Chromium, so it uses nothing from this file.
function install({ moment, formats, expected }) {
  const engine = window.horalux;
  const $ = (id) => document.getElementById(id);
  const problems = [];
  const cases = {};
  let sink = 0;

  const call = (name, text, want) => {
    const got = engine.call(text);
    if (want !== undefined && got.result !== want) {
      problems.push(`${name}: ${JSON.stringify(got)}, not ${JSON.stringify(want)}`);
    }
    cases[name] = () => { sink += engine.call(text).result.length; };
  };
  for (const [name, format] of Object.entries(formats)) {
    call(`call/local/${name}`, `${moment},${format}`, expected[`call/local/${name}`]);
    call(`call/utc/${name}`, `${moment}Z,${format}`, expected[`call/utc/${name}`]);
  }
  const defaultFormat = $('format').defaultValue;
  call('call/default/moment', `${moment},${defaultFormat}`, expected['call/default/moment']);
  call('call/default/now', `*,${defaultFormat}`, undefined);
  if (engine.call(`*,${defaultFormat}`).error !== undefined) problems.push('call/default/now: an error');

  // Intl: one formatter per format, made once, in the page's zone and locale.
  const [, year, month, day, hour, minute, second, ms] = /^(\d+)-(\d+)-(\d+)T(\d+):(\d+):(\d+)\.(\d+)$/
    .exec(moment).map(Number);
  const date = Date.UTC(year, month - 1, day, hour, minute, second, ms);
  const numeric = { year: 'numeric', month: '2-digit', day: '2-digit', hour: '2-digit', minute: '2-digit',
    second: '2-digit', hourCycle: 'h23', timeZone: 'UTC' };
  const written = { ...numeric, weekday: 'long', month: 'long' };
  const shortIntl = new Intl.DateTimeFormat('en-US', numeric);
  const longIntl = new Intl.DateTimeFormat('en-US', written);
  const fieldsOf = (formatter) => {
    const fields = {};
    for (const part of formatter.formatToParts(date)) if (part.type !== 'literal') fields[part.type] = part.value;
    return fields;
  };
  // The fields of each format that Intl writes too, by their place in horalux's
  // result (split at spaces, and the short format's date and time at - and :).
  const shortFields = expected['call/local/short'].split(/[- :]/);
  const longFields = expected['call/local/long'].split(' ');
  const shared = {
    short: { year: shortFields[0], month: shortFields[1], day: shortFields[2], hour: shortFields[3],
      minute: shortFields[4], second: shortFields[5] },
    long: { weekday: longFields[0], day: longFields[1], month: longFields[2], year: longFields[3],
      hour: longFields[4].slice(0, 2), minute: longFields[4].slice(3, 5), second: longFields[4].slice(6, 8) },
  };
  for (const [name, formatter] of [['short', shortIntl], ['long', longIntl]]) {
    const fields = fieldsOf(formatter);
    if (JSON.stringify(fields, Object.keys(shared[name]).sort()) !==
        JSON.stringify(shared[name], Object.keys(shared[name]).sort())) {
      problems.push(`intl/${name}: ${JSON.stringify(fields)}, not the fields ${JSON.stringify(shared[name])}`);
    }
    cases[`intl/format/${name}`] = () => { sink += formatter.format(date).length; };
  }
  // formatToParts put together into the short format's text, as a page would do
  // to write what horalux writes.
  const shortText = () => {
    const f = {};
    for (const part of shortIntl.formatToParts(date)) f[part.type] = part.value;
    return `${f.year}-${f.month}-${f.day} ${f.hour}:${f.minute}:${f.second}`;
  };
  if (shortText() !== expected['call/local/short']) {
    problems.push(`intl/parts/short: ${shortText()}, not ${expected['call/local/short']}`);
  }
  cases['intl/parts/short'] = () => { sink += shortText().length; };

  // Counts the engine's calls that `f` makes.
  const countCalls = (f) => {
    let calls = 0;
    const call0 = engine.call;
    engine.call = (text) => { calls++; return call0(text); };
    try {
      f();
    } finally {
      engine.call = call0;
    }
    return calls;
  };
  const fragmentValue = (name) => new URLSearchParams(location.hash.slice(1)).get(name);
  const facts = engine.facts.length;
  // A keystroke in `field`: it takes the other of its two values and its input
  // event runs the page's update.
  const keystrokeIn = (field, values) => {
    let turn = 0;
    return () => {
      turn ^= 1;
      field.value = values[turn];
      field.dispatchEvent(new Event('input', { bubbles: true }));
    };
  };
  // Checks one keystroke: its calls, the result shown and the fragment moved.
  const checkKeystroke = (name, keystroke, fieldName, field, wantCalls) => {
    const calls = countCalls(keystroke);
    if (calls !== wantCalls) problems.push(`${name}: ${calls} calls, not ${wantCalls}`);
    if ($('error').textContent !== '' || $('result').textContent === '') {
      const shown = JSON.stringify($('result').textContent);
      problems.push(`${name}: result ${shown}, error ${JSON.stringify($('error').textContent)}`);
    }
    if (fragmentValue(fieldName) !== field.value) {
      problems.push(`${name}: the fragment holds ${JSON.stringify(fragmentValue(fieldName))}`);
    }
    return calls;
  };
  // Reading a box's size makes the browser do the style and layout that a
  // keystroke left, which it would otherwise do before the next frame.
  const withLayout = (keystroke) => () => { keystroke(); sink += document.body.offsetHeight; };

  // A keystroke in the format (a space typed at its end, then taken away) while
  // the date-time field is empty, as the page opens: the examples were shown for
  // `*` and stay, so the update makes one call. Before each batch, a date-time
  // that another case typed is emptied again, with the style and layout that
  // this leaves, out of the timing.
  const format = $('format');
  const datetime = $('datetime');
  const formatValues = [defaultFormat + ' ', defaultFormat];
  const keystroke = keystrokeIn(format, formatValues);
  // The page as it opens, but for the format's last keystroke: the date-time
  // empty, the format one of its two values and without the focus, which a
  // worst case below gives it.
  const emptyDatetime = () => {
    if (document.activeElement === format) format.blur();
    if (!formatValues.includes(format.value)) {
      format.value = defaultFormat;
      format.dispatchEvent(new Event('input', { bubbles: true }));
    }
    if (datetime.value !== '') {
      datetime.value = '';
      datetime.dispatchEvent(new Event('input', { bubbles: true }));
    }
    sink += document.body.offsetHeight;
  };
  // The page's call and the one of Take Command's line beside it.
  const callsPerResult = 2;
  const formatCalls = checkKeystroke('keystroke', keystroke, 'f', format, callsPerResult);
  cases.keystroke = { setup: emptyDatetime, run: keystroke };
  cases['keystroke/layout'] = { setup: emptyDatetime, run: withLayout(keystroke) };

  // A keystroke in the date-time: the moment's last digit changed (.250 and
  // .251), which changes the argument of every example, so the update works each
  // one out again. Every such keystroke is a change, whatever the field held.
  const moments = [moment, moment.replace(/\d$/, (digit) => String((Number(digit) + 1) % 10))];
  const datetimeKeystroke = keystrokeIn(datetime, moments);
  const datetimeCalls = checkKeystroke('keystroke/datetime', datetimeKeystroke, 'd', datetime,
    facts + callsPerResult);
  cases['keystroke/datetime'] = { setup: emptyDatetime, run: datetimeKeystroke };
  cases['keystroke/datetime/layout'] = { setup: emptyDatetime, run: withLayout(datetimeKeystroke) };
  emptyDatetime();

  // The worst keystrokes: a space typed at the end of a long format, and taken
  // away, while the format has the focus with the caret at its end, so that the
  // result, the format and the list that explains it are drawn item by item
  // with the last item highlighted, and the style and layout done: a result of
  // 8,000 blanks, nine clauses of 1,000 units of a day name (a result cut at
  // 8,191 units), a format of 4,000 items, and one of 4,000 line feeds.
  const worst = { blanks: '%e{{1000}}'.repeat(8), names: '%A{{1000}}'.repeat(9), items: '%d'.repeat(4000),
    lines: '%n'.repeat(4000) };
  for (const [name, value] of Object.entries(worst)) {
    const run = keystrokeIn(format, [value + ' ', value]);
    const setup = () => {
      emptyDatetime();
      if (format.value !== value && format.value !== value + ' ') {
        format.value = value;
        format.dispatchEvent(new Event('input', { bubbles: true }));
      }
      if (document.activeElement !== format) format.focus();
      format.setSelectionRange(format.value.length, format.value.length);
      sink += document.body.offsetHeight;
    };
    setup();
    checkKeystroke(`keystroke/worst/${name}`, run, 'f', format, callsPerResult);
    if (document.querySelector('#result .part.hot') === null) problems.push(`keystroke/worst/${name}: no highlight`);
    cases[`keystroke/worst/${name}`] = { setup, run: withLayout(run) };
  }
  emptyDatetime();

  // Pieces of the keystrokes alone: the URL fragment replaced, which both do, with
  // the fragment that each of the format's two values gives, as the update writes
  // it; and the date-time keystroke's calls, for the result and each entry's
  // example.
  const fragments = [];
  for (let i = 0; i < 2; i++) {
    keystroke();
    fragments[i] = location.hash;
  }
  let fragmentTurn = 0;
  cases['keystroke/fragment'] = () => {
    fragmentTurn ^= 1;
    history.replaceState(null, '', fragments[fragmentTurn]);
  };
  const callFormats = [formatValues[0], ...engine.facts.map((fact) => fact.example)];
  const callsFor = (argument) => callFormats.map((f) => `${argument},${f}`);
  const callsOf = (lists) => {
    let turn = 0;
    return () => {
      turn = (turn + 1) % lists.length;
      for (const text of lists[turn]) {
        const got = engine.call(text);
        sink += got.result === undefined ? 1 : got.result.length;
      }
    };
  };
  cases['keystroke/datetime/calls'] = callsOf(moments.map(callsFor));
  // The same calls for `*`, which the page makes each second while the date-time
  // field reads the clock: each reads the clock and the zone's offset.
  cases['tick/calls'] = callsOf([callsFor('*')]);

  window.horaluxBench = {
    names: Object.keys(cases),
    keystroke,
    datetimeKeystroke,
    // A case is a function, or { setup, run }: the setup puts the page in the
    // state the case needs before the batch, out of the timing.
    run(name, n) {
      const c = cases[name];
      const f = typeof c === 'function' ? c : c.run;
      if (typeof c !== 'function') c.setup();
      const start = performance.now();
      for (let i = 0; i < n; i++) f();
      return performance.now() - start;
    },
    // The fragment and the fields after the last keystroke, to show that no
    // change was dropped.
    fragmentValues: () => [fragmentValue('d') ?? '', fragmentValue('f')],
    fieldValues: () => [datetime.value, format.value],
    sink: () => sink,
  };
  // The smallest step of performance.now() seen.
  let step = Infinity;
  for (let i = 0; i < 20; i++) {
    const a = performance.now();
    let b = a;
    while (b === a) b = performance.now();
    step = Math.min(step, b - a);
  }
  return { problems, formatCalls, datetimeCalls, facts, defaultFormat, timerStepMs: step,
    crossOriginIsolated: window.crossOriginIsolated, userAgent: navigator.userAgent };
}

async function main() {
  const o = options(process.argv.slice(2));
  const load = os.loadavg()[0];
  const { moment, formats } = benchCases();
  const site = path.resolve(o.site);

  // What each call must give: the same engine, run by Node.
  const { loadEngine } = await import(pathToFileURL(path.join(site, 'horalux.js')).href);
  const node = await loadEngine(fs.readFileSync(path.join(site, 'horalux.wasm')), { zone: 'UTC', locale: 'en-US' });
  const expected = {};
  for (const [name, format] of Object.entries(formats)) {
    expected[`call/local/${name}`] = node.call(`${moment},${format}`).result;
    expected[`call/utc/${name}`] = node.call(`${moment}Z,${format}`).result;
  }
  const defaultFormat = /id="format"[^>]*value="([^"]*)"/.exec(fs.readFileSync(path.join(site, 'index.html'), 'utf8'));
  if (defaultFormat === null) fail('index.html has no default format');
  expected['call/default/moment'] = node.call(`${moment},${defaultFormat[1]}`).result;
  for (const [name, value] of Object.entries(expected)) if (value === undefined) fail(`${name}: an error in Node`);

  // Each browser in turn: Chromium's results are the file's own, Firefox's
  // stand under "firefox" in the same shape.
  const out = {
    date: new Date().toISOString().slice(0, 10),
    node: process.version,
    cpu: cpuName(),
    cpus: os.cpus().length,
    load: load.toFixed(2),
    moment,
    formats,
    zone: 'UTC',
    locale: 'en-US',
    rounds: o.rounds,
    batch_ms: o.batchMs,
  };
  for (const name of o.browsers) {
    const measured = await measure(name, { o, site, moment, formats, expected, defaultFormat: defaultFormat[1] });
    if (name === 'chromium') Object.assign(out, measured);
    else out[name] = measured;
  }
  fs.mkdirSync(path.dirname(path.resolve(o.out)), { recursive: true });
  fs.writeFileSync(o.out, JSON.stringify(out, null, 1) + '\n');
}

// Times every case in one browser; returns what it found, in the shape of the
// file's results.
async function measure(name, { o, site, moment, formats, expected, defaultFormat }) {
  const browser = await launchBrowser({ site, nodeModules: o.nodeModules, locale: 'en-US', browser: name });
  try {
    const page = await browser.openPage({ fragment: '#tz=UTC&lc=en-US', timezone: 'UTC', label: 'bench' });
    const facts = await page.evaluate(install, { moment, formats, expected });
    if (facts.defaultFormat !== defaultFormat) {
      facts.problems.push(`the page's default format ${facts.defaultFormat}, not ${defaultFormat}`);
    }
    if (facts.problems.length > 0) fail(`${name}, before timing:\n  ${facts.problems.join('\n  ')}`);
    const names = await page.evaluate(() => window.horaluxBench.names);

    // The batch of each case: doubled until it lasts --batch-ms twice in a row (the
    // first runs of a case are slower, before the browser's optimizing compilers
    // take the module and the page's script), which also warms the code up.
    const batch = {};
    const run = (c, n) => page.evaluate((k, m) => window.horaluxBench.run(k, m), c, n);
    for (const c of names) {
      let n = 1;
      while (await run(c, n) < o.batchMs || await run(c, n) < o.batchMs) n *= 2;
      batch[c] = n;
    }
    for (const c of names) await run(c, batch[c]);

    const samples = Object.fromEntries(names.map((c) => [c, []]));
    for (let round = 0; round < o.rounds; round++) {
      for (let i = 0; i < names.length; i++) {
        const c = names[(round + i) % names.length];
        const ms = await run(c, batch[c]);
        samples[c].push((ms * 1e6) / batch[c]);
      }
    }
    // One more keystroke of each kind, after the fragment's own case, whose last
    // fragment may be either value's.
    const after = await page.evaluate(() => {
      window.horaluxBench.keystroke();
      window.horaluxBench.datetimeKeystroke();
      return { fragment: window.horaluxBench.fragmentValues(), fields: window.horaluxBench.fieldValues() };
    });
    if (JSON.stringify(after.fragment) !== JSON.stringify(after.fields)) {
      fail(`${name}, after timing, the fragment holds ${JSON.stringify(after.fragment)}, not ` +
        `${JSON.stringify(after.fields)}`);
    }
    // The browser, too, has the last keystroke's fragment: none was dropped on the
    // way out of the page.
    const url = new URL(name === 'chromium'
      ? await page.createCDPSession().then((session) => session.send('Page.getNavigationHistory'))
        .then((history) => history.entries[history.currentIndex].url)
      : page.url());
    const held = new URLSearchParams(url.hash.slice(1));
    if (held.get('d') !== after.fields[0] || held.get('f') !== after.fields[1]) {
      fail(`${name}, after timing, the browser has ${url}`);
    }
    if (browser.problems.length > 0) fail(`${name}: the page went wrong:\n  ${browser.problems.join('\n  ')}`);

    const cases = {};
    for (const c of names) {
      cases[c] = { ns: median(samples[c]), batch: batch[c], samples: samples[c].map(Math.round) };
      if (expected[c] !== undefined) cases[c].result = expected[c];
    }
    for (const c of names) {
      console.error(`${name.padEnd(8)} ${c.padEnd(26)} ${cases[c].ns.toFixed(0).padStart(10)} ns  (batch ${batch[c]})`);
    }
    return {
      browser: execFileSync(name === 'chromium' ? chromiumPath : firefoxPath, ['--version'],
        { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] }).trim(),
      browser_reported: await browser.browser.version(),
      user_agent: facts.userAgent,
      default_format: facts.defaultFormat,
      facts: facts.facts,
      calls_per_keystroke: facts.formatCalls,
      calls_per_datetime_keystroke: facts.datetimeCalls,
      timer_step_us: facts.timerStepMs * 1000,
      cross_origin_isolated: facts.crossOriginIsolated,
      cases,
    };
  } finally {
    await browser.close();
  }
}

try {
  await main();
} catch (error) {
  console.error(`web.mjs: ${error instanceof Failure ? error.message : error?.stack || error}`);
  process.exit(1);
}
