// The playground's script, in two halves: the engine, which loads horalux.wasm and
// answers its platform services from Date and Intl; and the page, which reads the
// inputs, shows the result or the error, lists the reference and keeps the state
// in the URL fragment. The engine half runs in Node.js as well as in a browser.

// ---------------------------------------------------------------------------
// The engine

// Information types and flags the core asks for, with the values of the Windows
// constants it is written against.
const LocaleEnglish = 0x0409;
const LocaleAm = 0x0028;
const LocalePm = 0x0029;
const LocaleDayName1 = 0x002a;  // Monday; +6 is Sunday
const LocaleAbbrevDayName1 = 0x0031;
const LocaleMonthName1 = 0x0038;
const LocaleAbbrevMonthName1 = 0x0044;
const LocaleNativeDigits = 0x0013;
const DateLong = 0x0002;
const TimeNoMarker = 0x0004;
const TimeForce24Hour = 0x0008;

const ZoneUnknown = 0;
const ZoneStandard = 1;
const ZoneDaylight = 2;
const ZoneNameCapacity = 32;  // units of a zone name, NUL included

const MinuteMs = 60000;

// Intl objects are slow to make and quick to use: each is made once for its
// locale, zone and options, and kept for the life of the page.
const formatters = new Map();
function dateTimeFormat(locale, options) {
  const key = locale + '\u0000' + JSON.stringify(options);
  let f = formatters.get(key);
  if (f === undefined) {
    f = new Intl.DateTimeFormat(locale, options);
    formatters.set(key, f);
  }
  return f;
}

function partOf(parts, type) {
  const part = parts.find((p) => p.type === type);
  return part === undefined ? '' : part.value;
}

// The offset of `zone` from UTC at `time`, in minutes east of Greenwich.
function zoneOffset(zone, time) {
  const name = partOf(dateTimeFormat('en-US', { timeZone: zone, timeZoneName: 'longOffset' }).formatToParts(time),
    'timeZoneName');
  const m = /^GMT([+-])(\d\d):(\d\d)(?::(\d\d))?$/.exec(name);
  if (m === null) return 0;  // "GMT" alone
  const minutes = Number(m[2]) * 60 + Number(m[3]);
  return m[1] === '-' ? -minutes : minutes;
}

function zoneName(locale, zone, time) {
  return partOf(dateTimeFormat(locale, { timeZone: zone, timeZoneName: 'long' }).formatToParts(time), 'timeZoneName');
}

// The names, designators and digits of one locale, in the order of the core's
// information types. Names follow the Gregorian calendar, whose months and days
// the core counts, whatever calendar the locale uses by default.
function localeTexts(locale) {
  const texts = new Map();
  const names = (options, time) =>
    dateTimeFormat(locale, { ...options, timeZone: 'UTC', calendar: 'gregory' }).format(time);
  for (let i = 0; i < 7; i++) {
    const monday = Date.UTC(2024, 0, 1 + i);  // 1 January 2024 is a Monday
    texts.set(LocaleDayName1 + i, names({ weekday: 'long' }, monday));
    texts.set(LocaleAbbrevDayName1 + i, names({ weekday: 'short' }, monday));
  }
  for (let i = 0; i < 12; i++) {
    const month = Date.UTC(2024, i, 15);
    texts.set(LocaleMonthName1 + i, names({ month: 'long' }, month));
    texts.set(LocaleAbbrevMonthName1 + i, names({ month: 'short' }, month));
  }
  const period = (hour, fallback) => {
    const parts = dateTimeFormat(locale, { hour: 'numeric', hourCycle: 'h12', timeZone: 'UTC' })
      .formatToParts(Date.UTC(2024, 0, 1, hour));
    return partOf(parts, 'dayPeriod') || fallback;
  };
  texts.set(LocaleAm, period(1, 'AM'));
  texts.set(LocalePm, period(13, 'PM'));
  const number = new Intl.NumberFormat(locale, { useGrouping: false });
  texts.set(LocaleNativeDigits, [0, 1, 2, 3, 4, 5, 6, 7, 8, 9].map((d) => number.format(d)).join(''));
  return texts;
}

