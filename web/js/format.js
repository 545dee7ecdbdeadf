// German number, date and duration formats of the pages.

const whole = new Intl.NumberFormat("de-DE", { maximumFractionDigits: 0 });
const oneDecimal = new Intl.NumberFormat("de-DE", { minimumFractionDigits: 1, maximumFractionDigits: 1 });

export const isNum = (v) => typeof v === "number" && Number.isFinite(v);
export const num = (v, fallback = 0) => (isNum(v) ? v : fallback);

export function int(v) {
  return isNum(v) ? whole.format(v) : "–";
}
export function dec1(v) {
  return isNum(v) ? oneDecimal.format(v) : "–";
}
export function vp(v) {
  return `${int(num(v))} VP`;
}
// 61,3 % (one decimal unless the value is whole and `wholeAsInt`).
export function pct(v, digits = 1) {
  if (!isNum(v)) return "–";
  const f = new Intl.NumberFormat("de-DE", { minimumFractionDigits: digits, maximumFractionDigits: digits });
  return `${f.format(v)} %`;
}
export function ratio(part, whole_, digits = 0) {
  return num(whole_) > 0 ? pct((100 * num(part)) / whole_, digits) : "–";
}
export function signed(v, digits = 0) {
  if (!isNum(v)) return "–";
  const f = new Intl.NumberFormat("de-DE", {
    minimumFractionDigits: digits, maximumFractionDigits: digits, signDisplay: "exceptZero" });
  return f.format(v);
}
// 3 h 12 min, 45 min, 38 s
export function duration(seconds) {
  if (!isNum(seconds)) return "–";
  const s = Math.max(0, Math.round(seconds));
  const hours = Math.floor(s / 3600);
  const minutes = Math.floor((s % 3600) / 60);
  if (hours > 0) return `${hours} h ${minutes} min`;
  if (minutes > 0) return `${minutes} min`;
  return `${s} s`;
}
// 1 Tag 04:12:09 / 04:12:09; after "in" the dative: "in 3 Tagen 04:12:09".
export function countdown(seconds, { dative = false } = {}) {
  const s = Math.max(0, Math.floor(num(seconds)));
  const days = Math.floor(s / 86400);
  const rest = s % 86400;
  const hh = String(Math.floor(rest / 3600)).padStart(2, "0");
  const mm = String(Math.floor((rest % 3600) / 60)).padStart(2, "0");
  const ss = String(rest % 60).padStart(2, "0");
  const clock = `${hh}:${mm}:${ss}`;
  if (days === 0) return clock;
  return `${days} ${days === 1 ? "Tag" : dative ? "Tagen" : "Tage"} ${clock}`;
}
// "2025-05-20" → "20.05.2025"; other texts pass unchanged.
export function isoDate(text) {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(String(text ?? ""));
  return m ? `${m[3]}.${m[2]}.${m[1]}` : String(text ?? "–");
}
export function plural(n, one, many) {
  return `${int(n)} ${n === 1 ? one : many}`;
}

// A record that is missing, a failure record or an empty object: nothing to show.
export function isEmptyRecord(record) {
  if (record === null || record === undefined || typeof record !== "object") return true;
  if (Array.isArray(record)) return record.length === 0;
  if ("error" in record) return true;
  return Object.keys(record).length === 0;
}

// The catalogue writes rank names in capitals ("IMMORTAL 2"); the page shows "Immortal 2".
export function rankName(name) {
  if (typeof name !== "string") return "";
  if (name !== name.toLocaleUpperCase("de-DE")) return name;
  return name.toLocaleLowerCase("de-DE").replace(/(^|[\s-])(\p{L})/gu, (_, a, b) => a + b.toLocaleUpperCase("de-DE"));
}

export const WEEKDAYS = ["Mo", "Di", "Mi", "Do", "Fr", "Sa", "So"];
export const WEEKDAY_NAMES = ["Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag", "Sonntag"];
export const SLOT_NAMES = { morning: "Morgens", afternoon: "Nachmittags", evening: "Abends", night: "Nachts" };

// The download address of an update comes from the network: only an https link is offered.
export function isHttpsLink(url) {
  return typeof url === "string" && /^https:\/\//i.test(url);
}

// The program's coach texts write decimals with a point ("KAST 72.2 %"); the page shows them
// with the German comma. Only a digit, a point and one or two digits followed by something
// that is not a digit count: dates ("20.05.2025") and thousands ("1.250") keep their points.
export function decimalComma(text) {
  return String(text ?? "").replace(/(\d)\.(\d{1,2})(?![\d.])/g, "$1,$2");
}

// One wording for every sample a figure rests on, so two views that differ say why.
export const sample = {
  ranked: (n) => `letzte ${int(n)} Ranked-${n === 1 ? "Match" : "Matches"}`,
  stored: (n) => `${int(n)} gespeicherte${n === 1 ? "s Match" : " Matches"}`,
  precision: (n) => `${int(n)} ${n === 1 ? "Match" : "Matches"} für die Präzision`,
  coach: (n) => `${int(n)} ${n === 1 ? "Match" : "Matches"} (Ranked, Unrated, Premier)`,
  one: () => "dieses Match",
};

// Buy classes and sides: the same words in every view.
export const BUY_LABELS = { eco: "Sparrunde", force: "Teilkauf", full: "Vollkauf" };
export const SIDE_LABELS = { atk: "Angriff", def: "Verteidigung", attack: "Angriff", defense: "Verteidigung" };

// The coach's form states as the page names them.
export const FORM_LABELS = { "HOT STREAK": "Siegesserie", TILT: "Formtief", STABIL: "Stabil" };

// The queues of the match list.
export const QUEUE_NAMES = { competitive: "Ranked", unrated: "Unrated", premier: "Premier", swiftplay: "Swiftplay",
  spikerush: "Spike Rush", deathmatch: "Deathmatch", ggteam: "Eskalation", hurm: "Team-Deathmatch", newmap: "Neue Karte", "": "Benutzerdefiniert" };
export function queueName(queue) {
  return QUEUE_NAMES[queue] ?? (queue ? queue.charAt(0).toUpperCase() + queue.slice(1) : "Benutzerdefiniert");
}
