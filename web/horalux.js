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

// The module's marks in the items it gives: a conversion that the plug-in's
// dialect writes otherwise, and the end of an item's list of facts.
const ItemExtended = 1 << 24;
const NoFact = 0xffff;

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

// The offset of `zone` in standard time in the year of `time`: the smaller of its
// offsets in mid-January and mid-July, which tells standard from daylight saving
// time in either hemisphere. Kept for each zone and year.
const standardOffsets = new Map();
function standardOffset(zone, time) {
  const year = new Date(time).getUTCFullYear();
  const key = `${zone}\u0000${year}`;
  let offset = standardOffsets.get(key);
  if (offset === undefined) {
    offset = Math.min(zoneOffset(zone, Date.UTC(year, 0, 15, 12)), zoneOffset(zone, Date.UTC(year, 6, 15, 12)));
    standardOffsets.set(key, offset);
  }
  return offset;
}

// The offset of `zone` at `time` in seconds east of Greenwich: the old local mean
// times are not whole minutes.
function zoneOffsetSeconds(zone, time) {
  const name = partOf(dateTimeFormat('en-US', { timeZone: zone, timeZoneName: 'longOffset' }).formatToParts(time),
    'timeZoneName');
  const m = /^GMT([+-])(\d\d):(\d\d)(?::(\d\d))?$/.exec(name);
  if (m === null) return 0;
  const seconds = Number(m[2]) * 3600 + Number(m[3]) * 60 + Number(m[4] ?? 0);
  return m[1] === '-' ? -seconds : seconds;
}

