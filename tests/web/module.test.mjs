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
const { loadEngine } = await import(pathToFileURL(path.join(site, 'horalux.js')).href);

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
    'platform.read_utc_zone_name', 'platform.read_zone', 'platform.read_zone_at',
  ]);
  assert.deepEqual(WebAssembly.Module.exports(module).map((e) => e.name).sort(), [
    'horalux_call', 'horalux_error', 'horalux_error_part', 'horalux_explained_items', 'horalux_fact_count',
    'horalux_fact_extended', 'horalux_fact_group', 'horalux_fact_text', 'horalux_item_count', 'horalux_item_fact_capacity', 'horalux_item_facts',
    'horalux_items', 'horalux_result_cut', 'horalux_text', 'horalux_text_capacity', 'horalux_too_long_error',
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
  // The tool's words for a text too long, from the same place, as a sentence.
  assert.deepEqual(engine.call('x'.repeat(longest + 1)),
    { error: 'The argument text is longer than 8191 UTF-16 units' });
  assert.equal(engine.resultCut, false);
  assert.equal(engine.errorPart, 0);
});

check('which input an error is about, with the date-time field as long as given', () => {
  const cases = [
    ['2024-13-01,%F', -1, 1],
    ['2024-03-05 12,%F', -1, 1],
    ['2024-03-05x,%F', -1, 1],
    [' ,%F', -1, 1],
    ['2024-03-05,', -1, 2],
    ['2024-03-05,%F', -1, 0],
    ['2024-03-05,\u0000', -1, 0],
    ['2024-03-05,\u0000', 10, 2],
    ['2024\u0000-03-05,%F', 11, 1],
    ['2024-03-05,%Y,%m', 13, 1],
    ['2024-03-05,' + 'x'.repeat(longest), 10, 2],
    ['x'.repeat(longest + 1) + ',%F', longest + 1, 1],
    ['x'.repeat(longest) + ',%F', longest, 2],
  ];
  for (const [text, dateTimeUnits, part] of cases) {
    engine.call(text, { dateTimeUnits });
    assert.equal(engine.errorPart, part, `${JSON.stringify(text.slice(0, 20))} with a field of ${dateTimeUnits}`);
  }
});

