// The window's layout, checked over whatever the page shows at the moment, so that the checks hold
// for every page and dialog, also for those still to come. The layout test (test_layout.py) runs
// layoutFaults() in the real window on each page and dialog at the window's sizes. Each fault is
// one line of text that names the element.
//
// - The sidebar: each of its parts (the brand, the nine entries, the website link, the server
//   box, the account tag) lies whole inside the window, as it is.
// - Controls: every visible control (of the open dialog, else of the whole window), scrolled into
//   view the way a person meets it who scrolls down from the top, lies whole in view and is the
//   topmost element at its centre. The floating player card takes no pointer events, so it is
//   made hit-testable for this; the update notice is a button anyway. The floating parts named
//   in `floating` lie over no part of a control where it is first seen, and those in `clear` (the
//   player card) at no scroll position either: each control that shares a column with one is
//   also scrolled to its height.
// - With a dialog open, the update notice lies under the dialog.
// - Nothing scrolls sideways: no scroll container, and not the page itself.
// - A dialog fits the window: its own box does not scroll (a list inside it may).
// - The label of a shared button sits in its middle, a pill keeps its text on one line, and list
//   boxes and tick boxes are drawn by the page, not as native widgets.
// - List rows (the `rows` selectors): a text that is cut keeps a readable width, no text runs out
//   of its row, and none lies under a control of its row.

const CONTROLS =
  "button, a[href], input:not([type=hidden]), select, textarea, summary, [role=button]," +
  " [tabindex]:not([tabindex='-1'])";

function layoutFaults(rows, minReadable, floating, clear) {
  const faults = [];
  const hitTestable = document.createElement("style");
  hitTestable.textContent = ".player-card, .player-card * { pointer-events: auto !important; }";
  document.head.append(hitTestable);
  const scrollers = [...document.querySelectorAll("*")].filter((e) => {
    const cs = getComputedStyle(e);
    return /auto|scroll/.test(cs.overflowX + cs.overflowY);
  });
  const kept = scrollers.map((e) => [e, e.scrollLeft, e.scrollTop]);
  try {
    checkSidebar(faults);
    const dialogs = document.querySelectorAll(".modal-backdrop");
    const scope = dialogs.length > 0 ? dialogs[dialogs.length - 1] : document;
    checkDialog(faults, scope);
    checkSideways(faults, scrollers);
    checkWidgets(faults, scope);
    checkControls(faults, scope, scrollers, floating, clear);
    checkRows(faults, scope, scrollers, rows, minReadable);
  } finally {
    hitTestable.remove();
    for (const [e, left, top] of kept) {
      e.scrollLeft = left;
      e.scrollTop = top;
    }
  }
  return faults;
}

// --- helpers --------------------------------------------------------------------------------

function describe(el) {
  if (!el) return "nothing";
  let s = el.tagName.toLowerCase();
  if (el.classList.length > 0) s += "." + [...el.classList].join(".");
  const text = (el.innerText || el.value || el.getAttribute("title") || el.placeholder || "")
    .trim()
    .replace(/\s+/g, " ");
  if (text) s += ` "${text.length > 40 ? text.slice(0, 40) + "…" : text}"`;
  return s;
}

// The element itself, or its nearest ancestor that has a class: what a hit landed on.
function named(el) {
  let e = el;
  while (e && e.classList && e.classList.length === 0 && e.parentElement) e = e.parentElement;
  return describe(e || el);
}

function box(r) {
  return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
}

function intersect(a, b) {
  return {
    left: Math.max(a.left, b.left),
    top: Math.max(a.top, b.top),
    right: Math.min(a.right, b.right),
    bottom: Math.min(a.bottom, b.bottom),
  };
}

function empty(r) {
  return r.right - r.left < 0.5 || r.bottom - r.top < 0.5;
}

function area(r) {
  return empty(r) ? 0 : (r.right - r.left) * (r.bottom - r.top);
}

function sameBox(a, b) {
  return (
    Math.abs(a.left - b.left) < 1 &&
    Math.abs(a.top - b.top) < 1 &&
    Math.abs(a.right - b.right) < 1 &&
    Math.abs(a.bottom - b.bottom) < 1
  );
}

// What of `r` (by default the element's own box) can be seen: its part inside every ancestor
// that clips (and the element itself, for its text) and inside the window.
function visiblePart(el, r = box(el.getBoundingClientRect()), itself = false) {
  let v = r;
  for (let a = itself ? el : el.parentElement; a; a = a.parentElement) {
    const cs = getComputedStyle(a);
    if (cs.overflowX !== "visible" || cs.overflowY !== "visible") {
      const ar = a.getBoundingClientRect();
      const left = ar.left + a.clientLeft;
      const top = ar.top + a.clientTop;
      v = intersect(v, { left, top, right: left + a.clientWidth, bottom: top + a.clientHeight });
    }
    if (cs.position === "fixed") break;
  }
  return intersect(v, { left: 0, top: 0, right: innerWidth, bottom: innerHeight });
}