// Cuts a text to `units` UTF-16 units without splitting a surrogate pair.
function cutText(text, units) {
  if (text.length <= units) return text;
  const last = text.charCodeAt(units - 1);
  return text.slice(0, last >= 0xd800 && last <= 0xdbff ? units - 1 : units);
}

// Texts that the page's inputs cannot hand to the core as they are: lone
// surrogates have no UTF-8 form, so they cannot travel in a URL.
function wellFormed(text) {
  return typeof text.toWellFormed === 'function' ? text.toWellFormed() : text.replace(/\p{Cs}/gu, '\ufffd');
}

function checkedZone(zone) {
  new Intl.DateTimeFormat('en-US', { timeZone: zone });  // throws RangeError for an unknown zone
  return zone;
}

function checkedLocale(locale) {
  const canonical = Intl.getCanonicalLocales(locale);  // throws RangeError for a malformed tag
  if (canonical.length !== 1) throw new RangeError('one locale is needed');
  return canonical[0];
}

export function browserZone() {
  return new Intl.DateTimeFormat().resolvedOptions().timeZone || 'UTC';
}

export function browserLocale() {
  try {
    return checkedLocale(globalThis.navigator?.language || 'en-US');
  } catch {
    return 'en-US';
  }
}

// Loads the module from `source` (a URL, or the bytes of horalux.wasm) and returns
// the engine: call(text) formats an argument text "DATETIME,FORMAT" for the
// chosen zone and locale, facts lists the reference.
export async function loadEngine(source, { zone = browserZone(), locale = browserLocale() } = {}) {
  let memory = null;
  const state = { zone: checkedZone(zone), locale: checkedLocale(locale), texts: null, english: localeTexts('en-US') };
  state.texts = localeTexts(state.locale);

  const units = (address, capacity) => new Uint16Array(memory.buffer, address, capacity);
  // Writes `text` and its NUL into `capacity` units at `address`, all or nothing,
  // as GetLocaleInfoW does; returns the units written, NUL included, or 0.
  const answer = (text, address, capacity) => {
    if (typeof text !== 'string' || text.length + 1 > capacity) return 0;
    const view = units(address, text.length + 1);
    for (let i = 0; i < text.length; i++) view[i] = text.charCodeAt(i);
    view[text.length] = 0;
    return text.length + 1;
  };
  const readValue = (address) => {
    const v = units(address, 8);
    return Date.UTC(v[0], v[1] - 1, v[3], v[4], v[5], v[6], v[7]);
  };
  const writeName = (address, text) => {
    const view = units(address, ZoneNameCapacity);
    view.fill(0);
    const name = cutText(text, ZoneNameCapacity - 1);
    for (let i = 0; i < name.length; i++) view[i] = name.charCodeAt(i);
  };

  const platform = {
    read_time(utc, address) {
      const now = Date.now();
      const t = new Date(utc ? now : now + zoneOffset(state.zone, now) * MinuteMs);
      units(address, 8).set([t.getUTCFullYear(), t.getUTCMonth() + 1, t.getUTCDay(), t.getUTCDate(), t.getUTCHours(),
        t.getUTCMinutes(), t.getUTCSeconds(), t.getUTCMilliseconds()]);
    },
    // The zone as Windows describes it: a standard bias, a daylight bias beside
    // it, and the state in force now. Mid-January and mid-July of this year tell
    // standard from daylight saving time in either hemisphere; a zone with one
    // offset all year has no daylight time and its state is unknown.
    read_zone(address) {
      const now = Date.now();
      const year = new Date(now + zoneOffset(state.zone, now) * MinuteMs).getUTCFullYear();
      const january = Date.UTC(year, 0, 15, 12);
      const july = Date.UTC(year, 6, 15, 12);
      const offsets = [zoneOffset(state.zone, january), zoneOffset(state.zone, july)];
      const current = zoneOffset(state.zone, now);
      const record = new DataView(memory.buffer, address, 12);
      if (offsets[0] === offsets[1]) {
        const name = zoneName(state.locale, state.zone, now);
        record.setInt32(0, -current, true);
        record.setInt32(4, 0, true);
        record.setInt32(8, 0, true);
        writeName(address + 12, name);
        writeName(address + 76, name);
        return ZoneUnknown;
      }
      const standard = Math.min(...offsets);
      const daylight = Math.max(...offsets);
      const standardTime = offsets[0] === standard ? january : july;
      const daylightTime = offsets[0] === standard ? july : january;
      record.setInt32(0, -standard, true);
      record.setInt32(4, 0, true);
      record.setInt32(8, standard - daylight, true);
      writeName(address + 12, zoneName(state.locale, state.zone, standardTime));
      writeName(address + 76, zoneName(state.locale, state.zone, daylightTime));
      return current === daylight ? ZoneDaylight : ZoneStandard;
    },
    read_utc_zone_name(address, capacity) {
      return answer(zoneName(state.locale, 'UTC', 0), address, capacity);
    },
    read_locale_info(locale, type, address, capacity) {
      return answer((locale === LocaleEnglish ? state.english : state.texts).get(type), address, capacity);
    },
    format_date(flags, valueAddress, address, capacity) {
      const style = flags & DateLong ? 'full' : 'short';
      return answer(dateTimeFormat(state.locale, { dateStyle: style, timeZone: 'UTC' }).format(readValue(valueAddress)),
        address, capacity);
    },
    format_time(flags, valueAddress, address, capacity) {
      const plain24 = (flags & (TimeNoMarker | TimeForce24Hour)) === (TimeNoMarker | TimeForce24Hour);
      const options = plain24
        ? { hour: '2-digit', minute: '2-digit', second: '2-digit', hourCycle: 'h23', timeZone: 'UTC' }
        : { timeStyle: 'medium', timeZone: 'UTC' };
      return answer(dateTimeFormat(state.locale, options).format(readValue(valueAddress)), address, capacity);
    },
  };

  const bytes = typeof source === 'string' || source instanceof URL ? await fetch(source) : source;
  const { instance } = bytes instanceof Response
    ? await WebAssembly.instantiateStreaming(bytes, { platform })
    : await WebAssembly.instantiate(bytes, { platform });
  const core = instance.exports;
  memory = core.memory;
  const capacity = core.horalux_text_capacity();

  const readText = (address) => {
    if (address === 0) return '';
    const view = new Uint16Array(memory.buffer, address);
    let end = 0;
    while (view[end] !== 0) end++;
    return String.fromCharCode.apply(null, view.subarray(0, end));
  };
  const readLong = (address, length) => {
    const view = new Uint16Array(memory.buffer, address, length);
    let text = '';
    for (let i = 0; i < length; i += 4096) text += String.fromCharCode.apply(null, view.subarray(i, i + 4096));
    return text;
  };

  const facts = [];
  for (let i = 0; i < core.horalux_fact_count(); i++) {
    facts.push({
      group: core.horalux_fact_group(i),
      title: readText(core.horalux_fact_text(i, 0)),
      syntax: readText(core.horalux_fact_text(i, 1)),
      description: readText(core.horalux_fact_text(i, 2)),
      example: readText(core.horalux_fact_text(i, 3)),
    });
  }

  return {
    facts,
    get zone() { return state.zone; },
    get locale() { return state.locale; },
    // Each throws RangeError, and changes nothing, for a zone or locale that
    // Intl does not know.
    setZone(zone) { state.zone = checkedZone(zone); },
    setLocale(locale) {
      const canonical = checkedLocale(locale);
      const texts = localeTexts(canonical);
      state.locale = canonical;
      state.texts = texts;
    },
    // Formats the argument text "DATETIME,FORMAT": {result} or {error}, the error
    // as the plug-in words it, with the text and a caret under the fault.
    call(text) {
      text = String(text);
      if (text.length > capacity - 1) {
        return { error: `The argument text is longer than ${capacity - 1} UTF-16 units` };
      }
      if (text.includes('\u0000')) return { error: 'The argument text holds a NUL character' };
      const view = units(core.horalux_text(), text.length + 1);
      for (let i = 0; i < text.length; i++) view[i] = text.charCodeAt(i);
      view[text.length] = 0;
      const length = core.horalux_call();
      if (length < 0) return { error: readText(core.horalux_error()) };
      return { result: readLong(core.horalux_text(), length) };
    },
  };
}

