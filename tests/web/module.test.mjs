// The playground's module in Node.js, without a browser: what it imports and
// exports, its size, and the longest texts a call takes and gives back.
//
//   node module.test.mjs SITE_DIR
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const site = process.argv[2];
if (!site) {
  console.error('usage: module.test.mjs SITE_DIR');
  process.exit(2);
}
const bytes = fs.readFileSync(path.join(site, 'horalux.wasm'));
const { formatItems, loadEngine } = await import(pathToFileURL(path.join(site, 'horalux.js')).href);

const failures = [];
function check(name, body) {
  try {
    body();
  } catch (error) {
    failures.push(`${name}: ${error.message}`);
  }
}

const module = new WebAssembly.Module(bytes);

check('the module needs only the page platform', () => {
  // No C library, no allocator and no system interface: the platform services
  // are all the module asks of its host.
  assert.deepEqual(WebAssembly.Module.imports(module).map((i) => `${i.module}.${i.name}`).sort(), [
    'platform.format_date', 'platform.format_time', 'platform.read_locale_info', 'platform.read_time',
    'platform.read_utc_zone_name', 'platform.read_zone',
  ]);
  assert.deepEqual(WebAssembly.Module.exports(module).map((e) => e.name).sort(), [
    'horalux_call', 'horalux_error', 'horalux_error_part', 'horalux_fact_count', 'horalux_fact_group',
    'horalux_fact_text', 'horalux_result_cut', 'horalux_text', 'horalux_text_capacity', 'horalux_too_long_error',
    'memory',
  ]);
});

check('the module is at most 100 KB', () => {
  assert.ok(bytes.length <= 100 * 1024, `${bytes.length} bytes`);
});

const engine = await loadEngine(bytes, { zone: 'UTC', locale: 'en-US' });
const longest = 8191;  // units of the longest argument text, as in the plug-in's buffer

check('the longest argument text and the longest result', () => {
  const format = '%Y' + 'x'.repeat(longest - '2024-03-05,%Y'.length);
  const text = '2024-03-05,' + format;
  assert.equal(text.length, longest);
  assert.deepEqual(engine.call(text), { result: '2024' + 'x'.repeat(format.length - 2) });
  assert.equal(engine.resultCut, false);
  // A result cut at the end of the buffer: 8191 units, no more, and said so.
  assert.equal(engine.call('2024-03-05,%Y{{1023}}'.padEnd(40, ' ') + '%d{{1023}}'.repeat(9)).result.length, longest);
  assert.equal(engine.resultCut, true);
  // The tool's words for a text too long, from the same place.
  assert.deepEqual(engine.call('x'.repeat(longest + 1)),
    { error: 'the argument text is longer than 8191 UTF-16 units' });
  assert.equal(engine.resultCut, false);
  assert.equal(engine.errorPart, 0);
});

check('which input an error is about', () => {
  const cases = [
    ['2024-13-01,%F', 1],
    ['2024-03-05 12,%F', 1],
    ['2024-03-05x,%F', 1],
    [' ,%F', 1],
    ['2024-03-05,', 2],
    ['2024-03-05,%F', 0],
    ['2024-03-05,\u0000', 0],
  ];
  for (const [text, part] of cases) {
    engine.call(text);
    assert.equal(engine.errorPart, part, text);
  }
});

check('a caret under the last unit of the longest argument text', () => {
  const text = '2024-03-05' + ' '.repeat(longest - 11) + 'x';
  const lines = engine.call(text).error.split('\n');
  assert.deepEqual(lines.slice(0, 2), ['Syntax error (expected a comma)', '']);
  assert.equal(lines[2], text);
  assert.equal(lines[3], ' '.repeat(longest - 1) + '^');
  assert.equal(lines.length, 4);
});

check('an error leaves the next call unaffected', () => {
  assert.deepEqual(engine.call('2024-13-01,%F'), { error: 'Month must be 1 - 12: 13' });
  assert.deepEqual(engine.call('2024-12-01,%F'), { result: '2024-12-01' });
  assert.match(engine.call('2024-12-01,\u0000%F').error, /NUL/);
});

