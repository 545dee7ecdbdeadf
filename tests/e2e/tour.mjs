// The pages toured as a player sees them: every view at the window sizes players use, with the
// checks a glance would make. Used by ui_e2e.mjs.
//
//   textProblems(page)     texts a player must never see (a value the page failed to read, an
//                          address, an id) in the visible view and the header
//   languageProblems(page) the page's own texts (coach texts and record names left out) with
//                          ASCII spellings of umlauts, English words or non-German number forms
//   overflowing(page)      visible elements that reach out of the window
//   popProblems(page, sel) info boxes of the tiles under `sel`: opened by hover, each must lie in
//                          the window and not cover its tile's value

export const SIZES = [
  { width: 1280, height: 720 },
  { width: 1366, height: 768 },
  { width: 1920, height: 1080 },
];

// Spellings the page must not write: ASCII for umlauts, and English where German is meant.
export const ASCII_UMLAUTS = /\b(fuer|ueber|Ueber|zurueck|Zurueck|ausgeruest\w*|geoeffnet|oeffne\w*|waehl\w*|Waehl\w*|laeuft|aender\w*|Aender\w*|moecht\w*|koenn\w*|muess\w*|Faehig\w*|faehig\w*|groess\w*|hoechst\w*|naechst\w*|Rueck\w*|Schluessel\w*|Spielstaerke|Staerke\w*|Schwaeche\w*|gehoer\w*|unterstuetz\w*)\b/;
export const ENGLISH = /\b(Loading|Error|Failed|Cancel(?:led)?|Streak|STREAK|Attack|Defense|Save|Light|Full-Buy|Halb-Buy|Night Market|Win|Loss|Settings|Download|Share|n\/a)\b/;
// Duden forms: "in 3 Tagen", decimal commas, "Siege/Niederlagen" instead of W/L.
export const NOT_GERMAN_FORMS = [
  [/\bin \d+ Tage\b/, "„in … Tagen“"],
  [/\b\d+W \/ \d+L\b/, "W/L statt Siege/Niederlagen"],
  [/\d\.\d+ ?%/, "Dezimalpunkt statt Komma"],
];

const LEAKS = [
  [/\bundefined\b/, "undefined"],
  [/\bNaN\b/, "NaN"],
  [/\bnull\b/, "null"],
  [/\[object Object\]/, "[object Object]"],
  [/https?:\/\//i, "eine Adresse"],
  [/\b[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\b/i, "eine UUID"],
];

const visibleText = (page) => page.evaluate(() =>
  [document.querySelector("header.top"), document.querySelector(".view:not([hidden])")].map((e) => e?.innerText ?? "").join("\n"));

export async function textProblems(page) {
  const text = await visibleText(page);
  return LEAKS.filter(([re]) => re.test(text)).map(([re, what]) => `${what}: „${text.match(re)[0]}“ in „${context(text, re)}“`);
}

function context(text, re) {
  const m = re.exec(text);
  return m ? text.slice(Math.max(0, m.index - 40), m.index + m[0].length + 40).replace(/\s+/g, " ") : "";
}

export async function languageProblems(page) {
  // The page's own words: texts of the coach (kept as the program writes them) and names
  // from the records (items, maps, agents, players) are not the page's.
  const text = await page.evaluate(() => {
    const view = document.querySelector(".view:not([hidden])").cloneNode(true);
    for (const el of view.querySelectorAll(".coach-text, .item-name, .item-weapon, .bar-label, .tile-label, [data-record], option, pre, details, table td:first-child, .mr-map, .mr-agent, .player-card, .gun, figcaption strong")) el.remove();
    // innerText needs layout: the clone is measured in a hidden box of the window's width.
    const box = document.createElement("div");
    box.style.cssText = `position:absolute;left:-20000px;top:0;width:${innerWidth}px`;
    box.append(view);
    view.hidden = false;
    document.body.append(box);
    const out = view.innerText;
    box.remove();
    return out;
  });
  const problems = [];
  if (ASCII_UMLAUTS.test(text)) problems.push(`Umlaut als ASCII: „${text.match(ASCII_UMLAUTS)[0]}“ in „${context(text, ASCII_UMLAUTS)}“`);
  if (ENGLISH.test(text)) problems.push(`englisch: „${text.match(ENGLISH)[0]}“ in „${context(text, ENGLISH)}“`);
  for (const [re, what] of NOT_GERMAN_FORMS) if (re.test(text)) problems.push(`${what}: „${context(text, re)}“`);
  return problems;
}

export async function overflowing(page) {
  return page.evaluate(() => {
    const out = [];
    const width = document.documentElement.clientWidth;
    const roots = [document.querySelector("header.top"), document.querySelector(".view:not([hidden])"), document.querySelector("footer")];
    for (const root of roots) {
      for (const el of root ? [root, ...root.querySelectorAll("*")] : []) {
        const style = getComputedStyle(el);
        if (style.visibility !== "visible" || style.display === "none") continue;
        const r = el.getBoundingClientRect();
        if (r.width === 0 || r.height === 0) continue;
        if (r.right > width + 0.5 || r.left < -0.5) {
          out.push(`${el.tagName.toLowerCase()}${el.id ? "#" + el.id : ""}.${[...el.classList].join(".")} (${Math.round(r.left)}–${Math.round(r.right)} von ${width})`);
        }
      }
    }
    if (document.documentElement.scrollWidth > width) out.push(`Seite ${document.documentElement.scrollWidth - width} px breiter als das Fenster`);
    return out.slice(0, 5);
  });
}

export async function popProblems(page, tilesSelector) {
  const problems = [];
  const count = await page.locator(`${tilesSelector} .tile .info button`).count();
  for (let i = 0; i < count; i++) {
    const button = page.locator(`${tilesSelector} .tile .info button`).nth(i);
    await button.scrollIntoViewIfNeeded();
    await button.hover();
    const result = await button.evaluate((b) => {
      const tile = b.closest(".tile");
      const pop = tile.querySelector(".pop");
      const p = pop.getBoundingClientRect();
      const v = tile.querySelector(".tile-value").getBoundingClientRect();
      const shown = getComputedStyle(pop).visibility === "visible";
      const inside = p.left >= 0 && p.top >= 0 && p.right <= document.documentElement.clientWidth && p.bottom <= innerHeight;
      const covers = p.left < v.right && p.right > v.left && p.top < v.bottom && p.bottom > v.top;
      return { label: tile.dataset.label, shown, inside, covers };
    });
    if (!result.shown) problems.push(`${result.label}: Info öffnet nicht`);
    if (!result.inside) problems.push(`${result.label}: Info ragt aus dem Fenster`);
    if (result.covers) problems.push(`${result.label}: Info verdeckt den Wert`);
  }
  await page.mouse.move(0, 0);
  return problems;
}