function shown(el) {
  if (el.getClientRects().length === 0) return false;
  const closed = el.closest("details:not([open])");
  if (closed && !closed.querySelector(":scope > summary").contains(el)) return false;
  const r = el.getBoundingClientRect();
  if (r.width < 1 || r.height < 1) return false;
  if (getComputedStyle(el).visibility !== "visible") return false;
  for (let e = el; e; e = e.parentElement) if (getComputedStyle(e).opacity === "0") return false;
  return true;
}

// Brings `el` into view as someone scrolling down from the top first sees it whole.
function scrollToFirstSight(el, scrollers) {
  for (const s of scrollers) {
    s.scrollLeft = 0;
    s.scrollTop = 0;
  }
  el.scrollIntoView({ block: "nearest", inline: "nearest", behavior: "instant" });
}

// The rectangle of the element's own text (its direct text nodes), or null.
function ownTextBox(el) {
  let r = null;
  for (const node of el.childNodes) {
    if (node.nodeType !== Node.TEXT_NODE || node.textContent.trim() === "") continue;
    const range = document.createRange();
    range.selectNodeContents(node);
    for (const t of range.getClientRects()) {
      if (t.width < 0.5) continue;
      r = r
        ? {
            left: Math.min(r.left, t.left),
            top: Math.min(r.top, t.top),
            right: Math.max(r.right, t.right),
            bottom: Math.max(r.bottom, t.bottom),
          }
        : box(t);
    }
  }
  return r;
}

// --- the checks -----------------------------------------------------------------------------

function checkSidebar(faults) {
  const bar = document.querySelector(".sidebar");
  if (!bar) return;
  const parts = [...bar.children].flatMap((c) => (c.tagName === "NAV" ? [...c.children] : [c]));
  for (const part of parts) {
    if (!shown(part)) continue;
    const r = box(part.getBoundingClientRect());
    if (!sameBox(visiblePart(part, r), r)) faults.push(`sidebar: ${describe(part)} is not whole in view`);
  }
}

function checkDialog(faults, scope) {
  if (scope === document) return;
  const dialog = scope.firstElementChild;
  if (dialog && dialog.scrollHeight > dialog.clientHeight + 1)
    faults.push(`the dialog does not fit the window: ${describe(dialog).slice(0, 60)} scrolls by ${dialog.scrollHeight - dialog.clientHeight}px`);
  const notice = document.querySelector(".update-pill");
  if (!notice || !shown(notice)) return;
  const r = notice.getBoundingClientRect();
  const hit = document.elementFromPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  if (hit && notice.contains(hit)) faults.push(`the update notice lies above the dialog`);
}

// The deepest element inside `e` that reaches furthest past its right edge.
function widest(e) {
  const edge = e.getBoundingClientRect().left + e.clientLeft + e.clientWidth;
  let found = null;
  let reach = edge + 1;
  for (const d of e.querySelectorAll("*")) {
    const right = d.getBoundingClientRect().right;
    if (right >= reach) {
      found = d;
      reach = right;
    }
  }
  return found ? `widest: ${describe(found).slice(0, 60)}` : "no wider element";
}

function checkSideways(faults, scrollers) {
  for (const e of [document.documentElement, document.body, document.getElementById("root")]) {
    if (e && e.scrollWidth > e.clientWidth + 1)
      faults.push(`the page is ${e.scrollWidth - e.clientWidth}px wider than the window`);
  }
  for (const e of scrollers) {
    if (!/auto|scroll/.test(getComputedStyle(e).overflowX) || !shown(e)) continue;
    if (e.scrollWidth > e.clientWidth + 1)
      faults.push(`${describe(e).slice(0, 60)} scrolls sideways by ${e.scrollWidth - e.clientWidth}px (${widest(e)})`);
  }
}

function checkWidgets(faults, scope) {
  for (const el of scope.querySelectorAll("select, input[type=checkbox], input[type=radio]")) {
    if (!shown(el)) continue;
    const cs = getComputedStyle(el);
    const look = cs.appearance || cs.webkitAppearance;
    if (look && look !== "none") faults.push(`${describe(el)} is drawn as a native widget (${look})`);
  }
  for (const b of scope.querySelectorAll("button.btn")) {
    if (!shown(b)) continue;
    // The label: the boxes of the button's children and of its own text.
    const r = b.getBoundingClientRect();
    let label = null;
    for (const node of b.childNodes) {
      let rects = [];
      if (node.nodeType === Node.ELEMENT_NODE) rects = [node.getBoundingClientRect()];
      else if (node.nodeType === Node.TEXT_NODE && node.textContent.trim() !== "") {
        const range = document.createRange();
        range.selectNodeContents(node);
        rects = [...range.getClientRects()];
      }
      for (const t of rects.filter((t) => t.width > 0)) {
        label = label
          ? { left: Math.min(label.left, t.left), top: 0, right: Math.max(label.right, t.right), bottom: 1 }
          : { left: t.left, top: 0, right: t.right, bottom: 1 };
      }
    }
    if (!label) continue;
    const left = label.left - r.left;
    const right = r.right - label.right;
    if (Math.abs(left - right) > 4) faults.push(`${describe(b)}: its label is not in the middle`);
  }
  for (const el of scope.querySelectorAll("*")) {
    if (parseFloat(getComputedStyle(el).borderTopLeftRadius) < 999 || !shown(el)) continue;
    const range = document.createRange();
    range.selectNodeContents(el);
    const rects = [...range.getClientRects()].filter((t) => t.width > 0).sort((a, b) => a.top - b.top);
    let lines = 0;
    let bottom = -Infinity;
    for (const t of rects) {
      if (t.top >= bottom - 1) lines += 1;
      bottom = t.top >= bottom - 1 ? t.bottom : Math.max(bottom, t.bottom);
    }
    if (lines > 1) faults.push(`the pill ${describe(el)} wraps onto ${lines} lines`);
  }
}

