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
  const number = new Intl.NumberFormat(locale, { useGrouping: false, numberingSystem: nativeNumberingSystem(locale) });
  texts.set(LocaleNativeDigits, [0, 1, 2, 3, 4, 5, 6, 7, 8, 9].map((d) => number.format(d)).join(''));
  return texts;
}

// The numbering system of CLDR's native digits ("native" in its numbers data) for
// the languages whose default numbering system is Latin while their own digits
// are others: Intl lists only the default one, and accepts no "native" key.
const nativeNumberingSystems = {
  ar: 'arab', bo: 'tibt', brx: 'deva', gu: 'gujr', hi: 'deva', jv: 'java', km: 'khmr', kn: 'knda', kok: 'deva',
  lo: 'laoo', mai: 'deva', ml: 'mlym', or: 'orya', pa: 'guru', ta: 'tamldec', te: 'telu', th: 'thai', ur: 'arabext',
  zh: 'hanidec',
};

// The locale's native digits, as the plug-in asks Windows for them: the
// numbering system its tag names, else its own where CLDR has one, else its
// default one.
function nativeNumberingSystem(locale) {
  const tag = new Intl.Locale(locale);
  if (tag.numberingSystem !== undefined) return tag.numberingSystem;
  const standard = new Intl.NumberFormat(locale).resolvedOptions().numberingSystem;
  return standard === 'latn' ? nativeNumberingSystems[tag.language] ?? standard : standard;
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

// A locale that Intl would not use as it is, one without data of its own, gives
// the names of another: it is refused like a malformed tag.
function checkedLocale(locale) {
  const canonical = Intl.getCanonicalLocales(locale);  // throws RangeError for a malformed tag
  if (canonical.length !== 1) throw new RangeError('one locale is needed');
  if (Intl.DateTimeFormat.supportedLocalesOf(canonical).length !== 1) throw new RangeError('no data for this locale');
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
  // The moment the clock reads: now, unless a caller holds it still so that the
  // calls of one look at the page all read the same moment.
  let heldTime = null;
  const clock = () => heldTime ?? Date.now();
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
      const now = clock();
      const t = new Date(utc ? now : now + zoneOffset(state.zone, now) * MinuteMs);
      units(address, 8).set([t.getUTCFullYear(), t.getUTCMonth() + 1, t.getUTCDay(), t.getUTCDate(), t.getUTCHours(),
        t.getUTCMinutes(), t.getUTCSeconds(), t.getUTCMilliseconds()]);
    },
    // The zone as Windows describes it: a standard bias, a daylight bias beside
    // it, and the state in force now. Mid-January and mid-July of this year tell
    // standard from daylight saving time in either hemisphere; a zone with one
    // offset all year has no daylight time and its state is unknown.
    read_zone(address) {
      const now = clock();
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

  let bytes = source;
  if (typeof source === 'string' || source instanceof URL) {
    const response = await fetch(source);
    if (!response.ok) throw new Error(`${response.url} answered ${response.status} ${response.statusText}`);
    // Streaming compilation takes only a module served as application/wasm; many
    // static servers send it as application/octet-stream, and then its bytes are
    // compiled once they are all read.
    const type = response.headers.get('Content-Type') ?? '';
    bytes = /^application\/wasm\s*(;|$)/i.test(type) ? response : await response.arrayBuffer();
  }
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

  let refused = false;  // the last call was refused before the module ran it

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
    capacity,  // units of the buffer of one call, its NUL included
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
    // Runs `body` with the clock held at `time` (milliseconds since 1970), and
    // returns what it returns.
    atTime(time, body) {
      const held = heldTime;
      heldTime = time;
      try {
        return body();
      } finally {
        heldTime = held;
      }
    },
    // What the last call found beside its result or error: whether the result was
    // cut where the plug-in's buffer ends, and which input an error is about (1 the
    // date-time, 2 the format; 0 when the call was refused before it ran).
    get resultCut() { return !refused && core.horalux_result_cut() === 1; },
    get errorPart() { return refused ? 0 : core.horalux_error_part(); },
    // Formats the argument text "DATETIME,FORMAT": {result} or {error}, the error
    // as the plug-in words it, with the text and a caret under the fault.
    call(text) {
      text = String(text);
      refused = true;
      if (text.length > capacity - 1) return { error: readText(core.horalux_too_long_error()) };
      if (text.includes('\u0000')) return { error: 'The argument text holds a NUL character' };
      refused = false;
      const view = units(core.horalux_text(), text.length + 1);
      for (let i = 0; i < text.length; i++) view[i] = text.charCodeAt(i);
      view[text.length] = 0;
      const length = core.horalux_call();
      if (length < 0) return { error: readText(core.horalux_error()) };
      return { result: readLong(core.horalux_text(), length) };
    },
  };
}

