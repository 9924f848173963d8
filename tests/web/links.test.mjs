// The playground opened at links as people write and send them: typed by hand,
// cut short, naming a zone or locale the browser does not know, in locales with
// digits and a script of their own. What the page shows must be what it uses:
// each field holds what the link gave, the result is the one of the zone and
// locale in force, and a note beside a field says what could not be used.
//
//   node links.test.mjs SITE NODE_MODULES
import { Checks, readPage, runBrowserTest, scriptArguments } from './harness.mjs';

const args = scriptArguments('links.test.mjs', ['site', 'nodeModules']);
const checks = new Checks('links.test');

// Each row: the fragment (as typed, not re-encoded), the browser's zone, and what
// the page must show: the fields, the result, the error (none unless given), and
// the notes (a note not named must be empty; a named one must show and hold each
// text given).
const rows = [
  { name: 'a format typed by hand, with bare % signs', fragment: '#d=2024-03-05&f=%Y-%m-%d&tz=UTC&lc=en-US',
    format: '%Y-%m-%d', result: '2024-03-05', address: 'f=%25Y-%25m-%25d' },
  { name: 'a % at the end of a value', fragment: '#d=2024-03-05&f=100%&tz=UTC&lc=en-US',
    format: '100%', result: '100' },
  { name: 'escapes that are not UTF-8', fragment: '#d=2024-03-05&f=%E0%A4&tz=UTC&lc=en-US',
    format: '%E0%A4', notes: { 'format-note': ['%E0%A4', 'UTF-8'] } },
  { name: 'text around escapes that are not UTF-8', fragment: '#d=2024-03-05&f=%25d%C3%A9%E0%A4%25m&tz=UTC&lc=en-US',
    format: '%d\u00e9%E0%A4%m', notes: { 'format-note': ['%E0%A4'] } },
  { name: 'a date-time that is not UTF-8', fragment: '#d=2024-03-05%FF&f=%25F&tz=UTC&lc=en-US',
    datetime: '2024-03-05%FF', notes: { 'datetime-note': ['%FF'] },
    error: 'Syntax error (expected a comma)\n\n2024-03-05%FF,%F\n          ^' },
  { name: 'a misspelt zone', fragment: '#d=2024-03-05T12:00&f=%25H:%25M%20%25z%20%25Z&tz=America%2FNwe_York&lc=en-US',
    timezone: 'Europe/Paris', zone: 'America/Nwe_York', result: '12:00 +0100 Central European Standard Time',
    notes: { 'zone-note': ['America/Nwe_York', 'Europe/Paris'] } },
  { name: 'a zone on Mars', fragment: '#d=2024-03-05T12:00&f=%25z&tz=Mars%2FOlympus&lc=en-US',
    timezone: 'Europe/Paris', zone: 'Mars/Olympus', result: '+0100', notes: { 'zone-note': ['Mars/Olympus', 'Europe/Paris'] } },
  { name: 'an empty zone', fragment: '#d=2024-03-05T12:00&f=%25z&tz=&lc=en-US',
    timezone: 'Asia/Kolkata', zone: '', result: '+0530', notes: { 'zone-note': ['Asia/Kolkata'] } },
  { name: 'a locale without data', fragment: '#d=2024-03-05&f=%25A&tz=UTC&lc=xx',
    locale: 'xx', result: 'Tuesday', notes: { 'locale-note': ['xx', 'en-US'] } },
  { name: 'a malformed locale', fragment: '#d=2024-03-05&f=%25A&tz=UTC&lc=not%20a%20locale',
    locale: 'not a locale', result: 'Tuesday', notes: { 'locale-note': ['not a locale', 'en-US'] } },
  { name: 'native digits in hi-IN', fragment: '#d=2024-03-05T13:05:09.250&f=%25~d.%25~m.%25~Y%20%25~H:%25~M&tz=UTC&lc=hi-IN',
    result: '\u0966\u096b.\u0966\u0969.\u0968\u0966\u0968\u096a \u0967\u0969:\u0966\u096b' },
  { name: 'native digits in th-TH', fragment: '#d=2024-03-05T13:05:09.250&f=%25~d.%25~m.%25~Y%20%25~H:%25~M&tz=UTC&lc=th-TH',
    result: '\u0e50\u0e55.\u0e50\u0e53.\u0e52\u0e50\u0e52\u0e54 \u0e51\u0e53:\u0e50\u0e55' },
  { name: 'a right-to-left result in ar-EG', fragment: '#d=2024-03-05&f=%25A%20%25~d&tz=UTC&lc=ar-EG',
    result: '\u0627\u0644\u062b\u0644\u0627\u062b\u0627\u0621 \u0660\u0665', lang: 'ar-EG' },
];

const noteIds = ['datetime-note', 'format-note', 'zone-note', 'locale-note'];

await runBrowserTest(checks, { site: args.site, nodeModules: args.nodeModules, locale: 'en-US' }, async (browser) => {
  for (const row of rows) {
    await checks.section(row.name, async () => {
      const page = await browser.openPage({ fragment: row.fragment, timezone: row.timezone ?? 'UTC', label: row.name });
      const shown = await readPage(page);
      const look = await page.evaluate((ids) => {
        const result = document.getElementById('result');
        const notes = {};
        for (const id of ids) {
          const note = document.getElementById(id);
          notes[id] = note === null ? null : { text: note.textContent, visible: note.getClientRects().length > 0 };
        }
        return { notes, hash: location.hash, dir: result.getAttribute('dir'), lang: result.lang };
      }, noteIds);
      const where = `${row.name} (${row.fragment})`;
      for (const field of ['datetime', 'format', 'zone', 'locale', 'result']) {
        if (row[field] !== undefined) checks.equal(shown[field], row[field], `${where}: ${field}`);
      }
      checks.equal(shown.error, row.error ?? '', `${where}: the error`);
      if (row.address !== undefined) {
        checks.ok(look.hash.includes(row.address), `${where}: the address ${look.hash} keeps ${row.address}`);
      }
      for (const id of noteIds) {
        const note = look.notes[id];
        const wanted = row.notes?.[id];
        if (!checks.ok(note !== null, `${where}: no #${id} beside its field`)) continue;
        if (wanted === undefined) {
          checks.equal(note.text, '', `${where}: #${id}`);
        } else {
          checks.ok(note.visible, `${where}: #${id} is not shown`);
          for (const text of wanted) checks.ok(note.text.includes(text), `${where}: #${id} "${note.text}" names ${text}`);
        }
      }
      if (row.lang !== undefined) {
        checks.equal(`${look.dir} ${look.lang}`, `auto ${row.lang}`, `${where}: the result's direction and language`);
      }
      await page.close();
    });
  }
});
