'use strict';
// The page of a capture: reads the regions (one JSON object a line, in #regions), then shows
// the damage, a hex grid and a table of the regions, linked both ways. The grid, the table and
// the damage list draw only the rows in view, so that a large capture costs what a small one
// does; what the page finds (go to, search, the next damage) it finds in the data, not in
// what is drawn.
(() => {
  const ROW = 22;  // px, one row of the grid, the table or the damage list: --row in the CSS
  // The grid's height in px stays below what a browser lays out (about 2^25).
  const MAX_SIZE = 16 * 1024 * 1024;
  const WORDS = {
    ok: 'ok', not_canonical: 'not canonical (a warning)', truncated: 'truncated',
    bad_length: 'bad length', unparsed: 'unparsed', trailing: 'trailing',
    in_damaged_value: 'in a damaged value',
  };
  const $ = (id) => document.getElementById(id);
  const hex2 = (n) => n.toString(16).toUpperCase().padStart(2, '0');
  const hex8 = (n) => n.toString(16).toUpperCase().padStart(8, '0');
  const plural = (n, one) => `${n} ${one}${n === 1 ? '' : 's'}`;
  const words = (status) => WORDS[status] || status;
  const element = (tag, className, text) => {
    const e = document.createElement(tag);
    if (className) e.className = className;
    if (text !== undefined) e.textContent = text;
    return e;
  };
  // The first index in the sorted list at or past at (list.length when none is).
  const lowerBound = (list, at, key = (x) => x) => {
    let low = 0;
    let high = list.length;
    while (low < high) {
      const middle = (low + high) >> 1;
      if (key(list[middle]) < at) low = middle + 1;
      else high = middle;
    }
    return low;
  };
  document.documentElement.style.setProperty('--row', `${ROW}px`);
  $('title').textContent = document.title || 'A capture';

  const fail = (message) => {
    $('summary').textContent = message;
    document.body.dataset.ready = 'error';
  };

  // ---- The regions, the bytes they hold, and which region each byte is in ----
  // The data: a line of the type's fields, a compact line a value ([offset, number, [length,
  // field, status, ...]]), a line of regions a damaged range, the capture's bytes as base64
  // strings, and the tool's summary. A value's fields are formatted here, by their kinds.
  const STATUS = ['ok', 'not_canonical'];
  const lines = [];
  const regions = [];
  const chunks = [];
  let fields = [];
  let fieldIndex = new Map();  // path and kind to the field's place in the type
  let type = '';
  let start = 0;
  let size = 0;
  let malformed = 0;
  let told = '';  // the tool's summary, the same words as decode's
  const text = $('regions').textContent.split('\n');
  const add = (r, line) => {
    if (!Number.isSafeInteger(r.offset) || !Number.isSafeInteger(r.length) || r.offset < 0 ||
        r.length <= 0) {
      malformed++;
      return;
    }
    const path = Array.isArray(r.path) ? r.path.map(String) : [];
    const kind = String(r.kind ?? '');
    const key = path.join('.');
    regions.push({
      offset: r.offset, length: r.length, path, key, kind, value: r.value, field: r.field,
      place: r.place ?? fieldIndex.get(`${key}|${kind}`) ?? -1,
      status: String(r.status ?? 'ok'), message: String(r.message ?? ''), line,
    });
    size = Math.max(size, r.offset + r.length);
  };
  for (let n = 0; n < text.length; n++) {
    if (!text[n].trim()) continue;
    let line;
    try {
      line = JSON.parse(text[n]);
    } catch (error) {
      return fail(`Line ${n + 1} of the regions is not JSON: ${error.message}`);
    }
    if (typeof line === 'string') {
      chunks.push(line);
    } else if (Array.isArray(line)) {
      const [offset, number, shape] = line;
      lines.push({ type, number, offset });
      let at = offset;
      for (let k = 0; k + 2 < shape.length; k += 3) {
        const f = fields[shape[k + 1]] || { path: [], kind: 'bytes' };
        add({ offset: at, length: shape[k], path: f.path, kind: f.kind, field: f,
          place: fields[shape[k + 1]] ? shape[k + 1] : -1, status: STATUS[shape[k + 2]] },
        lines.length - 1);
        at += shape[k];
      }
    } else if (line && typeof line === 'object') {
      if (typeof line.summary === 'string') {
        told = line.summary;
        continue;
      }
      if (Array.isArray(line.fields)) {
        fields = line.fields;
        fieldIndex = new Map(fields.map((f, i) =>
          [`${(Array.isArray(f.path) ? f.path : []).join('.')}|${f.kind}`, i]));
        type = String(line.type ?? '');
        start = Number.isSafeInteger(line.start) ? line.start : 0;
        if (Number.isSafeInteger(line.capture_size)) size = Math.max(size, line.capture_size);
        continue;
      }
      lines.push(line);
      for (const r of Array.isArray(line.regions) ? line.regions : []) add(r, lines.length - 1);
    }
  }
  if (size > MAX_SIZE) {
    return fail(`The regions reach offset ${size}: a page shows at most ${MAX_SIZE} bytes (16 MiB).`);
  }
  const bytes = new Uint8Array(size);
  const known = new Uint8Array(size);
  const owner = new Int32Array(size).fill(-1);
  // 1 where a field begins, 2 where a value (or a damaged range) does.
  const edge = new Uint8Array(size);
  {
    let at = start;
    for (const chunk of chunks) {
      const decoded = atob(chunk);
      for (let k = 0; k < decoded.length && at < size; k++, at++) {
        bytes[at] = decoded.charCodeAt(k);
        known[at] = 1;
      }
    }
  }
  // A field's value, read from its bytes as the wire holds it.
  const view = new DataView(bytes.buffer);
  const utf8 = new TextDecoder('utf-8');
  const valueOf = (r) => {
    const f = r.field;
    if (!f || r.status === 'truncated' || r.status === 'bad_length') return r.value;
    const o = r.offset;
    switch (f.kind) {
      case 'integer': return view.getInt32(o, true);
      case 'real': return view.getFloat64(o, true);
      case 'presence': return bytes[o] !== 0;
      case 'string': return utf8.decode(bytes.subarray(o + 4, o + r.length));
      case 'enumeration': {
        const number = view.getInt32(o, true);
        return f.names && f.names[number] !== undefined ? f.names[number] : number;
      }
      default: return r.value;
    }
  };
  regions.forEach((r, i) => {
    owner.fill(i, r.offset, r.offset + r.length);
    edge[r.offset] = 1;
    if (r.field) r.value = valueOf(r);
  });
  for (const line of lines) {
    const o = Number.isSafeInteger(line.offset) ? line.offset : -1;
    if (o >= 0 && o < size) edge[o] = 2;
  }
  let uncovered = 0;
  for (let o = 0; o < size; o++) uncovered += owner[o] < 0 ? 1 : 0;
  // Listed: where each damaged range goes wrong, and each warning; the fields a damaged value
  // read whole before its damage are hatched with it, not listed.
  const damage = regions.map((r, i) => i)
    .filter((i) => regions[i].status !== 'ok' && regions[i].status !== 'in_damaged_value');
  // The values by number, for going to one: numbers grow with the offset.
  const numbered = lines.filter((line) => Number.isSafeInteger(line.number) &&
    Number.isSafeInteger(line.offset));

  const valueName = (r) => {
    const line = lines[r.line];
    const type = typeof line.type === 'string' ? line.type : '';
    return Number.isSafeInteger(line.number) ? `${type} #${line.number}` : type;
  };
  const fieldName = (r) => (r.path.length ? r.path.join('.') : '(no field)');
  // A presence byte says whether its optional is there, which the reader is told in words.
  const shown = (r) => {
    const v = r.value;
    if (r.kind === 'presence' && typeof v === 'boolean') return v ? 'present' : 'absent';
    return v === undefined || v === null ? '' : typeof v === 'number' ? String(v) : JSON.stringify(v);
  };
  // Colours follow the field's place in its type, so that neighbours within a value (a
  // presence byte and its optional among them) differ; past seven an underline tells apart.
  const tint = (r) => (r.status !== 'ok' ? 'damaged' : r.place < 0 ? 'c0' :
    `c${r.place % 7}${Math.floor(r.place / 7) % 2 ? ' alt' : ''}`);
  const hexOf = (from, to) => {
    const out = [];
    for (let o = from; o < to; o++) out.push(known[o] ? hex2(bytes[o]) : '??');
    return out.join(' ');
  };

  // ---- What is selected: the byte at the grid's cursor, the region in the table ----
  let cursor = 0;
  let active = -1;
  let marked = [0, 0];

  // A scrolling list that draws only the rows in view, below its sticky head, and the row of
  // keep() wherever it is, so that the element aria-activedescendant names is always there.
  // Its frame is as tall as its rows, up to what the CSS allows.
  const virtual = (scroller, count, draw, keep) => {
    const window_ = scroller.querySelector('.window');
    const kept = scroller.querySelector('.kept');
    const spacer = scroller.querySelector('.spacer');
    const head = scroller.querySelector('.head') ? 1 : 0;
    let pending = false;
    const makeRow = (i) => {
      const row = element('div');
      row.setAttribute('role', 'row');
      row.setAttribute('aria-rowindex', String(i + 2));
      draw(row, i);
      return row;
    };
    const list = {
      count,
      rows: () => Math.max(1, Math.floor(scroller.clientHeight / ROW) - head),
      resize(n) {
        list.count = n;
        spacer.style.height = `${n * ROW}px`;
        scroller.setAttribute('aria-rowcount', String(n + 1));
        const frame = scroller.offsetHeight - scroller.clientHeight;
        scroller.style.height = `${(Math.max(n, 1) + head) * ROW + frame}px`;
        list.redraw();
      },
      redraw() {
        const first = Math.max(0, Math.floor(scroller.scrollTop / ROW) - 4);
        const last = Math.min(list.count, first + list.rows() + 9);
        const fragment = document.createDocumentFragment();
        for (let i = first; i < last; i++) fragment.appendChild(makeRow(i));
        window_.style.top = `${(first + head) * ROW}px`;
        window_.replaceChildren(fragment);
        const k = keep ? keep() : -1;
        if (k >= 0 && k < list.count && (k < first || k >= last)) {
          kept.style.top = `${(k + head) * ROW}px`;
          kept.replaceChildren(makeRow(k));
        } else {
          kept.replaceChildren();
        }
      },
      // Scrolls row i into view, to the top when asked or when it is out of view.
      show(i, top) {
        const above = i * ROW < scroller.scrollTop;
        const below = (i + 1 + head) * ROW > scroller.scrollTop + scroller.clientHeight;
        if (top && (above || below)) scroller.scrollTop = i * ROW;
        else if (above) scroller.scrollTop = i * ROW;
        else if (below) scroller.scrollTop = (i + 1 + head) * ROW - scroller.clientHeight;
        list.redraw();
      },
    };
    scroller.addEventListener('scroll', () => {
      if (pending) return;
      pending = true;
      requestAnimationFrame(() => { pending = false; list.redraw(); });
    });
    return list;
  };

  const byteLabel = (o) => {
    const r = owner[o] >= 0 ? regions[owner[o]] : null;
    const where = `offset ${o} (0x${hex8(o)})`;
    const byte = known[o] ? hex2(bytes[o]) : 'unknown byte';
    if (!r) return `${byte}, ${where}, in no region`;
    return `${byte}, ${where}, ${valueName(r)} ${fieldName(r)}, ${words(r.status)}`;
  };

  const gridHead = $('grid').querySelector('.head');
  gridHead.append(element('span', 'off', 'offset'));
  for (let c = 0; c < 16; c++) {
    gridHead.append(element('span', `byte${c === 8 ? ' half' : ''}`, hex2(c)));
  }
  gridHead.append(element('span', 'text', 'text'));
  gridHead.querySelectorAll('span').forEach((s, c) => {
    s.setAttribute('role', 'columnheader');
    s.setAttribute('aria-colindex', String(c + 1));
  });
  gridHead.lastChild.setAttribute('aria-hidden', 'true');

  const grid = virtual($('grid'), Math.ceil(size / 16), (row, i) => {
    const head = row.appendChild(element('span', 'off', hex8(i * 16)));
    head.setAttribute('role', 'rowheader');
    let chars = '';
    for (let c = 0; c < 16; c++) {
      const o = i * 16 + c;
      const cell = row.appendChild(element('span', `byte${c === 8 ? ' half' : ''}`));
      if (o >= size) continue;
      const r = owner[o];
      cell.textContent = known[o] ? hex2(bytes[o]) : '??';
      cell.id = `b${o}`;
      cell.setAttribute('role', 'gridcell');
      cell.setAttribute('aria-colindex', String(c + 2));
      cell.setAttribute('aria-label', byteLabel(o));
      cell.className += ` ${r < 0 ? 'gap' : tint(regions[r])}`;
      if (edge[o]) cell.classList.add(edge[o] === 2 ? 'vstart' : 'start');
      const selected = o >= marked[0] && o < marked[1];
      if (selected) cell.classList.add('marked');
      cell.setAttribute('aria-selected', String(selected));
      if (o === cursor) cell.classList.add('cursor');
      chars += known[o] && bytes[o] >= 0x20 && bytes[o] < 0x7F ? String.fromCharCode(bytes[o]) : '.';
    }
    row.appendChild(element('span', 'text', chars)).setAttribute('aria-hidden', 'true');
  }, () => (size ? Math.floor(cursor / 16) : -1));

  // The table shows every region, or those of one status: shownRows maps its rows to regions.
  let shownRows = null;
  const regionAt = (i) => (shownRows ? shownRows[i] : i);
  const rowOf = (region) => {
    if (region < 0) return -1;
    if (!shownRows) return region;
    const i = lowerBound(shownRows, region);
    return shownRows[i] === region ? i : -1;
  };
  const valuesHead = $('values').querySelector('.head');
  [['off', 'offset'], ['len', 'bytes'], ['num', 'value'], ['path', 'field'], ['kind', 'kind'],
    ['val', 'shown as'], ['stat', 'status']].forEach(([className, name]) => {
    valuesHead.appendChild(element('span', className, name)).setAttribute('role', 'columnheader');
  });
  const table = virtual($('values'), regions.length, (row, n) => {
    const i = regionAt(n);
    const r = regions[i];
    row.id = `v${i}`;
    row.dataset.region = String(i);
    row.setAttribute('aria-selected', String(i === active));
    if (i === active) row.classList.add('active');
    const cells = [
      ['off', hex8(r.offset)], ['len', String(r.length)], ['num', valueName(r)],
      [`path ${tint(r)}`, fieldName(r)], ['kind', r.kind],
      ['val', shown(r)], [`stat${r.status === 'ok' ? '' : ' damaged'}`, words(r.status)],
    ];
    for (const [className, content] of cells) {
      const cell = row.appendChild(element('span', className, content));
      cell.setAttribute('role', 'gridcell');
      // Whatever a narrow column cuts, the pointer reads whole here and the details line too.
      cell.title = content;
    }
    if (r.message) row.lastChild.title = `${words(r.status)}: ${r.message}`;
  }, () => rowOf(active));

  const details = (o) => {
    const r = owner[o] >= 0 ? regions[owner[o]] : null;
    let said = `Offset ${o} (0x${hex8(o)}), ${known[o] ? `byte ${hex2(bytes[o])}` : 'byte unknown'}. `;
    if (!r) {
      said += 'No region holds this byte.';
    } else {
      const shownBytes = Math.min(r.length, 32);
      said += `${valueName(r)} ${fieldName(r)}${r.kind ? ` (${r.kind})` : ''}: ` +
        `${plural(r.length, 'byte')} from offset ${r.offset}: ${hexOf(r.offset, r.offset + shownBytes)}` +
        `${r.length > shownBytes ? ` and ${r.length - shownBytes} more` : ''}. ` +
        `Value: ${shown(r) || 'none'}. ` +
        `Status: ${words(r.status)}${r.message ? `: ${r.message}` : ''}.`;
    }
    $('details').textContent = said;
  };

  // ---- The inspector: the bytes at the cursor read as numbers and as text ----
  const inspectorRows = [
    ['u8', 1, (o) => String(view.getUint8(o))],
    ['i32', 4, (o) => String(view.getInt32(o, true))],
    ['u32', 4, (o) => String(view.getUint32(o, true))],
    ['i64', 8, (o) => String(view.getBigInt64(o, true))],
    ['u64', 8, (o) => String(view.getBigUint64(o, true))],
    ['f32', 4, (o) => String(view.getFloat32(o, true))],
    ['f64', 8, (o) => String(view.getFloat64(o, true))],
  ];
  const TEXT_BYTES = 32;
  const inspectorBody = $('inspector').tBodies[0];
  for (const [name] of [...inspectorRows, ['UTF-8']]) {
    const row = inspectorBody.appendChild(element('tr'));
    row.appendChild(element('th', '', name)).scope = 'row';
    row.appendChild(element('td')).id = `inspect-${name.toLowerCase().replace('-', '')}`;
  }
  const allKnown = (from, to) => {
    for (let o = from; o < to; o++) if (!known[o]) return false;
    return true;
  };
  const inspect = (o) => {
    for (const [name, width, read] of inspectorRows) {
      const left = size - o;
      $(`inspect-${name}`).textContent = left < width ? `needs ${plural(width, 'byte')}, ${left} left` :
        !allKnown(o, o + width) ? 'unknown bytes' : read(o);
    }
    // Up to the first byte not known, or TEXT_BYTES of them.
    let end = o;
    while (end < size && end - o < TEXT_BYTES && known[end]) end++;
    const decoded = utf8.decode(bytes.subarray(o, end));
    $('inspect-utf8').textContent = `${JSON.stringify(decoded)} (${plural(end - o, 'byte')})`;
  };

  // ---- Announcements: one a move (the cell's label); actions say what they did here ----
  const say = (message) => { $('status').textContent = message; };

  // ---- The place in the URL: #0x80000 an offset, #12 a value's number, #d3 a damage ----
  let fragmentTimer = 0;
  const writeFragment = () => {
    clearTimeout(fragmentTimer);
    // Written once the cursor rests, so that a held key does not flood the history.
    fragmentTimer = setTimeout(() => history.replaceState(null, '', `#0x${cursor.toString(16)}`), 150);
  };

  // Moves the cursor to byte o and selects its region; top scrolls the byte's row to the top.
  // [from, to) is what is marked when not the region's bytes (a match of bytes).
  const moveTo = (o, top, from, to) => {
    if (size === 0) return;
    cursor = Math.min(Math.max(o, 0), size - 1);
    active = owner[cursor];
    marked = from !== undefined ? [from, to] : active >= 0 ?
      [regions[active].offset, regions[active].offset + regions[active].length] : [0, 0];
    grid.show(Math.floor(cursor / 16), top);
    const row = rowOf(active);
    if (row >= 0) {
      table.show(row, false);
      $('values').setAttribute('aria-activedescendant', `v${active}`);
    } else {
      table.redraw();
      $('values').removeAttribute('aria-activedescendant');
    }
    $('grid').setAttribute('aria-activedescendant', `b${cursor}`);
    details(cursor);
    inspect(cursor);
    damageList.redraw();
    writeFragment();
  };
  const selectRegion = (i) => moveTo(regions[i].offset, true);

  // ---- The damage list: every entry, drawn as it comes into view ----
  const damageName = (r) => `${words(r.status)}, ${plural(r.length, 'byte')} at offset ` +
    `${r.offset} (0x${hex8(r.offset)})${r.path.length ? ` in ${valueName(r)} ${fieldName(r)}` :
      ` in ${valueName(r)}`}`;
  const damageEntry = (item, n) => {
    const r = regions[damage[n]];
    const button = item.appendChild(element('button', '', damageName(r)));
    button.type = 'button';
    button.dataset.offset = String(r.offset);
    button.dataset.damage = String(n + 1);
    if (damage[n] === active) button.setAttribute('aria-current', 'true');
    if (r.message) item.append(element('span', 'message', `: ${r.message}`));
    item.title = `${damageName(r)}${r.message ? `: ${r.message}` : ''}`;
  };
  const damageList = (() => {
    const scroller = $('damage');
    const list = scroller.querySelector('.window');
    const spacer = scroller.querySelector('.spacer');
    const count = Math.max(damage.length, 1);
    spacer.style.height = `${count * ROW}px`;
    scroller.style.height = `${Math.min(count, 6) * ROW + 2}px`;
    const redraw = () => {
      if (!damage.length) {
        list.replaceChildren(element('li', '', 'None: every region decodes as it should.'));
        return;
      }
      const first = Math.max(0, Math.floor(scroller.scrollTop / ROW) - 4);
      const last = Math.min(damage.length, first + Math.ceil(scroller.clientHeight / ROW) + 8);
      const focused = document.activeElement && list.contains(document.activeElement) ?
        document.activeElement.dataset.damage : null;
      const fragment = document.createDocumentFragment();
      for (let n = first; n < last; n++) {
        const item = fragment.appendChild(element('li'));
        item.value = n + 1;
        item.setAttribute('aria-setsize', String(damage.length));
        item.setAttribute('aria-posinset', String(n + 1));
        damageEntry(item, n);
      }
      list.style.top = `${first * ROW}px`;
      list.replaceChildren(fragment);
      if (focused) list.querySelector(`[data-damage="${focused}"]`)?.focus({ preventScroll: true });
    };
    let pending = false;
    scroller.addEventListener('scroll', () => {
      if (pending) return;
      pending = true;
      requestAnimationFrame(() => { pending = false; redraw(); });
    });
    scroller.addEventListener('click', (event) => {
      const button = event.target.closest('button[data-damage]');
      if (button) goDamage(Number(button.dataset.damage) - 1);
    });
    return {
      redraw,
      show(n) {
        const top = n * ROW;
        if (top < scroller.scrollTop || top + ROW > scroller.scrollTop + scroller.clientHeight) {
          scroller.scrollTop = top;
        }
        redraw();
      },
    };
  })();
  const goDamage = (n) => {
    if (!damage.length) return say('There is no damage.');
    const k = Math.min(Math.max(n, 0), damage.length - 1);
    selectRegion(damage[k]);
    damageList.show(k);
    say(`Damage ${k + 1} of ${damage.length}: ${damageName(regions[damage[k]])}.`);
  };
  const nextDamage = (forward) => {
    if (!damage.length) return say('There is no damage.');
    const here = active >= 0 ? regions[active].offset : cursor;
    const after = lowerBound(damage, here + 1, (i) => regions[i].offset);
    const before = lowerBound(damage, here, (i) => regions[i].offset) - 1;
    // Past the last one it goes round, as a search does.
    goDamage(forward ? (after < damage.length ? after : 0) : (before >= 0 ? before : damage.length - 1));
  };
  $('damage-next').addEventListener('click', () => nextDamage(true));
  $('damage-prev').addEventListener('click', () => nextDamage(false));
  $('skip').addEventListener('click', (event) => {
    event.preventDefault();
    $('grid').focus();
  });

  // ---- Go to ----
  // An offset in hex (0x) or decimal, a value by its number (v, or bare in the URL), a damage
  // by its place in the list (d); undefined when the text is none of them.
  const target = (given, bareIsValue) => {
    const t = given.trim().toLowerCase();
    let m;
    if ((m = /^0x([0-9a-f]+)$/.exec(t))) return { offset: parseInt(m[1], 16) };
    if ((m = /^d(\d+)$/.exec(t))) return { damage: Number(m[1]) };
    if ((m = /^v(\d+)$/.exec(t)) || (bareIsValue && (m = /^(\d+)$/.exec(t)))) return { value: Number(m[1]) };
    if ((m = /^(\d+)$/.exec(t))) return { offset: Number(m[1]) };
    return undefined;
  };
  // Goes to what the text names; the words of what went wrong otherwise.
  const go = (given, bareIsValue) => {
    const t = target(given, bareIsValue);
    if (!t) return `"${given}" is neither an offset (0x80000 or 524288) nor v and a value's number nor d and a damage's.`;
    if (t.damage !== undefined) {
      if (t.damage < 1 || t.damage > damage.length) return `There is no damage ${t.damage}: the list holds ${damage.length}.`;
      goDamage(t.damage - 1);
      return '';
    }
    if (t.value !== undefined) {
      const k = lowerBound(numbered, t.value, (line) => line.number);
      if (k >= numbered.length || numbered[k].number !== t.value) return `There is no value #${t.value}.`;
      moveTo(numbered[k].offset, true);
      say(`Value #${t.value}, offset ${numbered[k].offset}.`);
      return '';
    }
    if (!Number.isSafeInteger(t.offset) || t.offset >= size) {
      return `Offset ${given.trim()} is past the capture's last byte, ${size - 1} (0x${hex8(Math.max(size - 1, 0))}).`;
    }
    moveTo(t.offset, true);
    say(`Offset ${t.offset} (0x${hex8(t.offset)}).`);
    return '';
  };
  $('goto-form').addEventListener('submit', (event) => {
    event.preventDefault();
    const wrong = go($('goto').value, false);
    $('goto').setAttribute('aria-invalid', String(Boolean(wrong)));
    if (wrong) return say(wrong);
    $('grid').focus();
  });
  const fromFragment = () => {
    const given = decodeURIComponent(location.hash.slice(1));
    if (!given) return;
    const wrong = go(given, true);
    if (wrong) say(`The address's #${given}: ${wrong}`);
  };
  window.addEventListener('hashchange', fromFragment);

  // ---- Search: over every value and every byte, not over what is drawn ----
  let matches = { from: [], to: [], key: '' };
  const parseHex = (t) => {
    const digits = t.replace(/0x/gi, '').replace(/[\s,]/g, '');
    if (!digits || digits.length % 2 || /[^0-9a-f]/i.test(digits)) return null;
    return Uint8Array.from(digits.match(/../g), (pair) => parseInt(pair, 16));
  };
  const find = (kind, query) => {
    const from = [];
    const to = [];
    if (kind === 'hex') {
      const needle = parseHex(query);
      if (!needle) return `"${query}" is not hex bytes: pairs of digits 0-9 and A-F, as "05 00 00 00".`;
      const last = size - needle.length;
      for (let o = bytes.indexOf(needle[0]); o >= 0 && o <= last; o = bytes.indexOf(needle[0], o + 1)) {
        let k = 1;
        while (k < needle.length && bytes[o + k] === needle[k] && known[o + k]) k++;
        if (k === needle.length && known[o]) {
          from.push(o);
          to.push(o + needle.length);
        }
      }
    } else {
      const q = query.toLowerCase();
      // A field's value: "10", "absent", "PAGENUMBERLOCATION_TOP_RIGHT", or field=value.
      const split = kind === 'value' ? q.indexOf('=') : -1;
      const wanted = split >= 0 ? q.slice(split + 1).trim() : q.trim();
      const key = split >= 0 ? q.slice(0, split).trim() : null;
      for (const r of regions) {
        let hit;
        if (kind === 'text') {
          hit = typeof r.value === 'string' && r.kind === 'string' && r.value.toLowerCase().includes(q);
        } else {
          const plain = typeof r.value === 'string' ? r.value : shown(r);
          hit = (key === null || r.key.toLowerCase() === key) && plain.toLowerCase() === wanted;
        }
        if (hit) {
          from.push(r.offset);
          to.push(r.offset + r.length);
        }
      }
    }
    matches = { from, to, key: `${kind}\n${query}` };
    return '';
  };
  const nextMatch = (forward) => {
    const kind = $('search-kind').value;
    const query = $('search').value;
    if (!query) return say('Type what to find first.');
    if (matches.key !== `${kind}\n${query}`) {
      const wrong = find(kind, query);
      if (wrong) {
        $('matches').textContent = '';
        return say(wrong);
      }
    }
    const n = matches.from.length;
    if (!n) {
      $('matches').textContent = 'no match';
      return say(`No match for ${JSON.stringify(query)}.`);
    }
    const after = lowerBound(matches.from, cursor + 1);
    const before = lowerBound(matches.from, cursor) - 1;
    const k = forward ? (after < n ? after : 0) : (before >= 0 ? before : n - 1);
    moveTo(matches.from[k], true, matches.from[k], matches.to[k]);
    $('matches').textContent = `match ${k + 1} of ${n}`;
    say(`Match ${k + 1} of ${n} at offset ${matches.from[k]}.`);
  };
  $('search-form').addEventListener('submit', (event) => {
    event.preventDefault();
    nextMatch(true);
  });
  $('search-prev').addEventListener('click', () => nextMatch(false));

  // ---- Copy: the selected field's bytes as hex, its value, its offset ----
  const copy = async (what) => {
    if (active < 0) return say('No field is selected.');
    const r = regions[active];
    const [text, told_] = what === 'hex' ? [hexOf(r.offset, r.offset + r.length), 'its bytes as hex'] :
      what === 'value' ? [typeof r.value === 'string' ? r.value : shown(r), 'its value'] :
        [`0x${r.offset.toString(16)}`, 'its offset'];
    try {
      await navigator.clipboard.writeText(text);
    } catch {
      // Where the clipboard's interface is refused, the older way.
      const area = document.body.appendChild(element('textarea'));
      area.value = text;
      area.select();
      const done = document.execCommand('copy');
      area.remove();
      if (!done) return say('The browser refused to copy.');
    }
    say(`Copied ${valueName(r)} ${fieldName(r)}, ${told_}: ${text.length > 80 ? `${text.slice(0, 80)}…` : text}`);
  };
  $('copy-hex').addEventListener('click', () => copy('hex'));
  $('copy-value').addEventListener('click', () => copy('value'));
  $('copy-offset').addEventListener('click', () => copy('offset'));
  // In the grid and the table: Ctrl+C (or X) the hex, V the value, O the offset.
  const copyKey = (event) => {
    if (event.altKey || event.metaKey) return false;
    const k = event.key.toLowerCase();
    if (event.ctrlKey ? k === 'c' : k === 'x') copy('hex');
    else if (!event.ctrlKey && k === 'v') copy('value');
    else if (!event.ctrlKey && k === 'o') copy('offset');
    else return false;
    event.preventDefault();
    return true;
  };

  // ---- Keyboard, as the grid pattern has it: one tab stop, the cursor moved by keys ----
  $('grid').addEventListener('keydown', (event) => {
    if (copyKey(event)) return;
    const page = grid.rows() * 16;
    const last = size - 1;
    const column = cursor % 16;
    let o = cursor;
    switch (event.key) {
      case 'ArrowRight': if (column < 15 && o < last) o++; break;
      case 'ArrowLeft': if (column > 0) o--; break;
      case 'ArrowDown': if (Math.floor(o / 16) < Math.floor(last / 16)) o = Math.min(o + 16, last); break;
      case 'ArrowUp': if (o >= 16) o -= 16; break;
      case 'Home': o = event.ctrlKey ? 0 : o - column; break;
      case 'End': o = event.ctrlKey ? last : Math.min(o - column + 15, last); break;
      case 'PageDown': o = o + page <= last ? o + page : Math.min(last - (last % 16) + column, last); break;
      case 'PageUp': o = o - page >= 0 ? o - page : column; break;
      default: return;
    }
    event.preventDefault();
    moveTo(o, false);
  });
  $('values').addEventListener('keydown', (event) => {
    if (copyKey(event)) return;
    const count = table.count;
    if (!count) return;
    const page = table.rows();
    let i = Math.max(rowOf(active), 0);
    switch (event.key) {
      case 'ArrowDown': i = Math.min(i + 1, count - 1); break;
      case 'ArrowUp': i = Math.max(i - 1, 0); break;
      case 'PageDown': i = Math.min(i + page, count - 1); break;
      case 'PageUp': i = Math.max(i - page, 0); break;
      case 'Home': i = 0; break;
      case 'End': i = count - 1; break;
      default: return;
    }
    event.preventDefault();
    selectRegion(regionAt(i));
  });
  $('grid').addEventListener('click', (event) => {
    const cell = event.target.closest('[role="gridcell"]');
    if (cell) moveTo(Number(cell.id.slice(1)), false);
  });
  $('values').addEventListener('click', (event) => {
    const row = event.target.closest('[data-region]');
    if (row) selectRegion(Number(row.dataset.region));
  });
  // From anywhere: F8 and Shift+F8 the next and previous damage, Ctrl+G go to, Ctrl+F find
  // (a second Ctrl+F in the box is the browser's own).
  document.addEventListener('keydown', (event) => {
    if (event.key === 'F8' && !event.ctrlKey && !event.altKey) {
      event.preventDefault();
      nextDamage(!event.shiftKey);
    } else if (event.key === 'F3' || (event.key === 'Enter' && event.target === $('search') && event.shiftKey)) {
      event.preventDefault();
      nextMatch(!event.shiftKey);
    } else if (event.ctrlKey && !event.altKey && event.key.toLowerCase() === 'g') {
      event.preventDefault();
      $('goto').focus();
      $('goto').select();
    } else if (event.ctrlKey && !event.altKey && event.key.toLowerCase() === 'f' &&
               document.activeElement !== $('search')) {
      event.preventDefault();
      $('search').focus();
      $('search').select();
    }
  });

  // ---- The filter of the table by status ----
  {
    const counts = new Map();
    for (const r of regions) counts.set(r.status, (counts.get(r.status) || 0) + 1);
    const filter = $('filter');
    const option = (value, label) => filter.appendChild(element('option', '', label)).value = value;
    const notOk = regions.length - (counts.get('ok') || 0);
    if (notOk) option('!ok', `every status but ok (${notOk})`);
    for (const [status, n] of counts) option(status, `${words(status)} (${n})`);
    filter.addEventListener('change', () => {
      const wanted = filter.value;
      shownRows = null;
      if (wanted) {
        const list = [];
        regions.forEach((r, i) => {
          if (wanted === '!ok' ? r.status !== 'ok' : r.status === wanted) list.push(i);
        });
        shownRows = Int32Array.from(list);
      }
      $('values').scrollTop = 0;
      table.resize(shownRows ? shownRows.length : regions.length);
      const row = rowOf(active);
      if (row >= 0) {
        table.show(row, true);
        $('values').setAttribute('aria-activedescendant', `v${active}`);
      } else {
        $('values').removeAttribute('aria-activedescendant');
      }
      say(`The table shows ${plural(table.count, 'row')}.`);
    });
  }

  // ---- Print: the summary, the whole damage list and the rows that hold damage ----
  let printed = false;
  const forPrint = () => {
    if (printed) return;
    printed = true;
    const list = $('print-damage');
    const fragment = document.createDocumentFragment();
    damage.forEach((i, n) => {
      const r = regions[i];
      fragment.appendChild(element('li', '', `${damageName(r)}${r.message ? `: ${r.message}` : ''}`)).value = n + 1;
    });
    if (!damage.length) fragment.appendChild(element('li', '', 'None: every region decodes as it should.'));
    list.replaceChildren(fragment);
    const head = $('print-rows').tHead.insertRow();
    for (const name of ['offset', 'bytes', 'value', 'field', 'kind', 'shown as', 'status']) {
      head.appendChild(element('th', '', name)).scope = 'col';
    }
    const body = document.createDocumentFragment();
    for (const r of regions) {
      if (r.status === 'ok') continue;
      const row = body.appendChild(element('tr'));
      for (const content of [hex8(r.offset), String(r.length), valueName(r), fieldName(r), r.kind,
        shown(r), `${words(r.status)}${r.message ? `: ${r.message}` : ''}`]) {
        row.appendChild(element('td', '', content));
      }
    }
    $('print-rows').tBodies[0].replaceChildren(body);
  };
  window.addEventListener('beforeprint', forPrint);
  matchMedia('print').addEventListener('change', (event) => event.matches && forPrint());

  // ---- The summary and the legend ----
  $('damage-heading').textContent = `Damage (${damage.length})`;
  const values = lines.filter((line) => Number.isSafeInteger(line.number)).length;
  $('summary').textContent = `${plural(size, 'byte')}, ` +
    `${told || `${plural(values, 'value')}, ${plural(damage.length, 'damaged region')}`}` +
    `${uncovered ? `, ${plural(uncovered, 'byte')} in no region` : ''}` +
    `${malformed ? `, ${plural(malformed, 'malformed region')} left out` : ''}.`;

  const legend = (className, sample, meaning) => {
    const item = $('legend').appendChild(element('li'));
    item.append(element('span', className, sample), meaning);
  };
  fields.forEach((f, i) => legend(tint({ status: 'ok', place: i }), '2A',
    `${(Array.isArray(f.path) ? f.path : []).join('.') || '(no field)'} (${f.kind})`));
  legend('damaged', '2A', 'damaged: hatched and framed, its status in words');
  if (uncovered) legend('gap', '2A', 'in no region');
  legend('byte vstart', '2A', 'where a value begins (a black edge; a white one where a field does)');
  legend('marked', '2A', 'bytes of the selected field');
  legend('cursor', '2A', 'the byte at the cursor');

  grid.resize(Math.ceil(size / 16));
  table.resize(regions.length);
  damageList.redraw();
  window.addEventListener('resize', () => {
    grid.resize(grid.count);
    table.resize(table.count);
  });
  if (size) {
    $('grid').setAttribute('aria-activedescendant', 'b0');
    details(0);
    inspect(0);
  }
  fromFragment();
  document.body.dataset.ready = 'true';
})();
