// Spind: the total value and every category as a grid of item cards, with search, filters
// and sorting. Long lists are added in pages as the player scrolls, so the page stays light.

import { h, empty } from "../dom.js";
import { int, vp, num } from "../format.js";
import { RARITIES, rarityOf, itemCard, hasPrice } from "./items.js";

const CATEGORIES = [
  { key: "skin_levels", label: "Skins", shape: "" },
  { key: "buddies", label: "Buddys", shape: "square" },
  { key: "sprays", label: "Sprays", shape: "square" },
  { key: "player_cards", label: "Spielerkarten", shape: "square" },
  { key: "titles", label: "Titel", shape: "text" },
];
const PAGE = 96;

// The view's choices survive a new snapshot.
const choice = { category: "skin_levels", search: "", rarity: "", weapon: "", sort: "price-desc" };

const collator = new Intl.Collator("de-DE", { sensitivity: "base" });
// Items without a price come last in both price orders: "cheapest first" means the cheapest
// priced item, not the ones nobody knows the price of.
const unpricedLast = (a, b) => Number(hasPrice(b)) - Number(hasPrice(a));
const SORTS = {
  "price-desc": (a, b) => unpricedLast(a, b) || num(b.price_vp) - num(a.price_vp) || collator.compare(a.name ?? "", b.name ?? ""),
  "price-asc": (a, b) => unpricedLast(a, b) || num(a.price_vp) - num(b.price_vp) || collator.compare(a.name ?? "", b.name ?? ""),
  "name-asc": (a, b) => collator.compare(a.name ?? "", b.name ?? ""),
  "name-desc": (a, b) => collator.compare(b.name ?? "", a.name ?? ""),
};

// Several levels or copies of one skin carry the same name, weapon, rarity and price: they
// share one card with a count, so the grid shows each thing once.
function grouped(items) {
  const groups = new Map();
  for (const item of items) {
    const key = [item.name, item.weapon, item.tier, item.price_vp].join("\u0000");
    const group = groups.get(key);
    if (group) group.count++;
    else groups.set(key, { item, count: 1 });
  }
  return [...groups.values()];
}

function itemsOf(snapshot, key) {
  const list = snapshot.inventory?.[key];
  return Array.isArray(list) ? list.filter((i) => i && typeof i === "object") : [];
}

