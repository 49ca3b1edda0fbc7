'use strict';
// The page of a capture: reads the regions (one JSON object a line, in #regions), then shows
// the damage, a hex grid and a table of the regions, linked both ways. The grid and the table
// draw only the rows in view, so that a large capture costs what a small one does.
(() => {
  const ROW = 22;  // px, one row of the grid or the table: --row in the CSS
  // The grid's height in px stays below what a browser lays out (about 2^25).
  const MAX_SIZE = 16 * 1024 * 1024;
  const DAMAGE_LISTED = 500;
  const WORDS = {
    ok: 'ok', not_canonical: 'not canonical (a warning)', truncated: 'truncated',
    bad_length: 'bad length', unparsed: 'unparsed', trailing: 'trailing',
    in_damaged_value: 'in a damaged value',
  };
  const $ = (id) => document.getElementById(id);
  const hex2 = (n) => n.toString(16).toUpperCase().padStart(2, '0');
  const hex8 = (n) => n.toString(16).toUpperCase().padStart(8, '0');
  const plural = (n, one) => `${n} ${one}${n === 1 ? '' : 's'}`;
  const element = (tag, className, text) => {
    const e = document.createElement(tag);
    if (className) e.className = className;
    if (text !== undefined) e.textContent = text;
    return e;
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
    regions.push({
      offset: r.offset, length: r.length, path, key: path.join('.'), kind: String(r.kind ?? ''),
      value: r.value, field: r.field, status: String(r.status ?? 'ok'),
      message: String(r.message ?? ''), line,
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
      lines.push({ type, number });
      let at = offset;
      for (let k = 0; k + 2 < shape.length; k += 3) {
        const f = fields[shape[k + 1]] || { path: [], kind: 'bytes' };
        add({ offset: at, length: shape[k], path: f.path, kind: f.kind, field: f,
          status: STATUS[shape[k + 2]] }, lines.length - 1);
        at += shape[k];
      }
    } else if (line && typeof line === 'object') {
      if (typeof line.summary === 'string') {
        told = line.summary;
        continue;
      }
      if (Array.isArray(line.fields)) {
        fields = line.fields;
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
  const colour = new Map();
  regions.forEach((r, i) => {
    owner.fill(i, r.offset, r.offset + r.length);
    if (r.field) r.value = valueOf(r);
    if (r.status === 'ok' && !colour.has(r.key)) colour.set(r.key, colour.size % 7);
  });
  let uncovered = 0;
  for (let o = 0; o < size; o++) uncovered += owner[o] < 0 ? 1 : 0;
  // Listed: where each damaged range goes wrong, and each warning; the fields a damaged value
  // read whole before its damage are hatched with it, not listed.
  const damage = regions.map((r, i) => i)
    .filter((i) => regions[i].status !== 'ok' && regions[i].status !== 'in_damaged_value');

  const valueName = (r) => {
    const line = lines[r.line];
    const type = typeof line.type === 'string' ? line.type : '';
    return Number.isSafeInteger(line.number) ? `${type} #${line.number}` : type;
  };
  const fieldName = (r) => (r.path.length ? r.path.join('.') : '(no field)');
  const shown = (v) => (v === undefined || v === null ? '' :
    typeof v === 'number' ? String(v) : JSON.stringify(v));
  const tint = (r) => (r.status !== 'ok' ? 'damaged' : `c${colour.get(r.key)}`);

  // ---- What is selected: the byte at the grid's cursor, the region in the table ----
  let cursor = 0;
  let active = -1;
  let marked = [0, 0];

  // A scrolling list that draws only the rows in view, below its sticky head.
  const virtual = (scroller, count, draw) => {
    const window_ = scroller.querySelector('.window');
    scroller.querySelector('.spacer').style.height = `${count * ROW}px`;
    scroller.setAttribute('aria-rowcount', String(count + 1));
    let pending = false;
    const list = {
      rows: () => Math.max(1, Math.floor(scroller.clientHeight / ROW) - 1),
      redraw() {
        const first = Math.max(0, Math.floor(scroller.scrollTop / ROW) - 4);
        const last = Math.min(count, first + list.rows() + 9);
        const fragment = document.createDocumentFragment();
        for (let i = first; i < last; i++) {
          const row = fragment.appendChild(element('div'));
          row.setAttribute('role', 'row');
          row.setAttribute('aria-rowindex', String(i + 2));
          draw(row, i);
        }
        window_.style.top = `${(first + 1) * ROW}px`;
        window_.replaceChildren(fragment);
      },
      // Scrolls row i into view, to the top when asked or when it is out of view.
      show(i, top) {
        const above = i * ROW < scroller.scrollTop;
        const below = (i + 2) * ROW > scroller.scrollTop + scroller.clientHeight;
        if (top && (above || below)) scroller.scrollTop = i * ROW;
        else if (above) scroller.scrollTop = i * ROW;
        else if (below) scroller.scrollTop = (i + 2) * ROW - scroller.clientHeight;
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
    return `${byte}, ${where}, ${valueName(r)} ${fieldName(r)}, ${WORDS[r.status] || r.status}`;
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
      cell.classList.add(r < 0 ? 'gap' : tint(regions[r]));
      if (r >= 0 && regions[r].offset === o) cell.classList.add('start');
      if (o >= marked[0] && o < marked[1]) {
        cell.classList.add('marked');
        cell.setAttribute('aria-selected', 'true');
      }
      if (o === cursor) cell.classList.add('cursor');
      chars += known[o] && bytes[o] >= 0x20 && bytes[o] < 0x7F ? String.fromCharCode(bytes[o]) : '.';
    }
    row.appendChild(element('span', 'text', chars)).setAttribute('aria-hidden', 'true');
  });

  const valuesHead = $('values').querySelector('.head');
  [['off', 'offset'], ['len', 'bytes'], ['num', 'value'], ['path', 'field'], ['kind', 'kind'],
    ['val', 'shown as'], ['stat', 'status']].forEach(([className, name]) => {
    valuesHead.appendChild(element('span', className, name)).setAttribute('role', 'columnheader');
  });
  const table = virtual($('values'), regions.length, (row, i) => {
    const r = regions[i];
    row.id = `v${i}`;
    row.dataset.region = String(i);
    if (i === active) row.classList.add('active');
    row.title = r.message;
    const cells = [
      ['off', hex8(r.offset)], ['len', String(r.length)], ['num', valueName(r)],
      [`path ${tint(r)}`, fieldName(r)], ['kind', r.kind],
      ['val', shown(r.value)], [`stat${r.status === 'ok' ? '' : ' damaged'}`, WORDS[r.status] || r.status],
    ];
    for (const [className, content] of cells) {
      row.appendChild(element('span', className, content)).setAttribute('role', 'gridcell');
    }
  });

  const details = (o) => {
    const r = owner[o] >= 0 ? regions[owner[o]] : null;
    let said = `Offset ${o} (0x${hex8(o)}), ${known[o] ? `byte ${hex2(bytes[o])}` : 'byte unknown'}. `;
    if (!r) {
      said += 'No region holds this byte.';
    } else {
      said += `${valueName(r)} ${fieldName(r)}${r.kind ? ` (${r.kind})` : ''}: ` +
        `${plural(r.length, 'byte')} from offset ${r.offset}. Value: ${shown(r.value) || 'none'}. ` +
        `Status: ${WORDS[r.status] || r.status}${r.message ? `: ${r.message}` : ''}.`;
    }
    $('details').textContent = said;
  };

  // Moves the cursor to byte o and selects its region; top scrolls the byte's row to the top.
  const moveTo = (o, top) => {
    if (size === 0) return;
    cursor = Math.min(Math.max(o, 0), size - 1);
    active = owner[cursor];
    marked = active >= 0 ? [regions[active].offset, regions[active].offset + regions[active].length] : [0, 0];
    grid.show(Math.floor(cursor / 16), top);
    if (active >= 0) {
      table.show(active, false);
      $('values').setAttribute('aria-activedescendant', `v${active}`);
    }
    $('grid').setAttribute('aria-activedescendant', `b${cursor}`);
    details(cursor);
  };
  const selectRegion = (i) => moveTo(regions[i].offset, true);

  // ---- Keyboard, as the grid pattern has it: one tab stop, the cursor moved by keys ----
  $('grid').addEventListener('keydown', (event) => {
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
    if (!regions.length) return;
    const page = table.rows();
    let i = Math.max(active, 0);
    switch (event.key) {
      case 'ArrowDown': i = Math.min(i + 1, regions.length - 1); break;
      case 'ArrowUp': i = Math.max(i - 1, 0); break;
      case 'PageDown': i = Math.min(i + page, regions.length - 1); break;
      case 'PageUp': i = Math.max(i - page, 0); break;
      case 'Home': i = 0; break;
      case 'End': i = regions.length - 1; break;
      default: return;
    }
    event.preventDefault();
    selectRegion(i);
  });
  $('grid').addEventListener('click', (event) => {
    const cell = event.target.closest('[role="gridcell"]');
    if (cell) moveTo(Number(cell.id.slice(1)), false);
  });
  $('values').addEventListener('click', (event) => {
    const row = event.target.closest('[data-region]');
    if (row) selectRegion(Number(row.dataset.region));
  });

  // ---- The damage list, the summary and the legend ----
  for (const i of damage.slice(0, DAMAGE_LISTED)) {
    const r = regions[i];
    const item = $('damage').appendChild(element('li'));
    const button = item.appendChild(element('button', '', `offset ${r.offset} (0x${hex8(r.offset)})`));
    button.type = 'button';
    button.dataset.offset = String(r.offset);
    button.addEventListener('click', () => selectRegion(i));
    item.append(`, ${plural(r.length, 'byte')}, ${WORDS[r.status] || r.status}` +
      `${r.path.length ? ` in ${valueName(r)} ${fieldName(r)}` : ''}${r.message ? `: ${r.message}` : ''}`);
  }
  if (damage.length > DAMAGE_LISTED) {
    $('damage-more').hidden = false;
    $('damage-more').textContent = `and ${damage.length - DAMAGE_LISTED} more, in the table of values.`;
  }
  if (!damage.length) $('damage').append(element('li', '', 'None: every region decodes as it should.'));
  const values = lines.filter((line) => Number.isSafeInteger(line.number)).length;
  $('summary').textContent = `${plural(size, 'byte')}, ` +
    `${told || `${plural(values, 'value')}, ${plural(damage.length, 'damaged region')}`}` +
    `${uncovered ? `, ${plural(uncovered, 'byte')} in no region` : ''}` +
    `${malformed ? `, ${plural(malformed, 'malformed region')} left out` : ''}.`;

  const legend = (className, sample, meaning) => {
    const item = $('legend').appendChild(element('li'));
    item.append(element('span', className, sample), meaning);
  };
  for (const [key, c] of colour) legend(`c${c}`, '2A', key || '(no field)');
  legend('damaged', '2A', 'damaged: hatched and framed, its status in words');
  if (uncovered) legend('gap', '2A', 'in no region');
  legend('marked', '2A', 'bytes of the selected field');
  legend('cursor', '2A', 'the byte at the cursor');

  grid.redraw();
  table.redraw();
  if (size) {
    $('grid').setAttribute('aria-activedescendant', 'b0');
    details(0);
  }
  document.body.dataset.ready = 'true';
})();