check('an unknown zone or locale is refused and changes nothing', () => {
  for (const zone of ['Mars/Olympus_Mons', 'America/Nwe_York', '']) {
    assert.throws(() => engine.setZone(zone), RangeError, zone);
  }
  // A malformed tag, and tags that Intl would answer with another locale's data.
  for (const locale of ['not a locale', 'xx', 'zz-ZZ', '']) {
    assert.throws(() => engine.setLocale(locale), RangeError, locale);
  }
  assert.equal(engine.zone, 'UTC');
  assert.equal(engine.locale, 'en-US');
  assert.deepEqual(engine.call('2024-03-05T12:00,%z %A'), { result: '+0000 Tuesday' });
});

check('the zone and locale drive the offset, the names and the digits', () => {
  engine.setZone('Asia/Kolkata');
  engine.setLocale('ar-EG');
  assert.deepEqual(engine.call('2024-03-05,%z|%~d|%EA'), { result: '+0530|\u0660\u0665|Tuesday' });
  engine.setZone('America/New_York');
  engine.setLocale('fr-FR');
  assert.deepEqual(engine.call('2024-07-05,%z %A %B'), { result: `${engine.call('*,%z').result} vendredi juillet` });
});

check("native digits are the locale's own, as Windows gives them", () => {
  engine.setZone('UTC');
  const cases = [
    ['hi-IN', '\u0966\u096b.\u0966\u0969.\u0968\u0966\u0968\u096a \u0967\u0969:\u0966\u096b'],
    ['th-TH', '\u0e50\u0e55.\u0e50\u0e53.\u0e52\u0e50\u0e52\u0e54 \u0e51\u0e53:\u0e50\u0e55'],
    ['ar-EG', '\u0660\u0665.\u0660\u0663.\u0662\u0660\u0662\u0664 \u0661\u0663:\u0660\u0665'],
    ['fa-IR', '\u06f0\u06f5.\u06f0\u06f3.\u06f2\u06f0\u06f2\u06f4 \u06f1\u06f3:\u06f0\u06f5'],
    ['en-US', '05.03.2024 13:05'],
    ['hi-IN-u-nu-latn', '05.03.2024 13:05'],
  ];
  for (const [locale, digits] of cases) {
    engine.setLocale(locale);
    assert.deepEqual(engine.call('2024-03-05T13:05:09.250,%~d.%~m.%~Y %~H:%~M'), { result: digits }, locale);
  }
  engine.setLocale('en-US');
});

check('the items of a format and what each wrote', () => {
  const cases = [
    ['2024-03-05', '%Y-%m-%d', ['%Y=2024', '-=-', '%m=03', '-=-', '%d=05']],
    ['2024-03-05T13:05:09', 'at %H:%M h', ['at =at ', '%H=13', ':=:', '%M=05', ' h= h']],
    ['2024-03-05', '%d{{-5}}|', ['%d{{-5}}=05   ', '|=|']],
    ['2024-03-05', '%d{{3:*}}x', ['%d{{3:*}}=*05', 'x=x']],
    ['2024-03-05', '%d{{5', ['%d=05', '{{5={{5']],
    ['2024-03-05', '%%d', ['%%=%', 'd=d']],
    ['2024-03-05', '\\t%A\\u263A', ['\\t=\t', '%A=Tuesday', '\\u263A=\u263a']],
    ['2024-03-05', '%#?d %OY', ['%#?d=5th', ' = ', '%OY=MMXXIV']],
    ['2024-03-05', 'a\u{1f600}b', ['a\u{1f600}b=a\u{1f600}b']],
    ['2024-03-05', '%!B%,B', ['%!B=MARCH', '%,B=march']],
    ['2024-03-05', 'x', ['x=x']],
    // No items where the call fails, or where the date-time would take part of
    // the format.
    ['2024-13-05', '%F', []],
    ['2024-03-05,%Y', '%m', []],
    ['2024-03-05;%Y', '%m', []],
  ];
  for (const [dateTime, format, expected] of cases) {
    const items = formatItems(engine, dateTime, format);
    const whole = engine.call(`${dateTime},${format}`).result;
    const shown = items.map((i) => `${format.slice(i.from, i.to)}=${whole.slice(i.start, i.end)}`);
    assert.deepEqual(shown, expected, `${dateTime},${format}`);
  }
  // A cut result has no items: what was cut cannot be told apart.
  assert.deepEqual(formatItems(engine, '2024-03-05', '%d{{1023}}'.repeat(9)), []);
});

if (failures.length > 0) {
  for (const failure of failures) console.error(`FAILED ${failure}`);
  process.exit(1);
}
console.log('module: every check passed');
