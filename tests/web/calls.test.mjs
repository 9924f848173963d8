// The playground against the native tool, row by row of the shared table of calls.
//
//   node calls.test.mjs SITE NODE_MODULES TOOL
//
// The page is opened in a browser of another zone and locale (Asia/Tokyo, fr-FR),
// with its own zone set to UTC and its locale to en-US through its URL fragment,
// so that only the page's settings can give the tool's answers in the table's
// zone and locale. Each row's date-time and format are put into #datetime and
// #format. #result and #error must then be what the table records, unit for
// unit, which is what `TOOL -t "D,F"` writes under TZ=UTC LC_ALL=C.UTF-8 (the
// tool is run for each row) but where the tool's conventions differ from the
// plug-in's, which the page keeps: the tool refuses a result too long for the
// plug-in's buffer, which the page cuts as the plug-in does, and places a caret
// by the columns a terminal gives the characters before it (tool_calls holds the
// tool to those rows). A platform row, whose text comes from each platform's own
// data, must give some result and no error. A row whose date-time holds a comma
// or semicolon after its start, which the plug-in takes as the end of the
// date-time, is an error with its caret on the page, and the line for Take
// Command says what the table records.
// Every example of the plug-in's language in the page's table of facts must stand
// in some row's format, so that the table keeps reaching every conversion, flag,
// escape and clause form.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { Checks, readPage, runBrowserTest, scriptArguments } from './harness.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const args = scriptArguments('calls.test.mjs', ['site', 'nodeModules', 'tool']);
const rows = JSON.parse(fs.readFileSync(path.join(here, '..', 'cases', 'calls.json'), 'utf8'));
const checks = new Checks('calls.test');

const toolEnvironment = Object.fromEntries(
  Object.entries(process.env).filter(([k]) => !k.startsWith('LC_') && !['LANG', 'LANGUAGE', 'TZ'].includes(k)));
Object.assign(toolEnvironment, { TZ: 'UTC', LC_ALL: 'C.UTF-8' });
const utf8 = new TextDecoder('utf-8', { fatal: true });

// What the native tool answers for an argument text, as the page shows it:
// { result } or { error }, or { problem } when it wrote something else.
function nativeAnswer(text) {
  const run = spawnSync(args.tool, ['-t', text], { env: toolEnvironment, timeout: 60000 });
  if (run.error) return { problem: `cannot run ${args.tool}: ${run.error.message}` };
  let out;
  let err;
  try {
    out = utf8.decode(run.stdout);
    err = utf8.decode(run.stderr);
  } catch {
    return { problem: 'the tool wrote text that is not UTF-8' };
  }
  if (run.status === 0 && err === '' && out.endsWith('\n')) return { result: out.slice(0, -1) };
  if (run.status === 1 && out === '' && err.startsWith('horalux: ') && err.endsWith('\n')) {
    return { error: err.slice('horalux: '.length, -1) };
  }
  return { problem: `status ${run.status}, output ${JSON.stringify(out)}, error ${JSON.stringify(err)}` };
}

const describe = (row, index) => `row ${index} ${JSON.stringify(row.d)} , ${JSON.stringify(row.f)}`;

// Whether the tool writes this row otherwise than the plug-in by its own
// conventions: a result that fills the buffer (or all of it but the unit a cut
// surrogate pair leaves free), or a caret after characters that are not ASCII.
function toolConventionDiffers(row) {
  if (typeof row.out === 'string') return row.out.length >= 8190;
  const caret = typeof row.err === 'string' && row.err.match(/\n\n(.*)\n( *)\^$/s);
  return Boolean(caret) && /[^\x20-\x7e]/.test(caret[1].slice(0, caret[2].length));
}

await runBrowserTest(checks, { site: args.site, nodeModules: args.nodeModules, locale: 'fr-FR' }, async (browser) => {
  const natives = rows.map((row) => nativeAnswer(`${row.d},${row.f}`));
  rows.forEach((row, i) => {
    const native = natives[i];
    if (!checks.ok(native.problem === undefined, `${describe(row, i)}: native tool: ${native.problem}`)) return;
    if (row.platform) {
      checks.ok(native.result !== undefined && native.result !== '', `${describe(row, i)}: the native tool gives no result`);
    } else if (!toolConventionDiffers(row)) {
      checks.equal(native.result ?? native.error, row.out ?? row.err,
        `${describe(row, i)}: the native tool no longer gives what the table records`);
    }
  });

  const page = await browser.openPage({ fragment: '#tz=UTC&lc=en-US', timezone: 'Asia/Tokyo', label: 'calls' });
  const start = await readPage(page);
  checks.equal(start.zone, 'UTC', 'the zone picker after #tz=UTC');
  checks.equal(start.locale, 'en-US', 'the locale picker after #lc=en-US');

  // Each row through the inputs, as an edit of both would give it, a batch of rows
  // a round trip.
  const shown = [];
  for (let first = 0; first < rows.length; first += 50) {
    shown.push(...await page.evaluate((batch) => {
      const datetime = document.getElementById('datetime');
      const format = document.getElementById('format');
      return batch.map(({ d, f }) => {
        datetime.value = d;
        datetime.dispatchEvent(new Event('input', { bubbles: true }));
        format.value = f;
        format.dispatchEvent(new Event('input', { bubbles: true }));
        return {
          datetime: datetime.value, format: format.value,
          result: document.getElementById('result').textContent,
          error: document.getElementById('error').textContent,
          note: document.getElementById('command-note').textContent,
        };
      });
    }, rows.slice(first, first + 50).map(({ d, f }) => ({ d, f }))));
  }

  rows.forEach((row, i) => {
    const page = shown[i];
    const what = describe(row, i);
    if (!checks.ok(page.datetime === row.d && page.format === row.f,
      `${what}: the inputs hold ${JSON.stringify(page.datetime)} , ${JSON.stringify(page.format)}`)) return;
    if (row.platform) {
      checks.ok(page.result !== '' && page.error === '',
        `${what}: a platform row gives result ${JSON.stringify(page.result)} and error ${JSON.stringify(page.error)}`);
      return;
    }
    const separator = row.out !== undefined ? /^\s*[^\s,;][^,;]*[,;]/.exec(row.d) : null;
    if (separator !== null) {
      const text = `${row.d},${row.f}`;
      checks.equal(page.error, 'Syntax error (expected the end of the date and time)\n\n' +
        `${text}\n${' '.repeat(separator[0].length - 1)}^`, `${what}: #error for a separator in the date-time`);
      checks.ok(page.note.includes(`\u201c${row.out}\u201d`), `${what}: #command-note ${JSON.stringify(page.note)}`);
      return;
    }
    checks.equal(page.result, row.out ?? '', `${what}: #result`);
    checks.equal(page.error, row.err ?? '', `${what}: #error`);
  });

  // Every form of the plug-in's language that the page lists is reached by the
  // table; the other faces' own forms are not the plug-in's, and the module's
  // test holds them.
  const facts = await page.evaluate(() => window.horalux.facts);
  checks.ok(Array.isArray(facts) && facts.length > 0, 'window.horalux.facts lists the facts');
  for (const fact of facts.filter((f) => !f.extended)) {
    checks.ok(typeof fact.example === 'string' && fact.example !== '' &&
      rows.some((row) => row.f.includes(fact.example)),
    `no row's format holds the example ${JSON.stringify(fact.example)} of ${JSON.stringify(fact.syntax)}`);
  }
});
