// The fuzzer's seeds of the whole call replayed through the playground: any UTF-16
// units, lone surrogates and NULs included, must give a result or an error and
// never an exception, a console error or a failed request.
//
//   node seeds.test.mjs SITE NODE_MODULES [SEEDS]      SEEDS: fuzz/seeds/call
//
// A seed is UTF-16LE: a length unit, a platform-shape unit, then the argument text
// (fuzz/call_fuzzer.cpp). A length of 1 to 8191 repeats the text to that many
// units, as the fuzzer does; the shape, which picks a test platform, is not used.
// A few texts of this test's own add NULs and lone surrogates to the date-time and the format.
// Each text is (1) given whole to window.horalux.call, and (2) split at its first
// ',' into #datetime and #format, with input events as an edit sends them. Where
// the page then composes the same text again (a date-time that is not empty and
// does not read the clock, no line break, which a text input drops), it must show
// what the call gave.
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { Checks, runBrowserTest, scriptArguments } from './harness.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const args = scriptArguments('seeds.test.mjs', ['site', 'nodeModules', 'seeds'],
  { seeds: path.join(here, '..', '..', 'fuzz', 'seeds', 'call') });
const checks = new Checks('seeds.test');

const MaxTextUnits = 8191;

// The argument text of a seed as its UTF-16 units.
function seedText(bytes) {
  const units = [];
  for (let i = 0; i + 1 < bytes.length; i += 2) units.push(bytes[i] | (bytes[i + 1] << 8));
  const length = units[0] ?? 0;
  const text = units.slice(2);
  if (length >= 1 && length <= MaxTextUnits && text.length > 0) {
    return Array.from({ length }, (_, i) => text[i % text.length]);
  }
  return text.slice(0, MaxTextUnits);
}

const names = fs.readdirSync(args.seeds).sort();
const seeds = names.map((name) => ({ name, units: seedText(fs.readFileSync(path.join(args.seeds, name))) }));
checks.ok(seeds.length > 0, `no seeds in ${args.seeds}`);
// No seed's text holds a NUL, and few hold a lone surrogate.
const unitsOf = (text) => Array.from({ length: text.length }, (_, i) => text.charCodeAt(i));
for (const text of ['\0', '2024-03-05\0,%F', '2024-03-05,%d\0%m', '2024-03-05,\udc00%d\ud800', '\ud83d,%F',
  '2024-03-05,%d{{5:\ud83d}}', '2024-03-05,\\\ud83d', '2024-03-05,%\ud83d{{3}}']) {
  seeds.push({ name: `the text ${JSON.stringify(text)}`, units: unitsOf(text) });
}

await runBrowserTest(checks, { site: args.site, nodeModules: args.nodeModules }, async (browser) => {
  const page = await browser.openPage({ fragment: '#tz=UTC&lc=en-US', label: 'seeds' });
  const batch = 100;
  for (let first = 0; first < seeds.length; first += batch) {
    const faults = await page.evaluate((group) => {
      const datetime = document.getElementById('datetime');
      const format = document.getElementById('format');
      const faults = [];
      for (const { name, units } of group) {
        let text = '';
        for (let i = 0; i < units.length; i += 4096) text += String.fromCharCode(...units.slice(i, i + 4096));
        try {
          const answer = window.horalux.call(text);
          const keys = answer === null || typeof answer !== 'object' ? [] : Object.keys(answer);
          const kind = keys.length === 1 ? keys[0] : '';
          if (!((kind === 'result' && typeof answer.result === 'string') ||
                (kind === 'error' && typeof answer.error === 'string' && answer.error !== ''))) {
            faults.push(`${name}: call gave ${JSON.stringify(answer)}`);
            continue;
          }
          const comma = text.indexOf(',');
          const d = comma < 0 ? text : text.slice(0, comma);
          const f = comma < 0 ? '' : text.slice(comma + 1);
          datetime.value = d;
          datetime.dispatchEvent(new Event('input', { bubbles: true }));
          format.value = f;
          format.dispatchEvent(new Event('input', { bubbles: true }));
          const result = document.getElementById('result').textContent;
          const error = document.getElementById('error').textContent;
          const composed = comma > 0 && !/[\r\n]/.test(text) && !/^\s*[*+-]/.test(d);
          if (composed && (result !== (answer.result ?? '') || error !== (answer.error ?? ''))) {
            faults.push(`${name}: the page shows result ${JSON.stringify(result.slice(0, 200))} and error ` +
              `${JSON.stringify(error.slice(0, 200))} where the call gave ${JSON.stringify(answer).slice(0, 400)}`);
          }
        } catch (error) {
          faults.push(`${name}: ${error?.stack || error}`);
        }
      }
      return faults;
    }, seeds.slice(first, first + batch));
    checks.none(faults, `seeds ${first} to ${Math.min(first + batch, seeds.length) - 1}`);
  }
  console.log(`${seeds.length} seeds replayed`);
});
