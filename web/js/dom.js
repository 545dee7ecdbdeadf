// Small DOM helpers. Every value from the program's records goes into the page as text: h()
// appends strings as text nodes and sets no HTML, and there is no inline style or handler
// attribute anywhere (the pages run under a strict Content-Security-Policy).

const BLOCKED_ATTRIBUTES = /^(on|style$|srcdoc$)/i;

// h("div", {class: "card", "aria-label": "…"}, "text", child, [more children])
export function h(tag, attrs = null, ...children) {
  const el = document.createElement(tag);
  if (attrs) {
    for (const [name, value] of Object.entries(attrs)) {
      if (value === null || value === undefined || value === false) continue;
      if (BLOCKED_ATTRIBUTES.test(name)) throw new Error("attribute not allowed: " + name);
      if (name === "text") el.textContent = String(value);
      else el.setAttribute(name, value === true ? "" : String(value));
    }
  }
  append(el, children);
  return el;
}

export function append(el, children) {
  for (const child of children) {
    if (child === null || child === undefined || child === false) continue;
    if (Array.isArray(child)) append(el, child);
    else if (child instanceof Node) el.append(child);
    else el.append(document.createTextNode(String(child)));
  }
  return el;
}

const SVG_NS = "http://www.w3.org/2000/svg";
export function svg(tag, attrs = {}, ...children) {
  const el = document.createElementNS(SVG_NS, tag);
  for (const [name, value] of Object.entries(attrs)) {
    if (BLOCKED_ATTRIBUTES.test(name)) throw new Error("attribute not allowed: " + name);
    el.setAttribute(name, String(value));
  }
  for (const child of children) if (child) el.append(child);
  return el;
}

// Text with the coach's one piece of markup: "<b>" and "</b>" become bold, everything else
// (any other tag included) stays literal text.
export function marked(text) {
  const fragment = document.createDocumentFragment();
  let bold = null;
  for (const part of String(text ?? "").split(/(<b>|<\/b>)/)) {
    if (part === "<b>") {
      if (!bold) bold = document.createElement("b");
    } else if (part === "</b>") {
      if (bold) fragment.append(bold);
      bold = null;
    } else if (part) {
      (bold ?? fragment).append(document.createTextNode(part));
    }
  }
  if (bold) fragment.append(bold);
  return fragment;
}

// The snapshot's images come embedded as data URIs; the coach's records link the catalogue's
// images over HTTPS. Other links (plain HTTP) are not loaded: the page's Content-Security-Policy
// refuses them.
export function isShowableImage(src) {
  return typeof src === "string" && (src.startsWith("data:image/") || src.startsWith("https://"));
}

// An image in a fixed box: the box keeps its size while the image decodes, and an image that
// cannot be shown (not embedded or broken) leaves the neutral box instead of a broken image.
// With `missingText` a missing image says so ("Kein Kartenbild") instead of an empty box.
export function picture(src, alt = "", className = "pic", missingText = null) {
  const box = h("div", { class: className });
  const missing = () => {
    box.classList.add("pic-missing");
    if (missingText) box.append(h("span", { class: "pic-note", text: missingText }));
  };
  if (isShowableImage(src)) {
    const img = h("img", { alt, loading: "lazy", decoding: "async", draggable: "false" });
    img.addEventListener("error", () => { img.remove(); missing(); }, { once: true });
    img.src = src;
    box.append(img);
  } else {
    missing();
  }
  return box;
}

export function empty(text = "Keine Daten", hint = null) {
  return h("div", { class: "empty" }, h("span", { text }), hint ? h("small", { text: hint }) : null);
}

export function section(title, ...children) {
  return h("section", { class: "panel" }, h("h3", { text: title }), children);
}

export function clear(el) {
  el.replaceChildren();
  return el;
}
