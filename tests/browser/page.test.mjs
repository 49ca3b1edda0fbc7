// The page of a capture in the system's chromium, headless. The pages are made by `markora
// view` from damaged captures (make_pages.mjs, the browser.pages test) into $MARKORA_PAGES;
// $MARKORA_CHROMIUM is the browser.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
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
async function open(name) {
  const page = await browser.newPage({ viewport: { width: 1400, height: 1100 } });
  const problems = [];
  page.on('pageerror', (error) => problems.push(`script error: ${error.message}`));
  page.on('console', (m) => m.type() === 'error' && problems.push(`console: ${m.text()}`));
  page.on('request', (r) => r.url().startsWith('file:') || problems.push(`request: ${r.url()}`));
  const started = Date.now();
  await page.goto(pathToFileURL(path.join(pages, `${name}.html`)).href);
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
      entries.forEach((e, i) => assert.match(e.text, new RegExp(`^offset ${offsets[i]} .*${words[i]}`)));
      assert.deepEqual(problems, []);
      await page.close();
    });
  }

  test('a click on an entry brings its bytes into view and marks them', async () => {
    const { page, problems } = await open('large');
    const buttons = await page.$$('#damage button');
    // The first damage lies 1 MiB into the capture, the grid starts at its top.
    const offsets = await page.$$eval('#damage button', (b) => b.map((x) => Number(x.dataset.offset)));
    assert.ok(offsets[0] > 1024 * 1024, `first damage at ${offsets[0]}`);
    assert.notEqual(await markedAndInView(page, offsets[0], offsets[0] + 1), 'ok');
    for (const [i, length] of [[0, 3], [2, 4], [4, 6], [1, 1]]) {
      await buttons[i].click();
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
    // One tab stop each: from the last damage entry to the grid, then on to the table.
    await page.focus('#damage li:last-child button');
    for (const id of ['grid', 'values']) {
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
      /^Offset 294 \(0x00000126\), byte 00\. PageNumberSettings #9 font \(string\): 9 bytes from offset 292\. Value: "Serif"\. Status: ok\.$/);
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
      const background = (e) => {
        for (; e; e = e.parentElement) {
          // The darker stripe of the hatching.
          if (e.classList.contains('damaged')) return [217, 217, 217];
          const c = rgb(getComputedStyle(e).backgroundColor);
          if (c.length < 4 || c[3] > 0) return c.slice(0, 3);
        }
        return [255, 255, 255];
      };
      const failed = [];
      for (const e of document.querySelectorAll('body *')) {
        if (![...e.childNodes].some((n) => n.nodeType === 3 && n.textContent.trim())) continue;
        if (e.closest('script, style, title')) continue;
        const fg = lum(rgb(getComputedStyle(e).color));
        const bg = lum(background(e));
        const ratio = (Math.max(fg, bg) + 0.05) / (Math.min(fg, bg) + 0.05);
        if (ratio < 4.5) failed.push(`${e.tagName}.${e.className} "${e.textContent}" ${ratio.toFixed(2)}`);
      }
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