export function render(root, state) {
  const snapshot = state.snapshot;
  const all = Object.fromEntries(CATEGORIES.map((c) => [c.key, itemsOf(snapshot, c.key)]));
  const count = CATEGORIES.reduce((n, c) => n + all[c.key].length, 0);

  const hero = h("div", { class: "view-head" },
    h("div", null,
      h("div", { class: "stat-label", text: "Geschätzter Gesamtwert" }),
      h("div", { class: "hero-value", id: "total-value" }, int(num(snapshot.total_value_vp)), " ", h("small", { text: "VP" })),
      h("p", { class: "muted", text: `${int(count)} Items · Stand ${snapshot.exported_at || "–"}` })),
  );

  const tabs = h("div", { class: "tabs", role: "tablist", "aria-label": "Kategorien" });
  const grid = h("div", { class: "items", id: "items", role: "list" });
  const resultCount = h("span", { class: "result-count", id: "result-count", "aria-live": "polite" });

  const search = h("input", { type: "search", id: "search", placeholder: "Name suchen (deutsch oder englisch)", "aria-label": "Name suchen" });
  search.value = choice.search;
  const rarity = h("select", { id: "filter-rarity", "aria-label": "Seltenheit" },
    h("option", { value: "", text: "Alle Seltenheiten" }),
    RARITIES.map((r) => h("option", { value: r.key, text: r.label })),
    h("option", { value: "none", text: "Ohne Stufe" }));
  rarity.value = choice.rarity;
  const weaponNames = [...new Set(all.skin_levels.map((i) => i.weapon).filter(Boolean))].sort(collator.compare);
  const weapon = h("select", { id: "filter-weapon", "aria-label": "Waffe" },
    h("option", { value: "", text: "Alle Waffen" }), weaponNames.map((w) => h("option", { value: w, text: w })));
  if (!weaponNames.includes(choice.weapon)) choice.weapon = "";
  weapon.value = choice.weapon;
  const sort = h("select", { id: "sort", "aria-label": "Sortierung" },
    h("option", { value: "price-desc", text: "Preis: hoch → niedrig" }),
    h("option", { value: "price-asc", text: "Preis: niedrig → hoch" }),
    h("option", { value: "name-asc", text: "Name: A → Z" }),
    h("option", { value: "name-desc", text: "Name: Z → A" }));
  sort.value = choice.sort;
  const weaponField = h("label", { class: "field" }, "Waffe", weapon);

  let observer = null;
  let shown = [];
  let next = 0;

  function appendPage(category) {
    const part = shown.slice(next, next + PAGE);
    next += part.length;
    const fragment = document.createDocumentFragment();
    for (const { item, count } of part) {
      const card = itemCard(item, { shape: category.shape, count });
      card.setAttribute("role", "listitem");
      fragment.append(card);
    }
    grid.querySelector(".sentinel")?.remove();
    grid.append(fragment);
    if (next < shown.length) {
      const sentinel = h("div", { class: "sentinel", "aria-hidden": "true" });
      grid.append(sentinel);
      observer.observe(sentinel);
    }
  }

  function refill() {
    const category = CATEGORIES.find((c) => c.key === choice.category);
    const needle = choice.search.trim().toLocaleLowerCase("de-DE");
    shown = all[category.key].filter((item) => {
      if (needle) {
        const names = `${item.name ?? ""}\n${item.name_en ?? ""}\n${item.weapon ?? ""}`.toLocaleLowerCase("de-DE");
        if (!names.includes(needle)) return false;
      }
      if (choice.rarity) {
        const r = rarityOf(item.tier);
        if (choice.rarity === "none" ? r !== null : r?.key !== choice.rarity) return false;
      }
      if (choice.weapon && category.key === "skin_levels" && item.weapon !== choice.weapon) return false;
      return true;
    }).sort(SORTS[choice.sort]);
    weaponField.hidden = category.key !== "skin_levels";
    resultCount.textContent = `${int(shown.length)} von ${int(all[category.key].length)}`;
    shown = grouped(shown);
    observer?.disconnect();
    observer = new IntersectionObserver((entries) => {
      if (entries.some((e) => e.isIntersecting)) appendPage(category);
    }, { rootMargin: "800px" });
    grid.replaceChildren();
    next = 0;
    if (shown.length === 0) {
      grid.append(empty(all[category.key].length ? "Nichts gefunden." : "Keine Daten",
        all[category.key].length ? "Ändere die Suche oder die Filter." : `Du besitzt keine ${category.label}.`));
      return;
    }
    appendPage(category);
  }

  function renderTabs() {
    tabs.replaceChildren(...CATEGORIES.map((c) => {
      const sum = all[c.key].reduce((s, i) => s + num(i.price_vp), 0);
      const tab = h("button", { type: "button", class: "tab", role: "tab", id: "tab-" + c.key,
        "aria-selected": String(c.key === choice.category), "aria-controls": "items",
        tabindex: c.key === choice.category ? "0" : "-1" },
        h("span", { text: `${c.label} (${int(all[c.key].length)})` }),
        h("small", { text: sum > 0 ? vp(sum) : all[c.key].length ? "ohne Preis" : vp(0) }));
      tab.addEventListener("click", () => {
        choice.category = c.key;
        renderTabs();
        refill();
        document.getElementById("tab-" + c.key)?.focus();
      });
      return tab;
    }));
  }

  // Arrow keys move between the category tabs, as in any tab list.
  tabs.addEventListener("keydown", (event) => {
    if (event.key !== "ArrowRight" && event.key !== "ArrowLeft") return;
    const i = CATEGORIES.findIndex((c) => c.key === choice.category);
    const next = CATEGORIES[(i + (event.key === "ArrowRight" ? 1 : CATEGORIES.length - 1)) % CATEGORIES.length];
    choice.category = next.key;
    renderTabs();
    refill();
    document.getElementById("tab-" + next.key)?.focus();
    event.preventDefault();
  });

  let typing = 0;
  search.addEventListener("input", () => {
    clearTimeout(typing);
    typing = setTimeout(() => { choice.search = search.value; refill(); }, 120);
  });
  rarity.addEventListener("change", () => { choice.rarity = rarity.value; refill(); });
  weapon.addEventListener("change", () => { choice.weapon = weapon.value; refill(); });
  sort.addEventListener("change", () => { choice.sort = sort.value; refill(); });

  root.append(hero, tabs,
    h("div", { class: "filters" },
      h("label", { class: "field grow" }, "Suche", search),
      h("label", { class: "field" }, "Seltenheit", rarity),
      weaponField,
      h("label", { class: "field" }, "Sortierung", sort),
      resultCount),
    grid);
  renderTabs();
  refill();
}
