// Small display pieces shared by the views: figures, bars, rings, tables.

import { h, svg, picture } from "./dom.js";
import { num } from "./format.js";

export function stat(label, value, id = null) {
  return h("div", { class: "stat", id }, h("span", { class: "stat-value", text: value }), h("span", { class: "stat-label", text: label }));
}

export function kv(pairs) {
  const dl = h("dl", { class: "kv" });
  for (const [key, value] of pairs) {
    if (value === null || value === undefined) continue;
    dl.append(h("dt", { text: key }), h("dd", { text: value }));
  }
  return dl;
}

function fill(fraction, cls = "") {
  const i = h("i", { class: cls || null });
  i.style.width = `${Math.max(0, Math.min(1, fraction)) * 100}%`;
  return i;
}

// rows: [{label, value, text, icon, parts: [{value, cls}]}]; the longest bar is `max` (the
// largest value by default).
export function bars(rows, { max = null } = {}) {
  const top = max ?? Math.max(1, ...rows.map((r) => num(r.value)));
  return h("div", { class: "bars" }, rows.map((r) => {
    const bar = h("div", { class: "bar" });
    if (r.parts) for (const p of r.parts) bar.append(fill(num(p.value) / top, p.cls));
    else bar.append(fill(num(r.value) / top, r.cls));
    return h("div", { class: "bar-row" },
      h("span", { class: "bar-label", title: r.label }, r.icon ? picture(r.icon, "", "pic icon-s") : null, h("span", { text: r.label })),
      bar,
      h("span", { class: "bar-value", text: r.text ?? String(r.value) }));
  }));
}

export function progressBar(fraction, label) {
  const bar = h("div", { class: "progress", role: "progressbar", "aria-label": label,
    "aria-valuemin": "0", "aria-valuemax": "100", "aria-valuenow": String(Math.round(Math.max(0, Math.min(1, fraction)) * 100)) });
  bar.append(fill(fraction));
  return bar;
}

// A ring of owned / total with the percentage in the middle.
export function ring(owned, total, label, alt = false) {
  const r = 42;
  const length = 2 * Math.PI * r;
  const fraction = total > 0 ? Math.max(0, Math.min(1, owned / total)) : 0;
  const percent = total > 0 ? Math.round(fraction * 100) : 0;
  const circle = svg("circle", { class: "ring-fill" + (alt ? " alt" : ""), cx: 50, cy: 50, r,
    "stroke-dasharray": `${fraction * length} ${length}` });
  const text = svg("text", { class: "ring-text", x: 50, y: 50 });
  text.textContent = `${percent} %`;
  return h("div", { class: "ring" },
    svg("svg", { viewBox: "0 0 100 100", role: "img", "aria-label": `${label}: ${owned} von ${total}` },
      svg("circle", { class: "ring-track", cx: 50, cy: 50, r }), circle, text),
    h("strong", { text: label }),
    h("span", { class: "muted small", text: `${owned} von ${total}` }));
}

export function table(headers, rows, numeric = []) {
  return h("table", { class: "table" },
    h("thead", null, h("tr", null, headers.map((t, i) => h("th", { class: numeric.includes(i) ? "num" : null, text: t })))),
    h("tbody", null, rows.map((row) => h("tr", null, row.map((cell, i) =>
      h("td", { class: numeric.includes(i) ? "num" : null }, cell instanceof Node ? cell : String(cell ?? "–")))))));
}

export function pips(list) {
  return h("div", { class: "pips", role: "list", "aria-label": "Ergebnisse, neuestes zuerst" },
    (Array.isArray(list) ? list : []).map((p) => h("span", { class: "pip " + (p === "W" ? "w" : "l"), role: "listitem",
      "aria-label": p === "W" ? "Sieg" : "Niederlage", title: p === "W" ? "Sieg" : "Niederlage", text: p === "W" ? "S" : "N" })));
}

// A three-column grid of panels without holes: a panel that no longer fits its row widens the
// one before it, and the last panel takes what is left of the last row.
export function fillRows(grid, columns = 3) {
  const spanOf = (el) => (el.classList.contains("span-3") ? columns : el.classList.contains("span-2") ? 2 : 1);
  const widen = (el, extra) => {
    const span = Math.min(columns, spanOf(el) + extra);
    el.classList.remove("span-2", "span-3");
    el.classList.add(span >= columns ? "span-3" : "span-2");
  };
  let col = 0;
  let prev = null;
  for (const el of grid.children) {
    const s = spanOf(el);
    if (col > 0 && col + s > columns && prev) { widen(prev, columns - col); col = 0; }
    col = (col + s) % columns;
    prev = el;
  }
  if (col > 0 && prev) widen(prev, columns - col);
}
