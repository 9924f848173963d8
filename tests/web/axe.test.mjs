// The playground checked by axe-core, in light and dark, in each state a person
// meets: as it opens, with an error, with the reference filtered (and finding
// nothing), with notes beside the pickers and the line for Take Command, stepping
// through the format in words, and with invisible characters shown and an item
// highlighted. Any violation fails. Then what axe-core does not
// check: that the result and the Take Command line are named by their headings,
// and the contrast of the fields' borders and placeholders.
//
//   node axe.test.mjs SITE NODE_MODULES
import { axeSource, Checks, runBrowserTest, scriptArguments, setInputs } from './harness.mjs';

const args = scriptArguments('axe.test.mjs', ['site', 'nodeModules']);
const checks = new Checks('axe.test');
const source = axeSource(args.nodeModules);

const fragmentOf = (values) => '#' + Object.entries(values).map(([k, v]) => `${k}=${encodeURIComponent(v)}`).join('&');
const opening = { d: '2024-03-05T13:05:09.250', f: '%A, %?d %B %Y, %H:%M:%S', tz: 'UTC', lc: 'en-US' };

const filter = (text) => async (page) => {
  await page.$eval('#filter', (input, value) => {
    input.value = value;
    input.dispatchEvent(new Event('input'));
  }, text);
};

// Each state: how the page is opened, and what is done to it before the check.
const states = [
  { name: 'as it opens', fragment: fragmentOf(opening) },
  { name: 'with an error', fragment: fragmentOf({ ...opening, d: '2024-03-05 13:05:09 and more' }) },
  { name: 'with a value error', fragment: fragmentOf({ ...opening, d: '2024-13-05' }) },
  { name: 'with the reference filtered', fragment: fragmentOf(opening), act: filter('week') },
  { name: 'with the reference finding nothing', fragment: fragmentOf(opening), act: filter('zqxj') },
  { name: 'with notes beside the pickers', fragment: fragmentOf({ ...opening, tz: 'Mars/Olympus', lc: 'xx' }) },
  { name: 'with a result cut', fragment: fragmentOf({ ...opening, f: '%d{{1023}}'.repeat(9) }) },
  { name: 'with a note beside the line for Take Command', fragment: fragmentOf({ ...opening, f: '%T.%f %:z' }) },
  { name: 'stepping through the format in words', fragment: fragmentOf(opening),
    act: async (page) => {
      await page.focus('#explanation');
      await page.keyboard.press('ArrowDown');
    } },
  { name: 'with invisible characters shown and an item highlighted',
    fragment: fragmentOf({ ...opening, f: '%d{{-5}}|%e\\t\\u200B|%B' }),
    act: async (page) => {
      await page.click('#invisibles');
      await page.$eval('#format', (input) => { input.focus(); input.setSelectionRange(3, 3); });
      await setInputs(page, {});
      await page.keyboard.press('ArrowRight');
    } },
];

// The contrast ratio of two CSS colours "rgb(r, g, b)", as WCAG defines it.
function contrast(one, other) {
  const luminance = (colour) => {
    const [r, g, b] = colour.match(/[\d.]+/g).slice(0, 3).map((c) => {
      const v = Number(c) / 255;
      return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
  };
  const [light, dark] = [luminance(one), luminance(other)].sort((a, b) => b - a);
  return (light + 0.05) / (dark + 0.05);
}

await runBrowserTest(checks, { site: args.site, nodeModules: args.nodeModules, locale: 'en-US' }, async (browser) => {
  for (const colorScheme of ['light', 'dark']) {
    for (const state of states) {
      const name = `${colorScheme}, ${state.name}`;
      await checks.section(name, async () => {
        const page = await browser.openPage({ fragment: state.fragment, colorScheme, label: name });
        if (state.act) await state.act(page);
        await page.addScriptTag({ content: source });
        const violations = await page.evaluate(async () => {
          const found = await window.axe.run(document, { resultTypes: ['violations'] });
          return found.violations.flatMap((v) => v.nodes.map((n) =>
            `${v.id} (${v.impact}): ${n.target.join(' ')}: ${n.failureSummary.replace(/\s+/g, ' ')}`));
        });
        checks.none(violations, `${name}: axe-core's violations`);
        await page.close();
      });
    }

    await checks.section(`${colorScheme}, what axe-core does not check`, async () => {
      const page = await browser.openPage({ fragment: fragmentOf(opening), colorScheme, label: `${colorScheme}, names` });
      for (const [selector, name] of [['#result', 'Result'], ['pre.command', 'In Take Command']]) {
        // Chromium's accessibility tree; Firefox's is not reached over BiDi, and
        // there the role and the heading that names the element are read.
        const node = browser.name === 'chromium'
          ? await page.accessibility.snapshot({ root: await page.$(selector), interestingOnly: false })
          : await page.$eval(selector, (element) => ({ role: element.getAttribute('role'),
            name: document.getElementById(element.getAttribute('aria-labelledby'))?.textContent }));
        checks.equal(`${node?.role} "${node?.name}"`, `textbox "${name}"`, `${colorScheme}: ${selector} named by its heading`);
      }
      const colours = await page.evaluate(() => {
        const page = getComputedStyle(document.body).backgroundColor;
        return ['datetime', 'format', 'zone', 'locale', 'filter'].map((id) => {
          const field = document.getElementById(id);
          const style = getComputedStyle(field);
          // The format's field is transparent over the box that draws its items.
          const inside = id === 'format' ? getComputedStyle(field.parentElement).backgroundColor : style.backgroundColor;
          return { id, border: style.borderTopColor, inside, page,
            placeholder: field.placeholder ? getComputedStyle(field, '::placeholder').color : null };
        });
      });
      for (const c of colours) {
        for (const [against, what] of [[c.page, 'the page'], [c.inside, 'the field']]) {
          const ratio = contrast(c.border, against);
          checks.ok(ratio >= 3, `${colorScheme}: #${c.id}'s border ${c.border} has ${ratio.toFixed(2)}:1 against ${what}`);
        }
        if (c.placeholder !== null) {
          const ratio = contrast(c.placeholder, c.inside);
          checks.ok(ratio >= 4.5, `${colorScheme}: #${c.id}'s placeholder ${c.placeholder} has ${ratio.toFixed(2)}:1`);
        }
      }
      await page.close();
    });
  }
});