// The same in whole minutes, toward zero, as Windows keeps a zone's biases.
function zoneOffset(zone, time) {
  return Math.trunc(zoneOffsetSeconds(zone, time) / 60);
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
  // The locale's picture of a value, as the module asks for it once for each
  // %c, %x or %X of a format: the last one of each kind is kept, so that a
  // format of thousands of them asks Intl once.
  const pictures = {};
  const picture = (kind, flags, time, formatter) => {
    const key = `${state.locale}\u0000${flags}\u0000${time}`;
    const last = pictures[kind];
    if (last !== undefined && last.key === key) return last.text;
    const text = formatter().format(time);
    pictures[kind] = { key, text };
    return text;
  };

  // What is in force at an instant, as the module asks for it several times for
  // one value: the last few answers are kept, for the zone and locale in force.
  const zonesAt = new Map();
  let zonesAtFor = '';
  const zoneAt = (seconds) => {
    const key = `${state.zone}\u0000${state.locale}`;
    if (key !== zonesAtFor || zonesAt.size > 64) {
      zonesAt.clear();
      zonesAtFor = key;
    }
    let at = zonesAt.get(seconds);
    if (at === undefined) {
      const time = seconds * 1000;
      const offset = zoneOffsetSeconds(state.zone, time);
      at = {
        offset,
        state: offset > standardOffset(state.zone, time) * 60 ? ZoneDaylight : ZoneStandard,
        name: zoneName(state.locale, state.zone, time),
      };
      zonesAt.set(seconds, at);
    }
    return at;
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
    // The zone in force at an instant, as a date tool finds it for a value: the
    // offset, daylight saving time when the offset is above the year's standard
    // one, and the name the browser gives it then.
    read_zone_at(seconds, address) {
      const at = zoneAt(seconds);
      const record = new DataView(memory.buffer, address, 8);
      record.setInt32(0, at.state, true);
      record.setInt32(4, -at.offset, true);
      writeName(address + 8, at.name);
    },
    read_utc_zone_name(address, capacity) {
      return answer(zoneName(state.locale, 'UTC', 0), address, capacity);
    },
    read_locale_info(locale, type, address, capacity) {
      return answer((locale === LocaleEnglish ? state.english : state.texts).get(type), address, capacity);
    },
    format_date(flags, valueAddress, address, capacity) {
      return answer(picture('date', flags, readValue(valueAddress), () => {
        const style = flags & DateLong ? 'full' : 'short';
        return dateTimeFormat(state.locale, { dateStyle: style, timeZone: 'UTC' });
      }), address, capacity);
    },
    format_time(flags, valueAddress, address, capacity) {
      return answer(picture('time', flags, readValue(valueAddress), () => {
        const plain24 = (flags & (TimeNoMarker | TimeForce24Hour)) === (TimeNoMarker | TimeForce24Hour);
        return dateTimeFormat(state.locale, plain24
          ? { hour: '2-digit', minute: '2-digit', second: '2-digit', hourCycle: 'h23', timeZone: 'UTC' }
          : { timeStyle: 'medium', timeZone: 'UTC' });
      }), address, capacity);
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

  // What the last call found beside its result or error when the module did not
  // run it: the input at fault (0 when none is known).
  let refused = null;

  const facts = [];
  for (let i = 0; i < core.horalux_fact_count(); i++) {
    facts.push({
      group: core.horalux_fact_group(i),
      title: readText(core.horalux_fact_text(i, 0)),
      syntax: readText(core.horalux_fact_text(i, 1)),
      description: readText(core.horalux_fact_text(i, 2)),
      example: readText(core.horalux_fact_text(i, 3)),
      keywords: readText(core.horalux_fact_text(i, 4)),
      extended: core.horalux_fact_extended(i) === 1,
    });
  }
  const explained = core.horalux_explained_items();
  const factCapacity = core.horalux_item_fact_capacity();

  // An error the page finds before the call, in the tool's shape: the message,
  // and under it the argument text and a caret under `at`, where given. A NUL,
  // which no control of the echo may hide, shows as its picture.
  const refuse = (message, part, text, at) => {
    refused = part;
    if (at === undefined) return { error: message };
    return { error: `${message}\n\n${text.replaceAll('\u0000', '\u2400')}\n${' '.repeat(at)}^` };
  };

  return {
    facts,
    capacity,  // units of the buffer of one call, its NUL included
    explained,  // the items of a format that items() tells the facts of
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
    // date-time, 2 the format; 0 when it is not known).
    get resultCut() { return refused === null && core.horalux_result_cut() === 1; },
    get errorPart() { return refused ?? core.horalux_error_part(); },
    // Formats the argument text "DATETIME,FORMAT": {result} or {error}, the error
    // as the plug-in words it, with the text and a caret under the fault. As the
    // page writes it (`takeCommand` false): as the tool and the library write,
    // each local value in the zone in force at it, in their language; as Take
    // Command writes it: as the plug-in does, in the zone in force now.
    // `dateTimeUnits`, where given, is the length of the date-time field: a
    // date-time that ends before it, at a comma or semicolon, is then an error.
    call(text, { takeCommand = false, dateTimeUnits = -1 } = {}) {
      text = String(text);
      refused = null;
      const fieldAt = (at) => (dateTimeUnits < 0 ? 0 : at < dateTimeUnits ? 1 : 2);
      if (text.length > capacity - 1) {
        return refuse(readText(core.horalux_too_long_error()), fieldAt(Math.min(dateTimeUnits, capacity - 1)));
      }
      const nul = text.indexOf('\u0000');
      if (nul >= 0) return refuse('The argument text holds a NUL character', fieldAt(nul), text, nul);
      const view = units(core.horalux_text(), text.length + 1);
      for (let i = 0; i < text.length; i++) view[i] = text.charCodeAt(i);
      view[text.length] = 0;
      const length = core.horalux_call(takeCommand ? 1 : 0, dateTimeUnits);
      if (length < 0) return { error: readText(core.horalux_error()) };
      return { result: readLong(core.horalux_text(), length) };
    },
    // The items of the last call's format as the page writes it: each as
    // {from, to, start, end, kind, extended, facts}, the item being text[from, to)
    // of the argument text and having written result[start, end). `kind` is
    // 'text', 'escape', 'conversion' or 'unfinished'; `extended` tells a
    // conversion that the plug-in writes otherwise; `facts`, for the first
    // `explained` items, the numbers of the facts that say what the item is.
    // Empty after an error.
    items() {
      const count = refused === null ? core.horalux_item_count() : 0;
      const records = new Uint32Array(memory.buffer, core.horalux_items(), count * 4);
      const kinds = ['text', 'escape', 'conversion', 'unfinished'];
      const items = [];
      let start = 0;
      for (let i = 0; i < count; i++) {
        const info = records[4 * i + 3];
        const item = { from: records[4 * i], to: records[4 * i + 1], start, end: records[4 * i + 2],
          kind: kinds[info & 0xff], extended: (info & ItemExtended) !== 0, facts: [] };
        if (i < explained) {
          const numbers = new Uint16Array(memory.buffer, core.horalux_item_facts(i), factCapacity);
          for (const number of numbers) if (number !== NoFact) item.facts.push(number);
        }
        items.push(item);
        start = item.end;
      }
      return items;
    },
  };
}

// ---------------------------------------------------------------------------
// The page

const FactFlag = 5;
const FactEscape = 6;
const FactClause = 7;

// The part of an escape or clause that the user replaces: N, M, C, NUM, ooo,
// HHHH. It is selected after the entry is inserted.
const placeholder = /NUM|H{4,8}|o{3}|[NMC]/;

// How long typing must pause before an error is read out, so that a screen reader
// does not speak a message at each keystroke of a date-time being typed.
const AnnounceDelayMs = 1000;

// What the list that explains the format says of the items no fact describes.
const itemWords = {
  text: 'text, written as it stands',
  unfinished: 'a % that ends the format: writes nothing',
};

// Why Take Command writes a line otherwise than the page.
const takeCommandReasons = {
  separator: 'its date-time ends at the first comma or semicolon, and the rest is format',
  dialect: 'it writes %f, %#f and %:z as plain characters, and %s before a fraction as a number of its own',
  zone: 'it writes the offset and name of the zone in force when it runs, not those in force at the date-time',
};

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

// Runs of one character that leaves no ink: a control, a format character, a
// separator or a lone surrogate, repeated.
const invisibleRun = /([\p{Cc}\p{Cf}\p{Z}\p{Cs}])\1*/gu;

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

// A span that shows `marks` in place of the characters of a run of `character`.
function markSpan(marks, code, always, character) {
  const span = document.createElement('span');
  span.className = code ? 'mark code' : 'mark';
  if (always && /\p{Cc}/u.test(character)) span.classList.add('always');
  span.dataset.mark = marks;
  return span;
}

// `text` as nodes, each run of one invisible character in a span that carries
// its marks. The style sheet draws the marks in place of the characters while
// the page is asked to show them, and those of controls in `always` mode at all
// times; the text stays as it is, so that what is copied is the plain text. A
// run is one element however long, so that a result of thousands of blanks is
// drawn as quickly as a short one; a line feed stays outside its span, so that
// the line still breaks there. While no mark is to be drawn, the text is one
// node.
function markedText(text, always = false) {
  if (!always && !document.body.classList.contains('show-invisible')) return document.createTextNode(text);
  const fragment = document.createDocumentFragment();
  let last = 0;
  for (const match of text.matchAll(invisibleRun)) {
    if (match.index > last) fragment.append(text.slice(last, match.index));
    const [run, character] = match;
    last = match.index + run.length;
    const count = run.length / character.length;
    const mark = markOf(character);
    const code = mark.length > 1;
    if (character === '\n') {
      for (let i = 0; i < count; i++) fragment.append(markSpan(mark, code, always, character), '\n');
      continue;
    }
    const marks = !code ? mark.repeat(count) : count > 1 ? `${mark} \u00d7${count}` : mark;
    const span = markSpan(marks, code, always, character);
    span.textContent = run;
    fragment.append(span);
  }
  if (last < text.length) fragment.append(text.slice(last));
  return fragment;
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
  const faults = { d: $('datetime-error'), f: $('format-error') };
  const result = $('result');
  const errorBox = $('error');
  const formatItemsBox = $('format-items');
  const explanation = $('explanation');
  const announcer = $('announce');
  const status = $('status');
  const modernName = (zone) => {
    const modern = modernZoneNames[zone];
    return modern !== undefined && knownZone(modern) ? modern : zone;
  };
  const defaults = { d: '', f: inputs.f.defaultValue, tz: modernName(browserZone()), lc: browserLocale() };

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
  const entries = [];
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
    description.textContent = fact.extended ? `${fact.description} (not in Take Command)` : fact.description;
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
    button.title = `Insert ${fact.group === FactFlag ? fact.example : fact.syntax} into the format`;
    const item = document.createElement('li');
    item.append(button);
    list.append(item);
    examples.push({ format: fact.example, element: exampleResult, shown: null });
    // What the filter looks in: the syntax, the description, the heading of the
    // group, and the other words people use for the entry.
    entries.push({ button, words: `${fact.syntax} ${fact.description} ${fact.title} ${fact.keywords}`.toLowerCase() });
  }

  // Shows the entries that hold the filter's words, and the headings of the
  // groups that still show one; says so when none does.
  $('filter').addEventListener('input', (event) => {
    const words = event.target.value.toLowerCase().split(/\s+/).filter((w) => w !== '');
    let found = 0;
    for (const { button, words: text } of entries) {
      const match = words.every((w) => text.includes(w));
      button.parentElement.hidden = !match;
      if (match) found++;
    }
    for (const group of reference.querySelectorAll('ul')) {
      const none = group.querySelector('li:not([hidden])') === null;
      group.hidden = none;
      group.previousElementSibling.hidden = none;
    }
    $('filter-none').textContent = found === 0 ? `No entry holds \u201c${words.join(' ')}\u201d.` : '';
  });

  // Inserts an entry at the cursor of the format, in place of the selection: an
  // escape or clause with its placeholder selected for the user to type over,
  // and a flag as a whole conversion with that flag (its example), with the
  // conversion's letter selected.
  reference.addEventListener('click', (event) => {
    const button = event.target.closest('button.fact');
    if (button === null) return;
    const fact = engine.facts[entries.findIndex((entry) => entry.button === button)];
    const format = inputs.f;
    const text = fact.group === FactFlag ? fact.example : fact.syntax;
    const start = format.selectionStart ?? format.value.length;
    const end = format.selectionEnd ?? start;
    format.focus();
    format.setRangeText(text, start, end, 'end');
    if (fact.group === FactFlag) {
      format.setSelectionRange(start + text.length - 1, start + text.length);
    } else if (fact.group === FactEscape || fact.group === FactClause) {
      const match = placeholder.exec(text);
      if (match !== null) format.setSelectionRange(start + match.index, start + match.index + match[0].length);
    }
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
  // items of its format, each with the text it wrote.
  let shown = '';
  let shownAt = 0;
  let resultShownFor = null;
  let items = [];
  let formatStart = 0;  // where the format begins in the argument text
  let hot = null;  // the index of the item highlighted in the format, the result and the list
  let drawnHot;  // the item whose highlight the result and the format show now

  // Replaces what the result shows. Its direction, the first strong
  // character's (dir="auto"), is worked out once for the whole of it: a browser
  // works it out again for each node put into an element of its own direction.
  function fillResult(nodes) {
    result.removeAttribute('dir');
    result.replaceChildren(nodes);
    result.setAttribute('dir', 'auto');
  }

  // A part of a text that an item is, highlighted.
  function hotPart(index, content) {
    const part = document.createElement('span');
    part.className = 'part hot';
    part.dataset.item = String(index);
    part.append(content);
    return part;
  }

  // The result, and the format drawn under its field in the same font at the
  // same place, each as one text with the highlighted item's part in a span of
  // its own: the highlight shows through the field. However many items the
  // format has, each is drawn as three pieces at most, so that a keystroke in a
  // format of thousands of items lays out as little as one in a short one. The
  // format stands in one line of its own, so that a tab in it stops where the
  // field's tab stops.
  function drawHighlight() {
    const item = hot === null ? null : items[hot];
    if (item === undefined || item === null) {
      fillResult(markedText(shown));
      formatLine.textContent = inputs.f.value;
    } else {
      const format = inputs.f.value;
      const from = item.from - formatStart;
      const to = item.to - formatStart;
      const pieces = document.createDocumentFragment();
      pieces.append(markedText(shown.slice(0, item.start)), hotPart(hot, markedText(shown.slice(item.start, item.end))),
        markedText(shown.slice(item.end)));
      fillResult(pieces);
      formatLine.replaceChildren(format.slice(0, from), hotPart(hot, format.slice(from, to)), format.slice(to));
    }
    drawnHot = hot;
    alignFormatItems();
  }

  const formatLine = document.createElement('span');
  formatLine.className = 'line';
  formatItemsBox.append(formatLine);

  // The parts of the format follow the field's scroll, read before the next
  // frame, when the page is laid out anyway.
  let alignPending = false;
  function alignFormatItems() {
    if (alignPending) return;
    alignPending = true;
    requestAnimationFrame(() => {
      alignPending = false;
      formatItemsBox.scrollLeft = inputs.f.scrollLeft;
    });
  }

  // The list that explains the format: one entry for each item (up to the
  // module's bound), the item as typed, what it means in the words of the
  // facts, and what it wrote. Entries are kept and changed in place, so that a
  // keystroke at the end of a long format changes one or two of them.
  const explanationEntries = [];
  function entryOf(index) {
    let entry = explanationEntries[index];
    if (entry === undefined) {
      const element = document.createElement('li');
      element.id = `item-${index}`;
      element.setAttribute('role', 'option');
      element.setAttribute('aria-selected', 'false');
      element.dataset.item = String(index);
      const typed = document.createElement('code');
      const words = document.createElement('span');
      words.className = 'description';
      const written = document.createElement('samp');
      written.dir = 'auto';
      element.append(typed, words, written);
      entry = { element, typed, words, written, shown: null };
      explanationEntries[index] = entry;
    }
    return entry;
  }
  function wordsOf(item) {
    if (item.facts.length === 0) return itemWords[item.kind] ?? '';
    const words = item.facts.map((number) => engine.facts[number].description).join('; ');
    return item.extended ? `${words} (Take Command writes it otherwise)` : words;
  }
  function renderExplanation() {
    const text = argument() + ',' + inputs.f.value;
    const count = Math.min(items.length, engine.explained);
    for (let i = 0; i < count; i++) {
      const item = items[i];
      const entry = entryOf(i);
      const typed = text.slice(item.from, item.to);
      const written = shown.slice(item.start, item.end);
      const words = wordsOf(item);
      if (entry.shown !== null && entry.shown.typed === typed && entry.shown.written === written &&
          entry.shown.words === words) {
        if (entry.element.parentElement !== explanation) explanation.append(entry.element);
        continue;
      }
      entry.shown = { typed, written, words };
      entry.typed.textContent = typed;
      entry.words.textContent = words;
      entry.written.replaceChildren(markedText(written, true));
      entry.written.lang = engine.locale;
      if (entry.element.parentElement !== explanation) explanation.append(entry.element);
    }
    while (explanation.children.length > count) explanation.lastElementChild.remove();
    setText($('explanation-more'), items.length > count
      ? `The format has ${items.length} items: the list explains the first ${count}.` : '');
    $('explanation-none').hidden = count > 0;
  }

  function applyHighlight() {
    if (hot !== drawnHot) drawHighlight();
    for (const part of explanation.querySelectorAll('.hot')) {
      part.classList.remove('hot');
      part.setAttribute('aria-selected', 'false');
    }
    const entry = hot === null ? null : explanation.children[hot];
    if (entry === null || entry === undefined) return;
    entry.classList.add('hot');
    entry.setAttribute('aria-selected', 'true');
  }

  function setHot(index) {
    hot = index !== null && index < items.length ? index : null;
    applyHighlight();
  }

  // The item at the caret of the format, while it has the focus: the one the
  // caret is in, or the one it has just passed.
  function caretItem() {
    if (document.activeElement !== inputs.f || items.length === 0) return null;
    const place = formatStart + Math.max((inputs.f.selectionStart ?? 0) - 1, 0);
    return itemAt(place, 'from');
  }

  // The item highlighted while nothing is pointed at: the one at the caret, or
  // the list's active entry while the list has the focus.
  let activeEntry = null;
  function restingItem() {
    if (document.activeElement === explanation) return activeEntry;
    return caretItem();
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

  // What Take Command writes for the same line, where it differs from the
  // page's result, and why.
  function takeCommandNote(text, outcome) {
    const plugin = engine.call(text, { takeCommand: true });
    const same = plugin.result !== undefined ? plugin.result === outcome.result : plugin.error === outcome.error;
    if (same) return '';
    const reasons = [];
    if (outcome.error !== undefined && plugin.result !== undefined && /[,;]/.test(inputs.d.value)) {
      reasons.push(takeCommandReasons.separator);
    }
    if (items.some((item) => item.extended)) reasons.push(takeCommandReasons.dialect);
    const zoneText = `${argument()},%z %Z`;
    const pageZone = engine.call(zoneText);
    const pluginZone = engine.call(zoneText, { takeCommand: true });
    if (pageZone.result !== pluginZone.result || (pageZone.error !== undefined && reasons.length === 0)) {
      reasons.push(takeCommandReasons.zone);
    }
    const what = plugin.result !== undefined ? `\u201c${cutText(plugin.result, 200)}\u201d`
      : `the error \u201c${plugin.error.split('\n')[0]}\u201d`;
    return `Take Command writes ${what} here${reasons.length > 0 ? `: ${reasons.join('; ')}` : ''}.`;
  }

  // The examples depend on the date-time, the zone and the locale, not on the
  // format: they are worked out again when one of those changes, or the clock
  // moves on.
  let examplesShownFor = null;

  function show(clockMoved = false) {
    shownAt = Date.now();
    engine.atTime(shownAt, () => {
      const text = argument() + ',' + inputs.f.value;
      const outcome = engine.call(text, { dateTimeUnits: argument().length });
      const cut = engine.resultCut;
      const part = engine.errorPart;
      const resultText = outcome.result ?? '';
      const shownFor = [text, engine.zone, engine.locale].join('\u0000');
      if (resultText !== shown || shownFor !== resultShownFor) {
        shown = resultText;
        resultShownFor = shownFor;
        items = engine.items();
        formatStart = argument().length + 1;
        result.lang = engine.locale;
        if (hot !== null && hot >= items.length) hot = null;
        drawHighlight();
        renderExplanation();
        applyHighlight();
      }
      setText(errorBox, outcome.error ?? '');
      document.body.classList.toggle('failed', outcome.error !== undefined);
      $('cut').hidden = !cut;
      $('copy').disabled = shown === '';
      // The message alone, without the text and caret under it, describes the
      // field at fault and is read out.
      const message = (outcome.error ?? '').split('\n')[0];
      for (const [name, number] of [['d', 1], ['f', 2]]) {
        if (part === number) inputs[name].setAttribute('aria-invalid', 'true');
        else inputs[name].removeAttribute('aria-invalid');
        setText(faults[name], part === number ? message : '');
      }
      announce(message, !clockMoved);
      // Take Command reads the whole argument text of a line for variables, the
      // date-time as much as the format: each '%' of it is doubled.
      setText($('command'), `echo %@horalux[${text.replaceAll('%', '%%')}]`);
      setText($('command-note'), takeCommandNote(text, outcome));

      const examplesFor = [argument(), engine.zone, engine.locale].join('\u0000');
      if (!clockMoved && examplesFor === examplesShownFor) return;
      examplesShownFor = examplesFor;
      for (const example of examples) {
        const answer = engine.call(argument() + ',' + example.format);
        const exampleText = answer.error === undefined ? answer.result : null;
        if (example.element.lang !== engine.locale) example.element.lang = engine.locale;
        if (exampleText === example.shown) continue;
        example.shown = exampleText;
        if (exampleText === null) example.element.textContent = '\u2014';
        else example.element.replaceChildren(markedText(exampleText, true));
      }
    });
  }

  // Applies a picker whose value has changed: a zone or locale that Intl does not
  // know is marked, and the last good one stays in force. A locale being typed
  // is marked only once its field is left or its tag chosen: the parts of a tag
  // typed one letter at a time are mostly no locale.
  const applied = { tz: null, lc: null };
  const refusedValue = { tz: false, lc: false };
  let localeTyping = false;
  function applyPickers() {
    const apply = (name, set) => {
      const input = inputs[name];
      if (input.value !== applied[name]) {
        applied[name] = input.value;
        try {
          set(input.value);
          refusedValue[name] = false;
        } catch {
          refusedValue[name] = true;
        }
      }
      if (refusedValue[name] && !(name === 'lc' && localeTyping)) input.setAttribute('aria-invalid', 'true');
      else input.removeAttribute('aria-invalid');
    };
    apply('tz', (v) => engine.setZone(v));
    apply('lc', (v) => engine.setLocale(v));
  }

  // Notes beside the fields: escapes of a link that could not be read, lone
  // surrogates that a link cannot carry, and the zone or locale in force when
  // the one asked for is not known.
  const linkNotes = { d: '', f: '', tz: '', lc: '' };
  function showNotes() {
    const unknown = (name, what, inForce) => {
      if (inputs[name].getAttribute('aria-invalid') !== 'true') return '';
      const asked = inputs[name].value;
      return (asked === '' ? `No ${what} is named` : `\u201c${asked}\u201d is not a ${what} this browser knows`) +
        `: the page uses ${inForce}.`;
    };
    const damaged = (name) => (wellFormed(inputs[name].value) === inputs[name].value ? ''
      : `The ${fieldNames[name]} holds a lone surrogate, which a link cannot carry: the link has U+FFFD in its place.`);
    const texts = {
      d: [linkNotes.d, damaged('d')],
      f: [linkNotes.f, damaged('f')],
      tz: [linkNotes.tz, unknown('tz', 'time zone', engine.zone)],
      lc: [linkNotes.lc, damaged('lc'), unknown('lc', 'locale', engine.locale)],
    };
    for (const [name, note] of Object.entries(notes)) setText(note, texts[name].filter((t) => t !== '').join(' '));
  }

  function update(event) {
    for (const [name, input] of Object.entries(inputs)) {
      if (event?.target === input) linkNotes[name] = '';
    }
    if (event?.target === inputs.lc) localeTyping = event.type === 'input';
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
      setHot(caretItem());
      keepResultInView();
    }
  }

  function restore() {
    const { values: given, unread } = readFragment();
    inputs.d.value = given.d ?? defaults.d;
    inputs.f.value = given.f ?? defaults.f;
    const zone = given.tz ?? defaults.tz;
    if (![...inputs.tz.options].some((o) => o.value === zone)) inputs.tz.add(new Option(zone, zone));
    inputs.tz.value = zone;
    inputs.lc.value = given.lc ?? defaults.lc;
    localeTyping = false;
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
  // Only a fragment that names a value is a state: one that names an element
  // (a link within the page) leaves the state as it is.
  window.addEventListener('hashchange', () => {
    if (location.hash.includes('=') && location.hash !== fragmentOf(values())) restore();
  });
  // The skip link moves the focus to the reference, and leaves the address,
  // which holds the state, as it is.
  document.querySelector('a.skip').addEventListener('click', (event) => {
    event.preventDefault();
    const target = $(event.currentTarget.getAttribute('href').slice(1));
    target.focus();
    target.scrollIntoView({ block: 'start' });
  });

  // Pointing at a part of the result, at an item of the format or at an entry of
  // the list, moving the format's caret, or stepping through the list with the
  // keyboard highlights the item and what it wrote.
  const itemAt = (place, key) => {
    // The items stand in order, and each ends where the next begins.
    let low = 0;
    let high = items.length - 1;
    while (low <= high) {
      const middle = (low + high) >> 1;
      const item = items[middle];
      if (place < item[key === 'start' ? 'start' : 'from']) high = middle - 1;
      else if (place >= item[key === 'start' ? 'end' : 'to']) low = middle + 1;
      else return middle;
    }
    return null;
  };
  // The unit of a text under the pointer: the boundary nearest to it, and the
  // unit before or after that boundary, whichever the pointer is over.
  const caretAt = (x, y) => {
    if (typeof document.caretPositionFromPoint === 'function') {
      const position = document.caretPositionFromPoint(x, y);
      return position === null ? null : { node: position.offsetNode, offset: position.offset };
    }
    const range = document.caretRangeFromPoint?.(x, y);
    return range ? { node: range.startContainer, offset: range.startOffset } : null;
  };
  const unitUnder = (node, offset, x) => {
    if (offset === 0 || node.nodeType !== Node.TEXT_NODE) return offset;
    const range = document.createRange();
    range.setStart(node, offset - 1);
    range.setEnd(node, offset);
    return x < range.getBoundingClientRect().right ? offset - 1 : offset;
  };
  // Where the pointer is in the result's text, counted over its text nodes.
  const resultPlace = (event) => {
    const caret = caretAt(event.clientX, event.clientY);
    if (caret === null || !result.contains(caret.node)) return null;
    const walker = document.createTreeWalker(result, NodeFilter.SHOW_TEXT);
    let before = 0;
    for (let node = walker.nextNode(); node !== null; node = walker.nextNode()) {
      if (node === caret.node) return before + unitUnder(node, caret.offset, event.clientX);
      before += node.length;
    }
    return null;
  };
  // Where the pointer is in the format: the field gives the boundary, and the
  // format drawn under it the unit's place.
  const formatPlace = (event) => {
    const caret = caretAt(event.clientX, event.clientY);
    if (caret === null || caret.node !== inputs.f) return null;
    let offset = caret.offset;
    if (offset > 0) {
      const range = document.createRange();
      const walker = document.createTreeWalker(formatLine, NodeFilter.SHOW_TEXT);
      let before = 0;
      for (let node = walker.nextNode(); node !== null; node = walker.nextNode()) {
        if (offset - 1 < before + node.length) {
          range.setStart(node, offset - 1 - before);
          range.setEnd(node, offset - before);
          if (event.clientX < range.getBoundingClientRect().right) offset--;
          break;
        }
        before += node.length;
      }
    }
    return offset < inputs.f.value.length ? formatStart + offset : null;
  };
  const pointedResult = (event) => {
    const place = resultPlace(event);
    const index = place === null ? null : itemAt(place, 'start');
    setHot(index ?? restingItem());
  };
  const pointedFormat = (event) => {
    const place = formatPlace(event);
    const index = place === null ? null : itemAt(place, 'from');
    setHot(index ?? restingItem());
  };
  result.addEventListener('pointermove', pointedResult);
  result.addEventListener('pointerleave', () => setHot(restingItem()));
  inputs.f.addEventListener('pointermove', pointedFormat);
  inputs.f.addEventListener('pointerleave', () => setHot(restingItem()));
  explanation.addEventListener('pointerover', (event) => {
    const entry = event.target.closest?.('[data-item]');
    setHot(entry ? Number(entry.dataset.item) : restingItem());
  });
  explanation.addEventListener('pointerleave', () => setHot(restingItem()));
  for (const type of ['focus', 'keyup', 'pointerup', 'select']) {
    inputs.f.addEventListener(type, () => setHot(caretItem()));
  }
  inputs.f.addEventListener('focus', keepResultInView);
  inputs.f.addEventListener('blur', () => setHot(null));
  inputs.f.addEventListener('scroll', () => { formatItemsBox.scrollLeft = inputs.f.scrollLeft; });
  document.addEventListener('selectionchange', () => {
    if (document.activeElement === inputs.f) setHot(caretItem());
  });
  (window.visualViewport ?? window).addEventListener('resize', keepResultInView);

  // The list as one stop of the Tab key: the arrow keys, Home and End step
  // through its entries, each highlighted with what it wrote.
  const activate = (index) => {
    const count = explanation.children.length;
    if (count === 0) {
      activeEntry = null;
      explanation.removeAttribute('aria-activedescendant');
      setHot(null);
      return;
    }
    activeEntry = Math.max(0, Math.min(index, count - 1));
    explanation.setAttribute('aria-activedescendant', `item-${activeEntry}`);
    setHot(activeEntry);
    explanation.children[activeEntry].scrollIntoView({ block: 'nearest' });
  };
  explanation.addEventListener('focus', () => activate(activeEntry ?? hot ?? 0));
  explanation.addEventListener('blur', () => setHot(caretItem()));
  explanation.addEventListener('keydown', (event) => {
    const steps = { ArrowDown: 1, ArrowRight: 1, ArrowUp: -1, ArrowLeft: -1 };
    const last = explanation.children.length - 1;
    let index = null;
    if (event.key in steps) index = (activeEntry ?? -steps[event.key]) + steps[event.key];
    else if (event.key === 'Home') index = 0;
    else if (event.key === 'End') index = last;
    else if (event.key === 'PageDown') index = (activeEntry ?? 0) + 10;
    else if (event.key === 'PageUp') index = (activeEntry ?? 0) - 10;
    if (index === null) return;
    event.preventDefault();
    activate(index);
  });
  explanation.addEventListener('click', (event) => {
    const entry = event.target.closest('[data-item]');
    if (entry === null) return;
    explanation.focus();
    activate(Number(entry.dataset.item));
  });

  $('invisibles').addEventListener('change', (event) => {
    document.body.classList.toggle('show-invisible', event.target.checked);
    drawHighlight();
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
    say(done ? 'Copied.' : 'Could not copy: select the text and copy it by hand.');
  }
  let statusTimer;
  function say(text) {
    status.textContent = text;
    clearTimeout(statusTimer);
    statusTimer = setTimeout(() => { status.textContent = ''; }, 4000);
  }
  $('copy').addEventListener('click', (event) => copy(shown, event.currentTarget));
  $('copy-command').addEventListener('click', (event) => copy($('command').textContent, event.currentTarget));
  $('copy-link').addEventListener('click', (event) => copy(location.href, event.currentTarget));
  // Back to the page as it first opens: now, the default format, the browser's
  // zone and locale.
  $('reset').addEventListener('click', () => {
    history.replaceState(null, '', fragmentOf(defaults));
    restore();
    say('Back to the defaults.');
  });

  // A browser that loads the page's files from a file runs it as from a server.
  document.body.classList.remove('from-file');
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
