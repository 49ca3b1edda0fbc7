// The page of a capture in the system's chromium, headless. The pages are made by `markora
// view` from damaged captures (make_pages.mjs, the browser.pages test) into $MARKORA_PAGES;
// $MARKORA_CHROMIUM is the browser.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { chromium } from 'playwright-core';

const pages = process.env.MARKORA_PAGES;
const executablePath = process.env.MARKORA_CHROMIUM;
assert.ok(pages && executablePath, 'MARKORA_PAGES and MARKORA_CHROMIUM must be set');

let browser;
before(async () => {
  browser = await chromium.launch({
    executablePath,
    headless: true,
    // As root chromium has no sandbox to run in; anyone else keeps it.
    chromiumSandbox: process.getuid?.() !== 0,
    args: ['--disable-gpu', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync'],
  });
});
after(async () => browser?.close());

// Opens a page from disk; fails the test on a script error or any request beyond the file.
async function open(name, { width = 1400, height = 1100, fragment = '', permissions } = {}) {
  const context = await browser.newContext({ viewport: { width, height }, permissions });
  const page = await context.newPage();
  page.on('close', () => context.close());
  const problems = [];
  page.on('pageerror', (error) => problems.push(`script error: ${error.message}`));
  page.on('console', (m) => m.type() === 'error' && problems.push(`console: ${m.text()}`));
  page.on('request', (r) => r.url().startsWith('file:') || problems.push(`request: ${r.url()}`));
  const started = Date.now();
  await page.goto(pathToFileURL(path.join(pages, `${name}.html`)).href + fragment);
  await page.waitForSelector('body[data-ready]', { timeout: 20000 });
  const loadMs = Date.now() - started;
  assert.equal(await page.getAttribute('body', 'data-ready'), 'true',
    await page.textContent('#summary'));
  return { page, problems, loadMs };
}

// Whether every byte from offset to end is drawn, marked, and inside the grid's visible box.
async function markedAndInView(page, offset, end) {
  return page.evaluate(([from, to]) => {
    const box = document.getElementById('grid').getBoundingClientRect();
    const head = document.querySelector('#grid .head').getBoundingClientRect();
    for (let o = from; o < to; o++) {
      const cell = document.getElementById(`b${o}`);
      if (!cell) return `byte ${o} is not drawn`;
      if (!cell.classList.contains('marked')) return `byte ${o} is not marked`;
      const r = cell.getBoundingClientRect();
      if (r.top < head.bottom - 1 || r.bottom > box.bottom + 1) return `byte ${o} is out of view`;
    }
    return 'ok';
  }, [offset, end]);
}

describe('the damage list', () => {
  const cases = [
    { name: 'damaged', offsets: [64, 291, 447, 451, 649],
      words: ['unparsed', 'not canonical', 'bad length', 'unparsed', 'truncated'] },
    { name: 'trailing', offsets: [32], words: ['trailing'] },
  ];
  for (const { name, offsets, words } of cases) {
    test(`${name}: lists every damaged region by offset and status`, async () => {
      const { page, problems } = await open(name);
      const entries = await page.$$eval('#damage li', (items) => items.map((item) => ({
        offset: Number(item.querySelector('button')?.dataset.offset), text: item.textContent })));
      assert.deepEqual(entries.map((e) => e.offset), offsets);
      // Each button is named by its damage: status, length and place.
      entries.forEach((e, i) => assert.match(e.text, new RegExp(`^${words[i]}.*, \\d+ bytes? at offset ${offsets[i]} `)));
      assert.deepEqual(problems, []);
      await page.close();
    });
  }

  test('a click on an entry brings its bytes into view and marks them', async () => {
    const { page, problems } = await open('large');
    // The first damage lies 1 MiB into the capture, the grid starts at its top.
    const offsets = await page.$$eval('#damage button', (b) => b.map((x) => Number(x.dataset.offset)));
    assert.ok(offsets[0] > 1024 * 1024, `first damage at ${offsets[0]}`);
    assert.notEqual(await markedAndInView(page, offsets[0], offsets[0] + 1), 'ok');
    for (const [i, length] of [[0, 3], [2, 4], [4, 6], [1, 1]]) {
      // Each entry drawn anew once chosen, so found again by its place in the list.
      await page.click(`#damage button[data-damage="${i + 1}"]`);
      assert.equal(await markedAndInView(page, offsets[i], offsets[i] + length), 'ok', `entry ${i}`);
      assert.equal(await page.$$eval('#grid .marked', (c) => c.length), length, `entry ${i}`);
    }
    assert.deepEqual(problems, []);
    await page.close();
  });
});

describe('the grid and the table', () => {
  test('the keyboard moves the cursor through the grid', async () => {
    const { page } = await open('large');
    const rows = await page.$eval('#grid', (g) => Math.floor(g.clientHeight / 22) - 1);
    const last = Number(/^(\d+) bytes/.exec(await page.textContent('#summary'))[1]) - 1;
    // One tab stop each: from the last damage entry to the grid, then past the copy buttons
    // and the table's filter to the table.
    await page.focus('#damage li:last-child button');
    for (const id of ['grid', 'copy-hex', 'copy-value', 'copy-offset', 'filter', 'values']) {
      await page.keyboard.press('Tab');
      assert.equal(await page.evaluate(() => document.activeElement.id), id);
    }
    await page.focus('#grid');
    const steps = [
      ['ArrowRight', 1], ['ArrowDown', 17], ['End', 31], ['ArrowRight', 31], ['Home', 16],
      ['ArrowLeft', 16], ['ArrowUp', 0], ['ArrowUp', 0], ['PageDown', rows * 16],
      ['PageDown', 2 * rows * 16], ['PageUp', rows * 16], ['Control+End', last],
      ['ArrowDown', last], ['Home', last - (last % 16)], ['Control+Home', 0],
    ];
    for (const [key, expected] of steps) {
      await page.keyboard.press(key);
      const state = await page.evaluate(() => {
        const grid = document.getElementById('grid');
        const cell = document.getElementById(grid.getAttribute('aria-activedescendant'));
        return { focused: document.activeElement === grid, id: cell?.id,
          cursor: cell?.classList.contains('cursor') };
      });
      assert.deepEqual(state, { focused: true, id: `b${expected}`, cursor: true }, `after ${key}`);
    }
    await page.close();
  });

  test('a byte tells its offset, field and status, and clicking it shows its field', async () => {
    const { page } = await open('damaged');
    assert.equal(await page.getAttribute('#b291', 'aria-label'),
      '02, offset 291 (0x00000123), PageNumberSettings #9 font, not canonical (a warning)');
    assert.equal(await page.getAttribute('#b65', 'aria-label'),
      'FF, offset 65 (0x00000041), PageNumberSettings (no field), unparsed');
    await page.click('#b294');
    assert.match(await page.textContent('#details'),
      /^Offset 294 \(0x00000126\), byte 00\. PageNumberSettings #9 font \(string\): 9 bytes from offset 292: 05 00 00 00 53 65 72 69 66\. Value: "Serif"\. Status: ok\.$/);
    assert.equal(await page.$$eval('#grid .marked', (c) => c.map((x) => x.id).join()),
      'b292,b293,b294,b295,b296,b297,b298,b299,b300');
    const row = await page.$eval('#values .active', (r) => r.textContent);
    assert.match(row, /^000001249PageNumberSettings #9fontstring"Serif"ok$/);
    // The table leads the grid too: a row chosen by keyboard marks its bytes.
    await page.focus('#values');
    await page.keyboard.press('ArrowDown');
    assert.equal(await page.$$eval('#grid .marked', (c) => c.map((x) => x.id).join()), 'b301');
    await page.close();
  });

  test('text keeps a contrast of 4.5:1 or more', async () => {
    const { page } = await open('damaged');
    await page.click('#b40');
    const failures = await page.evaluate(() => {
      const rgb = (s) => s.match(/[\d.]+/g).map(Number);
      const lum = ([r, g, b]) => [r, g, b].map((v) => {
        v /= 255;
        return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
      }).reduce((sum, v, i) => sum + v * [0.2126, 0.7152, 0.0722][i], 0);
      // Each colour behind the text: a gradient's (the hatching) every stop, as computed.
      const backgrounds = (e) => {
        for (; e; e = e.parentElement) {
          const style = getComputedStyle(e);
          const stops = style.backgroundImage.match(/rgba?\([^)]*\)/g);
          if (stops) return stops.map(rgb).map((c) => c.slice(0, 3));
          const c = rgb(style.backgroundColor);
          if (c.length < 4 || c[3] > 0) return [c.slice(0, 3)];
        }
        return [[255, 255, 255]];
      };
      const failed = [];
      let hatched = 0;
      for (const e of document.querySelectorAll('body *')) {
        if (![...e.childNodes].some((n) => n.nodeType === 3 && n.textContent.trim())) continue;
        if (e.closest('script, style, title')) continue;
        const fg = lum(rgb(getComputedStyle(e).color));
        const behind = backgrounds(e);
        if (behind.length > 1) hatched++;
        for (const colour of behind) {
          const bg = lum(colour);
          const ratio = (Math.max(fg, bg) + 0.05) / (Math.min(fg, bg) + 0.05);
          if (ratio < 4.5) failed.push(`${e.tagName}.${e.className} "${e.textContent}" ${ratio.toFixed(2)}`);
        }
      }
      if (!hatched) failed.push('no hatched text was checked');
      return failed;
    });
    assert.deepEqual(failures, []);
    await page.screenshot({ path: path.join(pages, 'damaged.png'), fullPage: true });
    await page.close();
  });

  test('a value that holds markup and line separators is shown as it is', async () => {
    const { page, problems } = await open('hostile');
    const shown = await page.$$eval('#values .window .val', (cells) => cells.map((c) => c.textContent));
    assert.ok(shown.includes(JSON.stringify('</script><!--<script>\u2028\u2029x')), shown.join(' | '));
    assert.equal(await page.textContent('#title'), 'hostile.bin');
    assert.deepEqual(problems, []);
    await page.close();
  });
});

test('the page of a 1 MiB capture loads in a few seconds and draws only a window', async () => {
  const { page, problems, loadMs } = await open('large');
  const summary = await page.textContent('#summary');
  const size = Number(/^(\d+) bytes/.exec(summary)[1]);
  assert.ok(size > 1024 * 1024, summary);
  assert.ok(loadMs < 5000, `loaded in ${loadMs} ms`);
  const drawn = await page.$$eval('[role="gridcell"]', (cells) => cells.length);
  assert.ok(drawn < 2000, `${drawn} cells drawn`);
  // The far end is a keypress away, and is drawn.
  await page.focus('#grid');
  await page.keyboard.press('Control+End');
  assert.equal(await page.getAttribute('#grid', 'aria-activedescendant'), `b${size - 1}`);
  assert.ok(await page.$(`#b${size - 1}`));
  console.log(`large page: ${size} bytes, loaded in ${loadMs} ms, ${drawn} cells drawn`);
  assert.deepEqual(problems, []);
  await page.close();
});

// A task done as a person does it, its actions counted and its time taken.
async function task(name, page, steps) {
  const started = Date.now();
  let actions = 0;
  const act = async (f) => { actions++; await f(); };
  await steps(act);
  const ms = Date.now() - started;
  console.log(`task ${name}: ${actions} actions, ${ms} ms`);
  return { actions, ms };
}

// The grid's cursor: the element aria-activedescendant names, drawn, marked as the cursor.
async function cursorAt(page) {
  return page.evaluate(() => {
    const grid = document.getElementById('grid');
    const cell = document.getElementById(grid.getAttribute('aria-activedescendant'));
    if (!cell || !cell.classList.contains('cursor')) return null;
    const box = grid.getBoundingClientRect();
    const r = cell.getBoundingClientRect();
    return { offset: Number(cell.id.slice(1)), inView: r.top >= box.top && r.bottom <= box.bottom + 1 };
  });
}

describe('the tasks of a person at work', () => {
  test('going to 0x80000 in a 1 MiB capture takes 3 actions, and the URL says where', async () => {
    const { page, problems } = await open('large');
    const { actions } = await task('go to 0x80000', page, async (act) => {
      await act(() => page.keyboard.press('Control+g'));
      await act(() => page.keyboard.type('0x80000'));
      await act(() => page.keyboard.press('Enter'));
    });
    assert.ok(actions <= 3);
    assert.deepEqual(await cursorAt(page), { offset: 0x80000, inView: true });
    assert.equal(await page.evaluate(() => document.activeElement.id), 'grid');
    await page.waitForFunction(() => location.hash === '#0x80000');
    // The cursor moved writes the place again.
    await page.keyboard.press('ArrowRight');
    await page.waitForFunction(() => location.hash === '#0x80001');
    assert.deepEqual(problems, []);
    await page.close();
  });

  const places = [
    { name: 'large', fragment: '#0x80000', offset: 0x80000 },
    { name: 'needle', fragment: '#8001', value: 8001 },
    { name: 'many', fragment: '#d501', damage: 501 },
  ];
  for (const { name, fragment, offset, value, damage } of places) {
    test(`the address's ${fragment} is read on load`, async () => {
      const { page, problems } = await open(name, { fragment });
      const at = await cursorAt(page);
      assert.equal(at?.inView, true);
      if (offset !== undefined) assert.equal(at.offset, offset);
      if (value !== undefined) {
        assert.match(await page.getAttribute(`#b${at.offset}`, 'aria-label'),
          new RegExp(`PageNumberSettings #${value} starting_number`));
      }
      if (damage !== undefined) {
        assert.equal(await page.$eval('#damage button[aria-current]', (b) => b.dataset.damage), String(damage));
      }
      assert.deepEqual(problems, []);
      await page.close();
    });
  }

  const wrong = [
    ['0x1000000', /past the capture's last byte/], ['v0', /no value #0/], ['d6', /no damage 6: the list holds 5/],
    ['offset', /neither an offset/],
  ];
  test('a place that is not there is told in words, and the cursor stays', async () => {
    const { page } = await open('damaged');
    for (const [given, said] of wrong) {
      await page.fill('#goto', given);
      await page.press('#goto', 'Enter');
      assert.match(await page.textContent('#status'), said, given);
      assert.equal(await page.getAttribute('#goto', 'aria-invalid'), 'true', given);
      assert.equal((await cursorAt(page)).offset, 0, given);
    }
    await page.close();
  });

  test('finding "the needle is here" in value 8,001, its next and previous match counted', async () => {
    const { page, problems } = await open('needle');
    await task('find the needle', page, async (act) => {
      await act(() => page.keyboard.press('Control+f'));
      await act(() => page.keyboard.type('the needle is here'));
      await act(() => page.keyboard.press('Enter'));
    });
    const at = await cursorAt(page);
    assert.match(await page.getAttribute(`#b${at.offset}`, 'aria-label'), /PageNumberSettings #8001 prefix/);
    assert.equal(await page.textContent('#matches'), 'match 1 of 1');
    // Hex bytes and a field's value find every match, counted, and next goes round.
    // Hex bytes and a field's value find every match, counted; the first from the top, then
    // back round to the last and on to the first again. The needle's value took the place of
    // one of the third kind, and has no font_size.
    const cases = [
      ['hex', '53 65 69 74 65 20 74 68 65', 1],  // "Seite the"
      ['value', 'font_size=absent', 3001], ['value', 'PAGENUMBERLOCATION_TOP_RIGHT', 3000],
      ['text', 'SEITE', 3000], ['value', 'nothing like it', 0],
    ];
    for (const [kind, query, count] of cases) {
      await page.press('#grid', 'Control+Home');
      await page.selectOption('#search-kind', kind);
      await page.fill('#search', query);
      await page.press('#search', 'Enter');
      assert.equal(await page.textContent('#matches'), count ? `match 1 of ${count}` : 'no match', query);
      if (count > 1) {
        await page.click('#search-prev');
        assert.equal(await page.textContent('#matches'), `match ${count} of ${count}`, query);
        await page.click('#search-next');
        assert.equal(await page.textContent('#matches'), `match 1 of ${count}`, query);
      }
    }
    assert.deepEqual(problems, []);
    await page.close();
  });

  test('copying a field as hex, as its value and its offset, by key and by button', async () => {
    const { page, problems } = await open('damaged', { permissions: ['clipboard-read', 'clipboard-write'] });
    const clipboard = () => page.evaluate(() => navigator.clipboard.readText());
    await task('copy a field as hex', page, async (act) => {
      await act(() => page.click('#b294'));
      await act(() => page.keyboard.press('Control+c'));
    });
    await page.waitForFunction(() => /^Copied/.test(document.getElementById('status').textContent));
    assert.equal(await clipboard(), '05 00 00 00 53 65 72 69 66');
    for (const [how, expected] of [['v', 'Serif'], ['o', '0x124'], ['#copy-hex', '05 00 00 00 53 65 72 69 66'],
      ['#copy-value', 'Serif'], ['#copy-offset', '0x124']]) {
      await page.evaluate(() => navigator.clipboard.writeText(''));
      if (how.startsWith('#')) await page.click(how);
      else await page.press('#grid', how);
      await page.waitForFunction(() => navigator.clipboard.readText().then((t) => t !== ''));
      assert.equal(await clipboard(), expected, how);
    }
    assert.deepEqual(problems, []);
    await page.close();
  });

  test('damage 501 of 600 is reached from anywhere, by keys or by the list', async () => {
    const { page, problems } = await open('many');
    assert.equal(await page.textContent('#damage-heading'), 'Damage (600)');
    await task('reach damage 501', page, async (act) => {
      await act(() => page.keyboard.press('Control+g'));
      await act(() => page.keyboard.type('d501'));
      await act(() => page.keyboard.press('Enter'));
    });
    const at = await cursorAt(page);
    assert.equal(await page.$eval('#damage button[aria-current]', (b) => b.dataset.damage), '501');
    assert.match(await page.getAttribute(`#b${at.offset}`, 'aria-label'), /#501 font, not canonical/);
    // F8 and Shift+F8, from the search box as from the grid; round past the ends.
    await page.focus('#search');
    for (const [key, expected] of [['F8', '502'], ['Shift+F8', '501'], ['Shift+F8', '500']]) {
      await page.keyboard.press(key);
      assert.equal(await page.$eval('#damage button[aria-current]', (b) => b.dataset.damage), expected, key);
    }
    await page.fill('#goto', 'd600');
    await page.press('#goto', 'Enter');
    await page.keyboard.press('F8');
    assert.equal(await page.$eval('#damage button[aria-current]', (b) => b.dataset.damage), '1');
    // The last entry is in the list, and few entries are drawn.
    await page.$eval('#damage', (list) => { list.scrollTop = list.scrollHeight; });
    await page.waitForSelector('#damage button[data-damage="600"]');
    assert.ok(await page.$$eval('#damage li', (items) => items.length) < 40);
    // The skip link leads past the list to the grid.
    await page.focus('#damage-next');
    await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'skip');
    await page.keyboard.press('Enter');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'grid');
    assert.deepEqual(problems, []);
    await page.close();
  });

  test('the table filtered by status', async () => {
    const { page } = await open('damaged');
    const statuses = async () => page.$$eval('#values .window .stat', (c) => [...new Set(c.map((x) => x.textContent))]);
    await page.selectOption('#filter', 'not_canonical');
    assert.deepEqual(await statuses(), ['not canonical (a warning)']);
    await page.selectOption('#filter', '!ok');
    assert.ok(!(await statuses()).includes('ok'));
    await page.selectOption('#filter', '');
    assert.ok((await statuses()).includes('ok'));
    await page.close();
  });

  // Offset 0 of the Box (-1.5, 2, 3, 4): 00 00 00 00 00 00 F8 BF, then 00 00 00 00 00 00 00 40.
  const inspected = [
    { offset: 0, values: { u8: '0', i32: '0', u32: '0', i64: '-4613937818241073152',
      u64: '13832806255468478464', f32: '0', f64: '-1.5' } },
    { offset: 4, values: { u8: '0', i32: '-1074266112', u32: '3220701184', i64: '3220701184',
      u64: '3220701184', f32: '-1.9375' } },
    { offset: 36, values: { u8: '0', i32: 'needs 4 bytes, 1 left', f64: 'needs 8 bytes, 1 left' } },
  ];
  test('the inspector reads the bytes at the cursor, little-endian', async () => {
    const { page } = await open('trailing');
    for (const { offset, values } of inspected) {
      await task(`inspect offset ${offset}`, page, async (act) => {
        await act(() => page.click(`#b${offset}`));
      });
      const shown = await page.$$eval('#inspector tr', (rows) =>
        Object.fromEntries(rows.map((r) => [r.cells[0].textContent, r.cells[1].textContent])));
      for (const [name, expected] of Object.entries(values)) assert.equal(shown[name], expected, `${name} at ${offset}`);
    }
    const damaged = await open('damaged');
    await damaged.page.click('#b12');
    // "Page ", then the empty suffix's length and the font's presence byte.
    assert.match(await damaged.page.textContent('#inspect-utf8'), /^"Page \\u0000\\u0000\\u0000\\u0000\\u0001\\u0005.* \(32 bytes\)$/);
    await damaged.page.close();
    await page.close();
  });

  test('print gives the summary, every damage entry and every row that holds damage', async () => {
    for (const [name, entries] of [['damaged', 5], ['many', 600]]) {
      const { page, problems } = await open(name);
      // Printed for real (which the page prepares for), then read under the print media.
      await task(`print ${name}`, page, async (act) => {
        await act(() => page.pdf({ path: path.join(pages, `${name}.pdf`) }));
      });
      await page.emulateMedia({ media: 'print' });
      const printed = await page.evaluate(() => ({
        text: document.body.innerText,
        damage: [...document.querySelectorAll('#print-damage li')].map((li) => li.innerText),
        rows: document.querySelectorAll('#print-rows tbody tr').length,
        grid: getComputedStyle(document.getElementById('panes')).display,
      }));
      assert.ok(printed.text.includes(await page.textContent('#summary')));
      assert.equal(printed.damage.length, entries);
      assert.equal(printed.grid, 'none');
      // As many rows as the table shows filtered to what is not ok.
      const notOk = Number(/\((\d+)\)/.exec(await page.$eval('#filter option[value="!ok"]', (o) => o.textContent))[1]);
      assert.equal(printed.rows, notOk);
      if (name === 'damaged') assert.match(printed.damage[4], /^truncated, .* offset 649 .*: /);
      await page.close();
    }
  });

  const widths = [
    { width: 1280, sideBySide: true },
    { width: 420, sideBySide: false },
  ];
  for (const { width, sideBySide } of widths) {
    test(`the layout at ${width} px`, async () => {
      const { page } = await open('damaged', { width, height: 900 });
      // The table beside the grid, or below it: a field chosen in one is shown in the other.
      await task(`choose a byte at ${width} px`, page, async (act) => {
        await act(() => page.click('#b300'));
      });
      assert.equal(await page.$eval('#values .active', (r) => r.dataset.region), await page.$eval('#values',
        (v) => v.getAttribute('aria-activedescendant').slice(1)));
      const layout = await page.evaluate(() => {
        const box = (id) => document.getElementById(id).getBoundingClientRect();
        const grid = document.getElementById('grid');
        const cut = [...document.querySelectorAll('#values .window span')]
          .filter((c) => c.scrollWidth > c.clientWidth && c.title !== c.textContent).map((c) => c.textContent);
        return { page: document.documentElement.scrollWidth, bytes: box('bytes-section'), values: box('values-section'),
          details: box('details').right, gridFrame: grid.clientHeight, gridRows: Math.ceil(655 / 16), cut };
      });
      assert.ok(layout.page <= width, `the page is ${layout.page} px wide`);
      assert.ok(layout.details <= width);
      assert.deepEqual(layout.cut, []);
      if (sideBySide) {
        assert.ok(layout.values.left >= layout.bytes.right, 'the table beside the grid');
        assert.ok(layout.values.top < 900 - 200, 'the table above the fold');
      } else {
        assert.ok(layout.values.top >= layout.bytes.bottom, 'the table below the grid');
      }
      assert.ok(layout.gridFrame <= (layout.gridRows + 1) * 22, `the frame is ${layout.gridFrame} px`);
      await page.screenshot({ path: path.join(pages, `damaged-${width}.png`), fullPage: true });
      await page.close();
    });
  }

  test('a small capture\'s grid frame is as tall as its rows', async () => {
    const { page } = await open('trailing');
    assert.equal(await page.$eval('#grid', (g) => g.clientHeight), 4 * 22);
    await page.close();
  });

  test('where values and fields begin, and neighbours, are told apart; "absent" is said', async () => {
    const { page } = await open('damaged');
    // Value #2 begins at 32, its fields at 36 and 40.
    assert.ok(await page.$eval('#b32', (c) => c.classList.contains('vstart')));
    assert.ok(await page.$eval('#b36', (c) => c.classList.contains('start') && !c.classList.contains('vstart')));
    const alike = await page.$$eval('#grid .start', (cells) => cells.filter((c) => {
      const previous = document.getElementById(`b${Number(c.id.slice(1)) - 1}`);
      const colour = (e) => [...e.classList].filter((k) => /^c\d$|^alt$/.test(k)).join();
      return previous && !c.classList.contains('damaged') && colour(c) === colour(previous);
    }).map((c) => c.id));
    assert.deepEqual(alike, []);
    // Value #1 has no font_size: its presence byte at 31 says so.
    await page.click('#b31');
    assert.match(await page.$eval('#values .active', (r) => r.textContent), /font_sizepresenceabsentok$/);
    await page.close();
  });
});

describe('what the page promises', () => {
  test('its Content-Security-Policy blocks a request from the page', async () => {
    const { page } = await open('damaged');
    const outcome = await page.evaluate(async () => {
      const violations = [];
      document.addEventListener('securitypolicyviolation', (e) => violations.push(e.effectiveDirective));
      let fetched;
      try {
        await fetch('http://127.0.0.1:9/');
        fetched = 'fetched';
      } catch (error) {
        fetched = error.name;
      }
      await new Promise((resolve) => setTimeout(resolve, 50));
      return { fetched, violations };
    });
    assert.deepEqual(outcome, { fetched: 'TypeError', violations: ['connect-src'] });
    await page.close();
  });

  test('damage and the cursor are outlined, by computed style', async () => {
    const { page } = await open('damaged');
    await page.click('#b40');
    const outline = (id) => page.$eval(id, (c) => {
      const s = getComputedStyle(c);
      return s.outlineStyle === 'none' ? 'none' : `${s.outlineStyle} ${s.outlineWidth}`;
    });
    assert.equal(await outline('#b65'), 'dashed 2px');
    assert.equal(await outline('#b40'), 'solid 3px');
    assert.equal(await outline('#b41'), 'none');
    await page.close();
  });

  test('PageDown within the last page keeps the column; End in the table reaches the last row', async () => {
    const { page } = await open('damaged');
    await page.click('#b3');
    await page.keyboard.press('PageDown');
    assert.equal((await cursorAt(page)).offset, 643);
    await page.keyboard.press('PageDown');
    assert.equal((await cursorAt(page)).offset, 643);
    await page.focus('#values');
    await page.keyboard.press('End');
    const last = await page.evaluate(() => {
      const values = document.getElementById('values');
      const row = document.getElementById(values.getAttribute('aria-activedescendant'));
      const box = values.getBoundingClientRect();
      const r = row.getBoundingClientRect();
      return { index: row.getAttribute('aria-rowindex'), count: values.getAttribute('aria-rowcount'),
        inView: r.top >= box.top && r.bottom <= box.bottom + 1 };
    });
    assert.deepEqual(last, { index: last.count, count: last.count, inView: true });
    await page.close();
  });

  test('a region of length 0 is refused and told', async () => {
    const html = readFileSync(path.join(pages, 'damaged.html'), 'utf8').replace('\n{"summary"',
      '\n{"type":"PageNumberSettings","offset":10,"regions":[{"offset":10,"length":0,"path":[],"kind":"bytes","status":"unparsed"}]}\n{"summary"');
    writeFileSync(path.join(pages, 'empty-region.html'), html);
    const { page } = await open('empty-region');
    assert.match(await page.textContent('#summary'), /, 1 malformed region left out\.$/);
    assert.equal(await page.textContent('#damage-heading'), 'Damage (5)');
    await page.close();
  });

  test('the chosen bytes and row are aria-selected, and nothing else', async () => {
    const { page } = await open('damaged');
    await page.click('#b294');
    assert.equal(await page.$$eval('#grid [aria-selected="true"]', (c) => c.map((x) => x.id).join()),
      'b292,b293,b294,b295,b296,b297,b298,b299,b300');
    assert.equal(await page.getAttribute('#b291', 'aria-selected'), 'false');
    assert.deepEqual(await page.$$eval('#values [aria-selected="true"]', (r) => r.map((x) => x.id)),
      [await page.getAttribute('#values', 'aria-activedescendant')]);
    await page.close();
  });

  test('the active descendants stay drawn when their rows scroll away', async () => {
    const { page } = await open('large');
    await page.click('#b20');
    for (const id of ['grid', 'values']) {
      await page.$eval(`#${id}`, (s) => { s.scrollTop = s.scrollHeight / 2; });
      await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
    }
    const named = await page.evaluate(() => ['grid', 'values'].map((id) =>
      Boolean(document.getElementById(document.getElementById(id).getAttribute('aria-activedescendant')))));
    assert.deepEqual(named, [true, true]);
    await page.close();
  });

  test('one announcement a move: the cell\'s label, no live details line', async () => {
    const { page } = await open('damaged');
    await page.focus('#grid');
    const before = await page.textContent('#status');
    await page.keyboard.press('ArrowRight');
    const live = await page.$$eval('[aria-live], [role="status"], [role="alert"]', (e) => e.map((x) => x.id));
    assert.deepEqual(live, ['status']);
    assert.equal(await page.textContent('#status'), before);
    assert.equal(await page.getAttribute('#grid', 'aria-activedescendant'), 'b1');
    await page.close();
  });
});