// The element at the centre of the visible part of `el` when it is not `el` itself (or inside
// it), else null; `v` is that visible part.
function coverOf(el, v) {
  const hit = document.elementFromPoint((v.left + v.right) / 2, (v.top + v.bottom) / 2);
  const own = hit && (hit === el || el.contains(hit) || (hit.tagName === "LABEL" && hit.control === el));
  return own ? null : hit || document.documentElement;
}

// The nearest ancestor of `el` that scrolls vertically, or null.
function scrollParent(el) {
  for (let a = el.parentElement; a; a = a.parentElement) {
    if (/auto|scroll/.test(getComputedStyle(a).overflowY) && a.scrollHeight > a.clientHeight) return a;
  }
  return null;
}

function checkControls(faults, scope, scrollers, floatingParts, clearParts) {
  const floating = [...document.querySelectorAll(floatingParts.join(", "))].filter(shown);
  const clear = new Set(document.querySelectorAll(clearParts.join(", ")));
  for (const el of scope.querySelectorAll(CONTROLS)) {
    if (!shown(el) || getComputedStyle(el).pointerEvents === "none") continue;
    scrollToFirstSight(el, scrollers);
    const r = box(el.getBoundingClientRect());
    const v = visiblePart(el, r);
    if (empty(v)) {
      faults.push(`${describe(el)} cannot be brought into view`);
      continue;
    }
    if (!sameBox(v, r)) faults.push(`${describe(el)} is cut off`);
    const cover = coverOf(el, v);
    if (cover) {
      faults.push(`${describe(el)} lies under ${named(cover)}`);
      continue;
    }
    // No part of the control lies under a floating part where it is first seen, nor, for one that
    // is to stay clear, scrolled to the floating part's height.
    const scroller = scrollParent(el);
    for (const f of floating) {
      if (f.contains(el)) continue;
      if (partlyUnder(el, f)) {
        faults.push(`${describe(el)} lies partly under ${named(f)}`);
        continue;
      }
      const fr = f.getBoundingClientRect();
      if (!clear.has(f) || !scroller || fr.right <= r.left || fr.left >= r.right) continue;
      scroller.scrollTop += (r.top + r.bottom) / 2 - (fr.top + fr.bottom) / 2;
      if (partlyUnder(el, f)) faults.push(`${describe(el)} passes under ${named(f)} when scrolled`);
    }
  }
}

// Whether `f` lies over a part of `el`: the middle of their common area belongs to `f`.
function partlyUnder(el, f) {
  const common = intersect(visiblePart(el), box(f.getBoundingClientRect()));
  if (empty(common)) return false;
  const hit = document.elementFromPoint((common.left + common.right) / 2, (common.top + common.bottom) / 2);
  return !!hit && f.contains(hit);
}

function checkRows(faults, scope, scrollers, rows, minReadable) {
  for (const row of scope.querySelectorAll(rows.join(", "))) {
    if (!shown(row)) continue;
    scrollToFirstSight(row, scrollers);
    const rowBox = box(row.getBoundingClientRect());
    const controls = [...row.querySelectorAll(CONTROLS)].filter((c) => shown(c));
    for (const el of [row, ...row.querySelectorAll("*")]) {
      const own = ownTextBox(el);
      if (!own || !shown(el)) continue;
      const control = el.closest(CONTROLS);
      if (control && control !== row && row.contains(control)) continue;
      const seen = visiblePart(el, own, true);
      const text = el.textContent.trim().slice(0, 30);
      const width = Math.max(0, seen.right - seen.left);
      const cut = width < own.right - own.left - 1 || el.scrollWidth > el.clientWidth + 1;
      if (cut && width < minReadable)
        faults.push(`row ${describe(row).slice(0, 60)}: "${text}" is cut to ${Math.round(width)}px`);
      if (!empty(seen) && area(intersect(seen, rowBox)) < area(seen) - 1)
        faults.push(`row ${describe(row).slice(0, 60)}: "${text}" runs out of its row`);
      for (const c of controls) {
        if (c.contains(el)) continue;
        if (area(intersect(seen, box(c.getBoundingClientRect()))) > 2)
          faults.push(`row ${describe(row).slice(0, 60)}: "${text}" lies under ${describe(c)}`);
      }
    }
  }
}
