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
    'platform.read_utc_zone_name', 'platform.read_zone',
  ]);
  assert.deepEqual(WebAssembly.Module.exports(module).map((e) => e.name).sort(), [
    'horalux_call', 'horalux_error', 'horalux_fact_count', 'horalux_fact_group', 'horalux_fact_text',
    'horalux_result_cut', 'horalux_text', 'horalux_text_capacity', 'memory',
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
  // A result cut at the end of the buffer: 8191 units, no more.
  assert.equal(engine.call('2024-03-05,%Y{{1023}}'.padEnd(40, ' ') + '%d{{1023}}'.repeat(9)).result.length, longest);
  assert.match(engine.call('x'.repeat(longest + 1)).error, /longer than 8191 UTF-16 units/);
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
  assert.throws(() => engine.setZone('Mars/Olympus_Mons'), RangeError);
  assert.throws(() => engine.setLocale('not a locale'), RangeError);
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

if (failures.length > 0) {
  for (const failure of failures) console.error(`FAILED ${failure}`);
  process.exit(1);
}
console.log('module: every check passed');