// The items of `format` for `dateTime`: its conversions with their flags and
// clauses, its escapes, and its runs of plain text, each with the part of the
// result that it wrote, as [{from, to, start, end}]: the item is format[from, to)
// and wrote result[start, end). The page has no reader of the format language of
// its own: a place in the format lies between two items when the result of the
// format before it, followed by the result of the format after it, is the whole
// result. Empty when the call fails, when its result was cut, or when the
// date-time holds a comma or semicolon (part of it would then be format).
export function formatItems(engine, dateTime, format) {
  if (/[,;]/.test(dateTime)) return [];
  const resultOf = (part) => engine.call(`${dateTime},${part}`).result;
  const whole = resultOf(format);
  if (whole === undefined || engine.resultCut) return [];
  const plain = (item) => {
    const text = format.slice(item.from, item.to);
    return !/[%\\]/.test(text) && text === whole.slice(item.start, item.end);
  };
  const items = [];
  let from = 0;
  let start = 0;
  for (let to = 1; to <= format.length; to++) {
    let end = whole.length;
    if (to < format.length) {
      const head = resultOf(format.slice(0, to));
      if (head === undefined || head.length < start || !whole.startsWith(head)) continue;
      if (resultOf(format.slice(to)) !== whole.slice(head.length)) continue;
      end = head.length;
    }
    const item = { from, to, start, end };
    const last = items[items.length - 1];
    if (last !== undefined && plain(last) && plain(item)) {
      last.to = to;
      last.end = end;
    } else {
      items.push(item);
    }
    from = to;
    start = end;
  }
  return items;
}

// ---------------------------------------------------------------------------
// The page

const FactEscape = 6;
const FactClause = 7;

// The part of an escape or clause that the user replaces: N, M, C, NUM, ooo,
// HHHH. It is selected after the entry is inserted.
const placeholder = /NUM|H{4,8}|o{3}|[NMC]/;

// How long typing must pause before an error is read out, so that a screen reader
// does not speak a message at each keystroke of a date-time being typed.
const AnnounceDelayMs = 1000;

// The longest format whose items the page finds: that takes up to two calls for
// each of its units.
const MaxItemFormatUnits = 512;

// Formats people look for, each a click away.
const presets = [
  { name: 'ISO 8601 date', format: '%F' },
  { name: 'ISO 8601 time', format: '%T' },
  { name: 'ISO 8601 week date', format: '%G-W%V-%u' },
  { name: 'RFC 5322 (e-mail)', format: '%Ea, %d %Eb %Y %T %z' },
  { name: 'Web server log', format: '[%d/%Eb/%Y:%T %z]' },
  { name: 'File name stamp', format: '%Y%m%d-%H%M%S' },
  { name: 'Long date, ordinal day, Roman year', format: '%A, %B %#?d, %OY' },
];

// What each value of the fragment is, in the notes about a link.
const fieldNames = { d: 'date and time', f: 'format', tz: 'time zone', lc: 'locale' };

// Characters that leave no ink: controls, format characters, separators and lone
// surrogates.
const invisible = /([\p{Cc}\p{Cf}\p{Z}\p{Cs}])/u;