check('a comma or semicolon typed into the date-time, and a NUL, are errors with a caret', () => {
  const cases = [
    ['2024-03-05,%Y', '%m', 'Syntax error (expected the end of the date and time)\n\n2024-03-05,%Y,%m\n          ^'],
    [' 2024-03-05 ;x', '%m', 'Syntax error (expected the end of the date and time)\n\n 2024-03-05 ;x,%m\n            ^'],
    ['2024-03-05', '%d\u0000%m', 'The argument text holds a NUL character\n\n2024-03-05,%d\u2400%m\n             ^'],
  ];
  for (const [dateTime, format, error] of cases) {
    assert.deepEqual(engine.call(`${dateTime},${format}`, { dateTimeUnits: dateTime.length }), { error }, dateTime);
  }
  // Take Command takes the rest of the text as the format.
  assert.deepEqual(engine.call('2024-03-05,%Y,%m', { takeCommand: true }), { result: '2024,03' });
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
  assert.deepEqual(engine.call('2024-07-05,%z %A %B'), { result: '-0400 vendredi juillet' });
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

check('a local date-time in the zone in force at it; Take Command in the zone in force now', () => {
  engine.setZone('Europe/Paris');
  engine.setLocale('en-US');
  // The clock held in winter, so that the plug-in's zone now is standard time.
  const winter = Date.UTC(2024, 0, 10, 12);
  const cases = [
    ['2024-07-05T12:00:00,%z %Z %s', '+0200 Central European Summer Time 1720173600',
      '+0100 Central European Standard Time 1720177200'],
    ['2024-01-05T12:00:00,%z %Z %s', '+0100 Central European Standard Time 1704452400',
      '+0100 Central European Standard Time 1704452400'],
    ['2024-07-05T12:00:00Z,%z %s', '+0000 1720180800', '+0000 1720180800'],
    // The hour the clocks skip, and the one they repeat, found as the tool finds it.
    ['2024-03-31T02:30,%z', { error: 'No such local time: 2024-03-31 02:30 (the clocks skip it)' }, '+0100'],
    ['2024-10-27T02:30,%z %s', '+0100 1729992600', '+0100 1729992600'],
    // A local mean time before the zones: its offset has seconds.
    ['1850-01-01,%z', '+0009', '+0100'],
    // The faces' conversions, which the plug-in writes as characters.
    ['2024-07-05T12:00:00.123,%s%L|%f|%#f|%:z', '1720173600123|123000|123000000|+02:00',
      '1720177200123|f|f|:z'],
  ];
  engine.atTime(winter, () => {
    for (const [text, page, plugin] of cases) {
      assert.deepEqual(engine.call(text), typeof page === 'string' ? { result: page } : page, text);
      assert.deepEqual(engine.call(text, { takeCommand: true }), { result: plugin }, `${text} in Take Command`);
    }
  });
  engine.setZone('UTC');
});

check('the items of a format, what each wrote, and the facts that say what it is', () => {
  engine.setZone('UTC');
  const syntax = (number) => engine.facts[number].syntax;
  const cases = [
    ['2024-03-05', '%Y-%m-%d', ['%Y=2024 %Y', '-=-', '%m=03 %m', '-=-', '%d=05 %d']],
    ['2024-03-05T13:05:09', 'at %H:%M h', ['at =at ', '%H=13 %H', ':=:', '%M=05 %M', ' h= h']],
    ['2024-03-05', '%d{{-5}}|', ['%d{{-5}}=05    %d {{-N}}', '|=|']],
    ['2024-03-05', '%d{{3:*}}x', ['%d{{3:*}}=*05 %d {{N}} {{N:C}}', 'x=x']],
    ['2024-03-05', '%d{{5', ['%d=05 %d', '{{5={{5']],
    ['2024-03-05', '%%d', ['%%=% %%', 'd=d']],
    ['2024-03-05', '\\t%A\\u263A\\#65\\q', ['\\t=\t \\t', '%A=Tuesday %A', '\\u263A=\u263a \\uHHHH',
      '\\#65=A \\#N', '\\q=" \\q']],
    ['2024-03-05', '%#?d %OY %#Z %^a %q', ['%#?d=5th %d # ?', ' = ', '%OY=MMXXIV %Y O', ' = ', '%#Z=Z %#Z', ' = ',
      '%^a=TUE %a !', ' = ', '%q=q %q']],
    ['2024-03-05', 'a\u{1f600}b', ['a\u{1f600}b=a\u{1f600}b']],
    ['2024-03-05', 'x%', ['x=x', '%=']],
    ['2024-03-05T00:00:00.5Z', '%s%L|%:z|%#f', ['%s%L=1709596800500 %s%L', '|=|', '%:z=+00:00 %:z', '|=|',
      '%#f=500000000 %#f']],
  ];
  for (const [dateTime, format, expected] of cases) {
    const whole = engine.call(`${dateTime},${format}`).result;
    const text = `${dateTime},${format}`;
    const shown = engine.items().map((i) =>
      [`${text.slice(i.from, i.to)}=${whole.slice(i.start, i.end)}`, ...i.facts.map(syntax)].join(' '));
    assert.deepEqual(shown, expected, text);
  }
  assert.deepEqual(engine.items().map((i) => i.extended), [true, false, true, false, true]);
  // No items where the call fails; all of them, the first ones explained, for
  // the longest format.
  engine.call('2024-13-05,%F');
  assert.deepEqual(engine.items(), []);
  engine.call('2024-03-05,' + '%d'.repeat(4090));
  const items = engine.items();
  assert.equal(items.length, 4090);
  assert.equal(items[4089].end, 8180);
  assert.equal(items.filter((i) => i.facts.length > 0).length, engine.explained);
  // A cut result: each item's end is where the result stopped.
  engine.call('2024-03-05,' + '%d{{1023}}'.repeat(9));
  assert.deepEqual(engine.items().map((i) => i.end), [1023, 2046, 3069, 4092, 5115, 6138, 7161, 8184, 8191]);
});

if (failures.length > 0) {
  for (const failure of failures) console.error(`FAILED ${failure}`);
  process.exit(1);
}
console.log('module: every check passed');