// ---------------------------------------------------------------------------
// The page

const FactEscape = 6;
const FactClause = 7;

// The part of an escape or clause that the user replaces: N, M, C, NUM, ooo,
// HHHH. It is selected after the entry is inserted.
const placeholder = /NUM|H{4,8}|o{3}|[NMC]/;

// Control characters, shown as their pictures in the reference examples.
function visible(text) {
  return text.replace(/[\u0000-\u001f\u007f]/g, (c) => (c === '\u007f' ? '\u2421' : String.fromCharCode(0x2400 + c.charCodeAt(0))));
}

// A date-time that reads the clock: now, now in UTC, or a day offset.
const clockDateTime = /^\s*(?:\*\*?|[+-]\s*\d*)?\s*$/;

function readFragment() {
  const state = {};
  for (const pair of location.hash.replace(/^#/, '').split('&')) {
    const equals = pair.indexOf('=');
    if (equals <= 0) continue;
    try {
      state[pair.slice(0, equals)] = decodeURIComponent(pair.slice(equals + 1));
    } catch {
      // A value that is not valid percent-encoded UTF-8 is left out.
    }
  }
  return state;
}

function fragmentOf(values) {
  return '#' + Object.entries(values).map(([k, v]) => `${k}=${encodeURIComponent(wellFormed(v))}`).join('&');
}

// Intl lists some zones by the names they had before they were renamed; the
// picker shows the names people know now, which Intl accepts as well.
const modernZoneNames = {
  'Africa/Asmera': 'Africa/Asmara', 'America/Buenos_Aires': 'America/Argentina/Buenos_Aires',
  'America/Catamarca': 'America/Argentina/Catamarca', 'America/Coral_Harbour': 'America/Atikokan',
  'America/Cordoba': 'America/Argentina/Cordoba', 'America/Godthab': 'America/Nuuk',
  'America/Indianapolis': 'America/Indiana/Indianapolis', 'America/Jujuy': 'America/Argentina/Jujuy',
  'America/Louisville': 'America/Kentucky/Louisville', 'America/Mendoza': 'America/Argentina/Mendoza',
  'Asia/Calcutta': 'Asia/Kolkata', 'Asia/Katmandu': 'Asia/Kathmandu', 'Asia/Rangoon': 'Asia/Yangon',
  'Asia/Saigon': 'Asia/Ho_Chi_Minh', 'Atlantic/Faeroe': 'Atlantic/Faroe', 'Europe/Kiev': 'Europe/Kyiv',
  'Pacific/Enderbury': 'Pacific/Kanton', 'Pacific/Ponape': 'Pacific/Pohnpei', 'Pacific/Truk': 'Pacific/Chuuk',
};

function knownZone(zone) {
  try {
    checkedZone(zone);
    return true;
  } catch {
    return false;
  }
}

const commonLocales = ['ar-EG', 'ar-SA', 'bn-IN', 'cs-CZ', 'da-DK', 'de-CH', 'de-DE', 'el-GR', 'en-AU', 'en-GB', 'en-IN',
  'en-US', 'es-ES', 'es-MX', 'fa-IR', 'fi-FI', 'fr-CA', 'fr-FR', 'he-IL', 'hi-IN', 'hu-HU', 'id-ID', 'it-IT', 'ja-JP',
  'ko-KR', 'mr-IN', 'nb-NO', 'nl-NL', 'pl-PL', 'pt-BR', 'pt-PT', 'ro-RO', 'ru-RU', 'sv-SE', 'th-TH', 'tr-TR', 'uk-UA',
  'vi-VN', 'zh-CN', 'zh-TW'];

async function startPage() {
  const $ = (id) => document.getElementById(id);
  const inputs = { d: $('datetime'), f: $('format'), tz: $('zone'), lc: $('locale') };
  const status = $('status');
  const modernName = (zone) => {
    const modern = modernZoneNames[zone];
    return modern !== undefined && knownZone(modern) ? modern : zone;
  };
  const defaults = { tz: modernName(browserZone()), lc: browserLocale() };

  const zones = new Set();
  for (const zone of typeof Intl.supportedValuesOf === 'function' ? Intl.supportedValuesOf('timeZone') : []) {
    zones.add(modernName(zone));
  }
  zones.add('UTC');
  zones.add(defaults.tz);
  for (const zone of [...zones].sort()) inputs.tz.add(new Option(zone, zone));
  const datalist = $('locales');
  for (const locale of new Set([...commonLocales, defaults.lc])) datalist.append(new Option(locale));

  const engine = await loadEngine(new URL('horalux.wasm', import.meta.url), { zone: defaults.tz, locale: defaults.lc });
  globalThis.horalux = engine;

  // The reference, written from the core's table of facts.
  const reference = $('reference');
  const examples = [];
  let list = null;
  let title = null;
  for (const fact of engine.facts) {
    if (fact.title !== title) {
      title = fact.title;
      const heading = document.createElement('h3');
      heading.textContent = title;
      list = document.createElement('ul');
      reference.append(heading, list);
    }
    const button = document.createElement('button');
    button.type = 'button';
    button.className = 'fact';
    button.dataset.syntax = fact.syntax;
    button.dataset.group = String(fact.group);
    const syntax = document.createElement('code');
    syntax.textContent = fact.syntax;
    const description = document.createElement('span');
    description.className = 'description';
    description.textContent = fact.description;
    const example = document.createElement('span');
    example.className = 'example';
    const exampleResult = document.createElement('samp');
    if (fact.example !== fact.syntax) {
      const exampleFormat = document.createElement('code');
      exampleFormat.textContent = fact.example;
      example.append(exampleFormat, ' \u2192 ');
    }
    example.append(exampleResult);
    button.append(syntax, description, example);
    button.title = `Insert ${fact.syntax} into the format`;
    const item = document.createElement('li');
    item.append(button);
    list.append(item);
    examples.push({ format: fact.example, element: exampleResult });
  }

  // Shows the entries whose syntax or description holds the filter's words, and
  // the headings of the groups that still show one.
  $('filter').addEventListener('input', (event) => {
    const words = event.target.value.toLowerCase().split(/\s+/).filter((w) => w !== '');
    for (const list of reference.querySelectorAll('ul')) {
      let shown = 0;
      for (const button of list.querySelectorAll('button.fact')) {
        const text = `${button.dataset.syntax} ${button.querySelector('.description').textContent}`.toLowerCase();
        const match = words.every((w) => text.includes(w));
        button.parentElement.hidden = !match;
        if (match) shown++;
      }
      list.hidden = shown === 0;
      list.previousElementSibling.hidden = shown === 0;
    }
  });

  // Inserts an entry's syntax at the cursor of the format, in place of the
  // selection, and selects its placeholder for the user to type over.
  reference.addEventListener('click', (event) => {
    const button = event.target.closest('button.fact');
    if (button === null) return;
    const format = inputs.f;
    const text = button.dataset.syntax;
    const start = format.selectionStart ?? format.value.length;
    const end = format.selectionEnd ?? start;
    format.focus();
    format.setRangeText(text, start, end, 'end');
    const group = Number(button.dataset.group);
    const match = group === FactEscape || group === FactClause ? placeholder.exec(text) : null;
    if (match !== null) format.setSelectionRange(start + match.index, start + match.index + match[0].length);
    update();
  });

  const argument = () => (inputs.d.value === '' ? '*' : inputs.d.value);

  const setText = (element, text) => {
    if (element.textContent !== text) element.textContent = text;
  };

  // The examples depend on the date-time, the zone and the locale, not on the
  // format: they are worked out again when one of those changes, or the clock
  // moves on.
  let examplesShownFor = null;

  function show(clockMoved = false) {
    const outcome = engine.call(argument() + ',' + inputs.f.value);
    setText($('result'), outcome.result ?? '');
    setText($('error'), outcome.error ?? '');
    document.body.classList.toggle('failed', outcome.error !== undefined);
    setText($('command'), `echo %@horalux[${argument()},${inputs.f.value.replaceAll('%', '%%')}]`);
    const shownFor = [argument(), engine.zone, engine.locale].join('\u0000');
    if (!clockMoved && shownFor === examplesShownFor) return;
    examplesShownFor = shownFor;
    for (const example of examples) {
      const shown = engine.call(argument() + ',' + example.format);
      setText(example.element, shown.error === undefined ? visible(shown.result) : '\u2014');
    }
  }

  // Applies a picker whose value has changed: a zone or locale that Intl does not
  // know is marked, and the last good one stays in force.
  const applied = { tz: null, lc: null };
  function applyPickers() {
    const apply = (name, set) => {
      const input = inputs[name];
      if (input.value === applied[name]) return;
      applied[name] = input.value;
      try {
        set(input.value);
        input.removeAttribute('aria-invalid');
      } catch {
        input.setAttribute('aria-invalid', 'true');
      }
    };
    apply('tz', (v) => engine.setZone(v));
    apply('lc', (v) => engine.setLocale(v));
  }

  function update() {
    applyPickers();
    show();
    const fragment = fragmentOf({ d: inputs.d.value, f: inputs.f.value, tz: inputs.tz.value, lc: inputs.lc.value });
    if (fragment !== location.hash) history.replaceState(null, '', fragment);
  }

  function restore() {
    const state = readFragment();
    inputs.d.value = state.d ?? '';
    inputs.f.value = state.f ?? inputs.f.defaultValue;
    const zone = state.tz ?? defaults.tz;
    if (![...inputs.tz.options].some((o) => o.value === zone)) inputs.tz.add(new Option(zone, zone));
    inputs.tz.value = zone;
    inputs.lc.value = state.lc ?? defaults.lc;
    update();
  }

  for (const input of Object.values(inputs)) {
    input.addEventListener('input', update);
    input.addEventListener('change', update);
  }
  window.addEventListener('hashchange', () => {
    if (location.hash !== fragmentOf({ d: inputs.d.value, f: inputs.f.value, tz: inputs.tz.value, lc: inputs.lc.value })) restore();
  });

  // A date-time that reads the clock is shown anew every second.
  setInterval(() => {
    if (clockDateTime.test(inputs.d.value)) show(true);
  }, 1000);

  async function copy(text, button) {
    let done = false;
    try {
      await navigator.clipboard.writeText(text);
      done = true;
    } catch {
      const area = document.createElement('textarea');
      area.value = text;
      area.setAttribute('readonly', '');
      area.className = 'offscreen';
      document.body.append(area);
      area.select();
      done = document.execCommand('copy');
      area.remove();
      button.focus();
    }
    status.textContent = done ? 'Copied.' : 'Could not copy: select the text and copy it by hand.';
    clearTimeout(statusTimer);
    statusTimer = setTimeout(() => { status.textContent = ''; }, 4000);
  }
  let statusTimer;
  $('copy').addEventListener('click', (event) => copy($('result').textContent, event.currentTarget));
  $('copy-command').addEventListener('click', (event) => copy($('command').textContent, event.currentTarget));

  restore();
  document.documentElement.dataset.ready = 'true';
}

if (typeof document !== 'undefined') {
  startPage().catch((error) => {
    const message = document.getElementById('error');
    if (message !== null) message.textContent = `The playground could not start: ${error.message}`;
    throw error;
  });
}