// The mark that shows an invisible character: the control pictures for C0
// controls and DEL (as the reference's examples always show them), an open box
// for a space, a shouldered open box for a no-break space, and the code point of
// any other.
function markOf(character) {
  const code = character.codePointAt(0);
  if (code === 0x20) return '\u2423';
  if (code === 0xa0) return '\u237d';
  if (code < 0x20) return String.fromCharCode(0x2400 + code);
  if (code === 0x7f) return '\u2421';
  return `U+${code.toString(16).toUpperCase().padStart(4, '0')}`;
}

// Appends `text` to `element`, each invisible character in a span that carries
// its mark. The style sheet draws the marks in place of the characters while the
// page is asked to show them, and those of controls in `always` mode at all
// times; the text stays as it is, so that what is copied is the plain text. A
// line feed stays outside its span, so that the line still breaks there.
function appendMarked(element, text, always = false) {
  const pieces = text.split(invisible);
  for (let i = 0; i < pieces.length; i++) {
    const piece = pieces[i];
    if (piece === '') continue;
    if (i % 2 === 0) {
      element.append(piece);
      continue;
    }
    const mark = document.createElement('span');
    mark.className = 'mark';
    mark.dataset.mark = markOf(piece);
    if (mark.dataset.mark.length > 1) mark.classList.add('code');
    if (always && /\p{Cc}/u.test(piece)) mark.classList.add('always');
    if (piece === '\n') {
      element.append(mark, piece);
    } else {
      mark.textContent = piece;
      element.append(mark);
    }
  }
}

// A date-time that reads the clock: now, now in UTC, or a day offset.
const clockDateTime = /^\s*(?:\*\*?|[+-]\s*\d*)?\s*$/;

const strictUtf8 = new TextDecoder('utf-8', { fatal: true });

// Reads one value of the fragment, percent-encoded UTF-8, leniently, as a link
// written by hand or cut short holds it: a '%' that does not begin an escape of
// two hex digits stands for itself, and so do escapes whose bytes are not UTF-8.
// Returns the text, and the escapes kept as written for that reason.
function decodeValue(value) {
  const unread = [];
  const text = value.replace(/(?:%[0-9A-Fa-f]{2})+/g, (run) => {
    const bytes = run.slice(1).split('%').map((hex) => parseInt(hex, 16));
    let decoded = '';
    for (let i = 0; i < bytes.length;) {
      const lead = bytes[i];
      const length = lead < 0x80 ? 1 : lead < 0xc2 ? 0 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : lead < 0xf5 ? 4 : 0;
      let character = null;
      if (length > 0 && i + length <= bytes.length) {
        try {
          character = strictUtf8.decode(new Uint8Array(bytes.slice(i, i + length)));
        } catch {
          // not a whole character: kept as written below
        }
      }
      if (character === null) {
        const written = run.slice(3 * i, 3 * i + 3);
        decoded += written;
        unread.push(written);
        i += 1;
      } else {
        decoded += character;
        i += length;
      }
    }
    return decoded;
  });
  return { text, unread };
}

function readFragment() {
  const values = {};
  const unread = {};
  for (const pair of location.hash.replace(/^#/, '').split('&')) {
    const equals = pair.indexOf('=');
    if (equals <= 0) continue;
    const name = pair.slice(0, equals);
    const value = decodeValue(pair.slice(equals + 1));
    values[name] = value.text;
    unread[name] = value.unread;
  }
  return { values, unread };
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
  const notes = { d: $('datetime-note'), f: $('format-note'), tz: $('zone-note'), lc: $('locale-note') };
  const result = $('result');
  const errorBox = $('error');
  const formatItemsBox = $('format-items');
  const announcer = $('announce');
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
  $('cut').textContent = `The result is cut after ${engine.capacity - 1} UTF-16 units: the plug-in's buffer ends ` +
    'there, and the plug-in cuts a result there as well.';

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
    exampleResult.dir = 'auto';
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
    examples.push({ format: fact.example, element: exampleResult, shown: null });
  }

  // Shows the entries whose syntax or description holds the filter's words, and
  // the headings of the groups that still show one; says so when none does.
  $('filter').addEventListener('input', (event) => {
    const words = event.target.value.toLowerCase().split(/\s+/).filter((w) => w !== '');
    let found = 0;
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
      found += shown;
    }
    $('filter-none').textContent = found === 0 ? `No entry holds \u201c${words.join(' ')}\u201d.` : '';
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

  // The presets: links to the page with the same date-time, zone and locale.
  const presetLinks = presets.map(({ name, format }) => {
    const link = document.createElement('a');
    const code = document.createElement('code');
    code.textContent = format;
    link.append(name, ' ', code);
    link.dataset.format = format;
    const item = document.createElement('li');
    item.append(link);
    $('presets').append(item);
    return link;
  });

  const argument = () => (inputs.d.value === '' ? '*' : inputs.d.value);
  const values = () => ({ d: inputs.d.value, f: inputs.f.value, tz: inputs.tz.value, lc: inputs.lc.value });

  const setText = (element, text) => {
    if (element.textContent !== text) element.textContent = text;
  };

  // The result shown, as plain text, the moment the clock read for it, and the
  // items of its format, found the first time they are needed after a change.
  let shown = '';
  let shownAt = 0;
  let resultShownFor = null;
  let items = null;
  let hot = null;  // the index of the item highlighted in the format and the result

  // The result, plain, or one span for each item of the format once they are known.
  function renderResult() {
    result.replaceChildren();
    if (items === null || items.length === 0) {
      appendMarked(result, shown);
    } else {
      items.forEach((item, index) => {
        const part = document.createElement('span');
        part.className = 'part';
        part.dataset.item = String(index);
        appendMarked(part, shown.slice(item.start, item.end));
        result.append(part);
      });
    }
    renderFormatItems();
  }

  // The same spans for the format, drawn under its field, whose text they match
  // unit for unit: the highlight shows through the field. Until the items are
  // found there is nothing to draw, and the field's scroll is not read: reading
  // it would lay the page out at every keystroke.
  function renderFormatItems() {
    if (items === null) {
      if (formatItemsBox.firstChild !== null) formatItemsBox.replaceChildren();
      return;
    }
    const format = inputs.f.value;
    formatItemsBox.replaceChildren(...items.map((item, index) => {
      const part = document.createElement('span');
      part.className = 'part';
      part.dataset.item = String(index);
      part.textContent = format.slice(item.from, item.to);
      return part;
    }));
    formatItemsBox.scrollLeft = inputs.f.scrollLeft;
    applyHighlight();
  }

  function ensureItems() {
    if (items !== null) return;
    const format = inputs.f.value;
    items = shown === '' || format.length > MaxItemFormatUnits
      ? []
      : engine.atTime(shownAt, () => formatItems(engine, argument(), format));
    renderResult();
  }

  function applyHighlight() {
    for (const box of [result, formatItemsBox]) {
      for (const part of box.querySelectorAll('.part.hot')) part.classList.remove('hot');
      if (hot !== null) box.querySelector(`.part[data-item="${hot}"]`)?.classList.add('hot');
    }
  }

  function setHot(index) {
    hot = index;
    applyHighlight();
  }

  // The item at the caret of the format, while it has the focus: the one the
  // caret is in, or the one it has just passed.
  function caretItem() {
    if (document.activeElement !== inputs.f || items === null) return null;
    const place = Math.max((inputs.f.selectionStart ?? 0) - 1, 0);
    const index = items.findIndex((item) => place >= item.from && place < item.to);
    return index < 0 ? null : index;
  }

  // Keeps the result (or the error) in view under the format while the format
  // has the focus, above an on-screen keyboard, without pushing the format out
  // of view. It runs before the next frame, when the page is laid out anyway.
  let viewPending = false;
  function keepResultInView() {
    if (viewPending) return;
    viewPending = true;
    requestAnimationFrame(scrollToResult);
  }
  function scrollToResult() {
    viewPending = false;
    if (document.activeElement !== inputs.f) return;
    const view = window.visualViewport;
    const top = view ? view.offsetTop : 0;
    const bottom = top + (view ? view.height : window.innerHeight);
    const field = inputs.f.getBoundingClientRect();
    const outcome = $('outcome').getBoundingClientRect();
    const by = Math.min(outcome.bottom - bottom, field.top - top);
    if (by > 0) window.scrollBy(0, by);
  }

  // An error is read out once typing pauses, and only when it is another one.
  let announceTimer;
  let pending = '';
  function announce(message, typing) {
    if (!typing && message === pending) return;
    pending = message;
    clearTimeout(announceTimer);
    if (message === '') {
      setText(announcer, '');
      return;
    }
    announceTimer = setTimeout(() => setText(announcer, message), AnnounceDelayMs);
  }

  // The examples depend on the date-time, the zone and the locale, not on the
  // format: they are worked out again when one of those changes, or the clock
  // moves on.
  let examplesShownFor = null;

  function show(clockMoved = false) {
    shownAt = Date.now();
    engine.atTime(shownAt, () => {
      const outcome = engine.call(argument() + ',' + inputs.f.value);
      const cut = engine.resultCut;
      const part = engine.errorPart;
      const text = outcome.result ?? '';
      const shownFor = [argument(), inputs.f.value, engine.zone, engine.locale].join('\u0000');
      if (text !== shown || shownFor !== resultShownFor) {
        // Items once found are found again for the new result, so that a
        // highlight stays while the clock moves on.
        const found = items !== null;
        shown = text;
        resultShownFor = shownFor;
        items = null;
        result.lang = engine.locale;
        if (found) ensureItems();
        else renderResult();
      }
      setText(errorBox, outcome.error ?? '');
      document.body.classList.toggle('failed', outcome.error !== undefined);
      $('cut').hidden = !cut;
      $('copy').disabled = shown === '';
      for (const [name, number] of [['d', 1], ['f', 2]]) {
        if (part === number) inputs[name].setAttribute('aria-invalid', 'true');
        else inputs[name].removeAttribute('aria-invalid');
      }
      // The message alone, without the text and caret under it, describes the
      // field at fault and is read out.
      const message = (outcome.error ?? '').split('\n')[0];
      setText($('error-message'), message);
      announce(message, !clockMoved);
      // Take Command reads the whole argument text of a line for variables, the
      // date-time as much as the format: each '%' of it is doubled.
      setText($('command'), `echo %@horalux[${(argument() + ',' + inputs.f.value).replaceAll('%', '%%')}]`);

      const examplesFor = [argument(), engine.zone, engine.locale].join('\u0000');
      if (!clockMoved && examplesFor === examplesShownFor) return;
      examplesShownFor = examplesFor;
      for (const example of examples) {
        const answer = engine.call(argument() + ',' + example.format);
        const exampleText = answer.error === undefined ? answer.result : null;
        if (example.element.lang !== engine.locale) example.element.lang = engine.locale;
        if (exampleText === example.shown) continue;
        example.shown = exampleText;
        example.element.replaceChildren();
        if (exampleText === null) example.element.textContent = '\u2014';
        else appendMarked(example.element, exampleText, true);
      }
    });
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

  // Notes beside the fields: escapes of a link that could not be read, and the
  // zone or locale in force when the one asked for is not known.
  const linkNotes = { d: '', f: '', tz: '', lc: '' };
  function showNotes() {
    const unknown = (name, what, inForce) => {
      if (inputs[name].getAttribute('aria-invalid') !== 'true') return '';
      const asked = inputs[name].value;
      return (asked === '' ? `No ${what} is named` : `\u201c${asked}\u201d is not a ${what} this browser knows`) +
        `: the page uses ${inForce}.`;
    };
    const texts = {
      ...linkNotes,
      tz: [linkNotes.tz, unknown('tz', 'time zone', engine.zone)].filter((t) => t !== '').join(' '),
      lc: [linkNotes.lc, unknown('lc', 'locale', engine.locale)].filter((t) => t !== '').join(' '),
    };
    for (const [name, note] of Object.entries(notes)) setText(note, texts[name]);
  }

  function update(event) {
    for (const [name, input] of Object.entries(inputs)) {
      if (event?.target === input) linkNotes[name] = '';
    }
    applyPickers();
    show();
    showNotes();
    const now = values();
    const fragment = fragmentOf(now);
    if (fragment !== location.hash) history.replaceState(null, '', fragment);
    for (const link of presetLinks) {
      link.setAttribute('href', fragmentOf({ ...now, f: link.dataset.format }));
      if (link.dataset.format === now.f) link.setAttribute('aria-current', 'true');
      else link.removeAttribute('aria-current');
    }
    if (document.activeElement === inputs.f) {
      ensureItems();
      setHot(caretItem());
      keepResultInView();
    }
  }

  function restore() {
    const { values: given, unread } = readFragment();
    inputs.d.value = given.d ?? '';
    inputs.f.value = given.f ?? inputs.f.defaultValue;
    const zone = given.tz ?? defaults.tz;
    if (![...inputs.tz.options].some((o) => o.value === zone)) inputs.tz.add(new Option(zone, zone));
    inputs.tz.value = zone;
    inputs.lc.value = given.lc ?? defaults.lc;
    for (const name of Object.keys(linkNotes)) {
      const kept = unread[name] ?? [];
      linkNotes[name] = kept.length === 0 ? ''
        : `The link's ${fieldNames[name]} holds ${kept.join('')}, which is not UTF-8 text: it stands as written.`;
    }
    update();
  }

  for (const input of Object.values(inputs)) {
    input.addEventListener('input', update);
    input.addEventListener('change', update);
  }
  window.addEventListener('hashchange', () => {
    if (location.hash !== fragmentOf(values())) restore();
  });

  // Pointing at a part of the result, or at an item of the format, or moving the
  // format's caret, highlights the item and what it wrote.
  const pointed = (event, box) => {
    const hits = box === result ? [event.target] : document.elementsFromPoint(event.clientX, event.clientY);
    const part = hits.map((e) => e.closest?.('.part')).find((e) => e && box.contains(e));
    setHot(part ? Number(part.dataset.item) : caretItem());
  };
  result.addEventListener('pointerenter', ensureItems);
  result.addEventListener('pointerover', (event) => pointed(event, result));
  result.addEventListener('pointerleave', () => setHot(caretItem()));
  inputs.f.addEventListener('pointerenter', ensureItems);
  inputs.f.addEventListener('pointermove', (event) => pointed(event, formatItemsBox));
  inputs.f.addEventListener('pointerleave', () => setHot(caretItem()));
  for (const type of ['focus', 'keyup', 'pointerup', 'select']) {
    inputs.f.addEventListener(type, () => {
      ensureItems();
      setHot(caretItem());
    });
  }
  inputs.f.addEventListener('focus', keepResultInView);
  inputs.f.addEventListener('blur', () => setHot(null));
  inputs.f.addEventListener('scroll', () => { formatItemsBox.scrollLeft = inputs.f.scrollLeft; });
  document.addEventListener('selectionchange', () => {
    if (document.activeElement === inputs.f && items !== null) setHot(caretItem());
  });
  (window.visualViewport ?? window).addEventListener('resize', keepResultInView);

  $('invisibles').addEventListener('change', (event) => {
    document.body.classList.toggle('show-invisible', event.target.checked);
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
  $('copy').addEventListener('click', (event) => copy(shown, event.currentTarget));
  $('copy-command').addEventListener('click', (event) => copy($('command').textContent, event.currentTarget));

  restore();
  document.documentElement.dataset.ready = 'true';
}

if (typeof document !== 'undefined') {
  startPage().catch((error) => {
    const message = document.getElementById('error');
    if (message !== null) message.textContent = `The playground could not start: ${error.message}`;
    document.body.classList.add('failed');
    throw error;
  });
}
